#include "cli/Engine.h"

#include "cd/engine/CdLibrary.h"
#include "cd/engine/Disc.h"
#include "cd/engine/DiscTags.h"
#include "cd/engine/RipTrack.h"
#include "cli/StopSignal.h"
#include "encoding/engine/EncoderLibrary.h"
#include "encoding/engine/EncodingJob.h"

#include <QFileInfo>
#include <algorithm>

namespace cli {

namespace {

constexpr std::uint32_t kFrameBytes = 2352;
constexpr std::uint32_t kChunkFrames = 26;

// An output that should have gone but is still there is never left silently.
QString NotRemoved(const QString& message, const QString& output) {
    return QStringLiteral("%1; the unfinished %2 could not be removed").arg(message, output);
}

class EncodeWatcher : public EncodingObserver {
public:
    explicit EncodeWatcher(const ProgressReport& progress) : m_progress(progress) {}
    void started(std::uint64_t totalBytes) override {
        m_started = true;
        if (m_progress)
            m_progress(0, totalBytes);
    }
    bool stopRequested() override { return StopRequested(); }
    void progress(std::uint64_t doneBytes, std::uint64_t totalBytes) override {
        if (m_progress)
            m_progress(doneBytes, totalBytes);
    }
    // Whether the job got as far as making its output.
    bool began() const { return m_started; }

private:
    const ProgressReport& m_progress;
    bool m_started = false;
};

class RipWatcher : public RipObserver {
public:
    RipWatcher(std::uint32_t frames, const ProgressReport& progress,
               const std::function<void(const QString&)>& chunkFailed)
        : m_totalBytes(std::uint64_t(frames) * kFrameBytes), m_frames(frames), m_progress(progress),
          m_chunkFailed(chunkFailed) {}
    void started() override {
        m_started = true;
        if (m_progress)
            m_progress(0, m_totalBytes);
    }
    // Asked once before every chunk: the chunks before it are done.
    bool stopRequested() override {
        if (m_progress && m_chunks > 0)
            m_progress(std::uint64_t(std::min(m_chunks * kChunkFrames, m_frames)) * kFrameBytes,
                       m_totalBytes);
        ++m_chunks;
        return StopRequested();
    }
    bool chunkFailed(const QString& message) override {
        if (m_chunkFailed)
            m_chunkFailed(message);
        return true; // skipped, as in the window
    }
    // Whether the rip got as far as making its output.
    bool began() const { return m_started; }

private:
    bool m_started = false;
    const std::uint64_t m_totalBytes;
    const std::uint32_t m_frames;
    std::uint32_t m_chunks = 0;
    const ProgressReport& m_progress;
    const std::function<void(const QString&)>& m_chunkFailed;
};

class DriveDisc : public Disc {
public:
    explicit DriveDisc(HCDROM handle) : m_handle(handle) {}
    ~DriveDisc() override { CloseCdDrive(m_handle); }
    DriveDisc(const DriveDisc&) = delete;
    DriveDisc& operator=(const DriveDisc&) = delete;

    const std::vector<DiscTrack>& tracks() const override { return m_tracks; }

    JobResult rip(const DiscTrack& track, const QString& path, const ProgressReport& progress,
                  const std::function<void(const QString&)>& chunkFailed) override {
        RipOptions options;
        options.removeOutputOnFailure = true;
        RipWatcher watcher(track.ripLength, progress, chunkFailed);
        const RipResult result =
            RipTrack(m_handle, track.start, track.ripLength, path, options, &watcher);
        switch (result.status) {
        case RipStatus::Succeeded:
            if (progress)
                progress(std::uint64_t(track.ripLength) * kFrameBytes,
                         std::uint64_t(track.ripLength) * kFrameBytes);
            // Chunks that failed were reported one by one and are missing from the file, as in
            // the window; the file itself is made.
            return {Outcome::Made, QString()};
        case RipStatus::Stopped:
            return Unfinished(Outcome::Stopped, QStringLiteral("Ripping stopped"), path, watcher);
        default:
            return Unfinished(Outcome::Failed, result.message, path, watcher);
        }
    }

    std::vector<DiscTrack> m_tracks;

private:
    static JobResult Unfinished(Outcome outcome, const QString& message, const QString& path,
                                const RipWatcher& watcher) {
        if (watcher.began() && QFileInfo::exists(path))
            return {outcome, NotRemoved(message, path)};
        return {outcome, message};
    }

    const HCDROM m_handle;
};

} // namespace

std::optional<QString> BindEncoder() {
    return LoadEncoderLibrary();
}

JobResult EncodeToMp3(const QString& input, const EncoderSettings& settings,
                      const ProgressReport& progress, const TagFields& tags) {
    EncodingOptions options;
    options.removeOutputOnFailure = true;
    options.tags = tags;
    EncodeWatcher watcher(progress);
    const EncodingResult result =
        EncodeFile(input, settings, TheEncoderLibrary(), options, &watcher);
    if (result.status == EncodingStatus::Succeeded)
        return {Outcome::Made, QString()};
    const Outcome outcome =
        result.status == EncodingStatus::Stopped ? Outcome::Stopped : Outcome::Failed;
    const QString message =
        outcome == Outcome::Stopped ? QStringLiteral("Encoding stopped") : result.message;
    if (watcher.began() && QFileInfo::exists(result.outputPath))
        return {outcome, NotRemoved(message, result.outputPath)};
    return {outcome, message};
}

std::variant<std::unique_ptr<Disc>, QString> OpenDisc() {
    const HCDROM handle = OpenFirstCdDrive();
    if (handle == 0) {
        // The library may know why (an image it refused, and for what).
        char reason[512] = {};
        if (CdLibrary().getCdErrorText && CdLibrary().getCdErrorText(reason, sizeof reason) > 0)
            return QStringLiteral("%1: %2").arg(QLatin1String(kNoCdHandleText),
                                                QString::fromUtf8(reason));
        return QString::fromLatin1(kNoCdHandleText);
    }
    auto disc = std::make_unique<DriveDisc>(handle);
    TOC toc{};
    if (!ReadDiscToc(handle, toc))
        return QString::fromLatin1(kTocReadFailedText);
    TrackEntry entries[kTrackEntries] = {};
    const int count = FillTrackTable(toc, entries);
    // Read now, once: the MP3 files are made while the drive goes on to other tracks.
    const std::vector<TagFields> tags = ReadDiscTags(handle, toc, entries);
    for (int p = 0; p < count; ++p) {
        DiscTrack track;
        track.name = QString::fromLatin1(entries[p].name);
        track.start = entries[p].start;
        track.length = entries[p].length;
        // A rip reads up to the next descriptor, whatever the list shows.
        track.ripLength = TocAddress(toc, p + 1) - TocAddress(toc, p);
        track.isData = entries[p].isData != 0;
        CDTEXTINFO text{};
        text.size = sizeof text;
        if (CdLibrary().readCdText &&
            CdLibrary().readCdText(handle, static_cast<std::uint8_t>(entries[p].trackNo), &text) ==
                SS_COMP) {
            track.title = QString::fromUtf8(text.title);
            track.performer = QString::fromUtf8(text.performer);
        }
        if (std::size_t(p) < tags.size())
            track.tags = tags[std::size_t(p)];
        disc->m_tracks.push_back(track);
    }
    return disc;
}

} // namespace cli
