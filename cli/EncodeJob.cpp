// --encode: every FILE into its MP3 file beside it, up to --jobs at once, each on its own
// thread with its own encoder stream.

#include "cli/Engine.h"
#include "cli/JobPool.h"
#include "cli/Jobs.h"
#include "cli/ProgressDisplay.h"
#include "cli/StopSignal.h"
#include "encoding/engine/OutputName.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <map>
#include <set>

namespace cli {

namespace {

const QString kCreateOutputFailed = QStringLiteral("Error creating output mp3 file");

// One name per file however it is written ("a.wav", "./a.wav", a linked folder); a file that
// does not exist yet is named through its folder.
QString FileKey(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

} // namespace

int RunEncode(const Options& options, ProgressDisplay& display) {
    if (const std::optional<QString> failure = BindEncoder()) {
        display.report(QStringLiteral("verbeno: %1").arg(*failure));
        return FinalStatus(true);
    }

    // Run one after the other, each file would simply replace what the one before made. Run
    // at once, two jobs must never write one file, and no job may write over another FILE of
    // the batch: inputs are never changed.
    std::set<QString> inputs;
    for (const QString& file : options.files)
        inputs.insert(FileKey(file));
    std::map<QString, std::size_t> lastJobWriting; // output -> ticket of its latest job

    std::atomic<bool> anyFailed{false};
    JobPool pool(std::min(options.jobs, static_cast<int>(options.files.size())));
    for (const QString& file : options.files) {
        const QString output = FileKey(Mp3OutputName(file));
        if (inputs.count(output) != 0 && output != FileKey(file)) {
            display.report(QStringLiteral("%1: %2").arg(file, kCreateOutputFailed));
            anyFailed = true;
            continue;
        }
        std::optional<std::size_t> before;
        if (const auto it = lastJobWriting.find(output); it != lastJobWriting.end())
            before = it->second;
        lastJobWriting[output] = pool.nextTicket();
        pool.submit([&, file, before] {
            // Jobs start in the order handed in, so the one before is running or done: waiting
            // for it never holds up the pool.
            if (before)
                pool.waitUntilNone([&](std::size_t ticket) { return ticket == *before; });
            if (StopRequested())
                return; // never started: nothing to take back
            const int job = display.begin(file);
            const JobResult result =
                EncodeToMp3(file, options.settings, [&](std::uint64_t done, std::uint64_t total) {
                    display.update(job, done, total);
                });
            display.end(job);
            if (result.outcome != Outcome::Made)
                display.report(QStringLiteral("%1: %2").arg(file, result.message));
            if (result.outcome == Outcome::Failed)
                anyFailed = true;
        });
    }
    pool.wait();
    return FinalStatus(anyFailed);
}

} // namespace cli
