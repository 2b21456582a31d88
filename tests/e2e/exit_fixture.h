#pragma once
// A loopback exit server run by the real core (Trojan, Hysteria2, TUIC with a self-signed certificate), a
// probe web server whose name only the exit resolves, and the lines that reach them, good and broken.

#include <QDir>
#include <QElapsedTimer>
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
#include <QUdpSocket>

#include <functional>
#include <memory>

#include "../integration/test_servers.h"
#include "models/vpn_line.h"

namespace exitfixture {

inline const QString probeName = QStringLiteral("probe.tarnvale.test");
inline const QString sni = QStringLiteral("demo.tarnvale.test");
inline const QString tuicUuid = QStringLiteral("9b2e7f14-3c5a-4d68-a1e0-6f8d2b4c7a03");

inline int freeTcpPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// A port free for UDP now (QUIC servers and closed-port cases); another program may take it later, as
// with any port the system hands out.
inline int freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

// Free for TCP and UDP alike: the exit server's inbounds of both kinds come from one list.
inline int freePort()
{
    for (int tries = 0; tries < 20; ++tries) {
        QUdpSocket udp;
        if (!udp.bind(QHostAddress::LocalHost, 0))
            continue;
        QTcpServer tcp;
        if (tcp.listen(QHostAddress::LocalHost, udp.localPort()))
            return udp.localPort();
    }
    return freeTcpPort();
}

// Starts the demo exit server (`program` with `arguments`, which name `data`) on the lines that
// `freshLines` picks, written to `data` as {"lines": [...]}. Their ports are free when picked but released
// before the core binds them, so another process may take one in between: a server that ends before it
// prints READY is started again on lines picked afresh, three times in all. One still running without a
// word is not retried. An empty text on success, else what went wrong.
inline QString startExitServer(QProcess& server, const QString& program, const QStringList& arguments,
                               const QString& data, const std::function<QJsonArray()>& freshLines)
{
    QByteArray out;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QFile file(data);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return file.errorString();
        file.write(QJsonDocument(QJsonObject{{"lines", freshLines()}}).toJson());
        file.close();
        server.start(program, arguments);
        if (!server.waitForStarted(5000))
            return server.errorString();
        out.clear();
        QElapsedTimer waited;
        waited.start();
        while (!out.contains("READY") && waited.elapsed() < 30000 && server.state() == QProcess::Running) {
            server.waitForReadyRead(500);
            out += server.readAllStandardOutput();
        }
        if (out.contains("READY"))
            return {};
        if (server.state() == QProcess::Running)
            break;
        server.waitForFinished(5000);
    }
    return QStringLiteral("exit server not ready: ") + QString::fromUtf8(out);
}

inline QJsonObject lineObject(const QString& id, const QString& scheme, int port, const QString& secret,
                              const QString& host = QStringLiteral("127.0.0.1"))
{
    QJsonObject params{{"sni", sni}, {"insecure", true}};
    if (scheme != u"trojan")
        params.insert("alpn", QJsonArray{"h3"});
    if (scheme == u"tuic")
        params.insert("congestionControl", "bbr");
    const QString protocol = scheme == u"trojan" ? QStringLiteral("Trojan")
                             : scheme == u"tuic" ? QStringLiteral("TUIC")
                                                 : QStringLiteral("Hysteria2");
    return QJsonObject{{"id", id},        {"name", id},   {"scheme", scheme}, {"protocol", protocol},
                       {"host", host},    {"port", port}, {"secret", secret}, {"enabled", true},
                       {"params", params}};
}

inline tarnvale::VpnLine toLine(const QJsonObject& object)
{
    return tarnvale::VpnLine::fromJson(
        tarnvale::ordered_json::parse(QJsonDocument(object).toJson().toStdString()));
}

class ExitFixture
{
public:
    QString core = QStringLiteral(TARN_SING_BOX);
    QTemporaryDir dir;
    QProcess server;
    std::unique_ptr<StatusServer> web;
    // The good lines the server knows, by scheme: trojan, hysteria2, tuic.
    QHash<QString, QJsonObject> good;
    // A UDP port that swallows everything (no ICMP answer) and a port nobody listens on.
    QUdpSocket blackHole;
    // Bound but never listening: connections to it are refused, and no other program can take the port
    // while the fixture lives (a port that was merely free when chosen could be taken by the next core).
    QTcpSocket closedHolder;
    int closedPort = 0;

    // Starts everything; an empty text on success, else what went wrong.
    QString start()
    {
        if (!QFileInfo(core).isExecutable())
            return QStringLiteral("the real core is missing at %1 (scripts/setup builds it)").arg(core);
        if (!dir.isValid())
            return QStringLiteral("no temporary folder");
        if (!QHostInfo::fromName(probeName).addresses().isEmpty())
            return QStringLiteral("%1 resolves here; probes would not prove the tunnel").arg(probeName);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString data = dir.filePath(QStringLiteral("lines.json"));
        const QString failed = startExitServer(
            server, QStringLiteral(DEMO_EXIT),
            {"--data", data, "--core", core, "--dir", dir.filePath("server"), "--probe-name", probeName},
            data, [this] {
                good = {{"trojan", lineObject("good_trojan", "trojan", freePort(), "fx-trojan-pw")},
                        {"hysteria2", lineObject("good_hy2", "hysteria2", freePort(), "fx-hy2-pw")},
                        {"tuic", lineObject("good_tuic", "tuic", freePort(), tuicUuid + ":fx-tuic-pw")}};
                QJsonArray lines;
                for (const QJsonObject& line : std::as_const(good))
                    lines.append(line);
                return lines;
            });
        if (!failed.isEmpty())
            return failed;

        web = std::make_unique<StatusServer>(204);
        if (!blackHole.bind(QHostAddress::LocalHost, 0))
            return blackHole.errorString();
        if (!closedHolder.bind(QHostAddress::LocalHost, 0))
            return closedHolder.errorString();
        closedPort = closedHolder.localPort();
        return {};
    }

    [[nodiscard]] QString probeUrl() const
    {
        return QStringLiteral("http://%1:%2/generate_204").arg(probeName).arg(web->serverPort());
    }

    // The good line of a scheme with another id and credential: the server refuses it.
    [[nodiscard]] QJsonObject wrongSecret(const QString& scheme, const QString& id) const
    {
        QJsonObject line = good.value(scheme);
        line.insert("id", id);
        line.insert("name", id);
        line.insert("secret", scheme == u"tuic" ? tuicUuid + QStringLiteral(":not-the-password")
                                                : QStringLiteral("not-the-password"));
        return line;
    }

    ~ExitFixture()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000))
                server.kill();
            server.waitForFinished(2000);
        }
    }
};

} // namespace exitfixture
