// The tunnel supervisor against the stand-in core: every way a start can fail, the port choice, stop and
// restart, the exit report, the traffic stream, probes and latency.

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <stdexcept>

#include "core/http_client.h"
#include "core/system_proxy.h"
#include "core/system_proxy_gsettings.h"
#include "core/system_proxy_kde.h"
#include "core/system_proxy_reg.h"
#include "core/terminal_text.h"
#include "core/tunnel_supervisor.h"
#include "settings/deployment_settings.h"
#include "sync_wait.h"
#include "test_doubles.h"
#include "test_servers.h"

using namespace tarnvale;

namespace {

// A minimal core configuration of the shape the fake reads.
QString configFor(int mixedPort, int controllerPort, const QString& secret, int probePort)
{
    // Each arg call replaces the lowest-numbered marker still left, so the chain runs by number
    // and not by position: mixed port for %1, controller port for %2, secret for %3, probe port
    // for %4, although %4 stands second in the text. Keep the chain in this order when a field is
    // added.
    return QStringLiteral(
               R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":%1},)"
               R"({"type":"mixed","tag":"probe-in","listen":"127.0.0.1","listen_port":%4}],)"
               R"("outbounds":[{"type":"direct","tag":"direct"}],)"
               R"("experimental":{"clash_api":{"external_controller":"127.0.0.1:%2","secret":"%3"}}})")
        .arg(mixedPort)
        .arg(controllerPort)
        .arg(secret)
        .arg(probePort);
}

bool processAlive(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the pid can be signalled. A process that has
    // ended but has not been reaped by its parent still counts as alive here, which is why
    // verifyNothingLeft polls this instead of asking once.
    return ::kill(pid_t(pid), 0) == 0;
}

// init() clears these before every test. The environment belongs to the whole test process and is
// inherited by the cores it starts, so a fault variable used by a new test has to be listed here
// or it stays set for the tests that follow. FAKE_SING_BOX_PID_FILE is left out because
// initTestCase sets it once for the whole run.
const QStringList faultVariables{
    "FAKE_SING_BOX_CHECK_FAIL",          "FAKE_SING_BOX_ERROR_LINES",     "FAKE_SING_BOX_EXIT_AFTER_MS",
    "FAKE_SING_BOX_NO_LISTEN",           "FAKE_SING_BOX_LISTEN_DELAY_MS", "FAKE_SING_BOX_STALL_PROXY",
    "FAKE_SING_BOX_PROXY_STATUS",        "FAKE_SING_BOX_IGNORE_TERM",     "FAKE_SING_BOX_TRAFFIC_FILE",
    "FAKE_SING_BOX_TRAFFIC_INTERVAL_MS", "FAKE_SING_BOX_API_DELAY_MS",    "FAKE_SING_BOX_TRAFFIC_DROP_AFTER"};

} // namespace

class SupervisorTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;      // TMPDIR of this test: run folders appear nowhere else
    QTemporaryDir m_coreDir;  // holds "sing-box", the stand-in
    QTemporaryDir m_emptyDir; // a program folder without a core
    QString m_pidFile;
    // Both probe addresses of the settings name this loopback server, so checking a tunnel needs
    // no outside network.
    std::unique_ptr<StatusServer> m_probe;
    // The recorder made by the latest seams() call. Tests read the ports it was pointed at and the
    // number of restores. Where a test puts its own backend into the seams, this object is not the
    // one the supervisor uses.
    std::shared_ptr<RecordingProxy> m_proxy;

    // Gives a supervisor surroundings that do not depend on the machine. The empty search path and
    // the empty OpenVPN candidate list keep an installed sing-box or OpenVPN from being found, and
    // the tests that expect "not found" messages rely on that. Passing false points the program
    // folder at one without a core.
    TunnelSeams seams(bool withCore = true)
    {
        TunnelSeams s;
        s.executableDir = withCore ? m_coreDir.path() : m_emptyDir.path();
        s.searchPath = QStringList{};
        s.openVpnCandidates = QStringList{};
        s.proxyJournalPath = m_tmp.filePath(QStringLiteral("journal/proxy_journal.json"));
        // The limits are short because the failing rows have to wait them out. The port wait must
        // stay above the 300 ms listen delay that bindingLateWithinTheWaitSucceeds sets, or that
        // start would fail.
        s.timings.portWaitMs = 900;
        s.timings.probeConnectMs = 600;
        s.timings.probeOpenMs = 600;
        s.timings.probeResponseMs = 600;
        s.timings.probeIdleMs = 600;
        // A new recorder for each call, so its counts begin at zero. A second call in the same
        // test moves m_proxy on to the new recorder, and the first supervisor keeps reporting to
        // the old one.
        m_proxy = std::make_shared<RecordingProxy>();
        s.systemProxy = m_proxy;
        return s;
    }

    // Blocks until the start has finished and hands back its result. A preferred port of 0 leaves
    // the choice to the supervisor. The pointer secretSeen, when given, is written while the
    // builder runs, so a test can see the secret made for that start.
    static TunnelStartResult startOn(TunnelSupervisor& supervisor, int preferredPort = 0,
                                     TunnelSupervisor::TrafficCallback onTraffic = {},
                                     TunnelSupervisor::CoreExitCallback onExit = {},
                                     QString* secretSeen = nullptr)
    {
        // The arguments after the builder are the OpenVPN flag, the host, the traffic and exit
        // callbacks, the profile text and the preferred port. With the flag false the profile
        // stays empty.
        return syncWait(supervisor.start(
            [secretSeen](int mixed, int controller, const QString& secret, int probe) {
                if (secretSeen)
                    *secretSeen = secret;
                return configFor(mixed, controller, secret, probe);
            },
            false, QStringLiteral("127.0.0.1"), std::move(onTraffic), std::move(onExit), QString(),
            preferredPort));
    }

    QList<qint64> startedPids() const
    {
        QList<qint64> pids;
        QFile file(m_pidFile);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                // The text up to the first space is the pid, so a line "812 x" gives 812. The
                // empty piece after the last line break is skipped, otherwise it would be read as
                // pid 0.
                if (!line.isEmpty())
                    pids.append(line.split(' ').value(0).toLongLong());
            }
        }
        return pids;
    }

    QStringList runFolders() const
    {
        // Only folders with the run folder prefix are listed. The journal folder that seams()
        // places under the same temp folder does not match and therefore never counts as something
        // left behind.
        return QDir(m_tmp.path())
            .entryList({QStringLiteral("tarnvale_rt_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Nothing of any start may outlive it: no process, no run folder.
    void verifyNothingLeft()
    {
        // Each pid gets up to three seconds to disappear, since a process that was just killed may
        // not be reaped yet. These macros return from this helper only: a failure marks the test
        // as failed, but the calling test goes on with its next statement.
        for (qint64 pid : startedPids())
            QTRY_VERIFY2_WITH_TIMEOUT(!processAlive(pid), qPrintable(QStringLiteral("pid %1 alive").arg(pid)),
                                      3000);
        // Compared once, without polling: the run folder has to be gone by the time the processes
        // are.
        QCOMPARE(runFolders(), QStringList());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid() && m_coreDir.isValid() && m_emptyDir.isValid());
        // Has to be set before the first supervisor starts, since run folders are created under
        // the temp folder this names. startAndStop checks that the run folder really lies there.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        QVERIFY(QFile::link(QStringLiteral(FAKE_SING_BOX), m_coreDir.filePath(QStringLiteral("sing-box"))));
        m_pidFile = m_coreDir.filePath(QStringLiteral("pids"));
        // The started cores inherit this variable. It is not among the fault variables, so it
        // lasts through all the tests.
        qputenv("FAKE_SING_BOX_PID_FILE", m_pidFile.toUtf8());
        m_probe = std::make_unique<StatusServer>(204);
        DeploymentSettings settings;
        settings.probeHttpsUrl = m_probe->url();
        settings.probeHttpUrl = m_probe->url();
        // A made-up host that the settings mark as the sample template. The "sample template host"
        // row of refusedBeforeAnythingRuns uses the same name and is refused because of it.
        settings.sampleTemplateHost = QStringLiteral("vpn.template.example");
        DeploymentSettings::setCurrent(settings);
    }

    // Qt Test calls this before each test function and again before each data row, so every row
    // starts without faults and with an empty record of pids.
    void init()
    {
        for (const QString& name : faultVariables)
            qunsetenv(name.toLatin1());
        QFile::remove(m_pidFile);
    }

    void startAndStop()
    {
        TunnelSupervisor supervisor(seams());
        QTcpServer reserve; // find a free port to ask for
        QVERIFY(reserve.listen(QHostAddress::LocalHost, 0));
        const int wished = reserve.serverPort();
        // The port must be released before the start. While it is held the supervisor would choose
        // another one, as takenPreferredPortGivesAnother shows, and the comparison with the wished
        // port would fail.
        reserve.close();

        int exits = 0;
        QString secret;
        const TunnelStartResult result = startOn(
            supervisor, wished, {}, [&] { ++exits; }, &secret);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.port, wished);
        // The figure has a lower bound of 12 even though the probe server is on the loopback.
        // probeOutcomes checks the same floor together with a ceiling of 9999.
        QVERIFY(result.latencyMs >= 12);
        QCOMPARE(result.message, QStringLiteral("已连通 · 真实延迟 %1ms · 系统代理 127.0.0.1:%2")
                                     .arg(result.latencyMs)
                                     .arg(wished));
        QCOMPARE(supervisor.activePort(), wished);
        // Comparing the whole list shows that the proxy was set exactly once and straight to the
        // final port.
        QCOMPARE(m_proxy->ports, QList<int>{wished});
        QVERIFY(m_probe->hits > 0);
        QCOMPARE(secret.size(), 48);

        // The run folder and its configuration are the user's alone.
        const QString dir = supervisor.runDir();
        // The path is taken while the tunnel is up, because stop() empties runDir().
        QVERIFY(dir.startsWith(m_tmp.path() + QStringLiteral("/tarnvale_rt_")));
        const QFileInfo config(dir + QStringLiteral("/singbox.json"));
        QVERIFY(config.isFile());
        // The mask holds every permission bit of group and others, and the result must be empty. A
        // folder with mode 0700 or a file with 0600 passes, while 0640 would leave ReadGroup and
        // fail. The configuration contains the secret, so other users must not be able to read it.
        const auto othersMask = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(dir).permissions() & othersMask, QFileDevice::Permissions());
        QCOMPARE(config.permissions() & othersMask, QFileDevice::Permissions());

        syncWait(supervisor.stop());
        QCOMPARE(supervisor.activePort(), 0);
        QCOMPARE(m_proxy->restores, 1);
        QVERIFY(supervisor.runDir().isEmpty());
        verifyNothingLeft();
        QTest::qWait(100); // an exit report would arrive as an event
        // This end of the core was asked for by stop(), so the exit callback stays silent.
        // coreExitIsReportedOnceAndOnlyWhenUnasked covers the opposite case.
        QCOMPARE(exits, 0);
    }

    void takenPreferredPortGivesAnother()
    {
        TunnelSupervisor supervisor(seams());
        QTcpServer occupant;
        // The occupant keeps listening until the test ends, so the preferred port is taken during
        // the whole start. That is no failure: the supervisor moves to another port, and the
        // message has to name the port really used.
        QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
        const TunnelStartResult result = startOn(supervisor, occupant.serverPort());
        QVERIFY2(result.ok, qPrintable(result.message));
        QVERIFY(result.port != occupant.serverPort());
        QVERIFY(result.message.endsWith(QStringLiteral("127.0.0.1:%1").arg(result.port)));
        syncWait(supervisor.stop());
        verifyNothingLeft();
    }

    // Each row is one fault variable, its value and the exact message the user gets. The
    // comparison is for the whole text, so a change of wording in the supervisor has to be
    // repeated here.
    void startFailures_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addRow("check rejects, colour codes stripped")
            << "FAKE_SING_BOX_CHECK_FAIL"
            << "initialize outbound[0]: bad key"
            << "路由配置校验未通过：FATAL[0000] initialize outbound[0]: bad key";
        // Only the secret values are replaced, and the words around them stay, so the message
        // still tells which outbound and which field the core complained about.
        QTest::addRow("check rejects, secrets in its line masked")
            << "FAKE_SING_BOX_CHECK_FAIL"
            << "decode outbound[0]: password: s3cretPassw0rd, uuid 9b2f6c1e-4d3a-4e8b-a1f0-5c7d2e9b8a64"
            << "路由配置校验未通过：FATAL[0000] decode outbound[0]: password: ***, uuid ***";
        QTest::addRow("twenty error lines then exit") << "FAKE_SING_BOX_ERROR_LINES"
                                                      << "20"
                                                      << "核心启动失败：ERROR[0000] fake failure line 20";
        // With no output there is nothing to quote, so the general text about the local port is
        // used. A core that never binds gets the same text in the next row.
        QTest::addRow("exits at once, silent") << "FAKE_SING_BOX_EXIT_AFTER_MS"
                                               << "0"
                                               << "核心启动失败：核心进程未能绑定本地端口";
        QTest::addRow("never binds") << "FAKE_SING_BOX_NO_LISTEN"
                                     << "1"
                                     << "核心启动失败：核心进程未能绑定本地端口";
        QTest::addRow("proxy stalls") << "FAKE_SING_BOX_STALL_PROXY"
                                      << "1"
                                      << "节点握手未通过（远端响应超时），请切换其他线路";
        QTest::addRow("proxy answers 502") << "FAKE_SING_BOX_PROXY_STATUS"
                                           << "502"
                                           << "节点握手未通过（HTTP 502），请切换其他线路";
    }

    void startFailures()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TunnelSupervisor supervisor(seams());
        // A tunnel is up first, so the failing start is a restart: the proxy must be put back.
        const TunnelStartResult first = startOn(supervisor);
        QVERIFY2(first.ok, qPrintable(first.message));

        // Set only now, after the first start. Set earlier, the fault would hit the first tunnel
        // too and there would be nothing to restart from.
        qputenv(variable.toLatin1(), value.toUtf8());
        int exits = 0;
        const TunnelStartResult result = startOn(supervisor, 0, {}, [&] { ++exits; });
        QCOMPARE(result.message, message);
        QVERIFY(!result.ok);
        // A failed start reports 0 for both port and latency, so a caller cannot take over values
        // from the tunnel that ran before.
        QCOMPARE(result.port, 0);
        QCOMPARE(result.latencyMs, 0);
        // The first tunnel pointed the system proxy at its port, and the failed restart has ended
        // that tunnel. The one restore comes from the failed start itself, since stop() is called
        // only further down.
        QCOMPARE(m_proxy->restores, 1);
        QVERIFY(!supervisor.proxyApplied());
        QCOMPARE(supervisor.activePort(), first.port); // only stop() forgets the port
        // Covers both starts: the core of the first tunnel, the failed one, and the run folders of
        // both.
        verifyNothingLeft();
        syncWait(supervisor.stop());
        QCOMPARE(supervisor.activePort(), 0);
    }

    void refusedBeforeAnythingRuns_data()
    {
        QTest::addColumn<bool>("withCore");
        QTest::addColumn<bool>("ovpn");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("message");
        // Two different causes lead to this one text: the host of the sample template, and a
        // profile that holds nothing but white space.
        const QString sample =
            QStringLiteral("当前为示例证书模板，请点击右上角「+ 导入线路 / 证书」导入您的真实 .ovpn 文件");
        // Not an OpenVPN line, so the missing core is the only possible reason for the refusal.
        QTest::addRow("no core") << false << false << "127.0.0.1"
                                 << ""
                                 << "未找到内置 sing-box 隧道核心，请重新安装完整客户端安装包";
        // The profile is not blank here, so the host alone causes the refusal. The next row turns
        // this round with a real host and a blank profile. Both show that the sample check comes
        // before the search for OpenVPN, as seams() offers no OpenVPN program and yet the sample
        // text is returned.
        QTest::addRow("sample template host") << true << true << "vpn.template.example"
                                              << "client\n"
                                              << sample;
        QTest::addRow("blank profile") << true << true << "vpn.real.example"
                                       << " \n\t" << sample;
    }

    void refusedBeforeAnythingRuns()
    {
        QFETCH(bool, withCore);
        QFETCH(bool, ovpn);
        QFETCH(QString, host);
        QFETCH(QString, profile);
        QFETCH(QString, message);
        TunnelSupervisor supervisor(seams(withCore));
        // The builder sets this when it is called. Together with the empty pid list and the
        // missing run folder it shows that the refusal comes before any configuration is built,
        // any process is started or any folder is made.
        bool built = false;
        const TunnelStartResult result = syncWait(supervisor.start(
            [&](int m, int c, const QString& s, int p) {
                built = true;
                return configFor(m, c, s, p);
            },
            ovpn, host, {}, {}, profile, 0));
        QCOMPARE(result.message, message);
        QVERIFY(!result.ok);
        QVERIFY(!built);
        QVERIFY(startedPids().isEmpty());
        QCOMPARE(runFolders(), QStringList());
    }

    // Without the program the line's outbound would have no device: the start says so and starts nothing.
    void openVpnLineWithoutOpenVpnIsRefused()
    {
        // The core is present, the host is not the sample one and the profile has content, so the
        // earlier refusals do not apply and only the missing OpenVPN program is left.
        TunnelSupervisor supervisor(seams());
        const TunnelStartResult result = syncWait(
            supervisor.start([](int m, int c, const QString& s, int p) { return configFor(m, c, s, p); },
                             true, QStringLiteral("vpn.real.example"), {}, {},
                             QStringLiteral("client\nremote vpn.real.example 1194\n"), 0));
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("未找到 OpenVPN 程序，请先安装 OpenVPN"));
        QVERIFY(startedPids().isEmpty());
        verifyNothingLeft();
    }

    void bindingLateWithinTheWaitSucceeds()
    {
        // The 300 ms delay is well inside the 900 ms port wait from seams(), so the supervisor
        // must keep trying the port and not give up after the first refused connection.
        qputenv("FAKE_SING_BOX_LISTEN_DELAY_MS", "300");
        TunnelSupervisor supervisor(seams());
        const TunnelStartResult result = startOn(supervisor);
        QVERIFY2(result.ok, qPrintable(result.message));
        syncWait(supervisor.stop());
        verifyNothingLeft();
    }

    void throwingBuilderCleansUp()
    {
        TunnelSupervisor supervisor(seams());
        // A tunnel is up first, so the builder that throws belongs to a restart and there is a
        // proxy setting to put back.
        QVERIFY(startOn(supervisor).ok);
        bool threw = false;
        try {
            // An exception from the builder passes through the start to the caller and is not
            // turned into a TunnelStartResult. The clean-up must therefore also happen on this
            // path, which the two checks after the catch confirm.
            syncWait(supervisor.start(
                [](int, int, const QString&, int) -> QString { throw std::runtime_error("暂无可用线路"); },
                false, QStringLiteral("h"), {}, {}, QString(), 0));
        } catch (const std::runtime_error& e) {
            threw = QString::fromUtf8(e.what()) == QStringLiteral("暂无可用线路");
        }
        QVERIFY(threw);
        QCOMPARE(m_proxy->restores, 1); // the earlier tunnel's port is dead: the proxy must not point there
        verifyNothingLeft();
    }

    void coreExitIsReportedOnceAndOnlyWhenUnasked()
    {
        TunnelSupervisor supervisor(seams());
        int exits = 0;
        QVERIFY(startOn(supervisor, 0, {}, [&] { ++exits; }).ok);
        // A restart replaces the core without reporting the old one's end.
        QVERIFY(startOn(supervisor, 0, {}, [&] { ++exits; }).ok);
        // A report would arrive through the event loop, so the loop has to run for a while before
        // the count of 0 means anything.
        QTest::qWait(100);
        QCOMPARE(exits, 0);

        // Each start runs the core twice, first to check the configuration and then to carry the
        // tunnel. The order in the file is check, run, check, run, so the last entry is the core
        // now running, and killing it from outside is an end nobody asked for.
        const QList<qint64> pids = startedPids();
        QVERIFY(pids.size() >= 4); // check + run, twice
        ::kill(pid_t(pids.last()), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(exits, 1, 3000);
        // Waits on after the first report, so that a second one for the same end would be noticed.
        // The stop() that follows must not add one either, although the core is already gone.
        QTest::qWait(100);
        QCOMPARE(exits, 1);
        syncWait(supervisor.stop());
        QCOMPARE(exits, 1);
        verifyNothingLeft();
    }

    void coreIgnoringTerminateIsKilled()
    {
        qputenv("FAKE_SING_BOX_IGNORE_TERM", "1");
        TunnelSupervisor supervisor(seams());
        QVERIFY(startOn(supervisor).ok);
        // Started after the tunnel is up, so it measures stop() alone. The lower bound shows that
        // the core is given time to end by itself before it is killed, the upper one that a
        // stubborn core cannot hold up the stop for long.
        QElapsedTimer stopwatch;
        stopwatch.start();
        syncWait(supervisor.stop());
        QVERIFY(stopwatch.elapsed() >= 350); // the grace period ran out
        QVERIFY(stopwatch.elapsed() < 2000);
        verifyNothingLeft();
    }

    void trafficStreamReportsSamples()
    {
        // Declared before the supervisor and so destroyed after it: the script file exists for as
        // long as a core may read it.
        QTemporaryDir scripts;
        const QString file = scripts.filePath(QStringLiteral("traffic"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Only the first and the last line give samples. The blank line, the text value, the line
        // that is not JSON and the array are passed over without ending the stream. The first line
        // gives 1024 up, with the fraction cut off, and the last one gives 0 up because that
        // member is missing.
        out.write(
            "{\"up\":1024.7,\"down\":2048}\n\n{\"up\":\"x\",\"down\":5}\nnot json\n[1,2]\n{\"down\":7}\n");
        out.close();
        qputenv("FAKE_SING_BOX_TRAFFIC_FILE", file.toUtf8());
        qputenv("FAKE_SING_BOX_TRAFFIC_INTERVAL_MS", "15");
        // As with the real core, the statistics port opens after the proxy port: the stream waits for it.
        qputenv("FAKE_SING_BOX_API_DELAY_MS", "400");

        TunnelSupervisor supervisor(seams());
        QList<QPair<qint64, qint64>> samples;
        // The callback gets the download rate first and the upload rate second, the reverse of the
        // order in the JSON text. The expected pair for the first line is therefore (2048, 1024).
        QVERIFY(startOn(supervisor, 0, [&](qint64 down, qint64 up) { samples.append({down, up}); }).ok);
        // The stand-in only answers with the per-start secret, so samples prove it was sent.
        QTRY_VERIFY_WITH_TIMEOUT(samples.size() >= 3, 3000); // two scripted, then counted ones
        QCOMPARE(samples[0], (QPair<qint64, qint64>(2048, 1024)));
        QCOMPARE(samples[1], (QPair<qint64, qint64>(7, 0)));

        syncWait(supervisor.stop());
        const qsizetype seen = samples.size();
        // At one sample every 15 ms, 100 ms would have room for about six more, so a stream still
        // open after the stop would change the count.
        QTest::qWait(100);
        QCOMPARE(samples.size(), seen); // no sample after stop
        verifyNothingLeft();
    }

    void trafficStreamOpenedAgainWhenDropped()
    {
        // Every stream ends after two samples: the rates keep coming from the streams opened after it.
        qputenv("FAKE_SING_BOX_TRAFFIC_DROP_AFTER", "2");
        qputenv("FAKE_SING_BOX_TRAFFIC_INTERVAL_MS", "15");
        TunnelSupervisor supervisor(seams());
        int samples = 0;
        QVERIFY(startOn(supervisor, 0, [&](qint64, qint64) { ++samples; }).ok);
        QTRY_VERIFY_WITH_TIMEOUT(samples >= 7, 10000); // four streams at least
        syncWait(supervisor.stop());
        // The wait after this covers the pause before a new stream. A reconnect that was already
        // planned when stop() was called must be dropped, not carried out later.
        const int seen = samples;
        QTest::qWait(300); // longer than the gap before a new stream
        QCOMPARE(samples, seen);
        verifyNothingLeft();
    }

    void trafficLineParsing_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<qint64>("down");
        QTest::addColumn<qint64>("up");
        QTest::addRow("real up truncated")
            << QByteArray(R"({"up":1024.7,"down":2048})") << true << qint64(2048) << qint64(1024);
        // A missing member counts as 0, but a member that is present and not a number refuses the
        // whole line, as the "text up" and "null down" rows show.
        QTest::addRow("missing member is 0") << QByteArray(R"({"up":5})") << true << qint64(0) << qint64(5);
        // The spaces in front and the carriage return at the end are ignored, so a line cut at the
        // line feed alone can be parsed as it is.
        QTest::addRow("padded") << QByteArray("  {\"up\":1,\"down\":2}\r") << true << qint64(2) << qint64(1);
        QTest::addRow("text up") << QByteArray(R"({"up":"1","down":2})") << false << qint64(0) << qint64(0);
        QTest::addRow("null down") << QByteArray(R"({"up":1,"down":null})") << false << qint64(0)
                                   << qint64(0);
        QTest::addRow("array") << QByteArray("[1,2]") << false << qint64(0) << qint64(0);
        QTest::addRow("blank") << QByteArray("   ") << false << qint64(0) << qint64(0);
        QTest::addRow("broken") << QByteArray(R"({"up":)") << false << qint64(0) << qint64(0);
        // 1e300 is far above the largest qint64, about 9.2e18. Converting such a double to an
        // integer is undefined in C++, so the value has to be refused before the conversion.
        QTest::addRow("huge real") << QByteArray(R"({"up":1e300,"down":1})") << false << qint64(0)
                                   << qint64(0);
    }

    void trafficLineParsing()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, taken);
        const auto sample = TunnelSupervisor::parseTrafficLine(line);
        QCOMPARE(sample.has_value(), taken);
        if (taken) {
            // The expected numbers are read only for lines that are taken. For the others the
            // optional is empty and must not be dereferenced.
            QFETCH(qint64, down);
            QFETCH(qint64, up);
            QCOMPARE(sample->first, down);
            QCOMPARE(sample->second, up);
        }
    }

    void probeOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        // The number of requests the proxy sees: 1 when the first probe succeeds and the second is
        // not needed, 2 when the first fails and the other address is tried as well.
        QTest::addColumn<int>("hits");
        QTest::addRow("204") << 204 << true << "" << 1;
        // A redirect is an answer from the far end and so proves that the tunnel carries traffic.
        // It is not followed, as the single hit shows.
        QTest::addRow("302 counts") << 302 << true << "" << 1;
        QTest::addRow("407, second probe tried") << 407 << false << "HTTP 407" << 2;
        QTest::addRow("502, second probe tried") << 502 << false << "HTTP 502" << 2;
    }

    void probeOutcomes()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, hits);
        // Plays the proxy and answers with the row's status itself, without passing anything on.
        // No tunnel is started in this test: verifyProxyTunnel only needs the port of a proxy.
        StatusServer proxy(status); // answers the proxied probes itself
        TunnelSupervisor supervisor(seams());
        const ProxyVerification v = syncWait(supervisor.verifyProxyTunnel(proxy.serverPort()));
        QCOMPARE(v.ok, ok);
        QCOMPARE(v.error, error);
        QCOMPARE(proxy.hits, hits);
        // The request line holds the full address, which is the form a client uses towards a
        // proxy. A direct request would carry only the path. Both probe addresses are the same, so
        // this holds for the second probe too.
        QVERIFY(proxy.lastRequest.startsWith("GET " + m_probe->url().toUtf8() + " HTTP/1.1"));
        // A success reports a latency between 12 and 9999, and a failure always reports 0, so the
        // number alone never looks like a measurement when the probe failed.
        if (ok)
            QVERIFY(v.latencyMs >= 12 && v.latencyMs <= 9999);
        else
            QCOMPARE(v.latencyMs, 0);
    }

    void probeFailureKinds()
    {
        TunnelSupervisor supervisor(seams());
        // Nothing listens: the system's refusal text.
        const DeadPort closed;
        const int deadPort = closed.port();
        QVERIFY(deadPort > 0);
        const ProxyVerification refused = syncWait(supervisor.verifyProxyTunnel(deadPort));
        QVERIFY(!refused.ok);
        // The text comes from the system, so only the word for a refused connection is looked for,
        // in either case, and not the full wording.
        QVERIFY2(refused.error.contains(QStringLiteral("refused"), Qt::CaseInsensitive),
                 qPrintable(refused.error));

        // The HTTPS probe meets a server that speaks no TLS; the plain one then succeeds.
        DeploymentSettings settings = DeploymentSettings::current();
        // Kept so that the shared settings can be put back for the tests that follow.
        const DeploymentSettings saved = settings;
        // An https address that names a server speaking plain HTTP makes the TLS handshake fail.
        // The plain address still works, so the start succeeds by the second probe.
        settings.probeHttpsUrl = m_probe->url(QStringLiteral("https"));
        DeploymentSettings::setCurrent(settings);
        qputenv("FAKE_SING_BOX_TRAFFIC_INTERVAL_MS", "1000");
        const TunnelStartResult result = startOn(supervisor);
        QVERIFY2(result.ok, qPrintable(result.message));
        // Now both addresses fail in the handshake and there is no probe left to succeed, so the
        // TLS error itself becomes the result.
        settings.probeHttpUrl = m_probe->url(QStringLiteral("https"));
        DeploymentSettings::setCurrent(settings);
        const ProxyVerification tls = syncWait(supervisor.verifyProxyTunnel(result.port));
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the changed settings to the next tests.
        DeploymentSettings::setCurrent(saved);
        QCOMPARE(tls.error, QStringLiteral("TLS 握手失败"));
        syncWait(supervisor.stop());
        verifyNothingLeft();
    }

    void tcpLatency()
    {
        TunnelSupervisor supervisor(seams());
        QTcpServer open;
        QVERIFY(open.listen(QHostAddress::LocalHost, 0));
        const int fast =
            syncWait(supervisor.measureTcpLatency(QStringLiteral("127.0.0.1"), open.serverPort()));
        // The measured time is raised to a floor of 8, so a connect that takes less than a
        // millisecond still reports exactly 8 and the test can compare for equality.
        QCOMPARE(fast, 8); // a loopback connect takes well under 8 ms
        const int port = open.serverPort();
        open.close();
        // 999 is the answer for every failure here: a port with no listener, a name that cannot be
        // resolved and an empty host. The top-level domain "invalid" is reserved and never
        // resolves, so that row does not depend on the network.
        QCOMPARE(syncWait(supervisor.measureTcpLatency(QStringLiteral("127.0.0.1"), port)), 999);
        QCOMPARE(syncWait(supervisor.measureTcpLatency(QStringLiteral("name.invalid"), 443)), 999);
        QCOMPARE(syncWait(supervisor.measureTcpLatency(QString(), 443)), 999);
    }

    void restoreRefusesTheTunnelsOwnPort()
    {
        // The previous proxy recorded by an earlier run points at the port this tunnel now uses: stop
        // must switch the proxy off rather than point it at a port that is about to die.
        QTemporaryDir regDir;
        const QString state = regDir.filePath(QStringLiteral("reg.json"));
        qputenv("FAKE_REG_STATE", state.toUtf8());
        TunnelSeams s = seams();
        // Uses the real backend and real child processes, with only the reg program replaced by
        // one that keeps its values in the JSON file named above.
        auto reg = std::make_shared<RegSystemProxy>(std::make_shared<ProcessCommandRunner>(),
                                                    QStringLiteral(FAKE_REG));
        s.systemProxy = reg;
        TunnelSupervisor supervisor(s);
        QTcpServer reserve;
        QVERIFY(reserve.listen(QHostAddress::LocalHost, 0));
        // The port has to be known before the start because it is written into the stored proxy
        // setting first and then asked for as the preferred port. Only when both are the same does
        // the earlier proxy point at the tunnel itself.
        const int port = reserve.serverPort();
        reserve.close();
        QFile file(state);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // In a raw literal the doubled backslashes stay doubled, and the JSON parser then reads
        // each pair as one. The lookup further down uses an ordinary literal, where the compiler
        // does the same, so both name the same key.
        file.write(
            QStringLiteral(
                R"({"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings":)"
                R"({"ProxyEnable":{"type":"REG_DWORD","data":"1"},)"
                R"("ProxyServer":{"type":"REG_SZ","data":"127.0.0.1:%1"}}})")
                .arg(port)
                .toUtf8());
        file.close();
        QVERIFY(startOn(supervisor, port).ok);
        QVERIFY(supervisor.proxyApplied());
        syncWait(supervisor.stop());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject values =
            QJsonDocument::fromJson(file.readAll())
                .object()
                .value(QStringLiteral(
                    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"))
                .toObject();
        // Putting the old value back as it was would leave ProxyEnable at 1 with a port that has
        // just closed, so the expected result is 0.
        QCOMPARE(
            values.value(QStringLiteral("ProxyEnable")).toObject().value(QStringLiteral("data")).toString(),
            QStringLiteral("0"));
        verifyNothingLeft();
    }

    void crashedClientLeavesNoDeadProxy_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("situation");
        // Two backends with four situations make eight rows. The situations are: the earlier proxy
        // still answers, it no longer answers, someone changed the setting after the crash, and
        // something listens on the tunnel's old port.
        for (const char* backend : {"reg", "gsettings"}) {
            for (const char* situation : {"previous live", "previous dead", "changed since", "port alive"})
                QTest::addRow("%s, %s", backend, situation)
                    << QString::fromLatin1(backend) << QString::fromLatin1(situation);
        }
    }

    // A client that dies while connected leaves the proxy naming its dead port; the next start puts the
    // previous proxy back (or switches it off) from the journal.
    void crashedClientLeavesNoDeadProxy()
    {
        QFETCH(QString, backend);
        QFETCH(QString, situation);
        QTemporaryDir state;
        qputenv("FAKE_REG_STATE", state.filePath(QStringLiteral("reg.json")).toUtf8());
        // With the keyfile backend, gsettings keeps its values in a file under the configuration
        // folder. Pointing HOME at a temporary folder keeps the user's real settings out of the
        // test. XDG_CONFIG_HOME would take precedence over HOME, so it is removed below.
        qputenv("HOME", state.path().toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qunsetenv("XDG_CONFIG_HOME");
        const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        if (backend == QLatin1String("gsettings") && gsettings.isEmpty())
            QFAIL("gsettings is not installed (scripts/setup installs libglib2.0-bin)");
        // Called once for each supervisor, so the second one gets a backend that remembers nothing
        // of the first. What it knows about the crashed run can only come from the journal and the
        // system setting.
        auto makeBackend = [&]() -> std::shared_ptr<SystemProxy> {
            auto runner = std::make_shared<ProcessCommandRunner>();
            if (backend == QLatin1String("reg"))
                return std::make_shared<RegSystemProxy>(runner, QStringLiteral(FAKE_REG));
            return std::make_shared<GsettingsSystemProxy>(runner, gsettings);
        };
        auto run = [](const QString& program, const QStringList& args) {
            QProcess p;
            p.start(program, args);
            p.waitForFinished(5000);
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        auto setPrevious = [&](int port, bool on) {
            if (backend == QLatin1String("reg")) {
                const QString key =
                    QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
                run(QStringLiteral(FAKE_REG),
                    {"add", key, "/v", "ProxyEnable", "/t", "REG_DWORD", "/d", on ? "1" : "0", "/f"});
                run(QStringLiteral(FAKE_REG), {"add", key, "/v", "ProxyServer", "/t", "REG_SZ", "/d",
                                               QStringLiteral("127.0.0.1:%1").arg(port), "/f"});
            } else {
                run(gsettings, {"set", "org.gnome.system.proxy.http", "host", "'127.0.0.1'"});
                run(gsettings, {"set", "org.gnome.system.proxy.http", "port", QString::number(port)});
                run(gsettings, {"set", "org.gnome.system.proxy", "mode", on ? "'manual'" : "'none'"});
            }
        };
        // (on, port) as the system shows it now.
        auto current = [&]() -> QPair<bool, int> {
            if (backend == QLatin1String("reg")) {
                const ProxySettings now = RegSystemProxy::parseQuery(
                    run(QStringLiteral(FAKE_REG),
                        {"query", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"}));
                return {settingValue(now, QStringLiteral("ProxyEnable")) == QStringLiteral("REG_DWORD 0x1"),
                        settingValue(now, QStringLiteral("ProxyServer"))
                            .value_or(QString())
                            .section(QLatin1Char(':'), -1)
                            .toInt()};
            }
            // gsettings prints text values with their single quotes, so the quotes are part of the
            // comparison.
            return {run(gsettings, {"get", "org.gnome.system.proxy", "mode"}) == QLatin1String("'manual'"),
                    run(gsettings, {"get", "org.gnome.system.proxy.http", "port"}).toInt()};
        };

        QTcpServer previousProxy;
        const DeadPort dead;
        const bool previousDead = situation == QLatin1String("previous dead");
        // The listener is kept until the end of the test, so the earlier proxy still answers when
        // the recovery looks at it. In the "previous dead" row nothing listens on the port.
        if (!previousDead)
            QVERIFY(previousProxy.listen(QHostAddress::LocalHost, 0));
        const int previousPort = previousDead ? dead.port() : int(previousProxy.serverPort());
        QVERIFY(previousPort > 0);
        // Must come before the start, because the supervisor records the setting it finds as the
        // one to go back to.
        setPrevious(previousPort, true);

        const QString journal = state.filePath(QStringLiteral("proxy_journal.json"));
        int tunnelPort = 0;
        {
            TunnelSeams s = seams();
            s.systemProxy = makeBackend();
            s.proxyJournalPath = journal;
            auto crashed = std::make_unique<TunnelSupervisor>(s);
            const TunnelStartResult result = startOn(*crashed);
            QVERIFY2(result.ok, qPrintable(result.message));
            tunnelPort = result.port;
            // The journal has to be on disk while the tunnel is up. Written only at the stop, it
            // would be missing after a crash.
            QVERIFY(QFile::exists(journal));
            // Dropped without stop(): the core dies with it, the proxy is left as a crash leaves it.
        }
        // Makes sure that the destructor alone does not restore the proxy. Otherwise the recovery
        // below would have nothing to do and the rows would prove nothing.
        QCOMPARE(current(), (QPair<bool, int>(true, tunnelPort)));
        QTcpServer squatter;
        // A value that is neither the tunnel's nor the earlier one stands for a change by the user
        // or another program. The recovery must leave it as it is.
        if (situation == QLatin1String("changed since"))
            setPrevious(previousPort + 1, false);
        // A listener on the port stands for a client that is still running and using it.
        if (situation == QLatin1String("port alive"))
            QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(tunnelPort)));

        TunnelSeams s = seams();
        s.systemProxy = makeBackend();
        s.proxyJournalPath = journal;
        TunnelSupervisor next(s);
        syncWait(next.recoverSystemProxy());
        if (situation == QLatin1String("previous live")) {
            QCOMPARE(current(), (QPair<bool, int>(true, previousPort)));
        } else if (situation == QLatin1String("previous dead")) {
            QCOMPARE(current().first, false);
        } else if (situation == QLatin1String("changed since")) {
            QCOMPARE(current(), (QPair<bool, int>(false, previousPort + 1)));
        } else {
            // The setting and the journal both stay, because the client that owns them still needs
            // them. This row ends here since the checks below expect the journal to be gone.
            QCOMPARE(current(), (QPair<bool, int>(true, tunnelPort))); // a running client owns it
            QVERIFY(QFile::exists(journal));
            return;
        }
        // In the other three situations the journal has done its work and is removed, also when
        // the setting was left alone, so a later start does not act on it again.
        QVERIFY(!QFile::exists(journal));
        QVERIFY(!next.proxyApplied());
    }

    // With the desktop's proxy watched, a keep-alive pass reads it only after a change notice: none runs a
    // command while nothing changed, and the pass after another program switched the proxy off points it
    // back at the tunnel. After the stop nothing watches any more.
    void watchedProxyIsReadOnlyAfterAChange_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addRow("GNOME") << QStringLiteral("gsettings");
        QTest::addRow("KDE Plasma") << QStringLiteral("kioslaverc");
    }

    void watchedProxyIsReadOnlyAfterAChange()
    {
        QFETCH(QString, backend);
        QTemporaryDir state;
        qputenv("HOME", state.path().toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qunsetenv("XDG_CONFIG_HOME");
        const bool gnome = backend == u"gsettings";
        const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        const QString kwrite = QStandardPaths::findExecutable(QStringLiteral("kwriteconfig5"));
        const QString kread = QStandardPaths::findExecutable(QStringLiteral("kreadconfig5"));
        // The conditional covers the whole right-hand side: GNOME needs gsettings, KDE needs both
        // the write and the read tool. A missing tool fails the test and does not skip it, so a
        // badly prepared machine is noticed.
        if (gnome ? gsettings.isEmpty() : kwrite.isEmpty() || kread.isEmpty())
            QFAIL("gsettings or kwriteconfig5 is not installed (scripts/setup installs them)");
        auto run = [](const QString& program, const QStringList& arguments) {
            QProcess p;
            p.start(program, arguments);
            p.waitForFinished(5000);
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        const QStringList kdeKey{"--file", "kioslaverc", "--group", "Proxy Settings", "--key"};
        // (whether the proxy is on, the port the HTTP proxy names) as the desktop holds them now.
        auto current = [&]() -> QPair<bool, QString> {
            if (gnome)
                return {run(gsettings, {"get", "org.gnome.system.proxy", "mode"}) == u"'manual'",
                        run(gsettings, {"get", "org.gnome.system.proxy.http", "port"})};
            return {run(kread, kdeKey + QStringList{"ProxyType"}) == u"1",
                    run(kread, kdeKey + QStringList{"httpProxy"}).section(QLatin1Char(' '), -1)};
        };
        // Acts as another program: it calls the desktop's tools directly and not through the
        // counting runner, so these commands do not raise the count.
        auto changeElsewhere = [&] {
            if (gnome) {
                run(gsettings, {"set", "org.gnome.system.proxy", "mode", "'none'"});
                run(gsettings, {"set", "org.gnome.system.proxy.http", "port", "3128"});
            } else {
                run(kwrite, kdeKey + QStringList{"ProxyType", "0"});
                run(kwrite, kdeKey + QStringList{"httpProxy", "http://proxy.lan 3128"});
            }
        };
        // Passes each command on to the real runner and counts it first, so a command is counted
        // even if it fails. The count is how the test sees whether a keep-alive pass read the
        // desktop's settings.
        struct CountingRunner final : CommandRunner
        {
            ProcessCommandRunner real;
            int runs = 0;
            QCoro::Task<CommandResult> run(QString program, QStringList arguments, int timeoutMs) override
            {
                ++runs;
                const CommandResult result =
                    co_await real.run(std::move(program), std::move(arguments), timeoutMs);
                co_return result;
            }
        };
        auto runner = std::make_shared<CountingRunner>();
        std::shared_ptr<SystemProxy> proxy;
        if (gnome)
            proxy = std::make_shared<GsettingsSystemProxy>(runner, gsettings);
        else
            proxy = std::make_shared<KdeSystemProxy>(runner, kwrite, kread);
        TunnelSeams s = seams();
        s.systemProxy = proxy;
        s.proxyJournalPath = state.filePath(QStringLiteral("proxy_journal.json"));
        TunnelSupervisor supervisor(s);
        const TunnelStartResult result = startOn(supervisor);
        QVERIFY2(result.ok, qPrintable(result.message));
        const QPair<bool, QString> tunnel{true, QString::number(result.port)};
        QCOMPARE(current(), tunnel);
        QVERIFY(proxy->watchingChanges());
        // A notice of the start's own writes may still come in: the passes after it read once, then no
        // pass does.
        for (int i = 0; i < 3; ++i)
            syncWait(supervisor.patrolDesktopSystemProxy());
        // The count is taken after the first three passes, which may still react to the start's
        // own writes. Five more passes without a change must leave it exactly the same.
        const int quiet = runner->runs;
        for (int i = 0; i < 5; ++i)
            syncWait(supervisor.patrolDesktopSystemProxy());
        QCOMPARE(runner->runs, quiet);

        changeElsewhere();
        // One pass followed by a fresh read of the desktop. The macro below calls this again and
        // again and runs the event loop in between, which lets the change notice arrive. A single
        // pass could come before the notice and would then do nothing.
        auto patrolled = [&] {
            syncWait(supervisor.patrolDesktopSystemProxy());
            return current();
        };
        QTRY_COMPARE_WITH_TIMEOUT(patrolled(), tunnel, 15000);

        syncWait(supervisor.stop());
        QVERIFY(!proxy->watchingChanges());
        // The new home folder had no proxy switched on before the start, so putting the earlier
        // state back means off.
        QCOMPARE(current().first, false);
    }

    void httpClientLimitsAndFallback_data()
    {
        QTest::addColumn<QString>("rule"); // DEAD = a closed port, PEER = the peer itself as a proxy
        QTest::addColumn<QString>(
            "peer"); // "ok", "silent" (accepts, never answers), "stalls" (head, then nothing)
        QTest::addColumn<int>("status"); // expected status, or -1 for an error
        // Looked at only when the status is -1. The 0 in the successful rows is a filler and is
        // compared with nothing.
        QTest::addColumn<int>("errorKind");
        QTest::addRow("direct") << "DIRECT"
                                << "ok" << 204 << 0;
        QTest::addRow("dead proxy, direct fallback") << "PROXY 127.0.0.1:DEAD; DIRECT"
                                                     << "ok" << 204 << 0;
        QTest::addRow("dead proxy, no fallback") << "PROXY 127.0.0.1:DEAD"
                                                 << "ok" << -1 << int(HttpError::Kind::socket);
        QTest::addRow("silent peer: response limit") << "DIRECT"
                                                     << "silent" << -1 << int(HttpError::Kind::timeout);
        QTest::addRow("silent proxy: connection limit") << "PROXY 127.0.0.1:PEER"
                                                        << "silent" << -1 << int(HttpError::Kind::timeout);
        // The head promises 100 bytes and only the 7 of "partial" follow, so the response never
        // becomes complete and the idle limit of 300 ms has to end it.
        QTest::addRow("body stalls: idle limit") << "DIRECT"
                                                 << "stalls" << -1 << int(HttpError::Kind::timeout);
        // A rule the client cannot use does not fail the request. It is treated as DIRECT and the
        // peer is reached without a proxy.
        QTest::addRow("unparseable rule is direct") << "SOCKS 1.2.3.4:1"
                                                    << "ok" << 204 << 0;
    }

    void httpClientLimitsAndFallback()
    {
        QFETCH(QString, rule);
        QFETCH(QString, peer);
        QFETCH(int, status);
        QFETCH(int, errorKind);
        StatusServer ok(204);
        QTcpServer quiet; // accepts; answers nothing, or a head and part of a body
        QVERIFY(quiet.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&quiet, &QTcpServer::newConnection, &quiet, [&quiet, peer] {
            while (QTcpSocket* socket = quiet.nextPendingConnection()) {
                socket->setParent(&quiet);
                if (peer == QLatin1String("stalls"))
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                        socket->readAll();
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
                    });
            }
        });
        // Listening for a moment yields a port that was free just now, and closing the server
        // makes connections to it fail. The number replaces DEAD in the rule.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString deadPort = QString::number(closed.serverPort());
        closed.close();
        const int peerPort = peer == QLatin1String("ok") ? ok.serverPort() : quiet.serverPort();
        rule.replace(QLatin1String("DEAD"), deadPort)
            .replace(QLatin1String("PEER"), QString::number(peerPort));

        // Three separate limits apply: 400 ms to connect, 300 ms between pieces of data and, set
        // on the request below, 400 ms for the response to begin.
        HttpClient client({.proxyRule = rule, .connectTimeoutMs = 400, .idleTimeoutMs = 300});
        HttpRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/generate_204").arg(peerPort));
        request.responseTimeoutMs = 400;
        QElapsedTimer stopwatch;
        stopwatch.start();
        try {
            const HttpResponse response = syncWait(client.send(std::move(request)));
            // A row that expects an error fails here if a response arrives after all, because no
            // real status equals -1. The catch branch makes the opposite check.
            QCOMPARE(response.status, status);
        } catch (const HttpError& e) {
            QVERIFY2(status == -1, qPrintable(e.message()));
            QCOMPARE(int(e.kind()), errorKind);
        }
        QVERIFY(stopwatch.elapsed() < 3000); // every wait is bounded
    }

    void httpClientCloseEndsAStream()
    {
        QTcpServer streaming; // a head, then one chunk every 20 ms for ever
        QVERIFY(streaming.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&streaming, &QTcpServer::newConnection, &streaming, [&streaming] {
            while (QTcpSocket* socket = streaming.nextPendingConnection()) {
                socket->setParent(&streaming);
                auto* timer = new QTimer(socket);
                // One chunk in the chunked encoding: the length 5 in hexadecimal, then the five
                // bytes of "line" with its line feed, then the closing line break. The timer is a
                // child of the socket and stops when the socket is destroyed.
                QObject::connect(timer, &QTimer::timeout, socket,
                                 [socket] { socket->write("5\r\nline\n\r\n"); });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, timer] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                    timer->start(20);
                });
            }
        });
        // Shared ownership, because the chunk callback holds the client as well and calls close()
        // on it while the request is still running.
        auto client = std::make_shared<HttpClient>(HttpClientOptions{});
        HttpRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/traffic").arg(streaming.serverPort()));
        QByteArray received;
        int head = 0;
        request.onHead = [&head](int code) { head = code; };
        // Closing from inside a chunk callback must be safe: the request ends after the callback returns.
        request.onChunk = [&received, client](const QByteArray& chunk) {
            received += chunk;
            // The third line feed triggers the close. The server would go on for ever, so without
            // it the request would not end by itself.
            if (received.count('\n') >= 3)
                client->close();
        };
        bool closedKind = false;
        try {
            syncWait(client->send(std::move(request)));
        } catch (const HttpError& e) {
            // A request ended by close() throws an error with its own kind, which lets the caller
            // tell it from a timeout or a lost connection.
            closedKind = e.kind() == HttpError::Kind::closed;
        }
        QVERIFY(closedKind);
        QCOMPARE(head, 200);
        // Only the beginning is compared, since more lines may have come in along with the third.
        QVERIFY(received.startsWith("line\nline\nline\n"));
        QVERIFY(client->isClosed());
        // Closing is final: a request made afterwards is refused with the same kind of error and
        // does not open a new connection.
        bool refused = false;
        try {
            syncWait(client->get(request.url));
        } catch (const HttpError& e) {
            refused = e.kind() == HttpError::Kind::closed;
        }
        QVERIFY(refused);
    }

    void terminalEscapes_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("plain");
        QTest::addRow("colour") << "\x1b[31mFATAL\x1b[0m[0000] x"
                                << "FATAL[0000] x";
        QTest::addRow("bold and 256 colours") << "\x1b[1;38;5;196mE\x1b[m"
                                              << "E";
        // A window title sequence runs from the escape and the bracket to the bell character, and
        // the title between them has to go as well.
        QTest::addRow("window title") << "\x1b]0;title\x07text"
                                      << "text";
        // An escape with nothing after it is removed too, so output cut off in the middle of a
        // sequence leaves no control character behind.
        QTest::addRow("lone escape at end") << "text\x1b"
                                            << "text";
        // Square brackets without an escape in front are ordinary text, so the "[0000]" of a core
        // log line stays.
        QTest::addRow("plain stays") << "路由 [0000] ok"
                                     << "路由 [0000] ok";
    }

    void terminalEscapes()
    {
        QFETCH(QString, raw);
        QFETCH(QString, plain);
        QCOMPARE(stripTerminalEscapes(raw), plain);
    }

    void profileFiles()
    {
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("office.conf"));
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("client\nremote 东京 1194\n");
        file.close();
        // A profile is accepted with the ending .conf too, and its UTF-8 text comes back
        // unchanged. The name is the file name without its folder.
        const auto chosen = TunnelSupervisor::readOvpnFile(conf);
        QVERIFY(chosen);
        QCOMPARE(chosen->name, QStringLiteral("office.conf"));
        QCOMPARE(chosen->content, QStringLiteral("client\nremote 东京 1194\n"));
        // A file address is accepted as well as a plain path and leads to the same file.
        QCOMPARE(TunnelSupervisor::readOvpnFile(QUrl::fromLocalFile(conf).toString())->name,
                 QStringLiteral("office.conf"));

        const QString bad = dir.filePath(QStringLiteral("bad.ovpn"));
        QFile badFile(bad);
        QVERIFY(badFile.open(QIODevice::WriteOnly));
        // The bytes 0xff and 0xfe can never occur in UTF-8. Such a file is refused as a whole, not
        // read with replacement characters.
        badFile.write("client\n\xff\xfe\n");
        badFile.close();
        QVERIFY(!TunnelSupervisor::readOvpnFile(bad));
        // A missing file, a folder and an empty path all give an empty result and no exception, so
        // a caller needs only one check.
        QVERIFY(!TunnelSupervisor::readOvpnFile(dir.filePath(QStringLiteral("missing.ovpn"))));
        QVERIFY(!TunnelSupervisor::readOvpnFile(dir.path()));
        QVERIFY(!TunnelSupervisor::readOvpnFile(QString()));
        // The temporary supervisor lives until the end of the full expression, and syncWait
        // finishes inside it, so the task never outlives its object.
        QVERIFY(!syncWait(TunnelSupervisor(seams()).detectAndroidTv()));
    }
};

// Creates a QCoreApplication without a user interface, so the tests need no display but still have
// the event loop that sockets, timers and processes depend on. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SupervisorTest)
#include "supervisor_test.moc"
