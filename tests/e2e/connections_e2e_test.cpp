// Open connections with the real core on both ends: downloads through a Trojan line to a loopback exit
// show up in the connections model (host, rule, outbound, growing byte counts), and closing one of them,
// then all, through the core's API ends exactly those downloads. Fails when the core is missing.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "../integration/sync_wait.h"
#include "core/connections_monitor.h"
#include "core/http_client.h"
#include "core/protocol_engine.h"
#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;
using namespace Qt::StringLiterals;

namespace {

// A name in the reserved .test domain, which the exit server is told about through --probe-name.
// The test makes sure below that this machine cannot resolve it.
const QString probeName = u"probe.tarnvale.test"_s;

// The port is released again when the listener goes out of scope, so the exit server can bind it.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Answers "/drip" with a body that never ends (a chunk every few milliseconds until the peer goes) and
// anything else with 204, which serves the client's probes.
class DripServer : public QTcpServer
{
public:
    DripServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Once the head is complete the request has been answered, so later bytes must
                    // not start a second response or timer.
                    if (socket->property("head").toByteArray().contains("\r\n\r\n"))
                        return;
                    const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
                    socket->setProperty("head", head);
                    if (!head.contains("\r\n\r\n"))
                        return;
                    // Only the request line is examined, so a header that happens to contain /drip
                    // does not select the endless body.
                    if (!head.left(head.indexOf("\r\n")).contains("/drip")) {
                        socket->write(
                            "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        socket->disconnectFromHost();
                        return;
                    }
                    // No Content-Length is sent, so the body lasts as long as the connection. The
                    // client's download therefore ends when something closes the connection or a
                    // timeout strikes.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                  "Connection: close\r\n\r\n");
                    // The timer is a child of the socket and goes away with it.
                    auto* drip = new QTimer(socket);
                    connect(drip, &QTimer::timeout, socket, [socket] {
                        // Adds 16 KiB per tick while less than 1 MiB is waiting to be sent, so a
                        // slow reader does not make the buffer grow without end. At one tick in 20
                        // ms that is about 800 KiB per second at most.
                        if (socket->bytesToWrite() < (1 << 20))
                            socket->write(QByteArray(16 << 10, 'x'));
                    });
                    drip->start(20);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
};

// Shared between a download coroutine, which writes it, and the test, which polls it. The byte
// count shows that data still flows, and timedOut separates a stalled transfer from one that was
// cut off.
struct Download
{
    qint64 bytes = 0;
    bool ended = false;
    bool timedOut = false;
};

// The parameters are taken by value because the coroutine goes on after the caller's expression
// has ended; the shared pointers keep client and state alive until then. Errors are swallowed,
// since having its connection closed is the outcome the test wants.
QCoro::Task<> runDownload(std::shared_ptr<HttpClient> client, QUrl url, std::shared_ptr<Download> state)
{
    HttpRequest request;
    request.url = url;
    request.responseTimeoutMs = 10000;
    request.onChunk = [state](const QByteArray& chunk) { state->bytes += chunk.size(); };
    try {
        co_await client->send(std::move(request));
    } catch (const HttpError& e) {
        state->timedOut = e.kind() == HttpError::Kind::timeout;
    } catch (...) {
    }
    // Set last and on every path, so once ended is seen, timedOut has its final value.
    state->ended = true;
}

} // namespace

class ConnectionsE2eTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the process, so the folder is removed after the process object is destroyed.
    QTemporaryDir m_tmp;
    QProcess m_exitServer;

private slots:
    // Qt Test calls this even when the test stopped at a failed check, so the exit server is not
    // left running. It gets 5 seconds to end by itself before it is killed.
    void cleanupTestCase()
    {
        if (m_exitServer.state() != QProcess::NotRunning) {
            m_exitServer.terminate();
            if (!m_exitServer.waitForFinished(5000))
                m_exitServer.kill();
            m_exitServer.waitForFinished(2000);
        }
    }

    void closingAConnectionEndsItsDownload()
    {
        const QString core = QStringLiteral(TARN_SING_BOX);
        if (!QFileInfo(core).isExecutable())
            QFAIL(qPrintable(u"the real core is missing at %1 (scripts/setup builds it)"_s.arg(core)));
        QVERIFY(m_tmp.isValid());
        // Changes the environment of the test process itself, so it must come before the exit
        // server and the tunnel are started, which inherit it.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        // If the name resolved here, a working download would no longer show that the lookup took
        // place at the exit.
        QVERIFY(QHostInfo::fromName(probeName).addresses().isEmpty());

        const int exitPort = freePort();
        const QString data = m_tmp.filePath(u"lines.json"_s);
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QJsonDocument(QJsonObject{{"lines", QJsonArray{QJsonObject{
                                                    {"id", "conn_trojan"},
                                                    {"scheme", "trojan"},
                                                    {"host", "127.0.0.1"},
                                                    {"port", exitPort},
                                                    {"secret", "conn-e2e-trojan-pw"},
                                                    {"enabled", true},
                                                    {"params", QJsonObject{{"sni", "demo.tarnvale.test"},
                                                                           {"insecure", true}}}}}}})
                .toJson());
        // The exit server reads this file on its own, so the data must be on disk before it
        // starts.
        file.close();
        // Errors of the server appear in the test's own output, while standard output stays
        // readable for the READY message.
        m_exitServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_exitServer.start(QStringLiteral(DEMO_EXIT),
                           {"--data", data, "--core", core, "--dir", m_tmp.filePath(u"server"_s),
                            "--probe-name", probeName});
        QVERIFY2(m_exitServer.waitForStarted(5000), qPrintable(m_exitServer.errorString()));
        QByteArray out;
        // Output is accumulated because READY may arrive in two reads. The wait also ends if the
        // server quits, and the check below then prints what it said.
        QTRY_VERIFY_WITH_TIMEOUT((out += m_exitServer.readAllStandardOutput()).contains("READY") ||
                                     m_exitServer.state() != QProcess::Running,
                                 30000);
        QVERIFY2(out.contains("READY"), out.constData());

        DripServer web;
        QVERIFY(web.isListening());
        DeploymentSettings settings;
        settings.probeHttpsUrl = u"http://%1:%2/generate_204"_s.arg(probeName).arg(web.serverPort());
        settings.probeHttpUrl = settings.probeHttpsUrl;
        // Installed before the supervisor is created, so the tunnel starts with probes that go to
        // the local server.
        DeploymentSettings::setCurrent(settings);

        const VpnLine line = ProtocolEngine::parseInput(
            u"trojan://conn-e2e-trojan-pw@127.0.0.1:%1?sni=demo.tarnvale.test&insecure=1#Conn"_s.arg(
                exitPort),
            {});
        // The core's folder is named directly and the search lists are left empty. The proxy
        // journal goes into the temporary folder and NoSystemProxy is used, so the test does not
        // depend on the desktop's proxy settings.
        TunnelSeams seams;
        seams.executableDir = QFileInfo(core).absolutePath();
        seams.searchPath = QStringList{};
        seams.openVpnCandidates = QStringList{};
        seams.proxyJournalPath = m_tmp.filePath(u"proxy_journal.json"_s);
        seams.systemProxy = std::make_shared<NoSystemProxy>();
        TunnelSupervisor supervisor(seams);
        // The supervisor chooses the ports and the secret and passes them to this callback, which
        // must put them into the config unchanged; the monitor later reaches the core through the
        // same controller port and secret.
        const TunnelStartResult result = syncWait(supervisor.start(
            [line](int mixedPort, int controllerPort, const QString& secret, int probePort) {
                SingBoxConfigInputs inputs;
                inputs.probePort = probePort;
                inputs.lines = {line};
                inputs.activeLineId = line.id;
                inputs.mixedPort = mixedPort;
                inputs.controllerPort = controllerPort;
                inputs.controllerSecret = secret;
                return ProtocolEngine::buildSingBoxConfigJson(inputs);
            },
            false, line.host, {}, {}, QString(), 0));
        QVERIFY2(result.ok, qPrintable(result.message));
        QVERIFY(supervisor.controllerPort() > 0);

        // The callback refers to the supervisor, which is declared earlier and so outlives the
        // monitor. It reads the port and secret whenever it is called instead of keeping the first
        // values.
        ConnectionsMonitor monitor(
            [&supervisor] {
                return ConnectionsEndpoint{supervisor.controllerPort(), supervisor.clashSecret()};
            },
            100);
        ConnectionsModel& model = *monitor.model();
        const QString host = u"%1:%2"_s.arg(probeName).arg(web.serverPort());
        // Returns copies, so a row taken from the list remains valid when the model is refreshed.
        auto rowsToWeb = [&] {
            QList<ConnectionInfo> rows;
            for (const ConnectionInfo& info : model.connections()) {
                if (info.host == host)
                    rows.append(info);
            }
            return rows;
        };

        // Two downloads on clients of their own, so each has a connection of its own.
        const QUrl url(u"http://%1/drip"_s.arg(host));
        // The idle limit of 15 seconds is longer than the 10-second waits for a download to end,
        // so a transfer that merely stalls is not quickly taken for a closed one.
        const HttpClientOptions through{.proxyRule = u"PROXY 127.0.0.1:%1"_s.arg(result.port),
                                        .connectTimeoutMs = 5000,
                                        .idleTimeoutMs = 15000};
        auto clientA = std::make_shared<HttpClient>(through);
        auto clientB = std::make_shared<HttpClient>(through);
        auto a = std::make_shared<Download>();
        auto b = std::make_shared<Download>();
        // The QCoro task begins running at the call and continues in the event loop, so both
        // downloads are under way before the monitor starts to watch.
        auto taskA = runDownload(clientA, url, a);
        auto taskB = runDownload(clientB, url, b);

        monitor.setWatched(true);
        QTRY_COMPARE_WITH_TIMEOUT(rowsToWeb().size(), 2, 15000);
        const ConnectionInfo first = rowsToWeb().first();
        QCOMPARE(first.network, u"tcp"_s);
        QVERIFY2(first.outbound.contains(u"proxy"_s), qPrintable(first.outbound));
        QVERIFY2(!first.rule.isEmpty(), "the core names the rule that matched");
        QVERIFY(first.start.isValid());
        // Refreshes keep the row and move its counters.
        const qint64 seenDown = first.download;
        // The emptiness check comes first because first() must not be called on an empty list,
        // which a refresh could bring.
        QTRY_VERIFY_WITH_TIMEOUT(!rowsToWeb().isEmpty() && rowsToWeb().first().id == first.id &&
                                     rowsToWeb().first().download > seenDown,
                                 10000);

        QVERIFY(syncWait(monitor.closeConnection(first.id)));
        // The test does not know which download belongs to the chosen row, so it waits for either
        // to end and then requires that the other has not.
        QTRY_VERIFY_WITH_TIMEOUT(a->ended || b->ended, 10000);
        QVERIFY2(!(a->ended && b->ended), "closing one connection ended both downloads");
        QVERIFY(!a->timedOut && !b->timedOut);
        // If a has ended, b is the survivor, and the other way round. Its count must grow after
        // the close, since a stalled connection would also look like one that has not ended.
        const std::shared_ptr<Download> survivor = a->ended ? b : a;
        const qint64 survivorBytes = survivor->bytes;
        QTRY_VERIFY_WITH_TIMEOUT(survivor->bytes > survivorBytes, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rowsToWeb().size(), 1, 10000);
        // The remaining row must have the other id, which shows that the closed connection left
        // the list and not its neighbour.
        QVERIFY(rowsToWeb().first().id != first.id);

        QVERIFY(syncWait(monitor.closeAllConnections()));
        QTRY_VERIFY_WITH_TIMEOUT(survivor->ended, 10000);
        // The end must come from the close request and not from the client's own time limit.
        QVERIFY(!survivor->timedOut);
        QTRY_COMPARE_WITH_TIMEOUT(rowsToWeb().size(), 0, 10000);

        // Without a tunnel there is nothing to show and nothing to close.
        syncWait(supervisor.stop());
        // Here the whole model is counted, not just the rows for the web server, because nothing
        // may stay listed after the tunnel has stopped.
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 0, 5000);
        // With the tunnel down the request must report false instead of claiming success.
        QVERIFY(!syncWait(monitor.closeAllConnections()));
    }
};

QTEST_GUILESS_MAIN(ConnectionsE2eTest)
#include "connections_e2e_test.moc"
