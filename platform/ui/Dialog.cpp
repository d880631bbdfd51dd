#include "platform/ui/Dialog.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/MainWindow.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>

namespace platform {

CDialog::CDialog(const DialogTemplate& dialogTemplate, QWidget* owner)
    : QDialog(owner ? owner : MainWindow()), m_template(dialogTemplate) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

int CDialog::DoModal() {
    if (!m_built) {
        BuildDialogControls(*this, m_template);
        if (auto* ok = FindControl<QAbstractButton>(this, IDOK))
            connect(ok, &QAbstractButton::clicked, this, &CDialog::OnOK);
        if (auto* cancel = FindControl<QAbstractButton>(this, IDCANCEL))
            connect(cancel, &QAbstractButton::clicked, this, &CDialog::OnCancel);
        m_built = true;
    }
    setResult(0);
    if (!OnInitDialog() && !focusWidget()) {
        // No control is to have the focus: the dialog keeps it itself. Qt would otherwise hand
        // it to the default button (when the focus holder takes no focus) or to the first tab
        // stop as the window opens.
        setFocusPolicy(Qt::ClickFocus);
        setFocus();
    }
    const int result = exec();
    return result == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDialog::UpdateData(bool save) {
    DoDataExchange(save);
    return true;
}

void CDialog::OnOK() {
    if (!UpdateData(true))
        return;
    done(QDialog::Accepted);
}

void CDialog::OnCancel() {
    done(QDialog::Rejected);
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(bool) {}

void CDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    // The push button with the focus is pressed; elsewhere Enter means the default button,
    // and OK when there is none.
    if (auto* const focused = qobject_cast<QPushButton*>(focusWidget())) {
        if (focused->isEnabled() && focused->isVisible())
            focused->click();
        return;
    }
    for (QPushButton* const button : findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisible()) {
            if (button->isEnabled())
                button->click();
            return;
        }
    }
    OnOK();
}

} // namespace platform
