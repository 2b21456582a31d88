// The system proxy's crash journal: a connected tarnvale-cli killed outright leaves the GNOME proxy on its
// dead port, and the next start (the client's start-up sequence, or the CLI's connect) gives the previous
// proxy back, or switches it off when that one is dead too; the Windows backend the same way through the
// supervisor and the stand-in "reg"; and the journals the recovery must leave alone or cannot trust.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "core/command_runner.h"
#include "core/system_proxy_gsettings.h"
#include "core/system_proxy_reg.h"
#include "core/tunnel_supervisor.h"
#include "desktop_proxy_fixture.h"
#include "services/app_entry.h"
#include "settings/deployment_settings.h"
#include "sync_wait.h"
#include "test_doubles.h"
#include "test_servers.h"

using namespace tarnvale;

namespace {

const QString internetSettings =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
const QString proxySchema = QStringLiteral("org.gnome.system.proxy");
const QString httpSchema = QStringLiteral("org.gnome.system.proxy.http");

bool processAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

int deadPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The journal as written: its backend, its port and its snapshot; an empty object when there is none.
QJsonObject readJournal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The ProxyServer value of a journal's snapshot, as the registry showed it.
QString journalProxyServer(const QJsonObject& journal)
{
    const QJsonArray settings =
        journal.value(QStringLiteral("snapshot")).toObject().value(QStringLiteral("settings")).toArray();
    for (const QJsonValue& setting : settings) {
        if (setting.toObject().value(QStringLiteral("name")).toString() == QLatin1String("ProxyServer"))
            return setting.toObject().value(QStringLiteral("value")).toString();
    }
    return QStringLiteral("<none>");
}

const auto othersMask = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

class ProxyJournalTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;    // HOME, TMPDIR and the gsettings keyfile of this test
    QTemporaryDir m_coreDir; // holds "sing-box", the stand-in, first on PATH
    QString m_pidFile;
    QString m_regState;
    QString m_deployment;
    QString m_gsettings;
    std::unique_ptr<StatusServer> m_probe;

    [[nodiscard]] static QString journal() { return TunnelSupervisor::defaultProxyJournalPath(); }

    QString gget(const QString& schema, const QString& key) const
    {
        QProcess p;
        p.start(m_gsettings, {QStringLiteral("get"), schema, key});
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void gset(const QString& schema, const QString& key, const QString& value) const
    {
        QProcess p;
        p.start(m_gsettings, {QStringLiteral("set"), schema, key, value});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
    }
    void greset() const
    {
        for (const QString& schema :
             {proxySchema, httpSchema, proxySchema + ".https", proxySchema + ".socks"}) {
            QProcess p;
            p.start(m_gsettings, {QStringLiteral("reset-recursively"), schema});
            QVERIFY(p.waitForFinished(5000));
        }
    }
    // A previous manual proxy on loopback.
    void setPreviousGnomeProxy(int port) const
    {
        gset(httpSchema, QStringLiteral("host"), QStringLiteral("'127.0.0.1'"));
        gset(httpSchema, QStringLiteral("port"), QString::number(port));
        gset(proxySchema, QStringLiteral("mode"), QStringLiteral("'manual'"));
    }
    std::shared_ptr<GsettingsSystemProxy> gsettingsBackend() const
    {
        return std::make_shared<GsettingsSystemProxy>(std::make_shared<ProcessCommandRunner>(), m_gsettings);
    }

    void writeRegistry(bool enabled, const QString& server) const
    {
        QFile file(m_regState);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QJsonObject values{
            {QStringLiteral("ProxyEnable"),
             QJsonObject{{"type", "REG_DWORD"},
                         {"data", enabled ? QStringLiteral("1") : QStringLiteral("0")}}},
            {QStringLiteral("ProxyServer"), QJsonObject{{"type", "REG_SZ"}, {"data", server}}}};
        file.write(QJsonDocument(QJsonObject{{internetSettings, values}}).toJson());
    }
    QString registryValue(const QString& name) const
    {
        QFile file(m_regState);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<no file>");
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(internetSettings)
            .toObject()
            .value(name)
            .toObject()
            .value(QStringLiteral("data"))
            .toString(QStringLiteral("<absent>"));
    }
    static std::shared_ptr<RegSystemProxy> regBackend(const QString& program = QStringLiteral(FAKE_REG))
    {
        return std::make_shared<RegSystemProxy>(std::make_shared<ProcessCommandRunner>(), program);
    }

    QList<qint64> corePids() const { return fakeCoreRunPids(m_pidFile); }

    QProcessEnvironment cliEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   m_coreDir.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("TARNVALE_DEPLOYMENT"), m_deployment);
        return env;
    }

    // A connected "tarnvale-cli connect" killed outright; port is where its proxy points.
    void connectAndKill(int& port)
    {
        // The connect prefers the usual local port, which other programs on this machine may want right
        // after the kill; held here (or already held by someone), it makes the client take a free one.
        QTcpServer usualPort;
        usualPort.listen(QHostAddress::LocalHost, 7890);
        QProcess cli;
        cli.setProcessEnvironment(cliEnvironment());
        cli.start(QStringLiteral(TARN_CLI), {QStringLiteral("connect"), QStringLiteral("--link"),
                                             QStringLiteral("trojan://pw@127.0.0.1:9#Loop")});
        QVERIFY(cli.waitForStarted(5000));
        QString out;
        QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(cli.readAllStandardOutput()))
                                         .contains(QStringLiteral("local proxy 127.0.0.1:")) ||
                                     cli.state() != QProcess::Running,
                                 20000);
        QVERIFY2(cli.state() == QProcess::Running, qPrintable(out + cli.readAllStandardError()));
        port =
            QRegularExpression(QStringLiteral("local proxy 127.0.0.1:(\\d+)")).match(out).captured(1).toInt();

        // While up: the proxy points at the tunnel and the journal says so, for the user's eyes only.
        QCOMPARE(gget(httpSchema, QStringLiteral("port")), QString::number(port));
        const QJsonObject entry = readJournal(journal());
        QCOMPARE(entry.value(QStringLiteral("port")).toInt(), port);
        QCOMPARE(entry.value(QStringLiteral("backend")).toString(), QStringLiteral("gsettings"));
        QCOMPARE(QFileInfo(journal()).permissions() & othersMask, QFileDevice::Permissions());

        ::kill(pid_t(cli.processId()), SIGKILL);
        QVERIFY(cli.waitForFinished(5000));
        QCOMPARE(cli.exitStatus(), QProcess::CrashExit);
    }

private slots:
    void initTestCase()
    {
        m_gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        QVERIFY2(!m_gsettings.isEmpty(),
                 "gsettings is not installed (scripts/setup installs libglib2.0-bin)");
        QVERIFY(m_home.isValid() && m_coreDir.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("TMPDIR", m_home.path().toUtf8());
        // Where gsettings keeps its keyfile anyway; kwriteconfig5 writes kioslaverc beside it.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toUtf8());
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral(".config"))));
        qunsetenv("XDG_CURRENT_DESKTOP");
        qputenv("GSETTINGS_BACKEND", "keyfile");
        m_regState = m_home.filePath(QStringLiteral("reg.json"));
        qputenv("FAKE_REG_STATE", m_regState.toUtf8());
        QVERIFY(QFile::link(QStringLiteral(FAKE_SING_BOX), m_coreDir.filePath(QStringLiteral("sing-box"))));
        m_pidFile = m_coreDir.filePath(QStringLiteral("pids"));
        qputenv("FAKE_SING_BOX_PID_FILE", m_pidFile.toUtf8());

        // Probes reach a loopback endpoint through the stand-in core; the backend is nowhere.
        m_probe = std::make_unique<StatusServer>(204);
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings settings = loaded.settings;
        settings.apiBase = QStringLiteral("http://127.0.0.1:9");
        settings.probeHttpsUrl = m_probe->url();
        settings.probeHttpUrl = m_probe->url();
        DeploymentSettings::setCurrent(settings);
        QFile shipped(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QJsonObject file = QJsonDocument::fromJson(shipped.readAll()).object();
        file.insert(QStringLiteral("apiBase"), settings.apiBase);
        file.insert(QStringLiteral("probeHttpsUrl"), m_probe->url());
        file.insert(QStringLiteral("probeHttpUrl"), m_probe->url());
        m_deployment = m_home.filePath(QStringLiteral("deployment.json"));
        QFile out(m_deployment);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(file).toJson());
    }

    void init()
    {
        QFile::remove(journal());
        QFile::remove(m_pidFile);
        qunsetenv("FAKE_SING_BOX_CHECK_FAIL");
    }

    void cliKilledWhileConnected_data()
    {
        QTest::addColumn<bool>("previousAnswers");
        QTest::addColumn<bool>("throughCli");
        QTest::addRow("previous proxy answers, client start-up") << true << false;
        QTest::addRow("previous proxy dead, client start-up") << false << false;
        QTest::addRow("previous proxy answers, cli connect") << true << true;
        QTest::addRow("previous proxy dead, cli connect") << false << true;
    }

    void cliKilledWhileConnected()
    {
        QFETCH(bool, previousAnswers);
        QFETCH(bool, throughCli);
        greset();
        QTcpServer previous;
        const DeadPort dead;
        if (previousAnswers)
            QVERIFY(previous.listen(QHostAddress::LocalHost, 0));
        const int previousPort = previousAnswers ? int(previous.serverPort()) : dead.port();
        QVERIFY(previousPort > 0);
        setPreviousGnomeProxy(previousPort);

        int port = 0;
        connectAndKill(port);
        if (QTest::currentTestFailed())
            return;
        // The core went down with the client, so the desktop now points at a dead port.
        const QList<qint64> pids = corePids();
        QCOMPARE(pids.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pids.first()), 3000);
        QCOMPARE(gget(proxySchema, QStringLiteral("mode")), QStringLiteral("'manual'"));
        QCOMPARE(gget(httpSchema, QStringLiteral("port")), QString::number(port));
        QVERIFY(QFile::exists(journal()));

        if (throughCli) {
            // The next connect puts the proxy back before it starts; this one then fails its check.
            QProcess cli;
            QProcessEnvironment env = cliEnvironment();
            env.insert(QStringLiteral("FAKE_SING_BOX_CHECK_FAIL"), QStringLiteral("scripted"));
            cli.setProcessEnvironment(env);
            cli.start(QStringLiteral(TARN_CLI), {QStringLiteral("connect"), QStringLiteral("--link"),
                                                 QStringLiteral("trojan://pw@127.0.0.1:9#Loop")});
            QVERIFY(cli.waitForFinished(20000));
            QCOMPARE(cli.exitCode(), 2);
        } else {
            // The start-up sequence begins the recovery before anything else may touch the proxy; it
            // ends by removing the journal.
            auto controller = startClient({});
            QVERIFY(controller);
            // The bound is for a loaded machine; the recovery takes well under a second otherwise.
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(journal()), 30000);
        }

        QCOMPARE(gget(proxySchema, QStringLiteral("mode")),
                 previousAnswers ? QStringLiteral("'manual'") : QStringLiteral("'none'"));
        QCOMPARE(gget(httpSchema, QStringLiteral("host")), QStringLiteral("'127.0.0.1'"));
        QCOMPARE(gget(httpSchema, QStringLiteral("port")), QString::number(previousPort));
        QCOMPARE(gget(proxySchema + ".socks", QStringLiteral("host")), QStringLiteral("''"));
        QVERIFY(!QFile::exists(journal()));
    }

    // A connected "tarnvale-cli connect" asked to end by SIGINT or SIGTERM takes the tunnel down and
    // leaves every proxy key as the user had it, on GNOME and on Plasma alike.
    void cliStopSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("backend");
        QTest::addRow("SIGINT, gsettings") << int(SIGINT) << "gsettings";
        QTest::addRow("SIGTERM, gsettings") << int(SIGTERM) << "gsettings";
        QTest::addRow("SIGINT, kioslaverc") << int(SIGINT) << "kioslaverc";
        QTest::addRow("SIGTERM, kioslaverc") << int(SIGTERM) << "kioslaverc";
    }

    void cliStopSignals()
    {
        QFETCH(int, signal);
        QFETCH(QString, backend);
        const desktop_proxy::Desktop desktop(backend, QString());
        QVERIFY2(desktop.missingTool().isEmpty(), qPrintable(desktop.missingTool() + " is not installed"));
        QTcpServer previous;
        QVERIFY(previous.listen(QHostAddress::LocalHost, 0));
        desktop.prepare(desktop_proxy::Start::nonAsciiIgnore, previous.serverPort(), 0);
        const QMap<QString, QString> before = desktop.dump();

        QTcpServer usualPort; // as in connectAndKill: the client takes a free port
        usualPort.listen(QHostAddress::LocalHost, 7890);
        QProcess cli;
        QProcessEnvironment env = cliEnvironment();
        if (backend == QLatin1String("kioslaverc"))
            env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(TARN_CLI), {QStringLiteral("connect"), QStringLiteral("--link"),
                                             QStringLiteral("trojan://pw@127.0.0.1:9#Loop")});
        QVERIFY(cli.waitForStarted(5000));
        QString out;
        QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(cli.readAllStandardOutput()))
                                         .contains(QStringLiteral("local proxy 127.0.0.1:")) ||
                                     cli.state() != QProcess::Running,
                                 20000);
        QVERIFY2(cli.state() == QProcess::Running, qPrintable(out + cli.readAllStandardError()));
        const int port =
            QRegularExpression(QStringLiteral("local proxy 127.0.0.1:(\\d+)")).match(out).captured(1).toInt();
        QVERIFY2(out.contains(QStringLiteral("系统代理 127.0.0.1:%1").arg(port)), qPrintable(out));
        QVERIFY(desktop.pointsAtTunnel(port));

        ::kill(pid_t(cli.processId()), signal);
        QVERIFY(cli.waitForFinished(30000));
        out += QString::fromUtf8(cli.readAllStandardOutput());
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("已断开连接，系统网络已恢复")), qPrintable(out));
        QCOMPARE(desktop.dump(), before);
        QVERIFY(!QFile::exists(journal()));
    }

    // The Windows backend through the supervisor: a process that dies while connected leaves the registry
    // on its port and the journal behind (the supervisor's destructor stops the core, not the proxy); the
    // next supervisor's recovery decides.
    void regLeftBehind_data()
    {
        QTest::addColumn<QString>("afterwards");
        QTest::addColumn<QString>("enable");
        QTest::addColumn<QString>("server"); // "previous", "ours" or a literal
        QTest::addColumn<bool>("journalLeft");
        QTest::addRow("previous proxy answers: back") << "previous answers"
                                                      << "1"
                                                      << "previous" << false;
        // Off, but with the user's server back: switching it on again is the user's one step.
        QTest::addRow("previous proxy dead: off") << ""
                                                  << "0"
                                                  << "previous" << false;
        QTest::addRow("changed by someone since: left alone") << "changed"
                                                              << "1"
                                                              << "10.1.2.3:8080" << false;
        QTest::addRow("something answers on the port: left alone") << "port answers"
                                                                   << "1"
                                                                   << "ours" << true;
        QTest::addRow("journal of another backend: left alone") << "gsettings"
                                                                << "1"
                                                                << "ours" << true;
    }

    void regLeftBehind()
    {
        QFETCH(QString, afterwards);
        QFETCH(QString, enable);
        QFETCH(QString, server);
        QFETCH(bool, journalLeft);

        QTcpServer previous;
        const DeadPort dead;
        const bool answers = afterwards == QLatin1String("previous answers");
        if (answers)
            QVERIFY(previous.listen(QHostAddress::LocalHost, 0));
        const int previousPort = answers ? int(previous.serverPort()) : dead.port();
        QVERIFY(previousPort > 0);
        const QString previousServer = QStringLiteral("127.0.0.1:%1").arg(previousPort);
        writeRegistry(true, previousServer);

        TunnelSeams seams;
        seams.executableDir = m_coreDir.path();
        seams.searchPath = QStringList{};
        seams.systemProxy = regBackend();
        auto supervisor = std::make_unique<TunnelSupervisor>(seams);
        const TunnelStartResult started = syncWait(supervisor->start(
            [](int mixed, int, const QString&, int probe) {
                return QStringLiteral(R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1",)"
                                      R"("listen_port":%1},{"type":"mixed","tag":"probe-in",)"
                                      R"("listen":"127.0.0.1","listen_port":%2}]})")
                    .arg(mixed)
                    .arg(probe);
            },
            false, QStringLiteral("127.0.0.1"), {}, {}, {}, 0));
        QVERIFY2(started.ok, qPrintable(started.message));
        const QString ours = QStringLiteral("127.0.0.1:%1").arg(started.port);
        QCOMPARE(registryValue(QStringLiteral("ProxyServer")), ours);
        const QJsonObject entry = readJournal(journal());
        QCOMPARE(entry.value(QStringLiteral("backend")).toString(), QStringLiteral("reg"));
        QCOMPARE(entry.value(QStringLiteral("port")).toInt(), started.port);
        QCOMPARE(journalProxyServer(entry), "REG_SZ " + previousServer);
        QCOMPARE(QFileInfo(journal()).permissions() & othersMask, QFileDevice::Permissions());
        // The patrol applies again: the journal keeps the first snapshot.
        syncWait(supervisor->ensureDesktopSystemProxy());
        QCOMPARE(journalProxyServer(readJournal(journal())), "REG_SZ " + previousServer);
        supervisor.reset();

        QTcpServer squatter;
        TunnelSeams next = seams;
        next.systemProxy = regBackend();
        if (afterwards == QLatin1String("changed"))
            writeRegistry(true, QStringLiteral("10.1.2.3:8080"));
        else if (afterwards == QLatin1String("port answers"))
            QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(started.port)));
        else if (afterwards == QLatin1String("gsettings"))
            next.systemProxy = gsettingsBackend();

        TunnelSupervisor recovering(next);
        syncWait(recovering.recoverSystemProxy());
        QCOMPARE(registryValue(QStringLiteral("ProxyEnable")), enable);
        QCOMPARE(registryValue(QStringLiteral("ProxyServer")), server == QLatin1String("previous")
                                                                   ? previousServer
                                                               : server == QLatin1String("ours") ? ours
                                                                                                 : server);
        QCOMPARE(QFile::exists(journal()), journalLeft);
    }

    // A journal left by the previous version of the client, in its own snapshot form, still brings the
    // user's proxy back.
    void journalOfTheEarlierForm_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addRow("reg") << "reg";
        QTest::addRow("gsettings") << "gsettings";
    }

    void journalOfTheEarlierForm()
    {
        QFETCH(QString, backend);
        QTcpServer previous;
        QVERIFY(previous.listen(QHostAddress::LocalHost, 0));
        const int live = previous.serverPort();
        const int ours = deadPort();
        QJsonObject snapshot;
        TunnelSeams seams;
        if (backend == QLatin1String("reg")) {
            writeRegistry(true, QStringLiteral("127.0.0.1:%1").arg(ours));
            snapshot = QJsonObject{{"proxyEnabled", true},
                                   {"proxyServer", QStringLiteral("127.0.0.1:%1").arg(live)}};
            seams.systemProxy = regBackend();
        } else {
            greset();
            setPreviousGnomeProxy(ours);
            snapshot = QJsonObject{
                {"mode", "manual"},
                {"values",
                 QJsonArray{
                     QJsonObject{{"schema", httpSchema}, {"key", "host"}, {"value", "'127.0.0.1'"}},
                     QJsonObject{{"schema", httpSchema}, {"key", "port"}, {"value", QString::number(live)}},
                     QJsonObject{{"schema", proxySchema}, {"key", "mode"}, {"value", "'manual'"}}}}};
            seams.systemProxy = gsettingsBackend();
        }
        QVERIFY(QDir().mkpath(QFileInfo(journal()).absolutePath()));
        QFile file(journal());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{"backend", backend}, {"port", ours}, {"snapshot", snapshot}})
                       .toJson());
        file.close();

        TunnelSupervisor recovering(seams);
        syncWait(recovering.recoverSystemProxy());
        QVERIFY(!QFile::exists(journal()));
        if (backend == QLatin1String("reg")) {
            QCOMPARE(registryValue(QStringLiteral("ProxyEnable")), QStringLiteral("1"));
            QCOMPARE(registryValue(QStringLiteral("ProxyServer")), QStringLiteral("127.0.0.1:%1").arg(live));
        } else {
            QCOMPARE(gget(proxySchema, QStringLiteral("mode")), QStringLiteral("'manual'"));
            QCOMPARE(gget(httpSchema, QStringLiteral("port")), QString::number(live));
        }
    }

    // Journals the recovery cannot trust: unreadable ones go without a change to the settings, and a
    // snapshot naming settings this client never changes is not written back.
    void untrustedJournals()
    {
        QVERIFY(QDir().mkpath(QFileInfo(journal()).absolutePath()));
        for (const QByteArray& text :
             {QByteArray("not json"), QByteArray(R"({"backend":"reg","port":70000,"snapshot":{}})"),
              QByteArray(R"({"backend":"reg","port":"1080","snapshot":{}})")}) {
            QFile file(journal());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
            file.close();
            writeRegistry(true, QStringLiteral("127.0.0.1:1080"));
            TunnelSeams seams;
            seams.systemProxy = regBackend();
            TunnelSupervisor recovering(seams);
            syncWait(recovering.recoverSystemProxy());
            QVERIFY(!QFile::exists(journal()));
            QCOMPARE(registryValue(QStringLiteral("ProxyEnable")), QStringLiteral("1"));
            QCOMPARE(registryValue(QStringLiteral("ProxyServer")), QStringLiteral("127.0.0.1:1080"));
        }

        // A journal naming our dead port whose snapshot cannot be read: the proxy goes off, never stays
        // on the dead port.
        const int regPort = deadPort();
        writeRegistry(true, QStringLiteral("127.0.0.1:%1").arg(regPort));
        {
            QFile file(journal());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QJsonDocument(QJsonObject{{"backend", "reg"},
                                                 {"port", regPort},
                                                 {"snapshot", QJsonObject{{"proxyEnabled", "yes"}}}})
                           .toJson());
        }
        {
            TunnelSeams seams;
            seams.systemProxy = regBackend();
            TunnelSupervisor recovering(seams);
            syncWait(recovering.recoverSystemProxy());
        }
        QCOMPARE(registryValue(QStringLiteral("ProxyEnable")), QStringLiteral("0"));
        QVERIFY(!QFile::exists(journal()));

        greset();
        const int port = deadPort();
        const QString interface = QStringLiteral("org.gnome.desktop.interface");
        const QString before = gget(interface, QStringLiteral("clock-format"));
        QVERIFY(!before.isEmpty());
        setPreviousGnomeProxy(port); // the proxy names the journal's dead port
        const QJsonObject snapshot{
            {"mode", "manual"},
            {"values", QJsonArray{QJsonObject{{"schema", httpSchema}, {"key", "port"}, {"value", "3128"}},
                                  QJsonObject{{"schema", interface},
                                              {"key", "clock-format"},
                                              {"value", before == "'12h'" ? "'24h'" : "'12h'"}}}}};
        QFile file(journal());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            QJsonDocument(QJsonObject{{"backend", "gsettings"}, {"port", port}, {"snapshot", snapshot}})
                .toJson());
        file.close();
        TunnelSeams seams;
        seams.systemProxy = gsettingsBackend();
        TunnelSupervisor recovering(seams);
        syncWait(recovering.recoverSystemProxy());
        QCOMPARE(gget(interface, QStringLiteral("clock-format")), before);
        QVERIFY(gget(httpSchema, QStringLiteral("port")) != QStringLiteral("3128"));
        QCOMPARE(gget(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")),
                 QStringLiteral("'none'"));
        QVERIFY(!QFile::exists(journal()));
    }
};

QTEST_GUILESS_MAIN(ProxyJournalTest)
#include "proxy_journal_test.moc"
