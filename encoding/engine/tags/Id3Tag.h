#pragma once
// The ID3v2.3 tag that goes before an MP3's first frame, rendered in memory. Version 2.3 is the
// one that every player reads. Text that is plain ASCII is written as Latin-1, anything else
// as UTF-16 with a byte-order mark.

#include "encoding/engine/tags/TagFields.h"

#include <QByteArray>

// The whole tag (header, frames, padding), or no bytes at all when `fields` says nothing.
// Frames: TIT2 TPE1 TALB TPE2 TCOM TCON COMM TYER TRCK TSRC and TXXX "BARCODE".
QByteArray RenderId3v23Tag(const TagFields& fields);
