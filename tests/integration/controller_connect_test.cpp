// The controller's connect, disconnect, hot reload and keep-alive against the stand-in core: single
// flight, restarts that the editing commands cause (or must not cause), the core-exit restart, the patrol
// with its failover choice, and a run of kills in a row after which nothing may be left behind.

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "../ui/controller_test_access.h"
#include "core/protocol_engine.h"
#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"
#include "test_doubles.h"
#include "test_servers.h"

using namespace tarnvale;

namespace {

// Signal 0 delivers nothing; kill() then only reports whether the process exists and may be
// signalled. A core that has died but has not been reaped by its parent still counts as alive, so
// callers wait for this to turn false instead of checking once.
bool processAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

// Host and port are the same for every line, so tests tell lines apart by id, name, ping and
// secret. The secret must not be empty for a line to connect, and the ping is what the failover
// rows vary. Callers that change the kind of line set scheme and protocol together.
VpnLine line(const QString& id, const QString& name, int pingMs = 50, const QString& secret = "pw")
{
    VpnLine l;
    l.id = id;
    l.name = name;
    l.scheme = QStringLiteral("trojan");
    l.protocol = QStringLiteral("Trojan");
    l.host = QStringLiteral("127.0.0.1");
    l.port = 9;
    l.secret = secret;
    l.pingMs = pingMs;
    return l;
}

ControllerTimings fastTimings()
{
    ControllerTimings t;
    t.clockMs = 40;
    // Patrol passes are run by hand unless a test asks for the timer.
    t.watchdogMs = 3600 * 1000;
    // Short enough that a core restart follows almost at once.
    // disconnectCancelsAPendingCoreRestart raises it to 800 to get time to act inside the pause.
    t.coreRestartDelayMs = 20;
    return t;
}

// Collects every distinct lastMessage the controller shows.
class MessageLog : public QObject
{
public:
    // A message is appended only when it differs from the last one stored, so repeated
    // notifications of the same text count once, while a text that returns after another one
    // counts again. Nothing shown before the first changed signal is recorded. The controller is
    // held by reference and must outlive the log.
    explicit MessageLog(TarnController& c)
    {
        QObject::connect(&c, &TarnController::changed, this, [this, &c] {
            if (messages.isEmpty() || messages.last() != c.lastMessage())
                messages.append(c.lastMessage());
        });
    }
    [[nodiscard]] int count(const QString& text) const { return int(messages.count(text)); }
    QStringList messages;
};

// Compared in full against the controller's text, so a change of wording there has to be repeated
// here or the counts stay at 0.
const QString coreExitMessage = QStringLiteral("后台保活：核心进程异常退出，正在毫秒级自动拉起...");

} // namespace

// The temporary folders, the probe server and the pid file serve the whole run, while each test
// builds its own controller as a local. That controller is destroyed before cleanup() looks for
// leftovers, so the check covers its destructor as well as disconnect().
class ControllerConnectTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;     // TMPDIR and HOME of this test: run folders appear nowhere else
    QTemporaryDir m_coreDir; // holds "sing-box", the stand-in
    QString m_pidFile;
    // Answers both probe addresses. Switching its status from 204 to 503 is how a test makes the
    // exit stop answering while the core keeps running.
    std::unique_ptr<StatusServer> m_probe;
    // Shared with the supervisor so that a test can read the applied ports and the number of
    // restores. Each makeController() call replaces it, so the counts start afresh.
    std::shared_ptr<RecordingProxy> m_proxy;

    std::unique_ptr<TarnController> makeController(QList<VpnLine> lines,
                                                   ControllerTimings timings = fastTimings())
    {
        TunnelSeams s;
        s.executableDir = m_coreDir.path();
        s.searchPath = QStringList{};
        s.openVpnCandidates = QStringList{};
        // These limits bound how long a failing start or probe can take, which keeps the tests for
        // failed handshakes well inside their own time limits.
        s.timings.portWaitMs = 1500;
        s.timings.probeConnectMs = 600;
        s.timings.probeOpenMs = 600;
        s.timings.probeResponseMs = 600;
        s.timings.probeIdleMs = 600;
        m_proxy = std::make_shared<RecordingProxy>();
        s.systemProxy = m_proxy;
        auto c = std::make_unique<TarnController>(timings, std::make_unique<TunnelSupervisor>(s));
        SingBoxConfigInputs state;
        state.lines = std::move(lines);
        // Reads state.lines, since the lines parameter has already been moved from.
        state.activeLineId = state.lines.first().id;
        state.bridge.enabled = false;
        // The bridge is off but still names an entry. The row "bridge off: its entry still
        // excluded" depends on this id; in the other rows no line carries it.
        state.bridge.entryId = QStringLiteral("old_entry");
        state.bridge.exitId = state.lines.first().id;
        state.bridge.lanShare = false;
        state.bridge.lanPort = 0; // any free port
        state.groups = c->groups();
        c->loadConfigState(state);
        return c;
    }

    // Holds one pid for each core that really ran, oldest first, so the size is the number of
    // starts and last() is the current core. An attempt refused by the configuration check adds
    // nothing.
    QList<qint64> runPids() const { return fakeCoreRunPids(m_pidFile); }

    // Finds the run folders by prefix in the folder that initTestCase() set as TMPDIR.
    QStringList runFolders() const
    {
        return QDir(m_tmp.path())
            .entryList({QStringLiteral("tarnvale_rt_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Processes come first, each with up to 3 seconds to go, and only then are the folders
    // compared, once and without waiting. A failed check returns from this helper only, so a
    // caller would carry on with its next statement.
    void verifyNothingLeft()
    {
        for (qint64 pid : runPids())
            QTRY_VERIFY2_WITH_TIMEOUT(!processAlive(pid), qPrintable(QStringLiteral("pid %1 alive").arg(pid)),
                                      3000);
        QCOMPARE(runFolders(), QStringList());
    }

    // Says only that no attempt is under way. The controller may have ended up connected or
    // disconnected, so tests compare the state afterwards.
    static bool settled(const TarnController& c)
    {
        return !c.connectInFlight() && c.state() != TunnelState::connecting;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid() && m_coreDir.isValid());
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        qputenv("HOME", m_tmp.path().toUtf8());
        QVERIFY(QFile::link(QStringLiteral(FAKE_SING_BOX), m_coreDir.filePath(QStringLiteral("sing-box"))));
        m_pidFile = m_coreDir.filePath(QStringLiteral("pids"));
        qputenv("FAKE_SING_BOX_PID_FILE", m_pidFile.toUtf8());
        m_probe = std::make_unique<StatusServer>(204);
        // Starts from the deployment file next to the test binary and replaces only the addresses,
        // so all other settings keep their loaded values. setCurrent() applies to the whole
        // process, hence once for all tests.
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings settings = loaded.settings;
        settings.apiBase = QStringLiteral("http://127.0.0.1:9"); // heartbeats go nowhere
        settings.probeHttpsUrl = m_probe->url();
        settings.probeHttpUrl = m_probe->url();
        DeploymentSettings::setCurrent(settings);
    }

    // Environment variables and the probe status outlive a test, even one that stopped at a failed
    // check, so they are reset before each test and each data row. Removing the pid file makes
    // runPids().size() count from zero.
    void init()
    {
        qunsetenv("FAKE_SING_BOX_CHECK_FAIL");
        qunsetenv("FAKE_SING_BOX_TRAFFIC_FILE");
        qunsetenv("FAKE_SING_BOX_TRAFFIC_INTERVAL_MS");
        m_probe->setStatus(204);
        QFile::remove(m_pidFile);
    }

    // Runs after failed tests too, so a core left behind is reported with the test that started
    // it.
    void cleanup() { verifyNothingLeft(); }

    void connectRunsAndDisconnectRestores()
    {
        const QString traffic = m_tmp.filePath("traffic");
        QFile file(traffic);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The two samples add up to 150 up and 5000 down, which are the totals awaited below. The
        // differing down values, 2000 then 3000, let the recorded rates show the order.
        file.write("{\"up\":100,\"down\":2000}\n{\"up\":50,\"down\":3000}\n");
        file.close();
        qputenv("FAKE_SING_BOX_TRAFFIC_FILE", traffic.toUtf8());
        qputenv("FAKE_SING_BOX_TRAFFIC_INTERVAL_MS", "30");

        auto c = makeController({line("x", "Exit", 300), line("y", "Other")});
        QList<qint64> downRates;
        // Stores a rate only when it changes, so the list is the sequence of values shown, not one
        // entry for each signal.
        QObject::connect(c.get(), &TarnController::ratesChanged, c.get(), [&] {
            if (downRates.isEmpty() || downRates.last() != c->downRate())
                downRates.append(c->downRate());
        });
        QVERIFY(QCoro::waitFor(c->connect()));
        QCOMPARE(c->state(), TunnelState::connected);
        QVERIFY(c->stayConnected());
        QVERIFY(c->localPort() > 0);
        // Comparing the whole list proves that the proxy was set exactly once, and to the port the
        // core listens on.
        QCOMPARE(m_proxy->ports, QList<int>{c->localPort()});
        QCOMPARE(c->lastMessage(), QStringLiteral("已连通 · 真实延迟 %1ms · 系统代理 127.0.0.1:%2")
                                       .arg(c->connectLatencyMs())
                                       .arg(c->localPort()));
        QVERIFY(c->connectLatencyMs() > 0);
        // The line began with a ping of 300; the delay measured while connecting replaces it.
        QCOMPARE(c->lines().first().pingMs, c->connectLatencyMs());
        QVERIFY(c->clockTimer() && c->clockTimer()->isActive());
        QVERIFY(c->watchdogTimer() && c->watchdogTimer()->isActive());
        QCOMPARE(c->traySummary(), QStringLiteral("Tarnvale v1.4.0 · 已连接 Exit"));
        QCOMPARE(runPids().size(), 1);

        // The clock counts, and traffic samples show as rates and add up.
        QTRY_VERIFY_WITH_TIMEOUT(c->connectedSeconds() >= 2, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(c->downloadBytes() >= 5000 && c->uploadBytes() >= 150, 3000);
        // Needs some other rate recorded before 2000, and 3000 after it. With 0, 2000, 3000 the
        // indexes are 1 and 2 and the check passes; a missing value gives -1 and fails it.
        QVERIFY2(downRates.indexOf(3000) > downRates.indexOf(2000) && downRates.indexOf(2000) > 0,
                 qPrintable(QString::number(downRates.size())));

        QCoro::waitFor(c->disconnect());
        QCOMPARE(c->state(), TunnelState::disconnected);
        QCOMPARE(c->lastMessage(), QStringLiteral("已断开连接，系统网络已恢复"));
        QVERIFY(!c->stayConnected());
        QCOMPARE(c->connectedSeconds(), 0);
        QCOMPARE(c->downRate(), qint64(0));
        QVERIFY(!c->clockTimer());
        QVERIFY(!c->watchdogTimer());
        QVERIFY(!m_proxy->applied());
        QCOMPARE(m_proxy->restores, 1);
        QCOMPARE(c->traySummary(), QStringLiteral("Tarnvale v1.4.0 · 未连接（点击可一键开启）"));
    }

    void bridgeTraySummaryNamesEntryFirst()
    {
        auto c = makeController({line("x", "Exit"), line("e", "Entry")});
        // Entry comes first and exit second, and an empty optional means no error. The line list
        // has them the other way round, so the summary must follow the bridge roles, not the list
        // order.
        QCOMPARE(QCoro::waitFor(c->applyBridge("e", "x")), std::optional<QString>());
        QCOMPARE(c->state(), TunnelState::connected);
        QCOMPARE(c->traySummary(), QStringLiteral("Tarnvale v1.4.0 · 已连接 Entry → Exit"));
        QCoro::waitFor(c->disconnect());
    }

    void twoCallsShareTheSecondAttempt()
    {
        auto c = makeController({line("x", "Exit"), line("y", "Other")});
        std::optional<bool> first;
        std::optional<bool> second;
        // connect() runs up to its first wait before it returns, so the in-flight flag and the
        // connecting state can be checked on the very next lines.
        QCoro::connect(c->connect(), c.get(), [&](bool ok) { first = ok; });
        QVERIFY(c->connectInFlight());
        QCOMPARE(c->state(), TunnelState::connecting);
        QCoro::connect(c->connect(), c.get(), [&](bool ok) { second = ok; });
        QVERIFY(c->reconnectQueued());
        // The queued attempt, which runs once the first succeeds, finds the line without credentials:
        // both callers get its result, not the first attempt's.
        QList<VpnLine> lines = c->lines();
        lines[0].secret.clear();
        c->setLines(lines);

        QTRY_VERIFY_WITH_TIMEOUT(first && second, 10000);
        QCOMPARE(*first, false);
        QCOMPARE(*second, false);
        // Only the first attempt got as far as running a core; the queued one stopped at the
        // missing credentials.
        QCOMPARE(runPids().size(), 1);
        QVERIFY(!c->reconnectQueued());
        QVERIFY(!c->connectInFlight());
        QCOMPARE(c->lastMessage(), QStringLiteral("连接失败：Exit 缺少节点凭据，请同步后台或导入新线路"));
        QCoro::waitFor(c->disconnect());
    }

    void queuedRerunSurvivesAFailedAttempt()
    {
        auto c = makeController({line("x", "Exit")});
        qputenv("FAKE_SING_BOX_CHECK_FAIL", "outbound[0]: broken");
        // Both tasks are started before either is awaited, so the second call finds the first in
        // flight and queues a rerun.
        auto a = c->connect();
        auto b = c->connect();
        QVERIFY(!QCoro::waitFor(std::move(a)));
        QVERIFY(!QCoro::waitFor(std::move(b)));
        QCOMPARE(c->state(), TunnelState::disconnected);
        QVERIFY(c->lastMessage().startsWith(QStringLiteral("路由配置校验未通过：")));
        QVERIFY(c->reconnectQueued());
        QVERIFY(!c->watchdogTimer());

        // The next successful attempt is followed at once by one more.
        qunsetenv("FAKE_SING_BOX_CHECK_FAIL");
        QVERIFY(QCoro::waitFor(c->connect()));
        // The earlier failures left no pid, so these two are the successful attempt and the rerun
        // that was still queued.
        QCOMPARE(runPids().size(), 2);
        QVERIFY(!c->reconnectQueued());
        QCoro::waitFor(c->disconnect());
    }

    void toggleIgnoredWhileConnecting()
    {
        auto c = makeController({line("x", "Exit")});
        std::optional<bool> done;
        QCoro::connect(c->toggleTunnel(), c.get(), [&](bool ok) { done = ok; });
        QCOMPARE(c->state(), TunnelState::connecting);
        // Unlike a second connect(), a toggle during an attempt returns false and queues nothing,
        // so a double click neither cancels nor repeats the start.
        QCOMPARE(QCoro::waitFor(c->toggleTunnel()), false);
        QVERIFY(!c->reconnectQueued());
        QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 10000);
        QVERIFY(*done);
        QCOMPARE(runPids().size(), 1);
        // Connected: the toggle disconnects.
        QCOMPARE(QCoro::waitFor(c->toggleTunnel()), false);
        QCOMPARE(c->state(), TunnelState::disconnected);
    }

    void startThatThrowsEndsDisconnected()
    {
        // With every line disabled the configuration cannot be built: the start ends with that error.
        VpnLine off = line("x", "Exit");
        off.enabled = false;
        auto c = makeController({off});
        QVERIFY(!QCoro::waitFor(c->connect()));
        QCOMPARE(c->lastMessage(), QStringLiteral("暂无可用线路"));
        QCOMPARE(c->state(), TunnelState::disconnected);
        QVERIFY(!c->connectInFlight());
        QVERIFY(!c->clockTimer());
        QVERIFY(!c->watchdogTimer());
        // The error comes before a core is run, and no run folder may remain from the attempt.
        QCOMPARE(runPids().size(), 0);
        QCOMPARE(runFolders(), QStringList());
        // The button still works afterwards.
        QList<VpnLine> lines = c->lines();
        lines[0].enabled = true;
        c->setLines(lines);
        QVERIFY(QCoro::waitFor(c->toggleTunnel()));
        QCoro::waitFor(c->disconnect());
    }

    void disconnectDuringConnectWins()
    {
        auto c = makeController({line("x", "Exit")});
        std::optional<bool> result;
        QCoro::connect(c->connect(), c.get(), [&](bool ok) { result = ok; });
        QCOMPARE(c->state(), TunnelState::connecting);
        // The disconnect is issued while connect() is suspended. The waiting caller must still get
        // an answer, false, and the late end of the attempt must not overwrite the disconnect
        // message or bring back the timers or the proxy.
        QCoro::waitFor(c->disconnect());
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QCOMPARE(*result, false);
        QCOMPARE(c->state(), TunnelState::disconnected);
        QVERIFY(!c->stayConnected());
        QVERIFY(!c->watchdogTimer());
        QVERIFY(!c->clockTimer());
        QVERIFY(!m_proxy->applied());
        QCOMPARE(c->lastMessage(), QStringLiteral("已断开连接，系统网络已恢复"));
    }

    // Each command string selects a branch in commandsThatRestart(). The rows pin down uneven
    // behaviour: setting the same route mode again does nothing, while setting the same fallback
    // action, or removing a rule id that does not exist, still restarts.
    void commandsThatRestart_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("restarts");
        QTest::addRow("route mode unchanged") << "routeModeSame" << false;
        QTest::addRow("route mode changed") << "routeModeGlobal" << true;
        QTest::addRow("fallback action unchanged") << "finalSame" << true;
        QTest::addRow("group action") << "groupAction" << true;
        QTest::addRow("custom rule added") << "addRule" << true;
        QTest::addRow("custom rule refused") << "addBlankRule" << false;
        QTest::addRow("custom rule removed") << "removeRule" << true;
        QTest::addRow("lan gateway") << "lanGateway" << false;
        QTest::addRow("lan share") << "lanShare" << true;
        QTest::addRow("lan port refused") << "lanPort1023" << false;
        QTest::addRow("line renamed") << "rename" << false;
        QTest::addRow("bridge switched on") << "bridgeOn" << true;
    }
    void commandsThatRestart()
    {
        QFETCH(QString, command);
        QFETCH(bool, restarts);
        auto c = makeController({line("x", "Exit"), line("e", "Entry")});
        QVERIFY(QCoro::waitFor(c->connect()));
        const qint64 firstPid = runPids().last();

        if (command == u"routeModeSame")
            c->setRouteMode(c->routeMode());
        else if (command == u"routeModeGlobal")
            c->setRouteMode("global");
        else if (command == u"finalSame")
            c->setFinalFallbackAction(c->finalAction());
        else if (command == u"groupAction")
            c->setRuleGroupAction(c->groups().first().id, "direct");
        else if (command == u"addRule")
            QVERIFY(!c->addCustomRule("DOMAIN-SUFFIX", "example.org", "direct", {}));
        else if (command == u"addBlankRule")
            QVERIFY(c->addCustomRule("DOMAIN-SUFFIX", "  ", "direct", {}));
        else if (command == u"removeRule")
            c->removeCustomRule("cr_none");
        else if (command == u"lanGateway")
            c->setLanGateway(!c->bridge().lanGateway);
        else if (command == u"lanShare")
            c->setLanShare(true);
        else if (command == u"lanPort1023")
            c->setLanPort(1023);
        else if (command == u"rename")
            c->updateLineMeta("x", "Renamed", {});
        else if (command == u"bridgeOn")
            c->setBridgeEnabled(true);
        else
            QFAIL("unknown command");

        // A restart starts at once, before the command returns.
        QCOMPARE(c->connectInFlight(), restarts);
        // For commands that do not restart this holds at once, and the pid count then shows that
        // the first core is still the only one.
        QTRY_VERIFY_WITH_TIMEOUT(settled(*c), 10000);
        QCOMPARE(c->state(), TunnelState::connected);
        QCOMPARE(runPids().size(), restarts ? 2 : 1);
        if (restarts)
            QVERIFY(!processAlive(firstPid));
        QCoro::waitFor(c->disconnect());
    }

    void lanPortRestartsOnThatPort()
    {
        auto c = makeController({line("x", "Exit")});
        QVERIFY(QCoro::waitFor(c->connect()));
        // Listening on port 0 lets the system pick a free port. It is closed again before
        // setLanPort() so that the core can bind it.
        QTcpServer reserve;
        QVERIFY(reserve.listen(QHostAddress::LocalHost, 0));
        const int wished = reserve.serverPort();
        reserve.close();
        c->setLanPort(wished);
        QCOMPARE(c->localPort(), wished);
        QVERIFY(c->connectInFlight());
        QTRY_VERIFY_WITH_TIMEOUT(settled(*c), 10000);
        QCOMPARE(c->state(), TunnelState::connected);
        // Checked a second time because the value was already set before the restart; the core
        // must have come up on that port and not on another.
        QCOMPARE(c->localPort(), wished);
        QCoro::waitFor(c->disconnect());
    }

    void failedRestartKeepsTheWatchdog()
    {
        auto c = makeController({line("x", "Exit")});
        QVERIFY(QCoro::waitFor(c->connect()));
        qputenv("FAKE_SING_BOX_CHECK_FAIL", "broken");
        QVERIFY(!QCoro::waitFor(c->connect()));
        QCOMPARE(c->state(), TunnelState::disconnected);
        // A failure after an earlier success keeps the wish to stay connected, so the watchdog
        // lives on to retry. A first connect that fails, as in queuedRerunSurvivesAFailedAttempt,
        // leaves no watchdog.
        QVERIFY(c->stayConnected());
        QVERIFY(c->watchdogTimer() && c->watchdogTimer()->isActive());
        QVERIFY(!c->clockTimer());
        QCOMPARE(c->connectedSeconds(), 0);
        QVERIFY(!m_proxy->applied());
        QVERIFY(c->lastMessage().startsWith(QStringLiteral("路由配置校验未通过：")));
        QCoro::waitFor(c->disconnect());
        QVERIFY(!c->watchdogTimer());
    }

    void coreExitRestartsOnlyWithKeepAlive()
    {
        auto c = makeController({line("x", "Exit")});
        MessageLog log(*c);
        QVERIFY(QCoro::waitFor(c->connect()));
        ::kill(pid_t(runPids().last()), SIGKILL);
        // The second pid appears before the restart has been verified, so the test also waits for
        // the attempt to end.
        QTRY_VERIFY_WITH_TIMEOUT(runPids().size() == 2 && settled(*c), 10000);
        QCOMPARE(c->state(), TunnelState::connected);
        QCOMPARE(c->healCount(), 1);
        QCOMPARE(log.count(coreExitMessage), 1);

        // Without keep-alive a dead core takes the tunnel down: nothing keeps claiming to be connected.
        c->setKeepAliveEnabled(false);
        QVERIFY(!c->watchdogTimer());
        // Taken as a baseline, because the restart above may have restored the proxy already.
        const int restoresBefore = m_proxy->restores;
        QVERIFY(m_proxy->applied());
        const qint64 pid = runPids().last();
        ::kill(pid_t(pid), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(c->state(), TunnelState::disconnected, 5000);
        QCOMPARE(c->lastMessage(),
                 QStringLiteral("核心进程异常退出（进程被强制终止），已断开连接，系统网络已恢复"));
        QVERIFY(!c->stayConnected());
        QVERIFY(!m_proxy->applied());
        QCOMPARE(m_proxy->restores, restoresBefore + 1);
        QCOMPARE(c->traySummary(), QStringLiteral("Tarnvale v1.4.0 · 未连接（点击可一键开启）"));
        QVERIFY(!c->clockTimer());
        QCOMPARE(c->connectedSeconds(), 0);
        QCOMPARE(runFolders(), QStringList());
        QCOMPARE(runPids().size(), 2);
        QCOMPARE(c->healCount(), 1);
        QVERIFY(!c->connectInFlight());
    }

    void disconnectCancelsAPendingCoreRestart()
    {
        ControllerTimings timings = fastTimings();
        timings.coreRestartDelayMs = 800;
        auto c = makeController({line("x", "Exit")}, timings);
        QVERIFY(QCoro::waitFor(c->connect()));
        const qint64 pid = runPids().last();
        ::kill(pid_t(pid), SIGKILL);
        // The heal count rises when the restart is scheduled, not when it runs, so this marks the
        // start of the 800 ms pause.
        QTRY_COMPARE_WITH_TIMEOUT(c->healCount(), 1, 3000);
        // Disconnect and connect again within the pause: the restart it scheduled must not follow.
        QCoro::waitFor(c->disconnect());
        QVERIFY(QCoro::waitFor(c->connect()));
        QCOMPARE(runPids().size(), 2);
        // Waits 1200 ms, past the moment the cancelled restart would have fired. A third pid would
        // mean that it survived the disconnect.
        QTest::qWait(timings.coreRestartDelayMs + 400);
        QCOMPARE(runPids().size(), 2);
        QVERIFY(!c->connectInFlight());
        QCoro::waitFor(c->disconnect());
    }

    void patrolCountsPassedProbes()
    {
        auto c = makeController({line("x", "Exit", 400)});
        QVERIFY(QCoro::waitFor(c->connect()));
        // An answered pass moves only the figures: their own signal, not a notification of everything.
        QSignalSpy changed(c.get(), &TarnController::changed);
        QSignalSpy figures(c.get(), &TarnController::patrolChanged);
        QCoro::waitFor(c->runKeepAlivePatrolOnce());
        QCOMPARE(c->keepAliveCount(), 1);
        QCOMPARE(c->failStreak(), 0);
        QVERIFY(c->connectLatencyMs() > 0);
        QCOMPARE(c->lines().first().pingMs, c->connectLatencyMs());
        QCOMPARE(c->lineLatency().value(QStringLiteral("x")).toMap().value(QStringLiteral("ms")).toInt(),
                 c->connectLatencyMs());
        QCOMPARE(figures.count(), 1);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!c->patrolBusy());

        // With keep-alive off a pass does nothing, even while connected.
        c->setKeepAliveEnabled(false);
        QCoro::waitFor(c->runKeepAlivePatrolOnce());
        QCOMPARE(c->keepAliveCount(), 1);
        QCoro::waitFor(c->disconnect());
    }

    void patrolRestartsThenFailsOver_data()
    {
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<QList<VpnLine>>("others");
        QTest::addColumn<QString>("picked");     // "" = none: restart on the same line
        QTest::addColumn<QStringList>("failed"); // lines whose last real-delay measurement failed

        VpnLine ovpn = line("ovpn", "Ovpn", 5);
        ovpn.scheme = QStringLiteral("openvpn");
        ovpn.protocol = QStringLiteral("OpenVPN");
        VpnLine disabled = line("off", "Off", 5);
        disabled.enabled = false;
        // Three of these have a ping of 5 and would win if their exclusion were missed. The fourth
        // sits at 500, just outside the limit that 499 still meets.
        const QList<VpnLine> excluded{ovpn, disabled, line("nosecret", "NoSecret", 5, ""),
                                      line("slow", "Slow", 500)};
        QTest::addRow("lowest ping wins")
            << false << (QList<VpnLine>{line("a", "A", 80), line("b", "B", 20)}) << "b" << QStringList{};
        QTest::addRow("equal pings keep list order")
            << false << (QList<VpnLine>{line("a", "A", 30), line("b", "B", 30)}) << "a" << QStringList{};
        QTest::addRow("499 qualifies, the rest are excluded")
            << false << (excluded + QList<VpnLine>{line("edge", "Edge", 499)}) << "edge" << QStringList{};
        QTest::addRow("no candidate") << false << excluded << "" << QStringList{};
        QTest::addRow("bridge off: its entry still excluded")
            << false << (QList<VpnLine>{line("old_entry", "Old entry", 10), line("a", "A", 90)}) << "a"
            << QStringList{};
        QTest::addRow("bridge: entry excluded, exit replaced")
            << true << (QList<VpnLine>{line("b", "B", 60), line("e", "Entry", 10)}) << "b" << QStringList{};
        QTest::addRow("a line that failed its real-delay test is skipped")
            << false << (QList<VpnLine>{line("a", "A", 20), line("b", "B", 80)}) << "b" << QStringList{"a"};
    }
    void patrolRestartsThenFailsOver()
    {
        QFETCH(bool, bridge);
        QFETCH(QList<VpnLine>, others);
        QFETCH(QString, picked);
        QFETCH(QStringList, failed);
        auto c = makeController(QList<VpnLine>{line("x", "Exit", 40)} + others);
        // A line list replaced after the measurement (a backend sync) may carry a low figure again.
        for (const QString& id : failed)
            TarnControllerTestAccess(*c).setLatencyFailure(id, QStringLiteral("连接被拒绝"));
        if (bridge)
            QCOMPARE(QCoro::waitFor(c->applyBridge("e", "x")), std::optional<QString>());
        else
            QVERIFY(QCoro::waitFor(c->connect()));
        // Taken after connecting, so the checks below measure only what the patrol passes change.
        const QString activeBefore = c->activeLineId();
        const int healBefore = c->healCount();

        // The exit stops answering probes.
        m_probe->setStatus(503);
        QCoro::waitFor(c->runKeepAlivePatrolOnce());
        QCOMPARE(c->failStreak(), 1);
        QCOMPARE(runPids().size(), 1);

        // Second failure: a restart on the same line, which fails its own verification.
        QCoro::waitFor(c->runKeepAlivePatrolOnce());
        QCOMPARE(c->healCount(), healBefore + 1);
        QCOMPARE(runPids().size(), 2);
        QCOMPARE(c->state(), TunnelState::disconnected);
        // The failed restart must not reset the streak, because the third pass needs it to go on
        // to failover.
        QCOMPARE(c->failStreak(), 2);
        QVERIFY(c->lastMessage().startsWith(QStringLiteral("节点握手未通过（")));
        QVERIFY(c->watchdogTimer());

        // Third failure, the network back: failover to the best candidate, or a restart when none.
        m_probe->setStatus(204);
        QCoro::waitFor(c->runKeepAlivePatrolOnce());
        QCOMPARE(c->state(), TunnelState::connected);
        QCOMPARE(c->healCount(), healBefore + 2);
        QCOMPARE(c->failStreak(), 0);
        if (picked.isEmpty()) {
            QCOMPARE(c->activeExitLine().id, QStringLiteral("x"));
            QCOMPARE(c->lastMessage(), QStringLiteral("后台保活：检测到网络波动，隧道已自动重连恢复"));
        } else {
            QCOMPARE(c->activeExitLine().id, picked);
            QCOMPARE(c->lastMessage(),
                     QStringLiteral("后台保活：原出口响应超时，已自动切换至 ") + c->activeExitLine().name);
            if (bridge) {
                // With a bridge the exit is what gets replaced; the active line stays as it was.
                QCOMPARE(c->bridge().exitId, picked);
                QCOMPARE(c->activeLineId(), activeBefore);
            } else {
                QCOMPARE(c->activeLineId(), picked);
            }
        }
        QCoro::waitFor(c->disconnect());
    }

    void coreKilledTwentyTimesInARow()
    {
        ControllerTimings timings = fastTimings();
        // The watchdog runs too: its passes interleave with the restarts, as they would in use.
        timings.watchdogMs = 150;
        auto c = makeController({line("x", "Exit"), line("y", "Other", 30)}, timings);
        MessageLog log(*c);
        QVERIFY(QCoro::waitFor(c->connect()));
        // The loop variable hides the kill() function, so the call inside has to be written with
        // the leading ::.
        for (int kill = 1; kill <= 20; ++kill) {
            const qint64 pid = runPids().last();
            ::kill(pid_t(pid), SIGKILL);
            // Right after the signal the controller may still report connected, so the state alone
            // would pass too early. The old pid must be gone and a different one recorded as well.
            QTRY_VERIFY2_WITH_TIMEOUT(
                !processAlive(pid) && runPids().last() != pid && c->state() == TunnelState::connected &&
                    settled(*c),
                qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(c->lastMessage())), 10000);
            QVERIFY(processAlive(runPids().last()));
            QCOMPARE(log.count(coreExitMessage), kill);
        }
        // At least 20, not exactly 20, since a watchdog pass that meets a dead core may add a heal
        // of its own.
        QVERIFY(c->healCount() >= 20);
        // The one folder belongs to the running core; those of the 20 killed cores must already be
        // gone.
        QCOMPARE(runFolders().size(), 1);
        QCoro::waitFor(c->disconnect());
        QCOMPARE(c->state(), TunnelState::disconnected);
        QVERIFY(!m_proxy->applied());
        // Called while the controller still exists, to show that disconnect() alone cleans up.
        // cleanup() repeats the check after its destruction.
        verifyNothingLeft();
    }
};

QTEST_GUILESS_MAIN(ControllerConnectTest)
#include "controller_connect_test.moc"
