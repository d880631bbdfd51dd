/*
 * Builds the main window and keeps its status bar's CAP, NUM and SCRL panes in step with the lock
 * keys. OnCreate makes the toolbar and the status bar, fills the indicator panes once, then starts
 * a 500 ms poll and installs an event filter on the whole application. The filter and
 * UpdateIndicators share m_indicatorUpdatePending, so the many filter calls that one key press
 * causes collapse into a single queued update. The splash screen is shown last, once the bars are
 * in place.
 */
#include "app/CMainFrame.h"

#include "app/CSplashScreen.h"
#include "framework/CToolBar.h"
#include "platform/ui/LockKeys.h"
#include "platform/ui/StatusBar.h"
#include "res/MainToolBar.h"
#include "res/StringTable.h"
#include "res/resource.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Ties a status-bar pane index to the string shown while its lock is on. The indices must match
// the order of the panes given to SetIndicators in OnCreate, where pane 0 is the message pane.
struct IndicatorPane {
    int pane;
    int id;
    platform::LockKey key;
};

constexpr IndicatorPane kIndicators[] = {
    {1, res::ID_INDICATOR_CAPS, platform::LockKey::CapsLock},
    {2, res::ID_INDICATOR_NUM, platform::LockKey::NumLock},
    {3, res::ID_INDICATOR_SCRL, platform::LockKey::ScrollLock},
};

// A lock can change while another program has the keyboard; this catches up with that.
constexpr int kIndicatorPollMs = 500;

} // namespace

CMainFrame::CMainFrame() {
    m_indicatorTimer.setInterval(kIndicatorPollMs);
    connect(&m_indicatorTimer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
}

CMainFrame::~CMainFrame() {
    // Skipped when the application object is already gone, as at program exit.
    if (qApp)
        qApp->removeEventFilter(this);
}

int CMainFrame::OnCreate(int resourceId) {
    if (CFrameWnd::OnCreate(resourceId) == -1)
        return -1;

    m_toolBar = new CToolBar(this);
    if (!m_toolBar->CreateEx(res::AFX_IDW_TOOLBAR) ||
        !m_toolBar->LoadToolBar(res::MainToolBar(), *this))
        return -1;

    m_statusBar = new platform::CStatusBar(this);
    setStatusBar(m_statusBar);
    if (!m_statusBar->SetIndicators(
            {{res::ID_SEPARATOR, {}},
             {res::ID_INDICATOR_CAPS, res::LoadString(res::ID_INDICATOR_CAPS)},
             {res::ID_INDICATOR_NUM, res::LoadString(res::ID_INDICATOR_NUM)},
             {res::ID_INDICATOR_SCRL, res::LoadString(res::ID_INDICATOR_SCRL)}}))
        return -1;
    m_statusBar->SetPaneText(0, res::LoadString(res::AFX_IDS_IDLEMESSAGE));
    // Fills the indicators at once, rather than after the first poll or key press.
    UpdateIndicators();
    m_indicatorTimer.start();
    qApp->installEventFilter(this); // key presses anywhere in the program toggle the locks

    m_toolBar->EnableDocking(Qt::AllToolBarAreas);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    UpdateBarChecks();

    CSplashScreen::Show(this);
    return 0;
}

void CMainFrame::UpdateIndicators() {
    // Cleared on every call, timer calls included, so the next key press can queue an update
    // again.
    m_indicatorUpdatePending = false;
    // Does nothing until OnCreate has made the status bar.
    if (!m_statusBar)
        return;
    for (const IndicatorPane& indicator : kIndicators) {
        const QString text =
            platform::LockKeyOn(indicator.key) ? res::LoadString(indicator.id) : QString();
        // Only a changed text is set, so the 500 ms poll does not redraw panes that stay the same.
        if (m_statusBar->GetPaneText(indicator.pane) != text)
            m_statusBar->SetPaneText(indicator.pane, text);
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only events that come from the window system count; events the program sends to itself are
    // not spontaneous.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && event->spontaneous() &&
        !m_indicatorUpdatePending) {
        // Once per key, after it has been handled: Qt shows the event to this filter for every
        // object it passes through.
        m_indicatorUpdatePending = true;
        QMetaObject::invokeMethod(this, &CMainFrame::UpdateIndicators, Qt::QueuedConnection);
    }
    // This filter itself consumes nothing; whether the event goes on is left to the base class's
    // filter.
    return CFrameWnd::eventFilter(watched, event);
}
