// Imported share links against the real core as server on loopback: REALITY with vision, VLESS over
// WebSocket and TLS (early data in the path), plain VLESS, Hysteria2 with salamander obfuscation (one
// port and a port range), and an ACE host name that only the client's own hosts table resolves. Each case
// imports the link, builds the client configuration, runs the real core as client and fetches a name
// that only the server resolves through the client's local proxy port.

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include "../integration/test_servers.h"
#include "core/protocol_engine.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

// The .test domain is reserved, so public DNS has no such name. A 204 for it therefore shows that
// the server side did the lookup.
const QString kProbeName = QStringLiteral("probe.tarnvale.test");
// Goes into both the server's user list and the link through %U, so the two sides match.
const QString kUuid = QStringLiteral("4c1f5d6e-8a37-4b8e-9f61-0d2a7c3e5b19");
// A name under a top-level domain whose ACE form a URL parser would show decoded (例.tarnvale.com).
const QString kAceName = QStringLiteral("xn--fsq.tarnvale.com");

// Port 0 lets the system choose. The socket closes on return so that a core can bind the port,
// which leaves a short gap in which another program could take it.
int freeTcpPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// TCP and UDP ports are separate, so a number free for one may be taken for the other; Hysteria2
// listens on UDP and needs this check.
int freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

// Stops a core at the end of a case, whatever the outcome.
struct CoreProcess
{
    QProcess process;
    // Collects what the core writes to standard error; the checks print it when a start or a probe
    // fails.
    QByteArray log;
    ~CoreProcess()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        // Asks the core to stop first and kills it only after five seconds, then waits again so
        // that the process is gone before the next row starts.
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Waits, with a bound, for the core's own start line; false when it exits or stays silent.
    bool waitStarted(int timeoutMs)
    {
        // One clock covers the whole wait, so steady output cannot extend it; the last read may
        // overrun the limit by about 200 ms.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            // Leaves at once when the program could not be started, instead of using up the time
            // limit.
            if (process.state() == QProcess::NotRunning && !process.waitForStarted(0))
                break;
            process.waitForReadyRead(200);
            log += process.readAllStandardError();
            // Searches the whole log and not just the newest piece, because the line may be split
            // over two reads.
            if (log.contains("sing-box started"))
                return true;
            if (process.state() == QProcess::NotRunning)
                break;
        }
        // Picks up the last words of a core that ended or stayed silent, so that the failure
        // message holds them.
        log += process.readAllStandardError();
        return false;
    }
};

} // namespace

// initTestCase() prepares what the rows share: the certificate, the REALITY keys and the web
// server. Each row of connects() then has its own ports, configuration files and pair of cores,
// the server first, and sends its probe through the client.
class LinksE2eTest : public QObject
{
    Q_OBJECT

private:
    QString m_core;
    QTemporaryDir m_dir;
    QString m_cert;
    QString m_key;
    // The private half goes into the server's inbound and the public half into the link as pbk;
    // they must come from the same generate call.
    QString m_realityPrivate;
    QString m_realityPublic;
    std::unique_ptr<StatusServer> m_web;

    // Returns the path, or an empty text if the file cannot be opened. A second write under the
    // same name replaces the first. The file is closed on return, so a core started afterwards
    // reads the full content.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        return path;
    }

    // Runs the core's generate command and returns its standard output, or nothing if it takes
    // longer than 20 seconds. Callers tell a failure by the missing content.
    QByteArray generate(const QStringList& args)
    {
        QProcess process;
        process.start(m_core, QStringList{QStringLiteral("generate")} + args);
        if (!process.waitForFinished(20000))
            return {};
        return process.readAllStandardOutput();
    }

    // The result of one request for the probe name through the client's local proxy port.
    int probeStatus(int mixedPort)
    {
        // A new manager for each probe means that no connection from a failed try is used again.
        QNetworkAccessManager manager;
        // With an HTTP proxy set, Qt hands the host name to the proxy and does not look it up
        // here, which would fail.
        manager.setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(mixedPort)));
        QNetworkRequest request(
            QUrl(QStringLiteral("http://%1:%2/generate_204").arg(kProbeName).arg(m_web->serverPort())));
        // Ends a stalled request after 5 seconds; the 10 second wait below is only the outer
        // limit.
        request.setTransferTimeout(5000);
        QNetworkReply* reply = manager.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that has already finished sends no further signal, and waiting for one would
        // cost the full 10 seconds.
        if (!reply->isFinished())
            finished.wait(10000);
        // Without any HTTP answer the attribute is empty and toInt() gives 0, so 0 means that the
        // request failed before a status arrived.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 204)
            qInfo("probe: status %d, %s", status, qPrintable(reply->errorString()));
        reply->deleteLater();
        return status;
    }

private slots:
    void initTestCase()
    {
        m_core = QStringLiteral(TARN_SING_BOX);
        if (!QFileInfo(m_core).isExecutable())
            QFAIL(qPrintable(
                QStringLiteral("the real core is missing at %1 (scripts/setup builds it)").arg(m_core)));
        QVERIFY(m_dir.isValid());
        const QByteArray pair = generate({QStringLiteral("tls-keypair"), QStringLiteral("test.local")});
        // The output holds the private key followed by the certificate, and is cut where the
        // certificate begins. The position must be above 0: -1 means no certificate, and 0 means
        // no key before it.
        const qsizetype split = pair.indexOf("-----BEGIN CERTIFICATE-----");
        QVERIFY2(split > 0, pair.constData());
        m_key = writeFile(QStringLiteral("key.pem"), pair.left(split));
        m_cert = writeFile(QStringLiteral("cert.pem"), pair.mid(split));
        for (const QByteArray& line : generate({QStringLiteral("reality-keypair")}).split('\n')) {
            // "PrivateKey: " is 12 characters long and "PublicKey: " is 11, hence the two offsets;
            // trimmed() drops any line ending.
            if (line.startsWith("PrivateKey: "))
                m_realityPrivate = QString::fromLatin1(line.mid(12).trimmed());
            if (line.startsWith("PublicKey: "))
                m_realityPublic = QString::fromLatin1(line.mid(11).trimmed());
        }
        // Stops here if the core's output has another form, before any row runs with an empty key.
        QVERIFY(!m_realityPrivate.isEmpty() && !m_realityPublic.isEmpty());
        m_web = std::make_unique<StatusServer>(204);
        QVERIFY(m_web->isListening());
        // Starts from default settings, set before any row builds a client configuration.
        DeploymentSettings::setCurrent(DeploymentSettings{});
    }

    void connects_data()
    {
        QTest::addColumn<QString>("inbound");
        QTest::addColumn<QString>("link");
        // Chooses whether the server's port is looked for among UDP or TCP ports.
        QTest::addColumn<bool>("udp");
        // True when the client needs its own hosts table to find the server.
        QTest::addColumn<bool>("localName");
        // %P: the server's port, %H: a second port for the REALITY handshake target, %U: the user's UUID,
        // %CERT/%KEY: the self-signed pair, %PRIV/%PUB: the REALITY key pair.
        const QString tls = QStringLiteral(
            R"("tls":{"enabled":true,"server_name":"test.local","certificate_path":"%CERT","key_path":"%KEY"})");
        // The text holds two inbounds, which land side by side in the server's list: VLESS on %P
        // and a TLS listener on %H as the handshake target. The link needs no insecure=1, since
        // REALITY proves the server by its key pair; sid must match the server's short_id.
        QTest::addRow("vless reality with vision")
            << R"({"type":"vless","tag":"in","listen":"127.0.0.1","listen_port":%P,
                  "users":[{"uuid":"%U","flow":"xtls-rprx-vision"}],
                  "tls":{"enabled":true,"server_name":"test.local","reality":{"enabled":true,
                         "handshake":{"server":"127.0.0.1","server_port":%H},
                         "private_key":"%PRIV","short_id":["0a1b"]}}},
                 {"type":"http","tag":"handshake","listen":"127.0.0.1","listen_port":%H,)" +
                   tls + "}"
            << "vless://%U@127.0.0.1:%P?security=reality&pbk=%PUB&sid=0a1b&sni=test.local&fp=chrome"
               "&flow=xtls-rprx-vision&type=tcp#Reality"
            << false << false;
        // The link's path decodes to /ws?ed=2048, while the server listens on /ws and takes up to
        // 2048 bytes of early data from a header. The import therefore has to separate ed from the
        // path for the two to meet.
        QTest::addRow("vless over ws and tls")
            << R"({"type":"vless","tag":"in","listen":"127.0.0.1","listen_port":%P,"users":[{"uuid":"%U"}],)" +
                   tls +
                   R"(,"transport":{"type":"ws","path":"/ws","max_early_data":2048,
                      "early_data_header_name":"Sec-WebSocket-Protocol"}})"
            << "vless://%U@127.0.0.1:%P?security=tls&sni=test.local&insecure=1&type=ws"
               "&path=%2Fws%3Fed%3D2048&host=test.local#WS"
            << false << false;
        QTest::addRow("vless without tls")
            << R"({"type":"vless","tag":"in","listen":"127.0.0.1","listen_port":%P,"users":[{"uuid":"%U"}]})"
            << "vless://%U@127.0.0.1:%P?type=tcp&encryption=none#Plain" << false << false;
        QTest::addRow("hysteria2 with salamander")
            << R"({"type":"hysteria2","tag":"in","listen":"127.0.0.1","listen_port":%P,
                  "users":[{"password":"e2e-hy2"}],"obfs":{"type":"salamander","password":"e2e-obfs"},)" +
                   tls + "}"
            << "hy2://"
               "e2e-hy2@127.0.0.1:%P?sni=test.local&insecure=1&obfs=salamander&obfs-password=e2e-obfs#Hy2"
            << true << false;
        // With port 40000 the link says 40000-40000: the range form is parsed, yet the server
        // needs to listen on only one port.
        QTest::addRow("hysteria2 port range")
            << R"({"type":"hysteria2","tag":"in","listen":"127.0.0.1","listen_port":%P,
                  "users":[{"password":"e2e-hy2"}],)" +
                   tls + "}"
            << "hysteria2://e2e-hy2@127.0.0.1:%P-%P/?sni=test.local&insecure=1#Range" << true << false;
        QTest::addRow("ace host through a local name")
            << R"({"type":"trojan","tag":"in","listen":"127.0.0.1","listen_port":%P,"users":[{"password":"e2e-tr"}],)" +
                   tls + "}"
            << "trojan://e2e-tr@" + kAceName + ":%P?sni=test.local&insecure=1#Ace" << false << true;
    }
    void connects()
    {
        QFETCH(QString, inbound);
        QFETCH(QString, link);
        QFETCH(bool, udp);
        QFETCH(bool, localName);
        const int port = udp ? freeUdpPort() : freeTcpPort();
        // Picked for every row, though only the REALITY inbound contains %H.
        const int handshakePort = freeTcpPort();
        // The order matters: %PRIV and %PUB must go before %P, which is the start of both.
        // Otherwise port 40000 would turn %PRIV into 40000RIV.
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("%PRIV"), m_realityPrivate)
                .replace(QStringLiteral("%PUB"), m_realityPublic)
                .replace(QStringLiteral("%CERT"), m_cert)
                .replace(QStringLiteral("%KEY"), m_key)
                .replace(QStringLiteral("%P"), QString::number(port))
                .replace(QStringLiteral("%H"), QString::number(handshakePort))
                .replace(QStringLiteral("%U"), kUuid);
        };
        // Makes file names that differ by row, such as vless_without_tls-server.json.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');

        // The server resolves the probe name, and nothing else does.
        const QString serverConfig = QStringLiteral(R"({"log":{"level":"info"},
                "dns":{"servers":[{"type":"hosts","tag":"hosts","predefined":{"%1":"127.0.0.1"}}]},
                "inbounds":[%2],"outbounds":[{"type":"direct","tag":"direct"}],
                "route":{"default_domain_resolver":"hosts","final":"direct"}})")
                                         .arg(kProbeName, fill(inbound));
        const QString serverPath = writeFile(tag + "-server.json", serverConfig.toUtf8());
        CoreProcess server;
        server.process.start(m_core, {QStringLiteral("run"), QStringLiteral("-c"), serverPath});
        // The server must be up before the client starts and the probes begin.
        QVERIFY2(server.waitStarted(20000), server.log.constData());

        // The same fill() serves the inbound and the link, so ports, UUID and keys agree on both
        // sides.
        const VpnLine line = ProtocolEngine::parseInput(fill(link), {});
        SingBoxConfigInputs inputs;
        inputs.lines = {line};
        inputs.activeLineId = line.id;
        // The local port the client listens on; probeStatus() uses it as its proxy.
        inputs.mixedPort = freeTcpPort();
        const QString clientPath =
            writeFile(tag + "-client.json", ProtocolEngine::buildSingBoxConfigJson(inputs).toUtf8());
        // Declared after the server, so it is destroyed first and the client stops while its
        // server is still there.
        CoreProcess client;
        if (localName) {
            // The hosts file lists only the ACE form, so a host decoded during import would not be
            // found.
            QCOMPARE(line.host, kAceName);
            // A hosts table of the client's own: a private mount namespace lays it over /etc/hosts for
            // this process only.
            const QString hosts = writeFile(QStringLiteral("hosts"), "127.0.0.1 " + kAceName.toUtf8() + "\n");
            // A new mount namespace needs the right to mount. The shell gets the hosts file as $0,
            // the core as $1 and the configuration as $2. exec puts the core in the shell's place,
            // so terminate() and the log belong to the core itself.
            client.process.start(QStringLiteral("unshare"),
                                 {QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("sh"),
                                  QStringLiteral("-c"),
                                  QStringLiteral(R"(mount --bind "$0" /etc/hosts && exec "$1" run -c "$2")"),
                                  hosts, m_core, clientPath});
        } else {
            client.process.start(m_core, {QStringLiteral("run"), QStringLiteral("-c"), clientPath});
        }
        QVERIFY2(client.waitStarted(20000), client.log.constData());

        // A loaded machine can lose the first handshake (QUIC above all): a few tries, each bounded.
        const int hitsBefore = m_web->hits;
        int status = 0;
        for (int attempt = 0; attempt < 4 && status != 204; ++attempt)
            status = probeStatus(inputs.mixedPort);
        // Adds what both cores wrote during the probes, so that a failure shows the ends of the
        // two logs.
        client.log += client.process.readAllStandardError();
        server.log += server.process.readAllStandardError();
        QVERIFY2(status == 204,
                 (client.log.right(3000) + "\n--- server ---\n" + server.log.right(3000)).constData());
        // The status alone could come from something else that answers 204; the count shows that
        // the request reached this test's own web server.
        QVERIFY(m_web->hits > hitsBefore);
    }
};

QTEST_GUILESS_MAIN(LinksE2eTest)
#include "links_e2e_test.moc"
