#pragma once
// Which CD-Text items become which tag fields for one track of a disc.

#include "encoding/engine/tags/TagFields.h"

// The CD-Text of the disc as a whole or of one track, as text already decoded.
struct CdTextItems {
    QString title;
    QString performer;
    QString songwriter;
    QString composer;
    QString arranger;
    QString genre;
    QString message;
    QString code; // the disc's UPC/EAN, or the track's ISRC
};

// `number` is the track's number as its name shows it, `total` the disc's count of audio
// tracks (0 when unknown). Without CD-Text (both items empty) only the track number is set.
// The track's own items come first; the disc's fill in performer, composer, genre and message.
TagFields TagsForCdTrack(const CdTextItems& disc, const CdTextItems& track, int number, int total);
