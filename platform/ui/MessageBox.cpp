#include "platform/ui/MessageBox.h"

#include "platform/ui/MainWindow.h"
#include "platform/ui/ModalSeam.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace platform {

namespace {

// A box with a single button takes Escape as that button; this notes that it was Escape.
class EscapeWatch : public QObject {
public:
    explicit EscapeWatch(QWidget* box) : m_box(box) { qApp->installEventFilter(this); }
    bool escaped = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == m_box)
                escaped = true;
        }
        return false;
    }

private:
    const QWidget* m_box;
};

} // namespace

BoxAnswer ShowMessageBox(const QString& text) {
    if (ModalHandler* handler = CurrentModalHandler())
        return handler->messageBox(text);
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, MainWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    const EscapeWatch watch(&box);
    box.exec();
    return watch.escaped ? BoxAnswer::Escape : BoxAnswer::Ok;
}

} // namespace platform
