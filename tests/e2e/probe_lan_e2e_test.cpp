// What the client claims holds with the real core on both ends: a start verifies only when the probe
// crossed the tunnel (a dead server, a server that never answers, or rules that send everything direct
// must not verify), a probe reads no more than its bound from an endless answer, and a device using the
// shared port reaches the outside but never this machine itself.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "../integration/sync_wait.h"
#include "../integration/test_servers.h"
#include "core/http_client.h"
#include "core/protocol_engine.h"
#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "exit_fixture.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

// Runs TunnelSupervisor, the configuration from ProtocolEngine and HttpClient against a real core
// and a real exit server. One exit server and one web server, m_web, are started in initTestCase
// and shared by the tests. A test that starts a tunnel first sets the probe address with setProbe,
// because the setting outlives the test before it, then builds inputs with inputsFor, starts its
// own supervisor through startWith and stops it at the end. The hit counter of m_web is
// independent evidence: it shows whether a request arrived, whatever the client reports.
const QString probeName = QStringLiteral("probe.tarnvale.test");
// Used by the client's line and by the exit server's entry alike; the two have to match for the
// handshake to pass.
const QString trojanPassword = QStringLiteral("e2e-state-pw");

// Port 0 makes the system pick a port, which is released again when the local server is destroyed.
// It is free at that moment but not reserved, so take it right before use.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Accepts connections and never says a word.
class BlackHole : public QTcpServer
{
public:
    BlackHole()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // The sockets stay open and unread: closing them would tell the client at once, while
            // this peer makes it wait until its own timeouts run out.
            while (QTcpSocket* socket = nextPendingConnection())
                socket->setParent(this);
        });
        listen(QHostAddress::LocalHost, 0);
    }
};

// Answers 200 and then sends body bytes for as long as the peer reads them.
class EndlessServer : public QTcpServer
{
public:
    EndlessServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("open").toBool())
                        return;
                    socket->setProperty("open", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
                    socket->write(QByteArray(64 * 1024, 'x'));
                });
                // Refilling below 64 KiB keeps the stream going without unbounded buffering. With
                // 64 KiB queued, sending 16 leaves 48, so 64 are added and 112 wait; the next 16
                // leave 96 and nothing is added.
                connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                    if (socket->bytesToWrite() < 64 * 1024)
                        socket->write(QByteArray(64 * 1024, 'x'));
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/generate_204").arg(serverPort());
    }
};

// Scheme, secret, host and parameters equal those of the exit server's entry, so the port alone
// decides whether the line meets the live server, a closed port or a silent peer.
VpnLine trojanLine(int port)
{
    VpnLine line;
    line.id = QStringLiteral("e2e_trojan");
    line.name = QStringLiteral("E2E-Trojan");
    line.scheme = QStringLiteral("trojan");
    line.protocol = QStringLiteral("Trojan");
    line.host = QStringLiteral("127.0.0.1");
    line.port = port;
    line.secret = trojanPassword;
    line.params = {{"sni", "demo.tarnvale.test"}, {"insecure", true}};
    return line;
}

void setProbe(const QString& url)
{
    DeploymentSettings settings = DeploymentSettings::current();
    settings.probeHttpsUrl = url;
    settings.probeHttpUrl = url;
    DeploymentSettings::setCurrent(settings);
}

} // namespace

class ProbeLanE2eTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QTemporaryDir m_serverDir;
    QString m_core;
    QProcess m_exitServer;
    int m_exitPort = 0;
    std::unique_ptr<StatusServer> m_web;
    QString m_ownAddress;  // a non-loopback address of this machine
    QString m_dummyDevice; // created when the machine had none

    TunnelSeams seams() const
    {
        // No search path or OpenVPN candidates are offered beside the core's own directory, so
        // what is installed on the machine plays no part; NoSystemProxy and a journal in the
        // temporary directory do the same for its proxy settings.
        TunnelSeams s;
        s.executableDir = QFileInfo(m_core).absolutePath();
        s.searchPath = QStringList{};
        s.openVpnCandidates = QStringList{};
        s.proxyJournalPath = m_serverDir.filePath(QStringLiteral("proxy_journal.json"));
        s.systemProxy = std::make_shared<NoSystemProxy>();
        // Short enough for a black hole to cost seconds, long enough for a loaded machine.
        s.timings.probeConnectMs = 4000;
        s.timings.probeOpenMs = 4000;
        s.timings.probeResponseMs = 4000;
        s.timings.probeIdleMs = 2000;
        s.timings.probeTotalMs = 8000;
        return s;
    }

    static TunnelStartResult startWith(TunnelSupervisor& supervisor, SingBoxConfigInputs base)
    {
        // The supervisor hands ports and secret to the callback, which returns the configuration
        // holding them. The captured base is const inside the lambda, hence the copy. base.lines
        // must have at least one entry for first().
        return syncWait(supervisor.start(
            [base](int mixedPort, int controllerPort, const QString& secret, int probePort) {
                SingBoxConfigInputs inputs = base;
                inputs.mixedPort = mixedPort;
                inputs.controllerPort = controllerPort;
                inputs.controllerSecret = secret;
                inputs.probePort = probePort;
                return ProtocolEngine::buildSingBoxConfigJson(inputs);
            },
            false, base.lines.first().host, {}, {}, QString(), 0));
    }

    static SingBoxConfigInputs inputsFor(const VpnLine& line)
    {
        SingBoxConfigInputs inputs;
        inputs.lines = {line};
        inputs.activeLineId = line.id;
        inputs.bridge.enabled = false;
        inputs.bridge.lanShare = false;
        return inputs;
    }

    static QString findOwnAddress()
    {
        for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address.toString();
        }
        return {};
    }

    static bool runIp(const QStringList& args)
    {
        QProcess ip;
        ip.start(QStringLiteral("ip"), args);
        // True only for a normal exit with code 0 within five seconds; a command that could not be
        // started ends in false too, since waitForFinished fails.
        return ip.waitForFinished(5000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        m_core = QStringLiteral(TARN_SING_BOX);
        if (!QFileInfo(m_core).isExecutable())
            QFAIL(qPrintable(
                QStringLiteral("the real core is missing at %1 (scripts/setup builds it)").arg(m_core)));
        QVERIFY(m_tmp.isValid() && m_serverDir.isValid());
        qputenv("TMPDIR", m_tmp.path().toUtf8());

        m_ownAddress = findOwnAddress();
        if (m_ownAddress.isEmpty()) {
            // A machine with loopback only: a dummy device gives it an address of its own.
            m_dummyDevice = QStringLiteral("tvst%1").arg(QCoreApplication::applicationPid() % 100000);
            // Derived from the process id so that parallel runs rarely collide: 12345 gives device
            // tvst12345 and the last octets 49 and 96, as 12345 >> 8 is 48 and 12345 % 250 is 95.
            // Both octets stay within 1 to 250.
            const QString address = QStringLiteral("198.18.%1.%2")
                                        .arg((QCoreApplication::applicationPid() >> 8) % 250 + 1)
                                        .arg(QCoreApplication::applicationPid() % 250 + 1);
            QVERIFY(runIp({"link", "add", m_dummyDevice, "type", "dummy"}));
            QVERIFY(runIp({"addr", "add", address + "/32", "dev", m_dummyDevice}));
            QVERIFY(runIp({"link", "set", m_dummyDevice, "up"}));
            m_ownAddress = address;
        }

        m_exitServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString data = m_serverDir.filePath(QStringLiteral("lines.json"));
        // The entries come from a callback, so the port is picked when the fixture asks for it,
        // and m_exitPort keeps the latest pick for the lines the tests build.
        const QString failed = exitfixture::startExitServer(
            m_exitServer, QStringLiteral(DEMO_EXIT),
            {"--data", data, "--core", m_core, "--dir", m_serverDir.filePath("server"), "--probe-name",
             probeName},
            data, [this] {
                m_exitPort = freePort();
                return QJsonArray{
                    QJsonObject{{"id", "e2e_trojan"},
                                {"scheme", "trojan"},
                                {"host", "127.0.0.1"},
                                {"port", m_exitPort},
                                {"secret", trojanPassword},
                                {"enabled", true},
                                {"params", QJsonObject{{"sni", "demo.tarnvale.test"}, {"insecure", true}}}}};
            });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        // Listening on every address, so a refusal toward this machine's own address is the rule's doing.
        m_web = std::make_unique<StatusServer>(204);
        // A server that is already listening refuses a second listen, so it is closed first. Port
        // 0 then gives it a new port, so its URL has to be read after this point.
        m_web->close();
        QVERIFY(m_web->listen(QHostAddress::Any, 0));
    }

    void cleanupTestCase()
    {
        if (m_exitServer.state() != QProcess::NotRunning) {
            m_exitServer.terminate();
            if (!m_exitServer.waitForFinished(5000))
                m_exitServer.kill();
            m_exitServer.waitForFinished(2000);
        }
        // The device would outlive the process. The name is set only when this run needed one, so
        // a machine's own devices are left alone.
        if (!m_dummyDevice.isEmpty())
            runIp({"link", "del", m_dummyDevice});
    }

    void probesVerifyOnlyThroughTheTunnel_data()
    {
        // The verdict follows the state of the server and not the rules: live verifies, dead and
        // silent do not. In the dead rows with direct rules, a probe that obeyed them would reach
        // the web server and wrongly pass.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("finalAction");
        QTest::addColumn<bool>("probeHostRuledDirect");
        QTest::addColumn<QString>("routeMode");
        QTest::addColumn<bool>("verifies");
        // The probe aims at 127.0.0.1, which every row's rules send direct: reachable around the tunnel.
        QTest::addRow("live server, final direct") << "live"
                                                   << "direct" << false << "rule" << true;
        QTest::addRow("live server, probe host ruled direct") << "live"
                                                              << "proxy" << true << "rule" << true;
        QTest::addRow("dead server, final direct") << "dead"
                                                   << "direct" << false << "rule" << false;
        QTest::addRow("dead server, probe host ruled direct") << "dead"
                                                              << "proxy" << true << "rule" << false;
        QTest::addRow("dead server, global mode") << "dead"
                                                  << "proxy" << false << "global" << false;
        QTest::addRow("silent server, final direct") << "silent"
                                                     << "direct" << false << "rule" << false;
    }

    void probesVerifyOnlyThroughTheTunnel()
    {
        QFETCH(QString, server);
        QFETCH(QString, finalAction);
        QFETCH(bool, probeHostRuledDirect);
        QFETCH(QString, routeMode);
        QFETCH(bool, verifies);

        BlackHole blackHole;
        // A dead server is a port without a listener, where connecting fails at once; the silent
        // one accepts, so only the probe's time limits can end the attempt.
        int port = m_exitPort;
        if (server == u"dead")
            port = freePort();
        else if (server == u"silent")
            port = blackHole.serverPort();
        SingBoxConfigInputs inputs = inputsFor(trojanLine(port));
        inputs.finalAction = finalAction;
        inputs.routeMode = routeMode;
        if (probeHostRuledDirect) {
            CustomRuleItem rule;
            rule.id = QStringLiteral("probe_direct");
            rule.type = QStringLiteral("IP-CIDR");
            rule.pattern = QStringLiteral("127.0.0.1/32");
            rule.action = QStringLiteral("direct");
            inputs.customRules = {rule};
        }
        setProbe(m_web->url());

        TunnelSupervisor supervisor(seams());
        const int hitsBefore = m_web->hits;
        const TunnelStartResult result = startWith(supervisor, inputs);
        QCOMPARE(result.ok, verifies);
        if (verifies) {
            QVERIFY(m_web->hits > hitsBefore);
        } else {
            QVERIFY2(result.message.startsWith(QStringLiteral("节点握手未通过")), qPrintable(result.message));
            QCOMPARE(m_web->hits, hitsBefore); // no probe went around the tunnel
            QCOMPARE(supervisor.probePort(), 0);
        }
        syncWait(supervisor.stop());
    }

    void endlessProbeAnswerStopsAtTheBound()
    {
        EndlessServer endless;
        // The client itself: the body comes back cut at the bound, flagged as such.
        HttpClient client({.connectTimeoutMs = 4000, .idleTimeoutMs = 4000});
        HttpRequest request;
        request.url = QUrl(endless.url());
        // The server sends 64 KiB at a time, far over this bound. Reaching it is no error: the
        // status stays 200, the body is exactly 4096 bytes long and truncated is set.
        request.maxBodyBytes = 4096;
        request.totalTimeoutMs = 8000;
        const HttpResponse response = syncWait(client.send(std::move(request)));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body.size(), qsizetype(4096));
        QVERIFY(response.truncated);

        // Through the real core: the probe verifies on the answer's head and stops reading.
        setProbe(endless.url());
        TunnelSupervisor supervisor(seams());
        // The answer never ends and has status 200 rather than 204, so a probe that waited for the
        // end of the body or insisted on 204 would fail here.
        const TunnelStartResult result = startWith(supervisor, inputsFor(trojanLine(m_exitPort)));
        QVERIFY2(result.ok, qPrintable(result.message));
        syncWait(supervisor.stop());
    }

    void probeInboundListensOnLoopbackOnly()
    {
        // Everything on the probe inbound goes out through the tunnel whatever the rules say: sharing the
        // mixed port must not share this one.
        setProbe(m_web->url());
        SingBoxConfigInputs inputs = inputsFor(trojanLine(m_exitPort));
        inputs.bridge.lanShare = true;
        TunnelSupervisor supervisor(seams());
        const TunnelStartResult result = startWith(supervisor, inputs);
        QVERIFY2(result.ok, qPrintable(result.message));
        QVERIFY(supervisor.probePort() > 0 && supervisor.probePort() != result.port);
        // The first two connections give the third its meaning: the probe port is alive on
        // loopback, and the machine's address reaches a shared listener. Only the binding of the
        // probe port is then left to explain the failure.
        QTcpSocket local;
        local.connectToHost(QHostAddress::LocalHost, quint16(supervisor.probePort()));
        QVERIFY(local.waitForConnected(5000));
        QTcpSocket shared;
        shared.connectToHost(QHostAddress(m_ownAddress), quint16(result.port));
        QVERIFY(shared.waitForConnected(5000));
        QTcpSocket fromLan;
        fromLan.connectToHost(QHostAddress(m_ownAddress), quint16(supervisor.probePort()));
        QVERIFY(!fromLan.waitForConnected(2000));
        // A refusal shows that nothing listens there; a timeout could also come from dropped
        // packets.
        QCOMPARE(fromLan.error(), QAbstractSocket::ConnectionRefusedError);
        syncWait(supervisor.stop());
    }

    void sharedPortReachesOnlyTheOutside_data()
    {
        // From the LAN, this machine is refused by loopback address, by name and by its own
        // outside address, while from the machine itself both addresses stay open. The probeName
        // request must also end at m_web; the exit server was given that name at its start.
        QTest::addColumn<bool>("fromLan");
        QTest::addColumn<QString>("target"); // "own" = this machine's non-loopback address
        QTest::addColumn<bool>("reached");
        QTest::addRow("device on the LAN to loopback") << true << "127.0.0.1" << false;
        QTest::addRow("device on the LAN to localhost") << true << "localhost" << false;
        QTest::addRow("device on the LAN to this machine's address") << true << "own" << false;
        QTest::addRow("device on the LAN to the outside") << true << probeName << true;
        QTest::addRow("this machine to loopback") << false << "127.0.0.1" << true;
        QTest::addRow("this machine to its own address") << false << "own" << true;
    }

    void sharedPortReachesOnlyTheOutside()
    {
        QFETCH(bool, fromLan);
        QFETCH(QString, target);
        QFETCH(bool, reached);
        const QString host = target == u"own" ? m_ownAddress : target;

        setProbe(m_web->url());
        SingBoxConfigInputs inputs = inputsFor(trojanLine(m_exitPort));
        inputs.bridge.lanShare = true;
        TunnelSupervisor supervisor(seams());
        const TunnelStartResult result = startWith(supervisor, inputs);
        QVERIFY2(result.ok, qPrintable(result.message));

        QTcpSocket socket;
        // Binding the source to the non-loopback address is what makes this connection count as a
        // device on the LAN.
        if (fromLan)
            QVERIFY(socket.bind(QHostAddress(m_ownAddress), 0));
        socket.connectToHost(fromLan ? m_ownAddress : QStringLiteral("127.0.0.1"), quint16(result.port));
        QVERIFY2(socket.waitForConnected(5000), qPrintable(socket.errorString()));
        const QByteArray authority = host.toUtf8() + ':' + QByteArray::number(m_web->serverPort());
        const int hitsBefore = m_web->hits;
        // The request line carries the full URL, as an HTTP proxy needs it to learn the
        // destination; a bare path would name no host to go to.
        socket.write("GET http://" + authority + "/generate_204 HTTP/1.1\r\nHost: " + authority +
                     "\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        // The expression runs on each try, so bytes read by an earlier try are kept by +=. A
        // refusal may close the connection without a full head, hence the second condition.
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("\r\n\r\n") ||
                                     socket.state() == QAbstractSocket::UnconnectedState,
                                 10000);
        answer += socket.readAll();
        const bool answered = answer.startsWith("HTTP/1.1 204");
        QVERIFY2(answered == reached, answer.left(200).constData());
        // Checks the far end as well: a request that got through while its answer was lost would
        // pass the check above in a refused row.
        QCOMPARE(m_web->hits > hitsBefore, reached);
        socket.abort();
        syncWait(supervisor.stop());
    }
};

QTEST_GUILESS_MAIN(ProbeLanE2eTest)
#include "probe_lan_e2e_test.moc"
