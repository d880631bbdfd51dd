#include "framework/CFrameWnd.h"

#include "framework/CDocument.h"
#include "framework/CWinApp.h"
#include "framework/Resources.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/JobGuard.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusTipEvent>

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

bool CFrameWnd::LoadFrame(int resourceId, CDocument* document,
                          const CSingleDocTemplate::ViewFactory& createView, const QString& title) {
    m_document = document;
    m_createView = createView;
    m_strTitle = title;
    if (OnCreate(resourceId) == -1)
        return false;
    // A new window without a size of its own gets a large share of the screen, as the old
    // platform gives it: room for the whole caption and for the view's contents.
    if (const QScreen* const screen = this->screen()) {
        const QSize area = screen->availableGeometry().size();
        resize(area.width() * 3 / 4, area.height() * 3 / 4);
    }
    if (m_document)
        connect(m_document, &CDocument::titleChanged, this, &CFrameWnd::OnUpdateFrameTitle);
    OnUpdateFrameTitle();
    return true;
}

int CFrameWnd::OnCreate(int resourceId) {
    const framework::ResourceModule* const resources = framework::GetResourceModule();
    if (!resources)
        return -1;
    if (const QString icon = resources->LoadIcon(resourceId); !icon.isEmpty())
        setWindowIcon(QIcon(icon));

    for (const framework::MenuItem& popup : resources->LoadMenu(resourceId)) {
        QMenu* const menu = menuBar()->addMenu(popup.text);
        for (const framework::MenuItem& item : popup.items) {
            QAction* const action = CommandAction(item.command);
            action->setText(item.text);
            menu->addAction(action);
        }
        // As the old platform does: the marks are brought up to date as a menu opens, and the
        // message pane goes back to its idle text once the menu has gone.
        connect(menu, &QMenu::aboutToShow, this, &CFrameWnd::UpdateBarChecks);
        connect(menu, &QMenu::aboutToHide, this,
                [this] { SetMessageText(framework::LoadString(framework::AFX_IDS_IDLEMESSAGE)); });
    }
    for (const framework::Accelerator& accelerator : resources->LoadAccelerators(resourceId)) {
        QAction* const action = CommandAction(accelerator.command);
        action->setShortcuts(action->shortcuts() << QKeySequence(accelerator.keys));
        addAction(action); // active while the frame is, with or without a menu item
    }

    if (m_createView && m_document) {
        QWidget* const view = m_createView(this, *m_document);
        if (!view)
            return -1;
        setCentralWidget(view);
    }
    return 0;
}

QAction* CFrameWnd::CommandAction(int id) {
    if (const auto found = m_actions.find(id); found != m_actions.end())
        return found->second;
    auto* const action = new QAction(this);
    action->setData(id);
    const QStringList texts = framework::LoadString(id).split(QLatin1Char('\n'));
    action->setStatusTip(texts.value(0));
    action->setToolTip(texts.value(1));
    action->setIconVisibleInMenu(false);
    if (id == framework::ID_VIEW_TOOLBAR || id == framework::ID_VIEW_STATUS_BAR)
        action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions.emplace(id, action);
    return action;
}

void CFrameWnd::OnCommand(int id) {
    emit commandIssued(id);
    // The view has no commands of its own; a command that nobody handles does nothing.
    const QPointer<CDocument> document = m_document;
    if (document && document->OnCmdMsg(id))
        return;
    if (OnCmdMsg(id))
        return;
    if (CWinApp* app = CWinApp::AfxGetApp())
        app->OnCmdMsg(id);
}

bool CFrameWnd::OnCmdMsg(int id) {
    if (id == framework::ID_VIEW_TOOLBAR || id == framework::ID_VIEW_STATUS_BAR) {
        OnBarCheck(id);
        return true;
    }
    return false;
}

void CFrameWnd::OnBarCheck(int barId) {
    // The View commands carry the numbers of the bars that they show and hide.
    if (QWidget* const bar = platform::FindControl(this, barId))
        bar->setVisible(bar->isHidden());
    UpdateBarChecks();
}

void CFrameWnd::UpdateBarChecks() {
    for (const int id : {framework::ID_VIEW_TOOLBAR, framework::ID_VIEW_STATUS_BAR}) {
        if (const auto found = m_actions.find(id); found != m_actions.end()) {
            const QWidget* const bar = platform::FindControl(this, id);
            found->second->setChecked(bar && !bar->isHidden());
        }
    }
}

void CFrameWnd::InitialUpdateFrame() {
    OnUpdateFrameTitle();
    if (QWidget* const view = GetActiveView())
        view->update();
}

void CFrameWnd::OnUpdateFrameTitle() {
    if (m_document)
        setWindowTitle(m_document->GetTitle() + QStringLiteral(" - ") + m_strTitle);
    else
        setWindowTitle(m_strTitle);
}

void CFrameWnd::SetMessageText(const QString& text) {
    if (auto* const bar = platform::FindControl<platform::CStatusBar>(this, platform::kStatusBarId))
        bar->SetPaneText(0, text);
}

bool CFrameWnd::event(QEvent* event) {
    // Prompts of highlighted menu items and hovered buttons go into pane 0 only. Qt's own
    // handling would show them as a status-bar message, which hides every pane, the progress
    // bar of a running job with them.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        SetMessageText(tip.isEmpty() ? framework::LoadString(framework::AFX_IDS_IDLEMESSAGE) : tip);
        return true;
    }
    return QMainWindow::event(event);
}

void CFrameWnd::closeEvent(QCloseEvent* event) {
    // A job reports into this window and dispatches events while it runs, so a close asked for
    // meanwhile stops the job at its next chunk (without its stop box) and waits until it has
    // ended; then the window closes as asked.
    if (platform::JobGuard::Busy()) {
        event->ignore();
        platform::JobGuard::RequestStop(platform::JobGuard::Stop::Quiet);
        if (!m_closeHeld) {
            m_closeHeld = true;
            platform::JobGuard::RunWhenIdle([frame = QPointer<CFrameWnd>(this)] {
                if (frame) {
                    frame->m_closeHeld = false;
                    frame->close();
                }
            });
        }
        return;
    }
    // The document holds nothing, so nothing asks to be saved.
    event->accept();
}
