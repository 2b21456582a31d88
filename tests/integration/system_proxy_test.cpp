// The two system proxy backends against their tools: the Windows one against the stand-in "reg" (state in
// a JSON file), the GNOME one against the real gsettings on its keyfile backend in a private HOME.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "core/command_runner.h"
#include "core/system_proxy_gsettings.h"
#include "core/system_proxy_reg.h"
#include "sync_wait.h"

using namespace tarnvale;

namespace {

const QString internetSettings =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");

// The alive test of the supervisor, reduced to "is something listening there".
SystemProxy::AliveTest listeningAt(const QTcpServer& live)
{
    const int port = live.serverPort();
    return [port](QString host, int p) -> QCoro::Task<bool> {
        co_return host == QLatin1String("127.0.0.1") && p == port;
    };
}

} // namespace

class SystemProxyTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_regState;
    QString m_regLog;
    QTcpServer m_live; // a previous proxy that answers
    QString m_gsettings;

    void writeRegistry(const QJsonObject& values)
    {
        QFile file(m_regState);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(values.isEmpty() ? QJsonObject() : QJsonObject{{internetSettings, values}})
                       .toJson());
    }
    QString registryValue(const QString& name)
    {
        QFile file(m_regState);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<no file>");
        const QJsonObject value = QJsonDocument::fromJson(file.readAll())
                                      .object()
                                      .value(internetSettings)
                                      .toObject()
                                      .value(name)
                                      .toObject();
        return value.isEmpty() ? QStringLiteral("<absent>") : value.value(QStringLiteral("data")).toString();
    }
    QStringList regCalls()
    {
        QFile file(m_regLog);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    std::shared_ptr<RegSystemProxy> regBackend(const QString& program = QStringLiteral(FAKE_REG))
    {
        return std::make_shared<RegSystemProxy>(std::make_shared<ProcessCommandRunner>(), program);
    }

    QString gget(const QString& schema, const QString& key)
    {
        QProcess p;
        p.start(m_gsettings, {QStringLiteral("get"), schema, key});
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void gset(const QString& schema, const QString& key, const QString& value)
    {
        QProcess p;
        p.start(m_gsettings, {QStringLiteral("set"), schema, key, value});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
    }
    std::shared_ptr<GsettingsSystemProxy> gsettingsBackend()
    {
        return std::make_shared<GsettingsSystemProxy>(std::make_shared<ProcessCommandRunner>(), m_gsettings);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_regState = m_dir.filePath(QStringLiteral("reg.json"));
        m_regLog = m_dir.filePath(QStringLiteral("reg.log"));
        qputenv("FAKE_REG_STATE", m_regState.toUtf8());
        qputenv("FAKE_REG_LOG", m_regLog.toUtf8());
        QVERIFY(m_live.listen(QHostAddress::LocalHost, 0));
        // gsettings keeps its values in $HOME/.config/glib-2.0/settings/keyfile with this backend.
        qputenv("HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("GSETTINGS_BACKEND", "keyfile");
        m_gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    }

    void init()
    {
        QFile::remove(m_regState);
        QFile::remove(m_regLog);
        QDir(m_dir.filePath(QStringLiteral("home"))).removeRecursively();
    }

    void regRestore_data()
    {
        QTest::addColumn<QString>("enable");
        QTest::addColumn<QString>("server"); // "LIVE" and "DEAD" stand for a port that answers or not
        QTest::addColumn<QString>("enableAfter");
        QTest::addColumn<QString>("serverAfter"); // "OURS" = the value the client wrote
        QTest::addRow("disabled, live server: stays off") << "0"
                                                          << "127.0.0.1:LIVE"
                                                          << "0"
                                                          << "OURS";
        QTest::addRow("enabled, live: put back as read") << "1"
                                                         << "  127.0.0.1:LIVE  "
                                                         << "1"
                                                         << "127.0.0.1:LIVE";
        QTest::addRow("enabled, dead: switched off") << "1"
                                                     << "127.0.0.1:DEAD"
                                                     << "0"
                                                     << "OURS";
        QTest::addRow("per-scheme list: off") << "1"
                                              << "http=127.0.0.1:LIVE;https=127.0.0.1:LIVE"
                                              << "0"
                                              << "OURS";
        QTest::addRow("no colon: off") << "1"
                                       << "proxyhost"
                                       << "0"
                                       << "OURS";
        QTest::addRow("dword 0x2 is not on") << "2"
                                             << "127.0.0.1:LIVE"
                                             << "0"
                                             << "OURS";
        QTest::addRow("nothing recorded: off") << ""
                                               << ""
                                               << "0"
                                               << "OURS";
    }

    void regRestore()
    {
        QFETCH(QString, enable);
        QFETCH(QString, server);
        QFETCH(QString, enableAfter);
        QFETCH(QString, serverAfter);
        QTcpServer dead;
        QVERIFY(dead.listen(QHostAddress::LocalHost, 0));
        const QString deadPort = QString::number(dead.serverPort());
        dead.close();
        const QString livePort = QString::number(m_live.serverPort());
        server.replace(QLatin1String("LIVE"), livePort).replace(QLatin1String("DEAD"), deadPort);
        serverAfter.replace(QLatin1String("LIVE"), livePort);
        QJsonObject values;
        if (!enable.isEmpty())
            values.insert(QStringLiteral("ProxyEnable"),
                          QJsonObject{{"type", "REG_DWORD"}, {"data", enable}});
        if (!server.isEmpty())
            values.insert(QStringLiteral("ProxyServer"), QJsonObject{{"type", "REG_SZ"}, {"data", server}});
        writeRegistry(values);

        auto reg = regBackend();
        syncWait(reg->apply(17890));
        QVERIFY(reg->applied());
        QCOMPARE(registryValue(QStringLiteral("ProxyEnable")), QStringLiteral("1"));
        QCOMPARE(registryValue(QStringLiteral("ProxyServer")), QStringLiteral("127.0.0.1:17890"));
        QCOMPARE(registryValue(QStringLiteral("ProxyOverride")),
                 QStringLiteral("localhost;127.*;10.*;192.168.*;172.16.*;<local>"));

        syncWait(reg->restore(listeningAt(m_live)));
        QVERIFY(!reg->applied());
        QVERIFY(!reg->snapshot());
        QCOMPARE(registryValue(QStringLiteral("ProxyEnable")), enableAfter);
        QCOMPARE(registryValue(QStringLiteral("ProxyServer")),
                 serverAfter == QLatin1String("OURS") ? QStringLiteral("127.0.0.1:17890") : serverAfter);
    }

    void regApplyTwiceKeepsFirstSnapshot()
    {
        writeRegistry(
            {{"ProxyEnable", QJsonObject{{"type", "REG_DWORD"}, {"data", "1"}}},
             {"ProxyServer", QJsonObject{{"type", "REG_SZ"},
                                         {"data", "127.0.0.1:" + QString::number(m_live.serverPort())}}}});
        auto reg = regBackend();
        syncWait(reg->apply(17890));
        syncWait(reg->apply(17891)); // a restart on another port, or the patrol
        const QStringList calls = regCalls();
        QCOMPARE(calls.filter(QRegularExpression(QStringLiteral("^query\\|"))).size(), 1);
        QCOMPARE(calls.filter(QRegularExpression(QStringLiteral("^add\\|"))).size(), 6);
        QVERIFY(calls.first().startsWith(
            QStringLiteral("query|HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings")));
        QCOMPARE(calls[1], QStringLiteral("add|HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet "
                                          "Settings|/v|ProxyEnable|/t|REG_DWORD|/d|1|/f"));
        QCOMPARE(registryValue(QStringLiteral("ProxyServer")), QStringLiteral("127.0.0.1:17891"));
        QVERIFY(reg->snapshot() && reg->snapshot()->proxyEnabled);
        syncWait(reg->restore(listeningAt(m_live)));
        QCOMPARE(registryValue(QStringLiteral("ProxyServer")),
                 "127.0.0.1:" + QString::number(m_live.serverPort()));
    }

    void regRestoreWithoutApplyDoesNothing()
    {
        auto reg = regBackend();
        syncWait(reg->restore(listeningAt(m_live)));
        QVERIFY(regCalls().isEmpty());
    }

    void regMissingToolChangesNothing()
    {
        auto reg = regBackend(m_dir.filePath(QStringLiteral("no-such-reg")));
        syncWait(reg->apply(17890));
        QVERIFY(!reg->applied());
        QVERIFY(!reg->snapshot());
        syncWait(reg->restore(listeningAt(m_live)));
        QVERIFY(!reg->applied());
    }

    void regQueryParsing()
    {
        const WinProxySnapshot s = RegSystemProxy::parseQuery(QStringLiteral(
            "\r\nHKEY_CURRENT_USER\\...\\Internet Settings\r\n    ProxyEnable    REG_DWORD    0x1\r\n"
            "    ProxyServer    REG_SZ    proxy.lan:3128 \r\n    ProxyOverride    REG_SZ    "
            "<local>\r\n\r\n"));
        QVERIFY(s.proxyEnabled);
        QCOMPARE(s.proxyServer, QStringLiteral("proxy.lan:3128"));
        const WinProxySnapshot none = RegSystemProxy::parseQuery(QStringLiteral("ERROR: nothing\r\n"));
        QVERIFY(!none.proxyEnabled);
        QCOMPARE(none.proxyServer, QString());
    }

    void gsettingsRestore_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("liveHost");
        QTest::addColumn<QString>("modeAfter");
        QTest::addRow("none stays none") << "none" << true << "'none'";
        QTest::addRow("manual, live: back") << "manual" << true << "'manual'";
        QTest::addRow("manual, dead: off") << "manual" << false << "'none'";
        QTest::addRow("auto (PAC): back") << "auto" << false << "'auto'";
    }

    void gsettingsRestore()
    {
        if (m_gsettings.isEmpty())
            QFAIL("gsettings is not installed (scripts/setup installs libglib2.0-bin)");
        QFETCH(QString, mode);
        QFETCH(bool, liveHost);
        QFETCH(QString, modeAfter);
        const QString http = QStringLiteral("org.gnome.system.proxy.http");
        QTcpServer dead;
        QVERIFY(dead.listen(QHostAddress::LocalHost, 0));
        const int port = liveHost ? m_live.serverPort() : dead.serverPort();
        dead.close();
        gset(http, QStringLiteral("host"), QStringLiteral("'127.0.0.1'"));
        gset(http, QStringLiteral("port"), QString::number(port));
        gset(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("ignore-hosts"),
             QStringLiteral("['intra.lan']"));
        gset(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"), "'" + mode + "'");

        auto backend = gsettingsBackend();
        syncWait(backend->apply(17890));
        QVERIFY(backend->applied());
        QCOMPARE(gget(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")),
                 QStringLiteral("'manual'"));
        for (const QString scheme : {"http", "https", "socks"}) {
            QCOMPARE(gget("org.gnome.system.proxy." + scheme, QStringLiteral("host")),
                     QStringLiteral("'127.0.0.1'"));
            QCOMPARE(gget("org.gnome.system.proxy." + scheme, QStringLiteral("port")),
                     QStringLiteral("17890"));
        }
        syncWait(backend->apply(17890)); // the patrol: same snapshot
        syncWait(backend->restore(listeningAt(m_live)));
        QVERIFY(!backend->applied());
        QCOMPARE(gget(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")), modeAfter);
        // Whatever the mode, nothing of ours is left behind.
        QCOMPARE(gget(http, QStringLiteral("port")), QString::number(port));
        QCOMPARE(gget(QStringLiteral("org.gnome.system.proxy.https"), QStringLiteral("host")),
                 QStringLiteral("''"));
        QCOMPARE(gget(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("ignore-hosts")),
                 QStringLiteral("['intra.lan']"));
    }

    void gsettingsMissingToolChangesNothing()
    {
        auto backend = std::make_shared<GsettingsSystemProxy>(
            std::make_shared<ProcessCommandRunner>(), m_dir.filePath(QStringLiteral("no-such-gsettings")));
        syncWait(backend->apply(17890));
        QVERIFY(!backend->applied());
        syncWait(backend->restore(listeningAt(m_live)));
        QVERIFY(!backend->applied());
    }
};

QTEST_GUILESS_MAIN(SystemProxyTest)
#include "system_proxy_test.moc"
