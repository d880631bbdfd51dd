#pragma once
// What the benchmarks share: an offscreen main window with the program's status bar, a probe
// of the event loop's turns, resident-memory sampling, and a stopwatch.

#include "platform/ui/ModalSeam.h"
#include "platform/ui/StatusBar.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// A plain frame with the program's status bar, registered as the main window.
class BenchWindow : public QMainWindow {
public:
    BenchWindow();
    ~BenchWindow() override;
};

// Answers every message box at once while it lives; a box whose text `expected` does not accept
// is printed and marks the run as failed. File dialogs are cancelled.
class BoxesAnsweredAtOnce : public platform::ModalHandler {
public:
    explicit BoxesAnsweredAtOnce(std::function<bool(const QString&)> expected);
    ~BoxesAnsweredAtOnce() override;
    platform::BoxAnswer messageBox(const QString& text) override;
    std::optional<QString> chooseFileToOpen(const platform::FileDialogRequest&) override;
    bool failed = false;

private:
    std::function<bool(const QString&)> m_expected;
};

// The event loop's turns while a job runs, as the time between one turn and the next.
struct LoopFigures {
    long turns = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double longestMs = 0;
    double shareOver16Ms = 0; // of the turns, 0..1
    // One line "loop turns=... median=... p99=... longest=... over16=..." and back.
    std::string line() const;
    static bool parse(const std::string& text, LoopFigures* out);
};

// Samples while a job runs: every gap between two turns of the event loop, and the peak
// resident memory seen at those turns.
class LoopProbe : public QObject {
public:
    LoopProbe();
    void start();
    void stop();
    double longestGapMs() const { return m_longestGapNs / 1e6; }
    long peakRssKiB() const { return m_peakRssKiB; }
    LoopFigures figures() const;

private:
    void turn();
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestGapNs = 0;
    long m_peakRssKiB = 0;
    long m_turns = 0;
    std::vector<qint64> m_gapsNs;
};

// Prints the event loop's figures of the window job runs of `samples` (each printed a
// LoopFigures line): per figure the median with min-max over the runs. The result is whether
// the median 99th percentile is within 16 ms.
struct Sample;
bool PrintLoopFigures(const std::vector<Sample>& samples);

long CurrentRssKiB();
// Wall-clock seconds of the best of `runs` runs of `work`.
double BestSeconds(int runs, const std::function<void()>& work);
// Runs a command line; wall-clock seconds of the best of `runs`, or a negative number on failure.
double BestCommandSeconds(int runs, const QString& program, const QStringList& arguments);

} // namespace bench
