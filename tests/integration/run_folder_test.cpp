// Run folders left behind: a client killed outright leaves its folder (credentials included) in the temp
// folder; the next start of any client removes it, and never touches the folder of a client still running.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

#include "core/tunnel_supervisor.h"
#include "settings/deployment_settings.h"
#include "sync_wait.h"
#include "test_doubles.h"
#include "test_servers.h"

using namespace tarnvale;

class RunFolderTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;    // HOME and TMPDIR of this test and of the clients it starts
    QTemporaryDir m_coreDir; // "sing-box", the stand-in
    QString m_deployment;
    std::unique_ptr<StatusServer> m_probe;

    QStringList runFolders() const
    {
        return QDir(m_home.path())
            .entryList({QStringLiteral("tarnvale_rt_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // A "tarnvale-cli connect" that has come up; its run folder is the one it added.
    std::unique_ptr<QProcess> connectedClient(QString& folder)
    {
        const QStringList before = runFolders();
        auto cli = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   m_coreDir.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("TARNVALE_DEPLOYMENT"), m_deployment);
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        cli->setProcessEnvironment(env);
        cli->start(QStringLiteral(TARN_CLI), {QStringLiteral("connect"), QStringLiteral("--link"),
                                              QStringLiteral("trojan://pw@127.0.0.1:9#Loop")});
        if (!cli->waitForStarted(5000))
            return nullptr;
        QString out;
        // The probe endpoint lives in this process: its event loop must run while the client connects.
        const bool up = QTest::qWaitFor(
            [&] {
                out += QString::fromUtf8(cli->readAllStandardOutput());
                return out.contains(QStringLiteral("local proxy 127.0.0.1:")) ||
                       cli->state() != QProcess::Running;
            },
            20000);
        if (!up || cli->state() != QProcess::Running) {
            qWarning().noquote() << out << cli->readAllStandardError();
            return nullptr;
        }
        for (const QString& name : runFolders()) {
            if (!before.contains(name))
                folder = name;
        }
        return cli;
    }

    static void endClient(QProcess& cli)
    {
        cli.terminate();
        if (!cli.waitForFinished(5000)) {
            cli.kill();
            cli.waitForFinished(3000);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_coreDir.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("TMPDIR", m_home.path().toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        QVERIFY(QFile::link(QStringLiteral(FAKE_SING_BOX), m_coreDir.filePath(QStringLiteral("sing-box"))));

        m_probe = std::make_unique<StatusServer>(204);
        QFile shipped(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QJsonObject file = QJsonDocument::fromJson(shipped.readAll()).object();
        file.insert(QStringLiteral("apiBase"), QStringLiteral("http://127.0.0.1:9"));
        file.insert(QStringLiteral("probeHttpsUrl"), m_probe->url());
        file.insert(QStringLiteral("probeHttpUrl"), m_probe->url());
        m_deployment = m_home.filePath(QStringLiteral("deployment.json"));
        QFile out(m_deployment);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(file).toJson());
        out.close();
        const auto loaded = DeploymentSettings::loadFile(m_deployment);
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings::setCurrent(loaded.settings);
    }

    void killedClientsFolderGoesLiveOnesStay()
    {
        QString liveFolder;
        QString killedFolder;
        const std::unique_ptr<QProcess> live = connectedClient(liveFolder);
        QVERIFY(live);
        const std::unique_ptr<QProcess> killed = connectedClient(killedFolder);
        QVERIFY(killed);
        QVERIFY(!liveFolder.isEmpty() && !killedFolder.isEmpty() && liveFolder != killedFolder);
        ::kill(pid_t(killed->processId()), SIGKILL);
        QVERIFY(killed->waitForFinished(5000));
        QVERIFY2(runFolders().contains(killedFolder), "a killed client leaves its folder behind");

        // A folder without a lock may belong to a client that is just creating it.
        const QString unlocked = QStringLiteral("tarnvale_rt_unlocked");
        QVERIFY(QDir(m_home.path()).mkdir(unlocked));

        TunnelSeams seams;
        seams.executableDir = m_coreDir.path();
        seams.searchPath = QStringList{};
        seams.openVpnCandidates = QStringList{};
        seams.systemProxy = std::make_shared<RecordingProxy>();
        seams.proxyJournalPath = m_home.filePath(QStringLiteral("journal.json"));
        TunnelSupervisor supervisor(seams);
        const TunnelStartResult result = syncWait(supervisor.start(
            [](int mixed, int, const QString&, int probe) {
                return QStringLiteral(R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1",)"
                                      R"("listen_port":%1},{"type":"mixed","tag":"probe-in",)"
                                      R"("listen":"127.0.0.1","listen_port":%2}]})")
                    .arg(mixed)
                    .arg(probe);
            },
            false, QStringLiteral("127.0.0.1"), {}, {}, {}, 0));
        QVERIFY2(result.ok, qPrintable(result.message));

        const QStringList after = runFolders();
        QVERIFY2(!after.contains(killedFolder), qPrintable(after.join(u' ')));
        QVERIFY(after.contains(liveFolder));
        QVERIFY(after.contains(unlocked));
        QVERIFY(after.contains(QFileInfo(supervisor.runDir()).fileName()));
        // The live client still works from its folder.
        QVERIFY(QFile::exists(m_home.filePath(liveFolder + QStringLiteral("/singbox.json"))));
        QCOMPARE(live->state(), QProcess::Running);

        syncWait(supervisor.stop());
        endClient(*live);
        QDir(m_home.filePath(unlocked)).removeRecursively();
    }

    void foldersOfOtherUsersAndLinksAreLeftAlone()
    {
        // A link named like a run folder points somewhere else: following it would delete what it names.
        QTemporaryDir target;
        QVERIFY(target.isValid());
        QFile keep(target.filePath(QStringLiteral("keep")));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        const QString link = m_home.filePath(QStringLiteral("tarnvale_rt_link"));
        QVERIFY(QFile::link(target.path(), link));

        // A stale folder owned by someone else.
        const QString foreign = m_home.filePath(QStringLiteral("tarnvale_rt_foreign"));
        QVERIFY(QDir().mkdir(foreign));
        QFile lock(foreign + QStringLiteral("/owner.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock of a process that is gone, on this machine: stale, were the folder this user's.
        lock.write("999999999\nrun_folder_test\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QVERIFY(::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0);

        QCOMPARE(TunnelSupervisor::removeStaleRunFolders(m_home.path()), 0);
        QVERIFY(QFile::exists(target.filePath(QStringLiteral("keep"))));
        QVERIFY(QFileInfo::exists(foreign));
        QFile::remove(link);
        QDir(foreign).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(RunFolderTest)
#include "run_folder_test.moc"
