#pragma once
// What an input file declares about its audio, and where that audio lies. The encoder is always
// fed 16-bit stereo PCM at 44100 Hz and the job passes the file's bytes on as they are, so a file
// that declares anything else would come out as noise: such a file is refused. Of a RIFF/WAVE
// file only the bytes of its `data` chunk are audio (its header and other chunks would be
// encoded as loud clicks); a file without a RIFF/WAVE header is taken as raw CD audio, all of it.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// Reads up to `size` bytes at `offset`; returns the count read, or -1 on an error.
using ReadAt = std::function<std::int64_t(std::uint64_t offset, void* buffer, std::size_t size)>;

struct WavFormatVerdict {
    bool readFailed = false;
    std::optional<QString> refusal; // the message to show when the file cannot be encoded
    // The audio: the `data` chunk's bytes, cut at the end of the file when its declared size runs
    // past it; the whole file when it has no RIFF/WAVE header. A RIFF/WAVE file in which no
    // `data` chunk can be found is refused.
    std::uint64_t audioOffset = 0;
    std::uint64_t audioLength = 0;
};

// `fileLength` is the size of the file that `readAt` reads.
WavFormatVerdict CheckWavFormat(const ReadAt& readAt, std::uint64_t fileLength);
