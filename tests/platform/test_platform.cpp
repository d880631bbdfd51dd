// The platform layer: filter translation, dialog units, templates with radio groups, the pane
// status bar, the job guard and its stop requests, how a message box was dismissed, and the
// watchdog that keeps a stray modal box from hanging a test.

#include "ModalDialogDriver.h"
#include "TestMain.h"
#include "TestWindow.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/JobGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/StatusBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

using namespace platform;

namespace {

// A dialog with push buttons, a check box and a radio group without tab stops, as the
// program's templates have them; OnInitDialog answers `focusFlag`.
const DialogTemplate kKeyTemplate{
    8,
    "Keys",
    {160, 80},
    "MS Sans Serif",
    8,
    {{1, ControlKind::DefaultPushButton, "OK", {5, 60, 30, 14}, true, true},
     {2, ControlKind::PushButton, "Cancel", {40, 60, 30, 14}, true, false},
     {10, ControlKind::CheckBox, "Tick", {5, 5, 40, 10}, true, false},
     {20, ControlKind::RadioButton, "a", {5, 20, 20, 10}, false, true},
     {21, ControlKind::RadioButton, "b", {30, 20, 20, 10}, false, false},
     {22, ControlKind::RadioButton, "c", {55, 20, 20, 10}, false, false},
     {40, ControlKind::PushButton, "Go", {80, 60, 30, 14}, true, true}}};

// Answers the next message box that a dialog opens from inside one of its own handlers.
void AnswerNestedBox(std::function<void(QMessageBox*)> answer) {
    auto* const timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(box);
        }
    });
    timer->start(10);
}

class KeyDialog : public CDialog {
public:
    explicit KeyDialog(bool focusFlag) : CDialog(kKeyTemplate), m_focusFlag(focusFlag) {}

protected:
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        return m_focusFlag;
    }

private:
    bool m_focusFlag;
};

} // namespace

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void filterTranslation_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("wav") << "Wav Files(*.wav)|*.wav|All Files(*.*)|*.*||"
                             << QStringList{"Wav Files (*.wav)", "All Files (*)"};
        QTest::newRow("mp3") << "MP3 Files(*.mp3)|*.mp3|All Files(*.*)|*.*||"
                             << QStringList{"MP3 Files (*.mp3)", "All Files (*)"};
        QTest::newRow("several patterns")
            << "Audio|*.wav;*.mp3||" << QStringList{"Audio (*.wav *.mp3)"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void filterTranslation() {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(TranslateFileFilter(filter), expected);
    }

    void dialogUnitsScaleByBaseUnits() {
        const QFont font("Sans", 8);
        const QSize base = DialogBaseUnits(font);
        QVERIFY(base.width() > 0 && base.height() > 0);
        const QRect px = DialogUnitsToPixels(font, QRect(4, 8, 40, 16));
        QCOMPARE(px, QRect(base.width(), base.height(), 10 * base.width(), 2 * base.height()));
    }

    void templateBuildsControlsInOrderWithGroups() {
        static const DialogTemplate tmpl{
            7,
            "Caption",
            {100, 60},
            "MS Sans Serif",
            8,
            {{1, ControlKind::DefaultPushButton, "OK", {5, 40, 30, 14}, true, false},
             {10, ControlKind::CheckBox, "Tick", {5, 5, 30, 10}, true, false},
             {-1, ControlKind::StaticText, "Label", {5, 15, 30, 8}, false, true},
             {20, ControlKind::RadioButton, "a", {5, 20, 20, 10}, false, true},
             {25, ControlKind::RadioButton, "b", {30, 20, 20, 10}, false, false},
             {-1, ControlKind::StaticText, "Label 2", {5, 30, 30, 8}, false, true},
             {30, ControlKind::RadioButton, "c", {5, 35, 20, 10}, false, true},
             {31, ControlKind::RadioButton, "d", {30, 35, 20, 10}, false, false}}};
        QWidget dialog;
        BuildDialogControls(dialog, tmpl);
        QCOMPARE(dialog.windowTitle(), QString("Caption"));
        QCOMPARE(RadioGroupIndex(dialog, 20), -1);
        QCOMPARE(RadioGroupIndex(dialog, 30), -1);
        SetRadioGroupIndex(dialog, 20, 1);
        QVERIFY(FindControl<QRadioButton>(&dialog, 25)->isChecked());
        QCOMPARE(RadioGroupIndex(dialog, 30), -1); // groups are independent
        FindControl<QRadioButton>(&dialog, 20)->click();
        QCOMPARE(RadioGroupIndex(dialog, 20), 0);
        QVERIFY(!FindControl<QRadioButton>(&dialog, 25)->isChecked());
        SetRadioGroupIndex(dialog, 20, -1);
        QCOMPARE(RadioGroupIndex(dialog, 20), -1);
        QCOMPARE(FindControl<QCheckBox>(&dialog, 10)->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(FindControl<QRadioButton>(&dialog, 20)->focusPolicy(), Qt::ClickFocus);
    }

    void statusBarPanes() {
        QMainWindow window;
        auto* bar = new CStatusBar(&window);
        window.setStatusBar(bar);
        bar->SetIndicators({{0, {}}, {59137, "CAP"}, {59138, "NUM"}});
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(bar->PaneCount(), 3);
        QVERIFY(bar->SetPaneText(0, "Ready"));
        QCOMPARE(bar->GetPaneText(0), QString("Ready"));
        QVERIFY(!bar->SetPaneText(3, "x"));
        const QRect message = bar->GetItemRect(0);
        const QRect caps = bar->GetItemRect(1);
        QVERIFY(message.width() > caps.width()); // the message pane stretches
        QVERIFY(message.right() < caps.left());
        QCOMPARE(bar->GetItemRect(7), QRect());
        QCOMPARE(ControlId(bar), kStatusBarId);
    }

    void jobGuardHoldsRequestsUntilTheLastJobEnds() {
        int ran = 0;
        JobGuard::RunWhenIdle([&] { ++ran; });
        QCOMPARE(ran, 1);
        {
            JobGuard outer;
            {
                JobGuard inner;
                QVERIFY(JobGuard::Busy());
                JobGuard::RunWhenIdle([&] { ++ran; });
            }
            QCoreApplication::processEvents();
            QCOMPARE(ran, 1);
        }
        QVERIFY(!JobGuard::Busy());
        QTRY_COMPARE(ran, 2);
    }

    void enterPressesTheFocusedPushButton_data() {
        QTest::addColumn<int>("focused"); // control with the focus; 0: none of the template's
        QTest::addColumn<QString>("pressed");
        QTest::newRow("OK") << 1 << "OK";
        QTest::newRow("Cancel") << 2 << "Cancel";
        QTest::newRow("another push button") << 40 << "Go";
        QTest::newRow("a check box means the default button") << 10 << "OK";
        QTest::newRow("a radio button means the default button") << 21 << "OK";
    }
    void enterPressesTheFocusedPushButton() {
        QFETCH(int, focused);
        QFETCH(QString, pressed);
        KeyDialog dialog(true);
        QStringList clicks;
        testing_support::ModalDialogDriver driver;
        driver.expect([&](QWidget* shown) {
            for (auto* button : shown->findChildren<QPushButton*>())
                connect(button, &QPushButton::clicked,
                        [&clicks, button] { clicks << button->text(); });
            connect(FindControl<QPushButton>(shown, 40), &QPushButton::clicked, shown,
                    [shown] { static_cast<QDialog*>(shown)->done(QDialog::Accepted); });
            FindControl(shown, focused)->setFocus();
            QTest::keyClick(shown->focusWidget(), Qt::Key_Return);
            if (shown->isVisible())
                static_cast<QDialog*>(shown)->done(QDialog::Rejected);
        });
        dialog.DoModal();
        QCOMPARE(clicks, QStringList{pressed});
    }

    void radioButtonsNeverBecomeTabStops() {
        KeyDialog dialog(true);
        QList<int> chain;
        testing_support::ModalDialogDriver driver;
        driver.expect([&](QWidget* shown) {
            const auto close = qScopeGuard([shown] { static_cast<QDialog*>(shown)->reject(); });
            shown->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(shown));
            auto* const second = FindControl<QRadioButton>(shown, 21);
            QTest::mouseClick(second, Qt::LeftButton);
            QVERIFY(second->isChecked());
            QCOMPARE(QApplication::focusWidget(), second);
            QTest::keyClick(second, Qt::Key_Down); // arrows still move within the group
            QCOMPARE(QApplication::focusWidget(), FindControl(shown, 22));
            FindControl(shown, 2)->setFocus();
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                chain << ControlId(QApplication::focusWidget());
            }
            static_cast<QDialog*>(shown)->done(QDialog::Rejected);
        });
        dialog.DoModal();
        QCOMPARE(chain, (QList<int>{10, 40, 1, 2, 10}));
    }

    void initDialogFalseLeavesNoInitialFocus_data() {
        QTest::addColumn<bool>("focusFlag");
        QTest::newRow("true: the first tab stop") << true;
        QTest::newRow("false: no control") << false;
    }
    void initDialogFalseLeavesNoInitialFocus() {
        QFETCH(bool, focusFlag);
        KeyDialog dialog(focusFlag);
        QWidget* focusedAtStart = nullptr;
        bool sawFocus = false;
        testing_support::ModalDialogDriver driver;
        driver.expect([&](QWidget* shown) {
            const auto close = qScopeGuard([shown] { static_cast<QDialog*>(shown)->reject(); });
            shown->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(shown));
            focusedAtStart = QApplication::focusWidget();
            sawFocus = true;
            static_cast<QDialog*>(shown)->done(QDialog::Rejected);
        });
        dialog.DoModal();
        QVERIFY(sawFocus);
        if (focusFlag)
            QCOMPARE(ControlId(focusedAtStart), 1);
        else
            QVERIFY2(!focusedAtStart || focusedAtStart == &dialog,
                     qPrintable(QString::number(ControlId(focusedAtStart))));
    }

    void openDialogAddsTheExtensionOnlyToATypedNewName_data() {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("result");
        QTest::newRow("existing file without extension") << "song"
                                                         << "song";
        QTest::newRow("typed new name without extension") << "fresh"
                                                          << "fresh.wav";
        QTest::newRow("typed new name with extension") << "fresh.mp3"
                                                       << "fresh.mp3";
        QTest::newRow("existing file with extension") << "tune.wav"
                                                      << "tune.wav";
    }
    void openDialogAddsTheExtensionOnlyToATypedNewName() {
        QFETCH(QString, picked);
        QFETCH(QString, result);
        QTemporaryDir dir;
        for (const char* name : {"song", "tune.wav"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        testing_support::ModalDialogDriver driver;
        driver.expect([&](QWidget* shown) {
            auto* const dialog = qobject_cast<QFileDialog*>(shown);
            QVERIFY(dialog);
            dialog->setDirectory(dir.path());
            dialog->selectNameFilter(dialog->nameFilters().last()); // All Files
            dialog->selectFile(picked);
            static_cast<QDialog*>(dialog)->accept();
        });
        const std::optional<QString> chosen = ChooseFileToOpen(
            "Choose", "Wav Files (*.wav)|*.wav|All Files (*.*)|*.*||", ".wav", QString());
        QCOMPARE(chosen, std::optional<QString>(dir.filePath(result)));
    }

    void openDialogThatNeedsAnExistingFileRefusesAMissingOne() {
        QTemporaryDir dir;
        bool stayedOpen = false;
        testing_support::ModalDialogDriver driver;
        driver.expect([&](QWidget* shown) {
            auto* const dialog = qobject_cast<QFileDialog*>(shown);
            QVERIFY(dialog);
            // The dialog's own warning about the missing file, inside its accept().
            AnswerNestedBox([](QMessageBox* box) { box->reject(); });
            dialog->setDirectory(dir.path());
            dialog->selectFile("missing.bin");
            static_cast<QDialog*>(dialog)->accept();
            stayedOpen = dialog->isVisible();
            dialog->reject();
        });
        QCOMPARE(ChooseFileToOpen("Open", "All Files (*.*)|*.*||", QString(), QString(), true),
                 std::optional<QString>());
        QVERIFY(stayedOpen);
    }

    void saveDialogSaysSaveAndAsksBeforeReplacing() {
        QTemporaryDir dir;
        const QString existing = dir.filePath("kept.vbn");
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList asked;
        testing_support::ModalDialogDriver driver;
        driver.expect([&](QWidget* shown) {
            auto* const dialog = qobject_cast<QFileDialog*>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            AnswerNestedBox([&](QMessageBox* box) {
                asked << box->text();
                box->button(QMessageBox::No)->click();
            });
            dialog->setDirectory(dir.path());
            dialog->selectFile("kept.vbn");
            static_cast<QDialog*>(dialog)->accept();
            QVERIFY(dialog->isVisible()); // "No": the dialog stays for another name
            dialog->reject();
        });
        QCOMPARE(ChooseFileToSave("Save As", "All Files (*.*)|*.*||", QString(), QString()),
                 std::optional<QString>());
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains("kept.vbn"), qPrintable(asked.value(0)));
    }

    void stopRequestsLastUntilTheLastJobEnds() {
        JobGuard::RequestStop(JobGuard::Stop::Reported); // no job: nothing to stop
        QCOMPARE(JobGuard::StopRequested(), JobGuard::Stop::None);
        {
            JobGuard command;
            {
                JobGuard job;
                JobGuard::RequestStop(JobGuard::Stop::Reported);
                QCOMPARE(JobGuard::StopRequested(), JobGuard::Stop::Reported);
            }
            // The command made of several jobs sees it too, and ends.
            QCOMPARE(JobGuard::StopRequested(), JobGuard::Stop::Reported);
            JobGuard::RequestStop(JobGuard::Stop::Quiet);
            JobGuard::RequestStop(JobGuard::Stop::Reported); // a closing window stays quiet
            QCOMPARE(JobGuard::StopRequested(), JobGuard::Stop::Quiet);
        }
        QCOMPARE(JobGuard::StopRequested(), JobGuard::Stop::None);
    }

    void escapeStopsAJobOnlyFromTheMainWindowsPump_data() {
        QTest::addColumn<bool>("job");
        QTest::addColumn<bool>("insidePump");
        QTest::addColumn<bool>("toMainWindow");
        QTest::addColumn<bool>("stops");
        QTest::newRow("main window, job's pump") << true << true << true << true;
        QTest::newRow("main window, no job") << false << true << true << false;
        QTest::newRow("main window, outside the pump") << true << false << true << false;
        QTest::newRow("another window, job's pump") << true << true << false << false;
    }
    void escapeStopsAJobOnlyFromTheMainWindowsPump() {
        QFETCH(bool, job);
        QFETCH(bool, insidePump);
        QFETCH(bool, toMainWindow);
        QFETCH(bool, stops);
        testing_support::TestWindow window;
        auto* field = new QLineEdit(&window); // Escape goes to whatever has the focus
        window.setCentralWidget(field);
        window.show();
        QWidget other;
        other.show();
        QWidget* const target = toMainWindow ? static_cast<QWidget*>(field) : &other;
        std::optional<JobGuard> running;
        if (job)
            running.emplace();
        bool pressed = false;
        QTimer::singleShot(0, [&] {
            QTest::keyClick(target, Qt::Key_Escape);
            pressed = true;
        });
        if (insidePump) {
            while (!pressed)
                PumpMessages();
        } else {
            QTRY_VERIFY(pressed);
        }
        QCOMPARE(JobGuard::StopRequested(),
                 stops ? JobGuard::Stop::Reported : JobGuard::Stop::None);
    }

    void messageBoxSaysWhetherEscapeDismissedIt_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("escaped");
        QTest::newRow("Escape") << "escape" << true;
        QTest::newRow("Enter") << "enter" << false;
        QTest::newRow("Space") << "space" << false;
        QTest::newRow("OK clicked") << "click" << false;
    }
    void messageBoxSaysWhetherEscapeDismissedIt() {
        QFETCH(QString, how);
        QFETCH(bool, escaped);
        testing_support::ModalDialogDriver driver;
        int buttons = 0;
        driver.expect([&](QWidget* box) {
            const QList<QPushButton*> all = box->findChildren<QPushButton*>();
            buttons = int(all.size());
            if (how == "escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (how == "enter")
                QTest::keyClick(box, Qt::Key_Return);
            else if (how == "space")
                QTest::keyClick(all.value(0), Qt::Key_Space);
            else
                all.value(0)->click();
        });
        QCOMPARE(ShowMessageBox("A chunk failed") == BoxAnswer::Escape, escaped);
        QCOMPARE(driver.unexpected, QStringList{});
        QCOMPARE(buttons, 1); // still the one box with one OK button
    }

    void watchdogClosesAnUnexpectedBox() {
        testing_support::ModalDialogDriver driver;
        ShowMessageBox("nobody expects this"); // returns because the watchdog closes it
        QCOMPARE(driver.unexpected, QStringList{"Verbeno"});
    }
};

VERBENO_TEST_MAIN(PlatformTest)
#include "test_platform.moc"
