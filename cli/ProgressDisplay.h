#pragma once
// Standard error of the command line: lines that stay (failures, "FILE: message") and, when it
// is a terminal, one line per running job that is redrawn in place: the file, its percent and
// its speed as a multiple of real time. Jobs on any thread report to it.

#include <QString>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace cli {

// One job's line: "name  42%  12.3x", at most `width` characters (the name is shortened at
// its start). The speed is left out while the job is too young to have one.
QString FormatProgressLine(const QString& name, std::uint64_t doneBytes, std::uint64_t totalBytes,
                           double seconds, int width);

class ProgressDisplay {
public:
    // Writes to `fd`; the progress lines only when `showProgress`.
    ProgressDisplay(int fd, bool showProgress);
    // Takes the progress lines off the terminal.
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // Whether progress belongs on standard error: it is a terminal, and --quiet was not given.
    static bool ShowsProgressOnStandardError(bool quiet);

    // A job starts, makes progress (in bytes of CD audio: 176 400 a second) and ends.
    int begin(const QString& name);
    void update(int job, std::uint64_t doneBytes, std::uint64_t totalBytes);
    void end(int job);

    // A line that stays, printed above the progress lines.
    void report(const QString& line);

private:
    struct Line {
        int job;
        QString name;
        std::chrono::steady_clock::time_point started;
        std::uint64_t done = 0;
        std::uint64_t total = 0;
    };
    QByteArray eraseLocked() const;
    QByteArray linesLocked() const;
    void redrawLocked(const QByteArray& before);
    void writeAll(const QByteArray& bytes) const;

    const int m_fd;
    const bool m_showProgress;
    std::mutex m_mutex;
    std::vector<Line> m_lines;
    int m_nextJob = 0;
    int m_drawn = 0; // lines on the terminal now
    std::chrono::steady_clock::time_point m_lastDraw;
};

} // namespace cli
