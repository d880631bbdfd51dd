// The framework on its own: a frame made from resources that are not the program's, and the
// rule that the framework's sources reach nothing above them.

#include "framework/CFrameWnd.h"
#include "framework/Resources.h"

#include "TestMain.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

constexpr int kFrameId = 7;
constexpr int kGo = 7001;

class TestResources final : public framework::ResourceModule {
public:
    QString icon;
    QString LoadString(int id) const override {
        return id == kGo ? QStringLiteral("Goes somewhere\nGo") : QString();
    }
    std::vector<framework::MenuItem> LoadMenu(int id) const override {
        if (id != kFrameId)
            return {};
        return {{QStringLiteral("&Travel"), 0, {{QStringLiteral("&Go"), kGo, {}}}}};
    }
    std::vector<framework::Accelerator> LoadAccelerators(int id) const override {
        if (id != kFrameId)
            return {};
        return {{Qt::CTRL | Qt::Key_G, kGo}};
    }
    QString LoadIcon(int id) const override { return id == kFrameId ? icon : QString(); }
};

QStringList MenuTitles(const QMainWindow& frame) {
    QStringList titles;
    for (const QAction* const action : frame.menuBar()->actions())
        titles << action->text();
    return titles;
}

} // namespace

class TestFramework : public QObject {
    Q_OBJECT
private slots:
    void init() { framework::SetResourceModule(&m_resources); }
    void cleanup() { framework::SetResourceModule(nullptr); }

    void frameTakesWhatItsResourceNumberNames() {
        QTemporaryDir dir;
        m_resources.icon = dir.filePath(QStringLiteral("icon.png"));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_resources.icon));

        CFrameWnd frame;
        QVERIFY(frame.LoadFrame(kFrameId, nullptr, {}, QStringLiteral("Journey")));
        QCOMPARE(MenuTitles(frame), QStringList{QStringLiteral("&Travel")});
        QAction* const go = frame.CommandAction(kGo);
        QCOMPARE(go->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_G)});
        QCOMPARE(go->statusTip(), QStringLiteral("Goes somewhere"));
        QCOMPARE(go->toolTip(), QStringLiteral("Go"));
        QVERIFY(!frame.windowIcon().isNull());
        QCOMPARE(frame.windowTitle(), QStringLiteral("Journey"));
    }

    void frameOfAnotherNumberGetsNoneOfThem() {
        CFrameWnd frame;
        QVERIFY(frame.LoadFrame(kFrameId + 1, nullptr, {}, QStringLiteral("Journey")));
        QVERIFY(MenuTitles(frame).isEmpty());
        QVERIFY(frame.actions().isEmpty()); // no accelerators
        QVERIFY(frame.windowIcon().isNull());
    }

    void frameworkIncludesNothingAboveIt() {
        // The framework serves any program: it may use Qt, the standard library, itself and
        // the platform, never the program's own folders.
        static const QRegularExpression include(QStringLiteral("^#include \"([^/\"]+)/"),
                                                QRegularExpression::MultilineOption);
        QDirIterator files(QStringLiteral(VERBENO_SOURCE_DIR "/framework"), QDir::Files);
        int seen = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = include.globalMatch(text); match.hasNext();) {
                const QString folder = match.next().captured(1);
                QVERIFY2(folder == QLatin1String("framework") ||
                             folder == QLatin1String("platform"),
                         qPrintable(file.fileName() + QStringLiteral(" includes from ") + folder));
            }
            ++seen;
        }
        QVERIFY(seen > 10);
    }

private:
    TestResources m_resources;
};

VERBENO_TEST_MAIN(TestFramework)
#include "test_framework.moc"
