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

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace platform;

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
