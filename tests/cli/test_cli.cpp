// The command line end to end: the real program run as a process without a display, on real
// files and disc images, plus --device reaching the window's track list.

#include "DiscImage.h"
#include "ModalDialogDriver.h"
#include "ScriptedModals.h"
#include "TestMain.h"

#include "cd/TrackListDlg.h"
#include "cli/CommandLine.h"

#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

QString Program() {
    return QString::fromLocal8Bit(qgetenv("VERBENO_EXE"));
}

// The program as a server runs it: no display of any kind, so that anything that made a
// window would end it.
QProcessEnvironment NoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "VERBENO_CD_DEVICE",
                             "VERBENO_ENCODER_LIBRARY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

Run RunProgram(const QStringList& arguments, const QProcessEnvironment& env = NoDisplay()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(Program(), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QSet<QString> LongOptions(const QString& text, const QString& pattern) {
    QSet<QString> names;
    for (const QRegularExpressionMatch& m : QRegularExpression(pattern).globalMatch(text))
        names << m.captured(1);
    return names;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (Program().isEmpty())
            QSKIP("VERBENO_EXE names no program");
    }

    void versionAndHelp() {
        Run run = RunProgram({"--version"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("Verbeno " VERBENO_VERSION "\n"));
        QVERIFY(run.err.isEmpty());
        for (const char* help : {"--help", "-h", "-?"}) {
            run = RunProgram({help});
            QCOMPARE(run.status, 0);
            QVERIFY(run.out.startsWith("Usage: verbeno [--device PATH] [FILE]\n"));
            QVERIFY(run.err.isEmpty());
        }
    }

    // One line with the reason, one pointing to --help, status 2, and nothing done.
    void usageErrors() {
        const QStringList cases[] = {
            {"--encode"},    {"--encode", "--bitrate", "100", "x.wav"},
            {"--rip", "2-"}, {"--tracks", "--mp3"},
            {"--jobs", "2"}, {"--nonsense", "--encode", "x.wav"},
            {"--device"},
        };
        for (const QStringList& arguments : cases) {
            const Run run = RunProgram(arguments);
            QCOMPARE(run.status, 2);
            QVERIFY(run.out.isEmpty());
            const QList<QByteArray> lines = run.err.split('\n');
            QCOMPARE(lines.size(), 3); // two lines and the empty rest after the last newline
            QVERIFY2(lines[0].startsWith("verbeno: "), run.err);
            QCOMPARE(lines[1], QByteArray("Try 'verbeno --help' for more."));
        }
    }

    // --help and the manual page name the same options, environment variables and statuses.
    void helpAgreesWithManualPage() {
        QFile page(QStringLiteral(VERBENO_MANPAGE));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString manual = QString::fromUtf8(page.readAll());
        const QString help = QString::fromUtf8(RunProgram({"--help"}).out);
        QVERIFY(!help.isEmpty());

        const QSet<QString> inHelp = LongOptions(help, QStringLiteral("--([a-z0-9]+)"));
        const QSet<QString> inManual = LongOptions(manual, QStringLiteral(R"(\\-\\-([a-z0-9]+))"));
        QCOMPARE(inHelp, inManual);
        QVERIFY(inHelp.contains("encode") && inHelp.contains("private"));
        for (const char* word :
             {"VERBENO_CD_DEVICE", "VERBENO_ENCODER_LIBRARY", "130", "143", "SIGTERM"}) {
            QVERIFY2(help.contains(word), qPrintable(word));
            QVERIFY2(manual.contains(word), qPrintable(word));
        }
        QVERIFY(manual.contains("Press Esc to stop"));

        // The page renders without a warning.
        QProcess groff;
        groff.start("groff", {"-man", "-ww", "-z", QStringLiteral(VERBENO_MANPAGE)});
        if (!groff.waitForFinished(30000))
            QSKIP("groff is not here");
        QCOMPARE(groff.exitCode(), 0);
        QCOMPARE(groff.readAllStandardError(), QByteArray());
    }

    // --device, for the window: the track list opens on the image it names, whatever
    // VERBENO_CD_DEVICE says, and the window never sees the option.
    void deviceForTheWindow() {
        discimage::DiscLayout disc{{{discimage::TrackSpec::Audio, 75, {}, 0},
                                    {discimage::TrackSpec::Audio, 80, {}, 0},
                                    {discimage::TrackSpec::Data, 30, {}, 0}}};
        QDir().mkpath("window");
        std::string error;
        QVERIFY2(discimage::WriteCueBin("window/album.cue", disc, &error), error.c_str());
        qputenv("VERBENO_CD_DEVICE", "/nonexistent/other.cue");

        QByteArrayList strings = {"verbeno", "--device", "window/album.cue", "given.wav"};
        std::vector<char*> argv;
        for (QByteArray& s : strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(strings.size());
        QVERIFY(!cli::RunCommandLine(argc, argv.data()));
        QCOMPARE(argc, 2);
        QCOMPARE(QByteArray(argv[1]), QByteArray("given.wav"));
        QCOMPARE(argv[2], nullptr);
        // Made absolute: the CD commands change the current directory before they open it.
        QCOMPARE(qgetenv("VERBENO_CD_DEVICE"),
                 QFile::encodeName(QDir::current().absoluteFilePath("window/album.cue")));

        QDir::setCurrent("window");
        testing_support::ScriptedModals modals;
        CTrackListDlg tracks;
        testing_support::ModalDialogDriver driver;
        QStringList listed;
        driver.expect([&](QWidget* shown) {
            auto* dialog = static_cast<CTrackListDlg*>(shown);
            for (int row = 0; row < dialog->m_trackList->count(); ++row)
                listed << dialog->m_trackList->item(row)->text();
            dialog->OnCancel();
        });
        tracks.DoModal();
        tracks.CloseCd();
        QDir::setCurrent("..");
        qunsetenv("VERBENO_CD_DEVICE");
        QCOMPARE(modals.shown, QStringList());
        QCOMPARE(listed, (QStringList{"Track 1", "Track 2", "Data Track"}));
    }
};

VERBENO_TEST_MAIN(TestCli)
#include "test_cli.moc"
