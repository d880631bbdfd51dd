// --rip: the chosen tracks into WAV files, one after the other from the one drive; with --mp3
// each finished WAV file is encoded (up to --jobs at once) while the next track is ripped, and
// removed once its MP3 file is made.

#include "cli/Engine.h"
#include "cli/JobPool.h"
#include "cli/Jobs.h"
#include "cli/ProgressDisplay.h"
#include "cli/StopSignal.h"
#include "encoding/engine/OutputName.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <map>

namespace cli {

namespace {

// Encodes a ripped WAV file into its MP3 file, tagged as the disc says, and removes the WAV file
// once that is made; a WAV file whose encode failed or was stopped stays, as nothing else holds
// its audio.
void EncodeRippedFile(const QString& path, const TagFields& tags, const EncoderSettings& settings,
                      ProgressDisplay& display, std::atomic<bool>& anyFailed) {
    if (StopRequested())
        return;
    // The line names the file being made, apart from the rip's line for the WAV file.
    const int job = display.begin(Mp3OutputName(path));
    const JobResult result = EncodeToMp3(
        path, settings,
        [&](std::uint64_t done, std::uint64_t total) { display.update(job, done, total); }, tags);
    display.end(job);
    if (result.outcome == Outcome::Made) {
        if (!QFile::remove(path)) {
            display.report(QStringLiteral("%1: could not be removed after encoding").arg(path));
            anyFailed = true;
        }
        return;
    }
    display.report(QStringLiteral("%1: %2").arg(path, result.message));
    if (result.outcome == Outcome::Failed)
        anyFailed = true;
}

} // namespace

int RunRip(const Options& options, ProgressDisplay& display) {
    // Bound before the disc is read: a library that cannot be bound would otherwise be found
    // only after the whole rip.
    if (options.mp3) {
        if (const std::optional<QString> failure = BindEncoder()) {
            display.report(QStringLiteral("verbeno: %1").arg(*failure));
            return FinalStatus(true);
        }
    }

    std::variant<std::unique_ptr<Disc>, QString> opened = OpenDisc();
    if (const QString* failure = std::get_if<QString>(&opened)) {
        display.report(*failure);
        return FinalStatus(true);
    }
    Disc& disc = *std::get<std::unique_ptr<Disc>>(opened);
    const QString outDir = options.outDir.isEmpty() ? QString() : QDir::cleanPath(options.outDir);
    if (!outDir.isEmpty() && !QDir().mkpath(outDir)) {
        display.report(QStringLiteral("Cannot store files in %1").arg(outDir));
        return FinalStatus(true);
    }

    std::vector<bool> isData;
    for (const DiscTrack& track : disc.tracks())
        isData.push_back(track.isData);
    const ResolvedTracks chosen = ResolveTracks(options.tracks, isData);
    std::atomic<bool> anyFailed{false};
    if (!chosen.outOfRange.isEmpty()) {
        const bool several = chosen.outOfRange.contains(QLatin1Char(',')) ||
                             chosen.outOfRange.contains(QLatin1Char('-'));
        display.report(QStringLiteral("verbeno: %1 %2 %3 not on the disc, which has %4 tracks")
                           .arg(several ? QStringLiteral("tracks") : QStringLiteral("track"),
                                chosen.outOfRange,
                                several ? QStringLiteral("are") : QStringLiteral("is"))
                           .arg(disc.tracks().size()));
        anyFailed = true;
    }
    if (chosen.positions.empty() && chosen.outOfRange.isEmpty()) {
        display.report(QStringLiteral("verbeno: the disc has no audio tracks"));
        anyFailed = true;
    }

    std::optional<JobPool> encoders;
    if (options.mp3)
        encoders.emplace(
            std::max(1, std::min(options.jobs, static_cast<int>(chosen.positions.size()))));
    std::map<QString, std::size_t> lastEncodeOf; // WAV file -> ticket of its latest encode
    for (const int position : chosen.positions) {
        if (StopRequested())
            break;
        const DiscTrack& track = disc.tracks()[static_cast<std::size_t>(position)];
        const QString name = track.name + QStringLiteral(".wav");
        const QString path = outDir.isEmpty() ? name : outDir + QLatin1Char('/') + name;
        // Two data tracks share one name: the second must not be ripped over a file that is
        // still being encoded.
        if (const auto it = lastEncodeOf.find(path); it != lastEncodeOf.end()) {
            const std::size_t ticket = it->second;
            encoders->waitUntilNone([ticket](std::size_t t) { return t == ticket; });
        }

        const int job = display.begin(path);
        const JobResult result = disc.rip(
            track, path,
            [&](std::uint64_t done, std::uint64_t total) { display.update(job, done, total); },
            [&](const QString& message) {
                display.report(QStringLiteral("%1: %2").arg(path, message));
                anyFailed = true;
            });
        display.end(job);
        if (result.outcome != Outcome::Made) {
            display.report(QStringLiteral("%1: %2").arg(path, result.message));
            if (result.outcome == Outcome::Failed)
                anyFailed = true;
            continue;
        }
        if (encoders) {
            lastEncodeOf[path] = encoders->nextTicket();
            encoders->submit([&, path, tags = track.tags] {
                EncodeRippedFile(path, tags, options.settings, display, anyFailed);
            });
        }
    }
    if (encoders)
        encoders->wait();
    return FinalStatus(anyFailed);
}

} // namespace cli
