#include "cd/engine/RipTrack.h"

#include "cd/engine/CdLibrary.h"
#include "cd/engine/WavHeader.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kFrameBytes = 2352;
constexpr std::uint32_t kChunkFrames = 26;
constexpr int kAttempts = 3;

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, FileCloser>;

// What the file holds behind its header, whatever the stream had buffered.
std::uint32_t DataBytesOnDisk(std::FILE* stream) {
    struct stat info {};
    if (::fstat(fileno(stream), &info) != 0 || info.st_size < 44)
        return 0;
    return static_cast<std::uint32_t>(info.st_size - 44);
}

} // namespace

void TrackBufferDeleter::operator()(TRACKBUF* buffer) const {
    std::free(buffer);
}

TrackBuffer AllocTrackBuffer(std::uint32_t frames) {
    const std::size_t dataBytes = std::size_t(frames) * kFrameBytes;
    TrackBuffer buffer(static_cast<TRACKBUF*>(std::calloc(1, TRACKBUFHEADER + dataBytes)));
    if (buffer)
        buffer->maxLen = static_cast<std::uint32_t>(dataBytes);
    return buffer;
}

RipResult RipTrack(HCDROM handle, std::uint32_t start, std::uint32_t length,
                   const QString& outputPath, const RipOptions& options, RipObserver* watcher) {
    RipObserver nobody; // stands in when the caller watches nothing
    RipObserver& observer = watcher ? *watcher : nobody;
    RipResult result;
    const TrackBuffer buffer = AllocTrackBuffer(kChunkFrames);
    if (!buffer) {
        result.message = QStringLiteral("Out of memory");
        return result;
    }

    // An output that cannot be made is reported once, and the disc is not read for it.
    Stream stream(std::fopen(QFile::encodeName(outputPath).constData(), "w+b"));
    if (!stream) {
        result.message = QStringLiteral("Error creating output wav file %1").arg(outputPath);
        observer.failed(result.message);
        return result;
    }
    // Every chunk is one write of its own, straight from the track buffer: no copy through a
    // stream buffer, and a failure shows at the chunk that caused it.
    std::setvbuf(stream.get(), nullptr, _IONBF, 0);
    const QString writeFailed = QStringLiteral("Error writing output wav file %1").arg(outputPath);
    bool writeFailedShown = false;
    bool writing = WriteWavHeader(stream.get(), 0);
    observer.started();

    const CdLibraryCalls& cd = CdLibrary();
    std::uint32_t dataBytes = 0;
    std::uint32_t frame = start;
    std::uint32_t remaining = length;
    std::uint32_t chunkFrames = kChunkFrames;
    bool stopped = false;
    std::optional<QString> chunkFailure; // a failed chunk the observer would not go on from
    while (writing && remaining > 0) {
        if (observer.stopRequested()) {
            stopped = true;
            break;
        }
        if (remaining < chunkFrames)
            chunkFrames = remaining;

        std::uint32_t status = 0;
        for (int attempt = 0; attempt < kAttempts && status != SS_COMP; ++attempt) {
            buffer->startFrame = frame;
            buffer->numFrames = chunkFrames;
            buffer->len = 0;
            buffer->startOffset = 0;
            status = cd.readCdAudioLba(handle, buffer.get());
            observer.readAttempted();
        }
        // A library that claims more than its buffer holds is a failed read, not an overrun.
        const bool delivered = status == SS_COMP && buffer->startOffset <= buffer->maxLen &&
                               buffer->len <= buffer->maxLen - buffer->startOffset;
        if (delivered) {
            const std::size_t written =
                std::fwrite(buffer->buf + buffer->startOffset, 1, buffer->len, stream.get());
            if (written != buffer->len) {
                writing = false;
                dataBytes = DataBytesOnDisk(stream.get());
            } else {
                dataBytes += buffer->len;
            }
        } else {
            ++result.failedChunks;
            const QString message =
                QStringLiteral("Error reading the CD at frame %1 (%2 frames) for %3: status %4")
                    .arg(frame)
                    .arg(chunkFrames)
                    .arg(outputPath)
                    .arg(int(cd.getAspiLibAspiError()));
            if (!observer.chunkFailed(message)) {
                chunkFailure = message;
                break;
            }
        }
        frame += chunkFrames;
        remaining -= chunkFrames;
    }
    if (!writing) {
        observer.failed(writeFailed);
        writeFailedShown = true;
    }

    // The header counts only what reached the file, so the file stays a valid WAV file. After
    // a failed write the stream's position cannot be trusted, so the header goes straight to
    // the file.
    bool headerWritten;
    if (writing) {
        headerWritten = WriteWavHeader(stream.get(), dataBytes);
    } else {
        const auto header = MakeWavHeader(dataBytes);
        headerWritten = ::pwrite(fileno(stream.get()), header.data(), header.size(), 0) ==
                        static_cast<ssize_t>(header.size());
    }
    const bool closed = std::fclose(stream.release()) == 0;
    if ((!headerWritten || !closed) && !writeFailedShown)
        observer.failed(writeFailed);

    result.dataBytes = dataBytes;
    if (!writing || !headerWritten || !closed) {
        result.message = writeFailed;
    } else if (chunkFailure) {
        result.message = *chunkFailure;
    } else {
        result.status = stopped ? RipStatus::Stopped : RipStatus::Succeeded;
    }
    if (result.status != RipStatus::Succeeded && options.removeOutputOnFailure)
        QFile::remove(outputPath);
    return result;
}
