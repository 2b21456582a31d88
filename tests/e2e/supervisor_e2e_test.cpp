// The supervisor with the real core on both ends: a loopback exit server per protocol (run by the real core
// through tarnvale-demo-exit, self-signed certificate), a line imported from a share link, a start that
// proves the probe crossed the tunnel, the traffic stream during a download, and a stop that leaves
// nothing behind. Fails when the core is missing.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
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

// The .test ending is reserved and not handed out in public DNS, and initTestCase checks that this
// machine cannot resolve the name either. The exit server is told about it through --probe-name,
// so a request for it that reaches the web server must have been resolved at the far end of the
// tunnel.
const QString probeName = QStringLiteral("probe.tarnvale.test");
const QString sni = QStringLiteral("demo.tarnvale.test");

// Binding to port 0 lets the system pick a free port. The listener closes on return, so the number
// is free but not reserved, and a second call may give it again. If listen fails, the result is 0.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// One protocol described for both ends. The scheme, secret and params go to the exit server as a
// line record, while the link goes through the import as a user's link would. Both halves must
// carry the same credentials and transport options, or the handshake cannot succeed.
struct Exit
{
    QString scheme;
    QString secret;
    QJsonObject params;
    QString link; // %1 = port
    // Stays 0 until the exit server's line callback in initTestCase assigns a port. connectThrough
    // then puts it into the link.
    int port = 0;
};

} // namespace

class SupervisorE2eTest : public QObject
{
    Q_OBJECT

private:
    // Becomes TMPDIR for the whole run, so the client's run directories can be looked for here
    // after a stop. The exit server's files and the proxy journal live in m_serverDir instead.
    QTemporaryDir m_tmp;
    QTemporaryDir m_serverDir;
    QString m_core;
    QProcess m_exitServer;
    // The web server behind the tunnel. It is shared by the rows of connectThrough, so its hit
    // counter keeps growing from one protocol to the next.
    std::unique_ptr<StatusServer> m_web;
    QHash<QString, Exit> m_exits;

private slots:
    void initTestCase()
    {
        m_core = QStringLiteral(TARN_SING_BOX);
        if (!QFileInfo(m_core).isExecutable())
            QFAIL(qPrintable(
                QStringLiteral("the real core is missing at %1 (scripts/setup builds it)").arg(m_core)));
        QVERIFY(m_tmp.isValid() && m_serverDir.isValid());
        // connectThrough ends by looking for leftover tarnvale_rt_* directories under this path,
        // so it has to be set before the first supervisor makes one.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        // The proof that probes cross the tunnel: only the exit server can resolve this name.
        QVERIFY(QHostInfo::fromName(probeName).addresses().isEmpty());

        // VLESS identifies the user by UUID alone. TUIC needs a UUID and a password, joined by a
        // colon in both the secret and the link.
        const QString uuidVless = QStringLiteral("4c1f5d6e-8a37-4b8e-9f61-0d2a7c3e5b19");
        const QString uuidTuic = QStringLiteral("9b2e7f14-3c5a-4d68-a1e0-6f8d2b4c7a03");
        const QJsonObject tls{{"sni", sni}, {"insecure", true}};
        // Each copy of a QJsonObject is independent once it is changed. Adding alpn here leaves
        // tls as it was for AnyTLS and Trojan, and the TUIC copy taken from h3 keeps the alpn
        // entry and adds its congestion control.
        QJsonObject h3 = tls;
        h3.insert("alpn", QJsonArray{"h3"});
        QJsonObject tuicParams = h3;
        tuicParams.insert("congestionControl", "bbr");
        QJsonObject vision = tls;
        vision.insert("flow", "xtls-rprx-vision");
        // The sni is filled in before this text is joined to a link, so its %1 is used up and the
        // port's %1 is the one left over. insecure=1 is needed because the exit's self-signed
        // certificate would fail normal verification.
        const QString q = QStringLiteral("?sni=%1&insecure=1").arg(sni);
        m_exits = {
            {"anytls",
             {"anytls", "e2e-anytls-pw", tls, "anytls://e2e-anytls-pw@127.0.0.1:%1" + q + "#E2E-AnyTLS"}},
            {"hysteria2",
             {"hysteria2", "e2e-hy2-pw", h3, "hysteria2://e2e-hy2-pw@127.0.0.1:%1" + q + "&alpn=h3#E2E-Hy2"}},
            {"tuic",
             {"tuic", uuidTuic + ":e2e-tuic-pw", tuicParams,
              "tuic://" + uuidTuic + ":e2e-tuic-pw@127.0.0.1:%1" + q +
                  "&alpn=h3&congestion_control=bbr#E2E-TUIC"}},
            {"vless",
             {"vless", uuidVless, vision,
              "vless://" + uuidVless + "@127.0.0.1:%1" + q +
                  "&security=tls&flow=xtls-rprx-vision#E2E-VLESS"}},
            {"trojan",
             {"trojan", "e2e-trojan-pw", tls, "trojan://e2e-trojan-pw@127.0.0.1:%1" + q + "#E2E-Trojan"}},
        };
        // The exit server's error output appears in the test's own output, which helps when a
        // handshake fails. Its standard output stays with QProcess.
        m_exitServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString data = m_serverDir.filePath(QStringLiteral("lines.json"));
        // An empty text means the server is up. The callback supplies the line records and, as a
        // side effect, stores the chosen ports in m_exits, so the links of connectThrough are
        // valid only after this call.
        const QString failed =
            exitfixture::startExitServer(m_exitServer, QStringLiteral(DEMO_EXIT),
                                         {"--data", data, "--core", m_core, "--dir",
                                          m_serverDir.filePath("server"), "--probe-name", probeName},
                                         data, [this] {
                                             QJsonArray lines;
                                             // Local to the callback, so each run of it picks a
                                             // complete set of distinct ports afresh.
                                             QSet<int> taken;
                                             for (auto it = m_exits.begin(); it != m_exits.end(); ++it) {
                                                 // The system may hand a port out again once its listener is
                                                 // closed: no two exits share one.
                                                 do
                                                     it->port = freePort();
                                                 while (taken.contains(it->port));
                                                 taken.insert(it->port);
                                                 lines.append(QJsonObject{{"id", "e2e_" + it->scheme},
                                                                          {"scheme", it->scheme},
                                                                          {"host", "127.0.0.1"},
                                                                          {"port", it->port},
                                                                          {"secret", it->secret},
                                                                          {"enabled", true},
                                                                          {"params", it->params}});
                                             }
                                             return lines;
                                         });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        m_web = std::make_unique<StatusServer>(204);
        DeploymentSettings settings;
        // Both probe addresses are set to the same plain HTTP URL. Whichever of them the
        // supervisor asks for, the request lands in m_web and raises its hit count.
        settings.probeHttpsUrl =
            QStringLiteral("http://%1:%2/generate_204").arg(probeName).arg(m_web->serverPort());
        settings.probeHttpUrl = settings.probeHttpsUrl;
        DeploymentSettings::setCurrent(settings);
    }

    void cleanupTestCase()
    {
        // A server that did not start or has already ended is left alone. Otherwise it gets five
        // seconds to end after terminate before it is killed, and the last wait collects the
        // killed process. If it had already finished, that wait returns at once.
        if (m_exitServer.state() != QProcess::NotRunning) {
            m_exitServer.terminate();
            if (!m_exitServer.waitForFinished(5000))
                m_exitServer.kill();
            m_exitServer.waitForFinished(2000);
        }
    }

    void connectThrough_data()
    {
        QTest::addColumn<QString>("scheme");
        // The names double as keys into m_exits. A name without an entry there would give a
        // default Exit with an empty link, which is no usable line.
        for (const char* scheme : {"anytls", "hysteria2", "tuic", "vless", "trojan"})
            QTest::addRow("%s", scheme) << QString::fromLatin1(scheme);
    }

    void connectThrough()
    {
        QFETCH(QString, scheme);
        const Exit exit = m_exits.value(scheme);
        const VpnLine line = ProtocolEngine::parseInput(exit.link.arg(exit.port), QString());
        QCOMPARE(line.scheme, scheme);

        TunnelSeams seams;
        seams.executableDir = QFileInfo(m_core).absolutePath();
        seams.searchPath = QStringList{};
        seams.openVpnCandidates = QStringList{};
        // The journal path points into the test's own directory, away from one a client on this
        // machine may keep.
        seams.proxyJournalPath = m_serverDir.filePath(QStringLiteral("proxy_journal.json"));
        seams.systemProxy = std::make_shared<NoSystemProxy>();
        TunnelSupervisor supervisor(seams);

        qint64 downTotal = 0;
        int samples = 0;
        // Earlier rows have already raised the shared counter, so the probe is proven by an
        // increase, not by a value above zero.
        const int hitsBefore = m_web->hits;
        auto startOnce = [&] {
            // The supervisor chooses the ports and the controller secret and hands them to the
            // first callback, which returns the core's configuration with the imported line as the
            // active one. The line is captured by copy, the counters by reference, because the
            // test reads them later.
            return syncWait(supervisor.start(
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
                false, line.host,
                [&](qint64 down, qint64) {
                    // Adding up rates does not give an exact byte count. The test needs no more
                    // than the difference between zero and something.
                    downTotal += down;
                    ++samples;
                },
                {}, QString(), 0));
        };
        TunnelStartResult result = startOnce();
        // A second try is allowed for the handshake message alone; other failures go straight to
        // the check below. The retry replaces the result, so the port used later belongs to the
        // start that succeeded.
        if (!result.ok && result.message.startsWith(QStringLiteral("节点握手未通过"))) {
            // A loaded machine can lose a first QUIC handshake; the client's keep-alive would try again too.
            qWarning("first start failed (%s), trying once more", qPrintable(result.message));
            result = startOnce();
        }
        QVERIFY2(result.ok, qPrintable(result.message));
        // The measured delay follows this text, so only the beginning can be compared.
        QVERIFY(result.message.startsWith(QStringLiteral("已连通 · 真实延迟 ")));
        QVERIFY(m_web->hits > hitsBefore); // the probe reached the web server by a name only the exit knows

        // The core reports rates once a second: keep a download running until a sample shows it.
        HttpClient client({.proxyRule = QStringLiteral("PROXY 127.0.0.1:%1").arg(result.port),
                           .connectTimeoutMs = 5000,
                           .idleTimeoutMs = 5000});
        QElapsedTimer waited;
        waited.start();
        // Downloads are repeated because a single one may fall between two samples. The loop ends
        // with the first non-zero sample, or starts no new download once eight seconds have
        // passed.
        while (downTotal == 0 && waited.elapsed() < 8000) {
            HttpRequest request;
            request.url = QUrl(QStringLiteral("http://%1:%2/big").arg(probeName).arg(m_web->serverPort()));
            request.responseTimeoutMs = 5000;
            const HttpResponse response = syncWait(client.send(std::move(request)));
            // Probes are answered with 204, so a 200 with the full length shows that the download
            // itself came through the proxy.
            QCOMPARE(response.status, 200);
            QCOMPARE(response.body.size(), qsizetype(m_web->bigSize));
            // Waiting this way keeps the event loop running, so a traffic sample can be delivered
            // between two downloads.
            QTest::qWait(200);
        }
        QVERIFY2(
            downTotal > 0,
            qPrintable(QStringLiteral("no traffic sample showed the download (%1 samples)").arg(samples)));

        // The stop must be awaited: the three checks below look at the state it leaves, which are
        // the supervisor's own record, the directories on disk and the listening port.
        syncWait(supervisor.stop());
        QVERIFY(supervisor.runDir().isEmpty());
        QCOMPARE(QDir(m_tmp.path()).entryList({QStringLiteral("tarnvale_rt_*")}, QDir::Dirs), QStringList());
        QTcpSocket socket;
        // The port comes from the start result, so this asks whether the proxy that just carried
        // the download still accepts connections. The 500 ms are an upper limit, as a closed
        // loopback port normally refuses at once.
        socket.connectToHost(QHostAddress::LocalHost, quint16(result.port));
        QVERIFY(!socket.waitForConnected(500)); // the core is gone
    }
};

QTEST_GUILESS_MAIN(SupervisorE2eTest)
#include "supervisor_e2e_test.moc"
