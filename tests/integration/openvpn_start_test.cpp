// Failed starts of OpenVPN lines through the controller, with the real OpenVPN program and the stand-in
// core: each ends with the user's reason, the line's profile intact, no OpenVPN process, no run folder,
// no credentials file and no journal; while OpenVPN waits for its server the credentials sit in a file
// only the user can read.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <csignal>

#include "core/protocol_engine.h"
#include "core/tunnel_supervisor.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"
#include "test_doubles.h"
#include "test_servers.h"

using namespace tarnvale;

namespace {

// Runs real connection attempts that must fail and checks what they leave behind. Helpers build
// the line, its profile text and a controller whose programs, temporary files and home folder all
// lie in test directories. initTestCase has to run first, since it sets the environment, finds
// OpenVPN and makes the CA that later profiles embed. Each test then starts a coroutine on the
// controller, lets the event loop drive it to its end, and looks at the message, the process table
// and the folders.
VpnLine ovpnLine(const QString& id, const QString& profile)
{
    VpnLine l;
    l.id = id;
    l.name = id;
    l.scheme = QStringLiteral("openvpn");
    l.protocol = QStringLiteral("OpenVPN");
    l.host = QStringLiteral("127.0.0.1");
    l.port = 1194;
    l.secret = QStringLiteral("PEM-CERT");
    l.ovpnContent = profile;
    return l;
}

VpnLine trojanLine(const QString& id)
{
    VpnLine l;
    l.id = id;
    l.name = id;
    l.scheme = QStringLiteral("trojan");
    l.protocol = QStringLiteral("Trojan");
    l.host = QStringLiteral("127.0.0.1");
    l.port = 9;
    l.secret = QStringLiteral("pw");
    return l;
}

// OpenVPN processes whose command line names a path under the folder.
QList<qint64> openVpnPidsUnder(const QString& folder)
{
    QList<qint64> pids;
    // Non-numeric entries of /proc are not processes. One may also exit between the listing and
    // the reads, so a file that no longer opens counts as no match.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(folder.toUtf8()) &&
            QFile(QStringLiteral("/proc/%1/comm").arg(pid)).exists()) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            // The command line alone is not enough, as another program could be started with a
            // path under the same folder. The kernel ends comm with a newline, hence the trim
            // before the exact comparison.
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "openvpn")
                pids.append(pid);
        }
    }
    return pids;
}

} // namespace

class OpenVpnStartTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;     // TMPDIR and HOME: run folders and journals appear nowhere else
    QTemporaryDir m_coreDir; // the stand-in core as "sing-box"
    QString m_openVpn;
    QString m_caPem;
    std::unique_ptr<StatusServer> m_probe;

    std::unique_ptr<TarnController> makeController(QList<VpnLine> lines, bool withProgram)
    {
        TunnelSeams s;
        s.executableDir = m_coreDir.path();
        s.searchPath = QStringList{};
        // An empty candidate list makes the program count as missing even though it is installed
        // on this machine.
        s.openVpnCandidates = withProgram ? QStringList{m_openVpn} : QStringList{};
        // Tied to the "server never answers" row: 2000 ms is the "2 秒" in its expected message, so
        // change both together.
        s.openVpnTimings.readyLimitMs = 2000;
        s.systemProxy = std::make_shared<RecordingProxy>();
        ControllerTimings timings;
        // One hour, far longer than any test here, so the watchdog does not step in between a
        // start and its checks.
        timings.watchdogMs = 3600 * 1000;
        auto c = std::make_unique<TarnController>(timings, std::make_unique<TunnelSupervisor>(s));
        SingBoxConfigInputs state;
        state.lines = std::move(lines);
        // Read from state.lines because the parameter was moved from just above. The list must not
        // be empty, and its first line becomes the active one.
        state.activeLineId = state.lines.first().id;
        state.bridge.enabled = false;
        state.bridge.lanPort = 0;
        state.groups = c->groups();
        c->loadConfigState(state);
        return c;
    }

    // Returns bare folder names, not paths; callers join them to m_tmp.
    QStringList runFolders() const
    {
        return QDir(m_tmp.path())
            .entryList({QStringLiteral("tarnvale_rt_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QString profile(const QString& kind, quint16 port) const
    {
        QString text =
            QStringLiteral("client\nproto udp\nremote 127.0.0.1 %1\nnobind\nconnect-retry 1\n").arg(port);
        text += kind == u"tap" ? QStringLiteral("dev tap\n") : QStringLiteral("dev tun\n");
        // Returns before the CA and auth-user-pass are added, so OpenVPN itself rejects the
        // options.
        if (kind == u"no auth method")
            return text;
        if (kind == u"plugin")
            text += QStringLiteral("plugin /tmp/anything.so\n");
        text += QStringLiteral("<ca>\n") + m_caPem + QStringLiteral("</ca>\n");
        // Applies to "tap" and "plugin" too. Their rows supply no credentials, so the expected
        // texts also show that the device or directive is reported rather than the missing
        // password.
        if (kind != u"certificate")
            text += QStringLiteral("auth-user-pass\n");
        return text;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid() && m_coreDir.isValid());
        // Set before any controller exists, so run folders and the journal land where the tests
        // look for them.
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        qputenv("HOME", m_tmp.path().toUtf8());
        QVERIFY(QFile::link(QStringLiteral(FAKE_SING_BOX), m_coreDir.filePath(QStringLiteral("sing-box"))));
        // With explicit folders given, findExecutable searches only these and not PATH.
        m_openVpn = QStandardPaths::findExecutable(
            QStringLiteral("openvpn"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
        QVERIFY2(!m_openVpn.isEmpty(), "openvpn is installed by scripts/setup");
        // A CA that OpenVPN accepts when it reads the profile; no server ever presents a certificate here.
        QProcess openssl;
        // No -out is given, so the certificate goes to standard output, where it is read below,
        // while -keyout sends the key to a file. -nodes avoids a passphrase prompt that would
        // stall the run.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), m_tmp.filePath(QStringLiteral("ca.key")),
                       QStringLiteral("-subj"), QStringLiteral("/CN=test ca"), QStringLiteral("-days"),
                       QStringLiteral("2")});
        // Also false when openssl cannot be started at all.
        QVERIFY(openssl.waitForFinished(20000));
        QCOMPARE(openssl.exitCode(), 0);
        m_caPem = QString::fromLatin1(openssl.readAllStandardOutput());
        QVERIFY(m_caPem.contains(u"BEGIN CERTIFICATE"));
        // A member because the settings keep its URL for the whole run.
        m_probe = std::make_unique<StatusServer>(204);
        DeploymentSettings settings;
        settings.apiBase = QStringLiteral("http://127.0.0.1:9");
        settings.probeHttpsUrl = m_probe->url();
        settings.probeHttpUrl = m_probe->url();
        DeploymentSettings::setCurrent(settings);
    }

    void failedStartLeavesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withProgram");
        QTest::addColumn<bool>("withCredentials");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("tun");
        QTest::addRow("program missing") << "certificate" << false << false << "未找到 OpenVPN 程序" << false;
        QTest::addRow("profile without client authentication")
            << "no auth method" << true << false << "Options error" << false;
        QTest::addRow("auth-user-pass without credentials")
            << "auth-user-pass" << true << false << "需要用户名和密码" << false;
        QTest::addRow("tap device") << "tap" << true << false << "TAP" << false;
        QTest::addRow("profile loading a plugin")
            << "plugin" << true << false << "不允许的指令：plugin" << false;
        QTest::addRow("tun mode") << "certificate" << true << false << "TUN 模式暂不支持 OpenVPN 线路"
                                  << true;
        QTest::addRow("server never answers")
            << "auth-user-pass" << true << true << "未能在 2 秒内建立隧道" << false;
    }

    void failedStartLeavesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, withProgram);
        QFETCH(bool, withCredentials);
        QFETCH(QString, expected);
        QFETCH(bool, tun);

        // Must stay bound until the test ends: on a closed port the system could report the
        // refusal at once, and the start would not run into its time limit.
        QUdpSocket silent; // a port where nothing ever answers
        QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
        const QString text = profile(kind, silent.localPort());
        auto c = makeController({ovpnLine(QStringLiteral("ovpn"), text)}, withProgram);
        c->setTunMode(tun);
        if (withCredentials)
            QVERIFY(c->setOvpnCredentials(QStringLiteral("ovpn"), QStringLiteral("alice"),
                                          QStringLiteral("s3cret")));

        // Starts as true so that the later check passes only if connect() really returned false.
        bool ok = true;
        bool done = false;
        // The body lives as long as its task: the coroutine refers to the lambda's captures.
        auto body = [&]() -> QCoro::Task<> {
            ok = co_await c->connect();
            done = true;
        };
        // The coroutine runs up to its first suspension inside this call; the waits below spin the
        // event loop that carries it on.
        auto task = body();
        if (withCredentials) {
            // While OpenVPN waits for its server, the credentials are in the run folder, for the user alone.
            QString authPath;
            // The assignment sits inside the retried condition, so the path is kept from the
            // attempt that found it. The checks that follow have to finish before the 2 second
            // limit ends the start and the folder goes.
            QTRY_VERIFY_WITH_TIMEOUT(!(authPath =
                                           [&] {
                                               for (const QString& folder : runFolders()) {
                                                   const QString path = m_tmp.filePath(folder + "/auth.txt");
                                                   if (QFile::exists(path))
                                                       return path;
                                               }
                                               return QString();
                                           }())
                                          .isEmpty(),
                                     5000);
            QFile auth(authPath);
            // Qt reports the current user's rights next to the owner's. With the user bits masked
            // out, any group or other bit makes the comparison fail.
            QCOMPARE(auth.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
            QVERIFY(auth.open(QIODevice::ReadOnly));
            // User name and password on a line each, the layout OpenVPN reads for auth-user-pass.
            QCOMPARE(auth.readAll(), QByteArray("alice\ns3cret\n"));
            // Proves that the search can find the process, which gives the empty result after the
            // failure its meaning.
            QVERIFY(!openVpnPidsUnder(m_tmp.path()).isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        QVERIFY(!ok);
        QVERIFY2(c->lastMessage().contains(expected), qPrintable(c->lastMessage()));
        // The profile handed to the start is the line's own text, still whole.
        QCOMPARE(c->lines().first().ovpnContent, text);
        // Checked once, without retrying: the cleanup must be complete by the time connect()
        // returns.
        QCOMPARE(openVpnPidsUnder(m_tmp.path()), QList<qint64>());
        QCOMPARE(runFolders(), QStringList());
        QVERIFY(!QFile::exists(m_tmp.filePath(".tarnvale/openvpn_journal.json")));
    }

    // The exit of a bridge cannot be an OpenVPN line (OpenVPN dials its server itself); the entry can.
    void bridgeExitRefusedWithReason()
    {
        // The Trojan line comes first and so is the active one. OpenVPN is available here, so a
        // missing program cannot be the cause of the refusal.
        auto c = makeController({trojanLine(QStringLiteral("entry")),
                                 ovpnLine(QStringLiteral("ovpn"), profile("certificate", 9))},
                                true);
        QString refusal = QStringLiteral("none");
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            const std::optional<QString> result =
                co_await c->applyBridge(QStringLiteral("entry"), QStringLiteral("ovpn"));
            // No value becomes an empty string, in which case the reason has to be in
            // lastMessage(); the check below accepts either place.
            refusal = result.value_or(QString());
            done = true;
        };
        auto task = body();
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        QVERIFY2(c->lastMessage().contains(u"不能作为中转出口") || refusal.contains(u"不能作为中转出口"),
                 qPrintable(c->lastMessage() + QStringLiteral(" / ") + refusal));
        // A refused bridge must not have started anything.
        QCOMPARE(c->state(), TunnelState::disconnected);
        QCOMPARE(openVpnPidsUnder(m_tmp.path()), QList<qint64>());
        QCOMPARE(runFolders(), QStringList());
    }
};

// An application object without a GUI is enough: the tests need an event loop but no display.
QTEST_GUILESS_MAIN(OpenVpnStartTest)
#include "openvpn_start_test.moc"
