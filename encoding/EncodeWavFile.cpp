#include "encoding/EncodeWavFile.h"

#include "encoding/engine/EncodingJob.h"
#include "platform/io/RemoveFile.h"
#include "platform/ui/JobGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"
#include "progress/CProgressBar.h"

#include <optional>

namespace {

// The job as the window shows it: a progress bar in the status bar from the first chunk on,
// the caption with the percentage, and the window's events handled once per chunk, which is
// also when a request to stop is seen.
class ProgressBarObserver : public EncodingObserver {
public:
    void started(std::uint64_t) override {
        m_progress.emplace();
        m_progress->Create(QStringLiteral("Encoding ... "), 40, 2000, false, 0);
        m_progress->SetToolTip(QStringLiteral("Press Esc to stop"));
        m_progress->StepIt();
    }
    bool stopRequested() override {
        platform::PumpMessages();
        return platform::JobGuard::StopRequested() != platform::JobGuard::Stop::None;
    }
    void progress(std::uint64_t doneBytes, std::uint64_t totalBytes) override {
        m_progress->StepIt();
        const auto percent = static_cast<int>(doneBytes * 100 / totalBytes);
        m_progress->SetMessage(QString::asprintf("Encoding...%2d%%", percent));
    }

private:
    std::optional<CProgressBar> m_progress;
};

// A stopped job leaves nothing half-made: its output goes, and only an output that cannot go
// is reported even when the stop asked for no box.
void EndStoppedJob(const QString& outputPath) {
    const std::optional<QString> notRemoved = platform::RemoveFile(outputPath);
    QString text = QStringLiteral("Encoding stopped");
    if (notRemoved)
        text += QLatin1Char('\n') + platform::NotRemovedText(outputPath, *notRemoved);
    if (notRemoved || platform::JobGuard::StopRequested() != platform::JobGuard::Stop::Quiet)
        platform::ShowMessageBox(text);
}

} // namespace

bool EncodeWavFile(const QString& inputPath, const EncoderSettings& settings,
                   bool announceCompletion, const TagFields& tags) {
    const platform::JobGuard running;
    // Outlives the boxes below: the bar stays up while they are shown.
    ProgressBarObserver window;
    EncodingOptions options;
    options.tags = tags;
    const EncodingResult result =
        EncodeFile(inputPath, settings, TheEncoderLibrary(), options, &window);
    if (result.status == EncodingStatus::Failed) {
        platform::ShowMessageBox(result.message);
        return false;
    }
    if (result.status == EncodingStatus::Stopped) {
        EndStoppedJob(result.outputPath);
        return false;
    }
    if (announceCompletion)
        platform::ShowMessageBox(QStringLiteral("Mp3 Encoding complete!"));
    return true;
}
