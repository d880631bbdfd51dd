#pragma once
// What a WAV file says about its audio beyond the format: the LIST/INFO chunk and an embedded
// ID3v2 tag (an "id3 " or "ID3 " chunk), the tag winning where both say something. A chunk
// that is malformed, truncated or too large gives nothing; reading never fails and never reads
// past what a chunk declares.

#include "encoding/engine/WavFormat.h"
#include "encoding/engine/tags/TagFields.h"

#include <QByteArray>

// Fields from a RIFF/WAVE file read through `readAt`; empty for anything else.
TagFields ReadWavMetadata(const ReadAt& readAt);

// The body of an ID3v2 tag (header included), as an "id3 " chunk holds it.
TagFields TagFieldsFromId3v2(const QByteArray& tag);
