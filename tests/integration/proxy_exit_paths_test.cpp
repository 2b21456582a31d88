// Every way a tunnel ends, through the supervisor and the stand-in core, against the three real proxy
// stores: after disconnect, a failed start, a failed restart, a failover to another tunnel, a core that dies
// and a client that crashes (recovered by the next start), every key is what the user had, compared as text.

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "core/protocol_engine.h"
#include "core/tunnel_supervisor.h"
#include "desktop_proxy_fixture.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"
#include "sync_wait.h"
#include "test_doubles.h"
#include "test_servers.h"

using namespace tarnvale;
using desktop_proxy::Desktop;
using desktop_proxy::Start;

Q_DECLARE_METATYPE(desktop_proxy::Start)

namespace {

// The probe inbound is there only when the supervisor asks for one.
QString configFor(int mixedPort, int controllerPort, const QString& secret, int probePort = 0)
{
    const QString probe =
        probePort > 0
            ? QStringLiteral(R"({"type":"mixed","tag":"probe-in","listen":"127.0.0.1","listen_port":%1},)")
                  .arg(probePort)
            : QString();
    return QStringLiteral(
               R"({"inbounds":[%4{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":%1}],)"
               R"("outbounds":[{"type":"direct","tag":"direct"}],)"
               R"("experimental":{"clash_api":{"external_controller":"127.0.0.1:%2","secret":"%3"}}})")
        .arg(mixedPort)
        .arg(controllerPort)
        .arg(secret, probe);
}

} // namespace

class ProxyExitPathsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_coreDir;
    QString m_pidFile;
    QTcpServer m_live;
    DeadPort m_deadHolder;
    int m_dead = 0;
    std::unique_ptr<StatusServer> m_probe;

    TunnelSeams seams(const Desktop& desktop) const
    {
        TunnelSeams s;
        s.executableDir = m_coreDir.path();
        s.searchPath = QStringList{};
        s.openVpnCandidates = QStringList{};
        s.proxyJournalPath = m_dir.filePath(QStringLiteral("journal/proxy_journal.json"));
        s.timings.portWaitMs = 3000;
        s.systemProxy = desktop.backend();
        return s;
    }

    std::unique_ptr<TarnController> makeController(const Desktop& desktop) const
    {
        ControllerTimings timings;
        timings.watchdogMs = 3600 * 1000; // no patrol pass on its own
        timings.coreRestartDelayMs = 20;
        auto c =
            std::make_unique<TarnController>(timings, std::make_unique<TunnelSupervisor>(seams(desktop)));
        VpnLine exit;
        exit.id = QStringLiteral("x");
        exit.name = QStringLiteral("Exit");
        exit.scheme = QStringLiteral("trojan");
        exit.protocol = QStringLiteral("Trojan");
        exit.host = QStringLiteral("127.0.0.1");
        exit.port = 9;
        exit.secret = QStringLiteral("pw");
        SingBoxConfigInputs state;
        state.lines = {exit};
        state.activeLineId = exit.id;
        state.bridge.enabled = false;
        state.bridge.entryId = QStringLiteral("none");
        state.bridge.exitId = exit.id;
        state.bridge.lanShare = false;
        state.bridge.lanPort = 0;
        state.groups = c->groups();
        c->loadConfigState(state);
        return c;
    }

    static TunnelStartResult startOn(TunnelSupervisor& supervisor,
                                     TunnelSupervisor::CoreExitCallback onExit = {})
    {
        auto build = [](int mixed, int controller, const QString& secret, auto... probe) {
            return configFor(mixed, controller, secret, probe...);
        };
        return syncWait(
            supervisor.start(build, false, QStringLiteral("127.0.0.1"), {}, std::move(onExit), QString(), 0));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_coreDir.isValid());
        qputenv("TMPDIR", m_dir.path().toUtf8());
        qputenv("FAKE_REG_STATE", m_dir.filePath(QStringLiteral("reg.json")).toUtf8());
        qputenv("HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("home/.config")).toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("home/.config"))));
        QVERIFY(QFile::link(QStringLiteral(FAKE_SING_BOX), m_coreDir.filePath(QStringLiteral("sing-box"))));
        m_pidFile = m_coreDir.filePath(QStringLiteral("pids"));
        qputenv("FAKE_SING_BOX_PID_FILE", m_pidFile.toUtf8());
        m_probe = std::make_unique<StatusServer>(204);
        DeploymentSettings settings;
        settings.probeHttpsUrl = m_probe->url();
        settings.probeHttpUrl = m_probe->url();
        DeploymentSettings::setCurrent(settings);
        QVERIFY(m_live.listen(QHostAddress::LocalHost, 0));
        // Held for the whole run: a port that was merely free when chosen could be taken by another
        // program and answer.
        m_dead = m_deadHolder.port();
        QVERIFY(m_dead > 0);
    }

    void init()
    {
        qunsetenv("FAKE_SING_BOX_CHECK_FAIL");
        QFile::remove(m_pidFile);
    }

    void userProxyComesBack_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<Start>("start");
        QTest::addColumn<QString>("path");
        const QList<std::pair<const char*, Start>> starts{{"none", Start::none},
                                                          {"manual alive", Start::manualLive},
                                                          {"manual dead", Start::manualDead},
                                                          {"auto-config", Start::autoConfig},
                                                          {"non-ASCII ignore", Start::nonAsciiIgnore}};
        // Every start with every path on GNOME; on the other two the starts that decide most (a dead proxy
        // switched off, text beyond ASCII) with every path: the write-back of each start on each store is
        // the backends' own test.
        for (const char* backend : {"gsettings", "kioslaverc", "reg"}) {
            for (const auto& [name, start] : starts) {
                if (qstrcmp(backend, "gsettings") != 0 && start != Start::manualDead &&
                    start != Start::nonAsciiIgnore)
                    continue;
                for (const char* path :
                     {"disconnect", "failed start", "failed restart", "failover", "core death", "crash"})
                    QTest::addRow("%s, %s, %s", backend, name, path)
                        << QString::fromLatin1(backend) << start << QString::fromLatin1(path);
            }
        }
    }

    void userProxyComesBack()
    {
        QFETCH(QString, backend);
        QFETCH(Start, start);
        QFETCH(QString, path);
        const Desktop desktop(backend, QStringLiteral(FAKE_REG));
        QVERIFY2(desktop.missingTool().isEmpty(), qPrintable(desktop.missingTool() + " is not installed"));
        desktop.prepare(start, m_live.serverPort(), m_dead);
        const QMap<QString, QString> expected = desktop.expectedAfter(desktop.dump(), start);

        auto supervisor = std::make_unique<TunnelSupervisor>(seams(desktop));
        if (path == QLatin1String("failed start")) {
            // Nothing was pointed at the tunnel, so nothing changes, not even a dead proxy of the user's.
            const QMap<QString, QString> before = desktop.dump();
            qputenv("FAKE_SING_BOX_CHECK_FAIL", "scripted");
            QVERIFY(!startOn(*supervisor).ok);
            syncWait(supervisor->stop());
            QCOMPARE(desktop.dump(), before);
            return;
        }
        int exits = 0;
        std::function<void()> exitSeen;
        const TunnelStartResult up = startOn(*supervisor, [&] {
            if (exitSeen)
                exitSeen();
            ++exits;
        });
        QVERIFY2(up.ok, qPrintable(up.message));
        QVERIFY2(up.message.endsWith(QStringLiteral("系统代理 127.0.0.1:%1").arg(up.port)),
                 qPrintable(up.message));
        QVERIFY(desktop.pointsAtTunnel(up.port));

        if (path == QLatin1String("failed restart")) {
            qputenv("FAKE_SING_BOX_CHECK_FAIL", "scripted");
            QVERIFY(!startOn(*supervisor).ok);
            QCOMPARE(desktop.dump(), expected);
            syncWait(supervisor->ensureDesktopSystemProxy()); // the patrol finds no tunnel listening
            QCOMPARE(desktop.dump(), expected);
        } else if (path == QLatin1String("failover")) {
            const TunnelStartResult next = startOn(*supervisor);
            QVERIFY2(next.ok, qPrintable(next.message));
            QVERIFY(desktop.pointsAtTunnel(next.port));
        } else if (path == QLatin1String("core death")) {
            const QList<qint64> pids = fakeCoreRunPids(m_pidFile);
            QCOMPARE(pids.size(), 1);
            ::kill(pid_t(pids.first()), SIGKILL);
            // The controller hears of the death only once the user's proxy is back.
            QMap<QString, QString> atExit;
            exitSeen = [&] { atExit = desktop.dump(); };
            QTRY_VERIFY_WITH_TIMEOUT(exits == 1, 30000);
            QCOMPARE(atExit, expected);
            syncWait(supervisor->ensureDesktopSystemProxy());
            QCOMPARE(desktop.dump(), expected);
        } else if (path == QLatin1String("crash")) {
            supervisor.reset(); // the core dies with it; the proxy stays as a crash leaves it
            QVERIFY(desktop.pointsAtTunnel(up.port));
            supervisor = std::make_unique<TunnelSupervisor>(seams(desktop));
            syncWait(supervisor->recoverSystemProxy());
            QCOMPARE(desktop.dump(), expected);
        }
        syncWait(supervisor->stop());
        QCOMPARE(supervisor->proxyProblem(), QString());
        QCOMPARE(desktop.dump(), expected);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("journal/proxy_journal.json"))));
    }

    // Through the controller: keep-alive brings a dead core back up, the desktop follows the new tunnel
    // with the first snapshot, and the disconnect then leaves every key as the user had it.
    void keepAliveRestartAndDisconnect()
    {
        const Desktop desktop(QStringLiteral("gsettings"), QString());
        QVERIFY2(desktop.missingTool().isEmpty(), qPrintable(desktop.missingTool() + " is not installed"));
        desktop.prepare(Start::manualDead, m_live.serverPort(), m_dead);
        const QMap<QString, QString> expected = desktop.expectedAfter(desktop.dump(), Start::manualDead);
        auto c = makeController(desktop);
        c->setKeepAliveEnabled(true);
        QVERIFY(QCoro::waitFor(c->connect()));
        const int first = c->localPort();
        QVERIFY(desktop.pointsAtTunnel(first));

        ::kill(pid_t(fakeCoreRunPids(m_pidFile).value(0)), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(
            fakeCoreRunPids(m_pidFile).size() == 2 && c->state() == TunnelState::connected, 30000);
        QVERIFY(desktop.pointsAtTunnel(c->localPort()));
        QCoro::waitFor(c->disconnect());
        QCOMPARE(c->lastMessage(), QStringLiteral("已断开连接，系统网络已恢复"));
        QCOMPARE(desktop.dump(), expected);
    }

    // A desktop that stops keeping values while connected: the disconnect says the proxy is not back
    // instead of calling the network restored.
    void proxyNotRestoredIsReported()
    {
        const Desktop desktop(QStringLiteral("gsettings"), QString());
        QVERIFY2(desktop.missingTool().isEmpty(), qPrintable(desktop.missingTool() + " is not installed"));
        desktop.prepare(Start::manualLive, m_live.serverPort(), m_dead);
        auto c = makeController(desktop);
        QVERIFY(QCoro::waitFor(c->connect()));
        QVERIFY(desktop.pointsAtTunnel(c->localPort()));
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("GSETTINGS_BACKEND");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QCoro::waitFor(c->disconnect());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        if (!bus.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        QVERIFY2(c->lastMessage().startsWith(QStringLiteral("已断开连接，但系统代理未能恢复（没有会话总线")),
                 qPrintable(c->lastMessage()));
    }

    // Without a session bus gsettings on dconf stores nothing: the tunnel is up, and the start says the
    // proxy could not be set instead of naming the port.
    void proxyNotTakenIsReported()
    {
        const Desktop desktop(QStringLiteral("gsettings"), QString());
        QVERIFY2(desktop.missingTool().isEmpty(), qPrintable(desktop.missingTool() + " is not installed"));
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("GSETTINGS_BACKEND");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        TunnelSupervisor supervisor(seams(desktop));
        const TunnelStartResult up = startOn(supervisor);
        qputenv("GSETTINGS_BACKEND", "keyfile");
        if (!bus.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        QVERIFY2(up.ok, qPrintable(up.message));
        QVERIFY2(up.message.contains(QStringLiteral("系统代理设置未生效")), qPrintable(up.message));
        QVERIFY2(up.message.contains(QStringLiteral("没有会话总线")), qPrintable(up.message));
        QVERIFY(!up.message.contains(QStringLiteral("127.0.0.1")));
        QVERIFY(!supervisor.proxyApplied());
        QVERIFY(!supervisor.proxyProblem().isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("journal/proxy_journal.json"))));
        syncWait(supervisor.stop());
    }
};

QTEST_GUILESS_MAIN(ProxyExitPathsTest)
#include "proxy_exit_paths_test.moc"
