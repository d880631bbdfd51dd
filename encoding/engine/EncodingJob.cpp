#include "encoding/engine/EncodingJob.h"

#include "encoding/engine/OutputName.h"
#include "encoding/engine/WavFormat.h"
#include "encoding/engine/tags/Id3Tag.h"
#include "encoding/engine/tags/WavMetadata.h"
#include "platform/io/File.h"

#include <QFile>
#include <memory>
#include <new>
#include <optional>

namespace {

const QString kOpenInputFailed = QStringLiteral("Error opening input wav file");
const QString kCreateOutputFailed = QStringLiteral("Error creating output mp3 file");
const QString kInitFailed = QStringLiteral("Error opening encoding stream");
const QString kOutOfMemory = QStringLiteral("Out of memory");
const QString kReadFailed = QStringLiteral("Read error");
const QString kEncodeFailed = QStringLiteral("beEncodeChunk() failed");
const QString kWriteFailed = QStringLiteral("Write error");
const QString kDeinitFailed = QStringLiteral("beExitStream failed");

// One run of the job.
class EncodingJob {
public:
    EncodingJob(const QString& inputPath, const EncoderSettings& settings,
                const EncoderLibrary& library, const EncodingOptions& options,
                EncodingObserver& observer)
        : m_inputPath(inputPath), m_outputPath(Mp3OutputName(inputPath)), m_settings(settings),
          m_encoder(library), m_options(options), m_observer(observer) {}

    // Runs every step up to the finished stream; the message of the failure, or nothing.
    std::optional<QString> Run();
    // Closes the stream, the input and then the output; false when the output's close failed.
    bool CloseStreamAndFiles();

    bool stopped() const { return m_stopped; }
    bool outputCreated() const { return m_outputCreated; }
    const QString& outputPath() const { return m_outputPath; }
    std::uint64_t audioBytes() const { return m_audioLength; }

private:
    std::optional<QString> OpenFiles();
    std::optional<QString> EncodeChunks();
    std::optional<QString> FinishStream();

    const QString m_inputPath;
    const QString m_outputPath;
    const EncoderSettings m_settings;
    const EncoderLibrary& m_encoder;
    const EncodingOptions& m_options;
    EncodingObserver& m_observer;

    platform::File m_input;
    platform::File m_output;
    bool m_outputCreated = false;
    bool m_stopped = false;
    HBE_STREAM m_stream = 0;
    bool m_streamOpen = false;
    std::uint64_t m_audioOffset = 0;     // where the audio starts in the input
    std::uint64_t m_audioLength = 0;     // and how many bytes of it there are
    std::uint32_t m_samplesPerChunk = 0; // S, in 16-bit values
    std::uint32_t m_outputSize = 0;      // B, in bytes
    std::unique_ptr<std::uint8_t[]> m_outputBuffer;
    std::unique_ptr<std::int16_t[]> m_sampleBuffer;
};

std::optional<QString> EncodingJob::OpenFiles() {
    m_input = platform::File::OpenForReading(m_inputPath);
    if (!m_input.isOpen())
        return kOpenInputFailed;
    const std::optional<std::uint64_t> length = m_input.length();
    if (!length)
        return kReadFailed;
    const ReadAt readInput = [this](std::uint64_t offset, void* buffer, std::size_t size) {
        return m_input.readAt(offset, buffer, size);
    };
    const WavFormatVerdict format = CheckWavFormat(readInput, *length);
    if (format.readFailed)
        return kReadFailed;
    if (format.refusal)
        return format.refusal;
    m_audioOffset = format.audioOffset;
    m_audioLength = format.audioLength;
    // Rendered whole before the output exists: the tag is written once, ahead of the frames.
    const QByteArray tag =
        RenderId3v23Tag(MergeTagFields(ReadWavMetadata(readInput), m_options.tags));

    // Creating the output empties it, so it must never be the input under any name.
    if (m_outputPath == m_inputPath || m_input.isSameFileAs(m_outputPath))
        return kCreateOutputFailed;
    m_output = platform::File::CreateOrTruncate(m_outputPath);
    if (!m_output.isOpen())
        return kCreateOutputFailed;
    m_outputCreated = true;
    if (!tag.isEmpty() && !m_output.writeAll(tag.constData(), std::size_t(tag.size())))
        return kWriteFailed;
    return std::nullopt;
}

std::optional<QString> EncodingJob::Run() {
    if (std::optional<QString> failure = OpenFiles())
        return failure;

    // Without a bound library there is no stream to open (and nothing to call).
    if (!m_encoder.beInitStream || !m_encoder.beEncodeChunk || !m_encoder.beDeinitStream ||
        !m_encoder.beCloseStream)
        return kInitFailed;
    BE_CONFIG config = MakeEncoderConfig(m_settings);
    if (m_encoder.beInitStream(&config, &m_samplesPerChunk, &m_outputSize, &m_stream) != 0)
        return kInitFailed;
    m_streamOpen = true;
    // A stream that takes no samples per chunk would never get through the file.
    if (m_samplesPerChunk == 0)
        return kInitFailed;

    m_outputBuffer.reset(new (std::nothrow) std::uint8_t[m_outputSize]);
    m_sampleBuffer.reset(new (std::nothrow) std::int16_t[m_samplesPerChunk]);
    if (!m_outputBuffer || !m_sampleBuffer)
        return kOutOfMemory;

    if (std::optional<QString> failure = EncodeChunks())
        return failure;
    if (m_stopped)
        return std::nullopt;
    return FinishStream();
}

std::optional<QString> EncodingJob::EncodeChunks() {
    // The progress and the chunks count over the audio alone.
    const std::uint64_t total = m_audioLength;
    const std::uint64_t fullChunk = 2ull * m_samplesPerChunk;
    m_observer.started(total);

    std::uint64_t consumed = 0;
    while (consumed < total) {
        if (m_observer.stopRequested()) {
            m_stopped = true;
            return std::nullopt;
        }
        const std::uint64_t chunk = consumed + fullChunk >= total ? total - consumed : fullChunk;
        // A file that shrank under the job gives a short read: never encode stale bytes.
        const std::int64_t got =
            m_input.readAt(m_audioOffset + consumed, m_sampleBuffer.get(), chunk);
        if (got < 0 || static_cast<std::uint64_t>(got) != chunk)
            return kReadFailed;

        std::uint32_t produced = 0;
        if (m_encoder.beEncodeChunk(m_stream, static_cast<std::uint32_t>(chunk / 2),
                                    m_sampleBuffer.get(), m_outputBuffer.get(), &produced) != 0 ||
            produced > m_outputSize)
            return kEncodeFailed;
        if (produced > 0 && !m_output.writeAll(m_outputBuffer.get(), produced))
            return kWriteFailed;

        consumed += chunk;
        m_observer.progress(consumed, total);
    }
    return std::nullopt;
}

std::optional<QString> EncodingJob::FinishStream() {
    std::uint32_t produced = 0;
    if (m_encoder.beDeinitStream(m_stream, m_outputBuffer.get(), &produced) != 0 ||
        produced > m_outputSize)
        return kDeinitFailed;
    if (produced > 0 && !m_output.writeAll(m_outputBuffer.get(), produced))
        return kWriteFailed;
    return std::nullopt;
}

bool EncodingJob::CloseStreamAndFiles() {
    if (m_streamOpen) {
        m_encoder.beCloseStream(m_stream);
        m_streamOpen = false;
    }
    m_input.close();
    return m_output.close();
}

} // namespace

EncodingResult EncodeFile(const QString& inputPath, const EncoderSettings& settings,
                          const EncoderLibrary& library, const EncodingOptions& options,
                          EncodingObserver* observer) {
    EncodingObserver nobody; // stands in when the caller watches nothing
    EncodingJob job(inputPath, settings, library, options, observer ? *observer : nobody);
    std::optional<QString> failure = job.Run();
    // The output is closed before the caller reports anything, so what it reports is what is
    // on disk; a close that fails may have lost data and is a write error, not a success.
    if (!job.CloseStreamAndFiles() && !failure)
        failure = kWriteFailed;

    EncodingResult result;
    result.outputPath = job.outputPath();
    result.audioBytes = job.audioBytes();
    if (failure) {
        result.status = EncodingStatus::Failed;
        result.message = *failure;
    } else {
        result.status = job.stopped() ? EncodingStatus::Stopped : EncodingStatus::Succeeded;
    }
    if (result.status != EncodingStatus::Succeeded && options.removeOutputOnFailure &&
        job.outputCreated())
        QFile::remove(result.outputPath);
    return result;
}
