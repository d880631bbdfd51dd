#pragma once
// What the MP3 file of each track of a disc says about it: the track's number and the disc's
// CD-Text. Read once per disc, while the drive is open, through the CD library's table of calls
// (CdLibrary()); the window and the command line both tag their MP3 files from it.

#include "cd/engine/TrackEntry.h"
#include "encoding/engine/tags/TagFields.h"
#include "platform/akrip/akrip.h"

#include <vector>

// One entry for each position of `tracks`, the table that FillTrackTable filled from `toc`:
// an audio track gets its number as its name shows it over the disc's count of audio tracks
// ("3/12"), and the CD-Text of the disc and the track when the drive has any. A data track gets
// nothing: its name shows no number, and what it holds is not sound.
std::vector<TagFields> ReadDiscTags(HCDROM handle, const TOC& toc,
                                    const TrackEntry (&tracks)[kTrackEntries]);
