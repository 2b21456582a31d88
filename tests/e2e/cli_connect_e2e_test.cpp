// tarnvale-cli connect with the real core on both ends: a Trojan link to a loopback exit, the connected
// message, a download through the local port counted in the printed rates, the desktop proxy pointed at
// the tunnel while up and put back after SIGINT, and nothing left behind.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "exit_fixture.h"

namespace {

// Answers "/generate_204" with 204 and "/payload" with a fixed number of bytes.
class ProbeAndPayloadServer : public QTcpServer
{
public:
    // 3 MiB, or 3145728 bytes. The rate check further down looks for at least 1000 KB/s, so a much
    // smaller payload might not show up as such a rate.
    static constexpr qint64 payloadSize = 3 * 1024 * 1024;

    // The server answers from the test's own event loop, so it responds only while that loop runs,
    // as it does inside the QTRY macros. Port 0 lets the system choose; a failed listen shows in
    // isListening, which the test checks.
    ProbeAndPayloadServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // drained.
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // A request head may arrive in pieces. They are gathered in a property on the
                    // socket until the blank line that ends the head is there.
                    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
                    socket->setProperty("head", head);
                    if (!head.contains("\r\n\r\n"))
                        return;
                    if (head.startsWith("GET /payload ")) {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " +
                                      QByteArray::number(payloadSize) + "\r\nConnection: close\r\n\r\n");
                        socket->write(QByteArray(payloadSize, 'x'));
                    } else {
                        socket->write(
                            "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    }
                    // disconnectFromHost first sends what is still buffered, so the payload is not
                    // cut short.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
};

// Binding to port 0 makes the system pick an unused port. The listener closes on return, which
// leaves the number for the process that is to bind it.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// QVERIFY returns from this helper alone: a failed open is recorded as a test failure, but the
// caller goes on. The file is flushed and closed when it goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Three parties take part: the web server in this process, an exit server child and the
// tarnvale-cli child. The children share m_env, which points home, settings and temporary files
// into m_dir, so the test can inspect what the client changed and what it left there.
class CliConnectE2eTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;

    // Returns the value as gsettings prints it, so strings keep their quotes, as in 'none', while
    // numbers have none. A timeout comes back as text that matches no expected value and then
    // shows up in the failed comparison.
    QString gsettings(const QStringList& args)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(QStringLiteral("gsettings"), args);
        if (!process.waitForFinished(10000))
            return QStringLiteral("(gsettings timed out)");
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(QStringLiteral(TARN_SING_BOX)).isExecutable(),
                 "the tunnel core is missing; scripts/setup builds it");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty(),
                 "gsettings is missing");
        QVERIFY(m_dir.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        // The desktop proxy settings of this test live in a keyfile of its own home folder.
        m_env.insert(QStringLiteral("HOME"), m_dir.path());
        // Set along with HOME because an inherited XDG_CONFIG_HOME would take precedence and lead
        // to the developer's own settings.
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        // The keyfile backend stores values in a file under the config folder instead of the
        // desktop's database. The client and the gsettings calls use the same environment and so
        // see the same values.
        m_env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        // The check for leftover tarnvale_rt_ folders at the end looks in this directory.
        m_env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        // The core's folder goes in front, so a lookup by name finds this build before an
        // installed one.
        m_env.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(TARN_SING_BOX)).absolutePath() +
                                                 QLatin1Char(':') + m_env.value(QStringLiteral("PATH")));
        // Removed so that a value from the developer's shell does not reach the children.
        m_env.remove(QStringLiteral("TARNVALE_DEPLOYMENT"));
    }

    void connectDownloadInterrupt_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addRow("info") << QStringLiteral("info");
        QTest::addRow("debug, the core's too") << QStringLiteral("debug");
    }

    void connectDownloadInterrupt()
    {
        QFETCH(QString, level);
        ProbeAndPayloadServer web;
        QVERIFY(web.isListening());
        // The .test domain is reserved and does not exist in public DNS, so a working probe shows
        // that the name was resolved at the exit.
        const QString probeName = QStringLiteral("probe.tarnvale.test");

        // The exit: the real core serving one Trojan line on loopback, resolving the probe name itself.
        const QString data = m_dir.filePath(QStringLiteral("exit_data.json"));
        QProcess exitServer;
        exitServer.setProcessEnvironment(m_env);
        int exitPort = 0;
        const QString failed =
            exitfixture::startExitServer(exitServer, QStringLiteral(DEMO_EXIT),
                                         {"--data", data, "--core", QStringLiteral(TARN_SING_BOX), "--dir",
                                          m_dir.filePath(QStringLiteral("exit")), "--probe-name", probeName},
                                         data, [&exitPort] {
                                             // The callback picks a new port whenever it is
                                             // called. The variable is captured by reference, so
                                             // the link built below uses the port picked last.
                                             exitPort = freePort();
                                             return QJsonArray{QJsonObject{{"scheme", "trojan"},
                                                                           {"host", "127.0.0.1"},
                                                                           {"port", exitPort},
                                                                           {"secret", "pw"},
                                                                           {"params", QJsonObject{}}}};
                                         });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        // The client's settings: probes that only the exit can resolve.
        const QString probeUrl =
            QStringLiteral("http://%1:%2/generate_204").arg(probeName).arg(web.serverPort());
        QFile shipped(QStringLiteral(DEPLOYMENT_FILE));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QByteArray settings = shipped.readAll();
        settings.replace(QByteArray("https://www.gstatic.com/generate_204"), probeUrl.toUtf8());
        settings.replace(QByteArray("http://cp.cloudflare.com/generate_204"), probeUrl.toUtf8());
        settings.replace(QByteArray("http://127.0.0.1:8787"), QByteArray("http://127.0.0.1:9"));
        // QByteArray::replace does nothing when the text is not found. This check fails if neither
        // probe address was in the shipped settings, instead of letting the client probe the real
        // ones.
        QVERIFY(settings.contains(probeUrl.toUtf8()));
        const QString deployment = m_dir.filePath(QStringLiteral("deployment.json"));
        writeFile(deployment, settings);

        const QString modeBefore = gsettings({"get", "org.gnome.system.proxy", "mode"});
        // Starting from 'none' means that the 'manual' seen later was set during this connection.
        QCOMPARE(modeBefore, QStringLiteral("'none'"));

        QProcess cli;
        cli.setProcessEnvironment(m_env);
        // The password and port must match the line handed to the exit above.
        const QString link =
            QStringLiteral("trojan://pw@127.0.0.1:%1?sni=demo.tarnvale.test&insecure=1#Loop").arg(exitPort);
        cli.start(QStringLiteral(TARNVALE_CLI),
                  {"--deployment", deployment, "connect", "--link", link, "--log-level", level});
        QVERIFY(cli.waitForStarted(5000));
        QString out;
        // Reading empties the process buffer, so output is collected in one string and looked at
        // through this lambda; a separate read elsewhere would lose text for later checks.
        auto readOut = [&] {
            out += QString::fromUtf8(cli.readAllStandardOutput());
            return out;
        };
        // The wait also ends when the client quits, so an early failure does not cost the full 30
        // seconds. The next check tells the two outcomes apart.
        QTRY_VERIFY2_WITH_TIMEOUT(readOut().contains(QStringLiteral("local proxy 127.0.0.1:")) ||
                                      cli.state() != QProcess::Running,
                                  qPrintable(out + QString::fromUtf8(cli.readAllStandardError())), 30000);
        QVERIFY2(cli.state() == QProcess::Running,
                 qPrintable(out + QString::fromUtf8(cli.readAllStandardError())));
        const QRegularExpressionMatch connected =
            QRegularExpression(QStringLiteral("已连通 · 真实延迟 \\d+ms · 系统代理 127.0.0.1:(\\d+)"))
                .match(out);
        QVERIFY2(connected.hasMatch(), qPrintable(out));
        const int localPort = connected.captured(1).toInt();

        // The desktop proxy points at the tunnel.
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy", "mode"}), QStringLiteral("'manual'"));
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy.http", "port"}), QString::number(localPort));

        // A download through the local port shows up in the printed rates.
        QNetworkAccessManager manager;
        // With an HTTP proxy the host name is passed on unresolved, so the request works although
        // this machine cannot look the name up.
        manager.setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(localPort)));
        QNetworkRequest request(
            QUrl(QStringLiteral("http://%1:%2/payload").arg(probeName).arg(web.serverPort())));
        // Shorter than the 25-second wait below, so a stalled transfer ends as an error on the
        // reply.
        request.setTransferTimeout(20000);
        QNetworkReply* reply = manager.get(request);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 25000);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll().size(), ProbeAndPayloadServer::payloadSize);
        reply->deleteLater();
        // The rate counts as the download when it is in MB or reaches 1000 KB: "rate down 512.0
        // KB/s" is passed over, "rate down 1010.5 KB/s" and "rate down 2.9 MB/s" are accepted.
        const QRegularExpression busyRate(QStringLiteral("rate down (\\d+\\.\\d+) (KB|MB)/s"));
        auto sawDownload = [&] {
            auto it = busyRate.globalMatch(readOut());
            while (it.hasNext()) {
                const auto m = it.next();
                if (m.captured(2) == u"MB" || m.captured(1).toDouble() >= 1000.0)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(sawDownload(), qPrintable(out), 5000);

        // Ctrl-C: disconnected, the proxy put back, exit 0, nothing left behind.
        ::kill(pid_t(cli.processId()), SIGINT);
        QVERIFY(cli.waitForFinished(10000));
        readOut();
        // A client that died from the signal instead of handling it would be reported as
        // CrashExit.
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("已断开连接，系统网络已恢复")), qPrintable(out));
        // The log went to standard error with its levels: the core's lines about the download, none below
        // the level asked for.
        const QString log = QString::fromUtf8(cli.readAllStandardError());
        // The dot does not match a newline, so level, source and text must stand on the same line.
        QVERIFY2(log.contains(QRegularExpression(QStringLiteral("\\[info\\] core: .*inbound connection"))),
                 qPrintable(log));
        if (level == u"debug")
            QVERIFY2(log.contains(QStringLiteral("[debug] core: ")), qPrintable(log));
        else
            QVERIFY2(!log.contains(QStringLiteral("[debug]")), qPrintable(log));
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy", "mode"}), modeBefore);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("tarnvale_rt_*")}, QDir::Dirs), QStringList());

        // The next data row uses the same data file and exit folder, so this server has to be gone
        // before that row starts its own.
        exitServer.terminate();
        QVERIFY(exitServer.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(CliConnectE2eTest)
#include "cli_connect_e2e_test.moc"
