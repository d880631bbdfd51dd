/*
 * Supplies the tools the benchmarks share. BenchWindow and BoxesAnsweredAtOnce register themselves
 * with the platform layer for as long as they live, as the main window and as the handler of modal
 * boxes. LoopProbe is driven by a zero-interval timer: between start and stop, each turn of the
 * event loop records the gap since the previous turn and, now and then, the resident memory.
 * figures condenses those gaps, LoopFigures carries them between processes as one text line, and
 * PrintLoopFigures sums up such lines from many runs. BestSeconds and BestCommandSeconds time work
 * by the fastest of several runs.
 */
#include "BenchSupport.h"

#include "Measure.h"
#include "platform/ui/MainWindow.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace bench {

BenchWindow::BenchWindow() {
    auto* bar = new platform::CStatusBar(this);
    setStatusBar(bar);
    // The message pane with no text, then the three lock-indicator panes with their labels.
    bar->SetIndicators({{0, {}}, {59137, "CAP"}, {59138, "NUM"}, {59139, "SCRL"}});
    bar->SetPaneText(0, QStringLiteral("Ready"));
    resize(800, 500);
    // Registered so that platform::MainWindow finds this frame; the destructor clears the
    // registration again.
    platform::SetMainWindow(this);
}

BenchWindow::~BenchWindow() {
    platform::SetMainWindow(nullptr);
}

BoxesAnsweredAtOnce::BoxesAnsweredAtOnce(std::function<bool(const QString&)> expected)
    : m_expected(std::move(expected)) {
    // From here until destruction, every message box and file dialog goes to this object.
    platform::SetModalHandler(this);
}

BoxesAnsweredAtOnce::~BoxesAnsweredAtOnce() {
    platform::SetModalHandler(nullptr);
}

platform::BoxAnswer BoxesAnsweredAtOnce::messageBox(const QString& text) {
    if (!m_expected(text)) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        failed = true;
    }
    // Ok is returned even for unexpected text, so the job runs on and the problem shows only
    // through failed.
    return platform::BoxAnswer::Ok;
}

std::optional<QString> BoxesAnsweredAtOnce::chooseFileToOpen(const platform::FileDialogRequest&) {
    // No file is chosen, as with a cancelled dialog.
    return std::nullopt;
}

LoopProbe::LoopProbe() {
    // An interval of 0 fires whenever the event loop has nothing else to do, so each timeout marks
    // one turn.
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, this, &LoopProbe::turn);
}

void LoopProbe::start() {
    m_longestGapNs = 0;
    m_gapsNs.clear();
    // Room for 65536 gaps, so that recording a turn rarely reallocates while timing.
    m_gapsNs.reserve(1 << 16);
    m_peakRssKiB = CurrentRssKiB();
    m_clock.start();
    // The first gap runs from start to the first turn.
    m_last = 0;
    m_timer.start();
}

void LoopProbe::stop() {
    // Records the gap up to this moment, so a job that blocks the loop right up to its end is
    // still counted.
    turn();
    m_peakRssKiB = std::max(m_peakRssKiB, CurrentRssKiB());
    m_timer.stop();
}

void LoopProbe::turn() {
    const qint64 now = m_clock.nsecsElapsed();
    m_longestGapNs = std::max(m_longestGapNs, now - m_last);
    m_gapsNs.push_back(now - m_last);
    m_last = now;
    // Reading the figure costs a file read, so it is sampled now and then.
    if (++m_turns % 32 == 0)
        m_peakRssKiB = std::max(m_peakRssKiB, CurrentRssKiB());
}

LoopFigures LoopProbe::figures() const {
    LoopFigures f;
    // Copied, because sorting must not reorder the probe's own record.
    std::vector<qint64> gaps = m_gapsNs;
    if (gaps.empty())
        return f;
    std::sort(gaps.begin(), gaps.end());
    const std::size_t n = gaps.size();
    f.turns = long(n);
    // Example: sorted gaps of 1, 2, 3 and 4 ms give n 4 and a median of (2 + 3) / 2 = 2.5 ms; an
    // odd count takes the middle gap.
    f.medianMs = (n % 2 ? gaps[n / 2] : (gaps[n / 2 - 1] + gaps[n / 2]) / 2) / 1e6;
    // The nearest-rank percentile: the smallest gap that 99 % of the gaps do not exceed.
    const std::size_t rank = (99 * n + 99) / 100;
    // rank is 99 n / 100 rounded up: for n 200 it is 198, so gaps[197]. The clamp to 1..n makes a
    // single gap give gaps[0].
    f.p99Ms = gaps[std::min(n, std::max<std::size_t>(rank, 1)) - 1] / 1e6;
    f.longestMs = gaps.back() / 1e6;
    // The first gap strictly over 16,000,000 ns, so gaps of exactly 16 ms are not counted. With 3
    // of 200 gaps over, the share is 0.015.
    const auto over = std::upper_bound(gaps.begin(), gaps.end(), qint64(16'000'000));
    f.shareOver16Ms = double(gaps.end() - over) / double(n);
    return f;
}

std::string LoopFigures::line() const {
    char text[200];
    std::snprintf(text, sizeof text, "loop turns=%ld median=%.4f p99=%.4f longest=%.4f over16=%.5f",
                  turns, medianMs, p99Ms, longestMs, shareOver16Ms);
    return text;
}

bool LoopFigures::parse(const std::string& text, LoopFigures* out) {
    // The line may sit anywhere in a run's output. Parsing starts at its first occurrence and
    // succeeds only when all five numbers are read.
    const std::size_t at = text.find("loop turns=");
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at,
                       "loop turns=%ld median=%lf p99=%lf longest=%lf over16=%lf", &out->turns,
                       &out->medianMs, &out->p99Ms, &out->longestMs, &out->shareOver16Ms) == 5;
}

bool PrintLoopFigures(const std::vector<Sample>& samples) {
    std::vector<double> turns, median, p99, longest, over;
    for (const Sample& s : samples) {
        LoopFigures f;
        // Runs without a figures line are skipped, so the printed count covers parsed runs only.
        if (!LoopFigures::parse(s.output, &f))
            continue;
        turns.push_back(double(f.turns));
        median.push_back(f.medianMs);
        p99.push_back(f.p99Ms);
        longest.push_back(f.longestMs);
        over.push_back(100 * f.shareOver16Ms);
    }
    const Stats p = StatsOf(p99);
    // The goal counts as met only when at least one run was parsed and the median of the runs'
    // 99th percentiles is within 16 ms.
    const bool met = !p99.empty() && p.median <= 16.0;
    std::printf("  event loop during the window's job, per run, median (min-max) over %zu runs:\n",
                p99.size());
    std::printf("    turns %s; median turn %s ms; 99th percentile %s ms (goal <= 16: %s);\n",
                qPrintable(Format(StatsOf(turns), 0)), qPrintable(Format(StatsOf(median), 2)),
                qPrintable(Format(p, 2)), Verdict(met));
    std::printf("    longest gap %s ms; turns over 16 ms %s %%\n",
                qPrintable(Format(StatsOf(longest), 1)), qPrintable(Format(StatsOf(over), 2)));
    std::fflush(stdout);
    return met;
}

long CurrentRssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    // Zero when the figure cannot be read, as on a system without /proc.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

double BestSeconds(int runs, const std::function<void()>& work) {
    // With runs of 0 or less, the result stays the largest double.
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    return best;
}

double BestCommandSeconds(int runs, const QString& program, const QStringList& arguments) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(program, arguments);
        // There is no time limit. A program that fails to start, crashes or exits non-zero ends
        // the whole measurement with -1, and the times of earlier runs are dropped.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return -1;
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace bench
