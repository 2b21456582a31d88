// Controller state at start-up: catalogue, selections, rate texts, preferences and the start-up order;
// the live figures the screens draw from it.

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "controller_test_access.h"
#include "services/app_entry.h"
#include "services/controller/live_figures.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    explicit EnvGuard(const char* name) : m_name(name), m_set(qEnvironmentVariableIsSet(name))
    {
        m_value = qgetenv(name);
    }
    ~EnvGuard()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_set;
    QByteArray m_value;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The live clock as drawn: its three parts side by side.
QString clockOf(const LiveFigures& live)
{
    return live.clockLead() + live.clockTens() + live.clockOnes();
}

} // namespace

class ControllerSpineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The shipped settings are copied beside every program of the build.
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings::setCurrent(loaded.settings);
    }

    void formatRate_data()
    {
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << qint64(0) << "0.0 KB/s";
        QTest::addRow("one byte") << qint64(1) << "0.0 KB/s";
        QTest::addRow("negative") << qint64(-5) << "0.0 KB/s";
        QTest::addRow("one and a half KB") << qint64(1536) << "1.5 KB/s";
        QTest::addRow("just below a MB") << qint64(1048575) << "1024.0 KB/s";
        QTest::addRow("one MB") << qint64(1048576) << "1.00 MB/s";
        QTest::addRow("large") << qint64(5LL * 1048576 + 524288) << "5.50 MB/s";
    }
    void formatRate()
    {
        QFETCH(qint64, rate);
        QFETCH(QString, text);
        QCOMPARE(TarnController::formatRate(rate), text);
    }

    // A tick wakes only the texts that changed; while inactive nothing moves, and becoming active again
    // brings every figure up to date at once.
    void liveFiguresNotifyWhatMoved()
    {
        TarnController c;
        TarnControllerTestAccess access(c);
        LiveFigures live;
        live.setController(&c);
        QCOMPARE(clockOf(live), QStringLiteral("00:00:00"));
        QCOMPARE(live.downText(), QStringLiteral("0.0 KB/s"));
        QSignalSpy lead(&live, &LiveFigures::clockLeadChanged);
        QSignalSpy tens(&live, &LiveFigures::clockTensChanged);
        QSignalSpy ones(&live, &LiveFigures::clockOnesChanged);
        QSignalSpy down(&live, &LiveFigures::downTextChanged);
        const auto tick = [&](int seconds) {
            access.setConnectedSeconds(seconds);
            access.notify();
        };
        tick(9);
        QCOMPARE((QList<qsizetype>{lead.size(), tens.size(), ones.size(), down.size()}),
                 (QList<qsizetype>{0, 0, 1, 0}));
        tick(10);
        QCOMPARE((QList<qsizetype>{lead.size(), tens.size(), ones.size()}), (QList<qsizetype>{0, 1, 2}));
        QCOMPARE(live.clockOnes(), QStringLiteral("0"));

        live.setActive(false);
        access.setRates(1536, 0);
        tick(360005);
        QCOMPARE(clockOf(live), QStringLiteral("00:00:10"));
        QCOMPARE(ones.size(), 2);
        live.setActive(true);
        QCOMPARE(clockOf(live), QStringLiteral("100:00:05"));
        QCOMPARE((QStringList{live.clockLead(), live.clockTens(), live.clockOnes()}),
                 (QStringList{"100:00:", "0", "5"}));
        QCOMPARE(live.downText(), QStringLiteral("1.5 KB/s"));
        QCOMPARE(down.size(), 1);

        live.setController(nullptr);
        QCOMPARE(clockOf(live), QString());
        tick(11);
        QCOMPARE(clockOf(live), QString());
    }

    void initialState()
    {
        TarnController c;
        const QStringList ids = [&] {
            QStringList out;
            for (const VpnLine& l : c.lines())
                out << l.id;
            return out;
        }();
        QCOMPARE(ids, (QStringList{"builtin_6", "builtin_3", "builtin_7", "builtin_4", "builtin_5",
                                   "builtin_2", "builtin_8", "builtin_1"}));
        QCOMPARE(c.enabledLines().size(), 8);
        const VpnLine trojan = c.lines().last();
        QCOMPARE(trojan.name, QStringLiteral("Ostrivel-Trojan"));
        QCOMPARE(trojan.warning, QStringLiteral("远端维护中"));
        QCOMPARE(trojan.pingMs, 999);
        QCOMPARE(trojan.host, DeploymentSettings::current().lineHost("D"));
        QVERIFY(!trojan.host.isEmpty());
        // Lines sharing a host letter share the host.
        QCOMPARE(c.lines().at(1).host, c.lines().at(3).host);
        for (const VpnLine& l : c.lines()) {
            QVERIFY(l.secret.isEmpty());
            QCOMPARE(l.credentialMask, QStringLiteral("••••"));
        }
        QCOMPARE(c.activeExitLine().name, QStringLiteral("US-ISP-AI-AnyTLS"));
        QCOMPARE(c.activeEntryLine().name, QStringLiteral("quendle-hy2"));
        QCOMPARE(c.apiBase(), QStringLiteral("http://127.0.0.1:8787"));
        QCOMPARE(c.updateMessage(), QStringLiteral("当前版本 v1.4.0 · 自动更新已开启"));
        QCOMPARE(c.user().email, DeploymentSettings::current().defaultSignInEmail);
        QCOMPARE(c.devices().size(), 3);
        QVERIFY(c.devices().first().isCurrent);
        QCOMPARE(c.groups().size(), 8);
        QCOMPARE(c.customRules().size(), 4);
        QCOMPARE(c.customRules().at(2).pattern, QStringLiteral("192.168.31.0/24"));
        QCOMPARE(c.state(), TunnelState::disconnected);
        QCOMPARE(c.localPort(), 7890);
        QVERIFY(!c.primaryOvpnLine().has_value());
    }

    void catalogueIsFreshEachCall()
    {
        auto first = TarnController::fallbackMetadataLines();
        first[0].name = QStringLiteral("changed");
        QCOMPARE(TarnController::fallbackMetadataLines().first().name, QStringLiteral("US-ISP-AI-AnyTLS"));
    }

    void findLineFallbacks()
    {
        TarnController c;
        QCOMPARE(c.findLine("builtin_4").id, QStringLiteral("builtin_4"));
        QCOMPARE(c.findLine("no_such_line").id, QStringLiteral("builtin_6"));
    }

    void prefsFileLocation()
    {
        EnvGuard home("HOME"), profile("USERPROFILE");
        qputenv("HOME", "/h");
        qputenv("USERPROFILE", "/p");
        QCOMPARE(TarnController::prefsFile(), QStringLiteral("/h/.tarnvale/client_prefs.json"));
        qunsetenv("HOME");
        QCOMPARE(TarnController::prefsFile(), QStringLiteral("/p/.tarnvale/client_prefs.json"));
        qunsetenv("USERPROFILE");
        QCOMPARE(TarnController::prefsFile(),
                 QDir::tempPath() + QStringLiteral("/.tarnvale/client_prefs.json"));
    }

    void prefsLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("autoUpdate");
        QTest::addColumn<bool>("keepAlive");
        QTest::addColumn<bool>("notifies");
        QTest::addRow("wrong type ignored")
            << QByteArray(R"({"autoUpdateEnabled": "no", "keepAliveEnabled": false})") << true << false
            << true;
        QTest::addRow("extra keys") << QByteArray(R"({"x": 1, "autoUpdateEnabled": false})") << false << true
                                    << true;
        QTest::addRow("invalid json") << QByteArray("{nope") << true << true << false;
        QTest::addRow("not an object") << QByteArray("[true]") << true << true << false;
    }
    void prefsLoad()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, autoUpdate);
        QFETCH(bool, keepAlive);
        QFETCH(bool, notifies);
        EnvGuard home("HOME");
        QTemporaryDir dir;
        qputenv("HOME", dir.path().toUtf8());
        writeFile(TarnController::prefsFile(), content);
        TarnController c;
        QSignalSpy spy(&c, &TarnController::changed);
        QCoro::waitFor(c.loadLocalPrefs());
        QCOMPARE(c.autoUpdateEnabled(), autoUpdate);
        QCOMPARE(c.keepAliveEnabled(), keepAlive);
        QCOMPARE(spy.count() > 0, notifies);
    }

    void prefsSaveCreatesFolderAndDropsExtraKeys()
    {
        EnvGuard home("HOME");
        QTemporaryDir dir;
        qputenv("HOME", (dir.path() + "/deeper/still").toUtf8());
        TarnController c;
        QCoro::waitFor(c.saveLocalPrefs());
        QCOMPARE(readAll(TarnController::prefsFile()),
                 QByteArray(R"({"autoUpdateEnabled":true,"keepAliveEnabled":true})"));

        writeFile(TarnController::prefsFile(), R"({"keepAliveEnabled": false, "extra": 3})");
        TarnController d;
        QCoro::waitFor(d.loadLocalPrefs());
        QCoro::waitFor(d.saveLocalPrefs());
        QCOMPARE(readAll(TarnController::prefsFile()),
                 QByteArray(R"({"autoUpdateEnabled":true,"keepAliveEnabled":false})"));
    }

    void prefsMissingFileChangesNothing()
    {
        EnvGuard home("HOME");
        QTemporaryDir dir;
        qputenv("HOME", dir.path().toUtf8());
        TarnController c;
        QSignalSpy spy(&c, &TarnController::changed);
        QCoro::waitFor(c.loadLocalPrefs());
        QCOMPARE(spy.count(), 0);
        QVERIFY(!QFile::exists(TarnController::prefsFile()));
    }

    void startupRunsStepsInOrder()
    {
        EnvGuard home("HOME");
        QTemporaryDir dir;
        qputenv("HOME", dir.path().toUtf8());
        QStringList steps;
        bool uiSawController = false;
        StartupOptions options;
        options.observer = [&](const char* step) { steps << QString::fromLatin1(step); };
        auto controller = startClient(
            [&](TarnController& c) {
                uiSawController = true;
                // The first screen is shown with the built-in data, before any backend answer.
                QCOMPARE(c.lines().size(), 8);
            },
            options);
        QVERIFY(uiSawController);
        QCOMPARE(steps, (QStringList{"controller", "initPlatformMode", "startBackgroundServices",
                                     "trySyncFromServer", "runUi"}));
        QVERIFY(controller->backgroundTimer() && controller->backgroundTimer()->isActive());
        QCOMPARE(controller->backgroundTimer()->interval(), 25000);
    }
};

QTEST_GUILESS_MAIN(ControllerSpineTest)
#include "controller_spine_test.moc"
