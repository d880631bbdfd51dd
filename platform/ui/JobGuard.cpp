#include "platform/ui/JobGuard.h"

#include "platform/ui/MainWindow.h"
#include "platform/ui/MessagePump.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

namespace platform {

namespace {
int g_running = 0;
JobGuard::Stop g_stop = JobGuard::Stop::None;

std::vector<std::function<void()>>& Held() {
    static std::vector<std::function<void()>> requests;
    return requests;
}

void RunHeld() {
    // A held request may itself start a job, which then holds the rest again.
    while (!Held().empty() && g_running == 0) {
        const std::function<void()> request = Held().front();
        Held().erase(Held().begin());
        request();
    }
}

// Escape pressed in the main window while a job's loop dispatches events stops the job. Only
// there: Escape in a dialog or a box is theirs, and an open menu takes it to close itself.
class EscapeStopsTheJob : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !InsideMessagePump())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !MainWindow() || widget->window() != MainWindow())
            return false;
        JobGuard::RequestStop(JobGuard::Stop::Reported);
        return true;
    }
};

std::unique_ptr<EscapeStopsTheJob>& EscapeFilter() {
    static std::unique_ptr<EscapeStopsTheJob> filter;
    return filter;
}
} // namespace

JobGuard::JobGuard() {
    if (g_running++ == 0 && QCoreApplication::instance()) {
        EscapeFilter() = std::make_unique<EscapeStopsTheJob>();
        QCoreApplication::instance()->installEventFilter(EscapeFilter().get());
    }
}

JobGuard::~JobGuard() {
    if (--g_running > 0)
        return;
    g_stop = Stop::None;
    EscapeFilter().reset(); // which also takes it off the application
    if (!Held().empty())
        QTimer::singleShot(0, [] { RunHeld(); });
}

bool JobGuard::Busy() {
    return g_running > 0;
}

bool JobGuard::RefuseWhileBusy() {
    if (!Busy())
        return false;
    QApplication::beep();
    return true;
}

void JobGuard::RunWhenIdle(std::function<void()> request) {
    if (g_running == 0) {
        request();
        return;
    }
    Held().push_back(std::move(request));
}

void JobGuard::RequestStop(Stop how) {
    if (g_running == 0 || how == Stop::None || g_stop == Stop::Quiet)
        return;
    g_stop = how;
}

JobGuard::Stop JobGuard::StopRequested() {
    return g_stop;
}

} // namespace platform
