// --encode: every FILE into its MP3 file beside it, up to --jobs at once, each on its own
// thread with its own encoder stream.

#include "cli/Engine.h"
#include "cli/JobPool.h"
#include "cli/Jobs.h"
#include "cli/ProgressDisplay.h"
#include "cli/StopSignal.h"

#include <algorithm>
#include <atomic>

namespace cli {

int RunEncode(const Options& options, ProgressDisplay& display) {
    if (const std::optional<QString> failure = BindEncoder()) {
        display.report(QStringLiteral("verbeno: %1").arg(*failure));
        return FinalStatus(true);
    }
    std::atomic<bool> anyFailed{false};
    {
        JobPool pool(std::min(options.jobs, static_cast<int>(options.files.size())));
        for (const QString& file : options.files) {
            pool.submit([&, file] {
                if (StopRequested())
                    return; // never started: nothing to take back
                const int job = display.begin(file);
                const JobResult result = EncodeFile(file, options.settings,
                                                    [&](std::uint64_t done, std::uint64_t total) {
                                                        display.update(job, done, total);
                                                    });
                display.end(job);
                if (result.outcome != Outcome::Made)
                    display.report(QStringLiteral("%1: %2").arg(file, result.message));
                if (result.outcome == Outcome::Failed)
                    anyFailed = true;
            });
        }
    }
    return FinalStatus(anyFailed);
}

} // namespace cli
