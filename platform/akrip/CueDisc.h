#pragma once
// A disc image described by a cue sheet: any number of files (raw sectors little- or big-endian,
// or audio files that libsndfile reads), every track mode with its own sector size, pregaps in
// the files or as silence, all laid out on one disc of 2352-byte frames.

#include "platform/akrip/Disc.h"

#include <memory>
#include <string>

namespace akrip {

// nullptr, with the reason in *reason, when the sheet cannot be read, a file it names cannot be
// found or opened, or an audio file is not 44 100 Hz 16-bit stereo. A sheet whose layout does
// not fit its files opens, and its table of contents is refused.
std::unique_ptr<Disc> OpenCueDisc(const std::string& cuePath, std::string* reason);

} // namespace akrip
