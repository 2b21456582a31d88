// The atomic self-update through "tarnvale-cli update --install" against the local backend, which signs
// its packages with a key of its own: the folders change places and the new client confirms its start;
// a swap cut off after any step leaves one version whole and the next run finishes the job; a new version
// that does not confirm is rolled back; and every refusal (signature, plain HTTP off this machine, a
// locked or unwritable installation) leaves the installation as it was and downloads nothing.

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "devserver_fixture.h"
#include "services/updater/tarn_updater.h"
#include "services/updater/update_guard.h"
#include "services/updater/update_signature.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;
using tarnvale::testing::ordered_json;

namespace {

using Tree = QMap<QString, QByteArray>; // path below the folder → content

const QByteArray oldClient = "#!/bin/sh\n"
                             "# version 1\n"
                             "exec sleep 60\n";

// Confirms its start the way the real client does, then stays up. Its process id also goes to a list the
// test cleans up with, since a cut-off swap leaves it running on its own.
const QByteArray confirmingClient =
    "#!/bin/sh\n"
    "# version 2\n"
    "echo $$ >> \"$TEST_PIDS\"\n"
    "if [ -n \"$TARNVALE_UPDATE_CONFIRM\" ]; then\n"
    "  echo $$ > \"$TARNVALE_UPDATE_CONFIRM.tmp\" && mv \"$TARNVALE_UPDATE_CONFIRM.tmp\" "
    "\"$TARNVALE_UPDATE_CONFIRM\"\n"
    "fi\n"
    "exec sleep 60\n";

const QByteArray crashingClient = "#!/bin/sh\n"
                                  "# version 2, broken\n"
                                  "echo $$ >> \"$TEST_PIDS\"\n"
                                  "exit 3\n";

const QByteArray silentClient = "#!/bin/sh\n"
                                "# version 2, never confirms\n"
                                "echo $$ >> \"$TEST_PIDS\"\n"
                                "exec sleep 60\n";

Tree oldTree()
{
    return {{"tarnvale_client", oldClient}, {"lib/core.so", "old core"}, {"only-old.txt", "old"}};
}

// Packages below 1 KiB are refused as incomplete, so the new version carries a blob that does not
// compress.
QByteArray blob()
{
    QByteArray bytes(8192, Qt::Uninitialized);
    QRandomGenerator(42).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes;
}

Tree newTree(const QByteArray& client = confirmingClient)
{
    return {{"tarnvale_client", client}, {"lib/core.so", blob()}, {"lib/added.so", "added"}};
}

bool writeTree(const QString& folder, const Tree& tree)
{
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = folder + u'/' + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*it) != it->size())
            return false;
        f.close();
        if (it.key() == u"tarnvale_client")
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup |
                             QFile::ExeOther);
    }
    return true;
}

Tree readTree(const QString& folder)
{
    Tree tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        tree.insert(QDir(folder).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
    return tree;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Alive and not a zombie waiting for a parent that may never reap it.
bool processAlive(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || close + 2 >= stat.size() || stat.at(close + 2) != 'Z';
}

} // namespace

class UpdateSwapTest : public QObject
{
    Q_OBJECT

private:
    testing::DevServerProcess m_server;
    QTemporaryDir m_packages;
    QTemporaryDir m_tmp;
    QString m_key;
    int m_serial = 0;

    QString pidsFile() const { return m_tmp.filePath("pids"); }

    // A deployment file naming this backend, and the key unless told otherwise.
    QString deployment(const QString& key) const
    {
        const QString path = m_tmp.filePath(QStringLiteral("deploy-%1.json").arg(m_serial));
        const std::string base = m_server.baseUrl().toStdString();
        const QByteArray text = QByteArray::fromStdString(ordered_json{
            {"apiBase", base},
            {"releaseFeedUrl", base + "/releases/latest"},
            {"updatePublicKey", key.toStdString()}}.dump());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return path;
    }

    // Serves a tarball of the tree as the Linux package; returns its file name.
    QString servePackage(const Tree& tree)
    {
        const QString source = m_tmp.filePath(QStringLiteral("src-%1").arg(++m_serial));
        if (!writeTree(source, tree))
            return {};
        const QString name = QStringLiteral("pkg-%1.tar.gz").arg(m_serial);
        QProcess tar;
        tar.start("tar", {"-czf", m_packages.filePath(name), "-C", source, "."});
        if (!tar.waitForFinished(20000) || tar.exitCode() != 0)
            return {};
        const auto answer =
            m_server.postJson("/__control/update", {{"packages", {{"linux", name.toStdString()}}}});
        return answer.status == 200 ? name : QString();
    }

    // A fresh installation holding the old version.
    QString makeInstall()
    {
        const QString folder = m_tmp.filePath(QStringLiteral("inst-%1/tarnvale").arg(m_serial));
        return writeTree(folder, oldTree()) ? folder : QString();
    }

    Run runCli(const QStringList& args, const QProcessEnvironment& extra = {},
               const QStringList& wrapper = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TEST_PIDS", pidsFile());
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        process.setProcessEnvironment(env);
        QStringList all = wrapper;
        all << QStringLiteral(TARN_CLI) << args;
        process.start(all.takeFirst(), all);
        Run run;
        if (!process.waitForStarted(10000))
            return run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(5000);
            return run;
        }
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    Run install(const QString& folder, const QString& key, const QProcessEnvironment& extra = {},
                const QStringList& more = {})
    {
        return runCli(
            QStringList{"--deployment", deployment(key), "update", "--install", "--target", folder} + more,
            extra);
    }

    bool packageRequested() const
    {
        for (const auto& r : m_server.requests()) {
            if (QString::fromStdString(r.value("path", std::string())).startsWith("/packages/"))
                return true;
        }
        return false;
    }

    static QStringList leftovers(const QString& folder)
    {
        QStringList out;
        for (const QString& path :
             {UpdateGuard::incomingFolder(folder), UpdateGuard::previousFolder(folder)}) {
            if (QFileInfo::exists(path))
                out << path;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_packages.isValid() && m_tmp.isValid());
        const QString keyFile = m_tmp.filePath("key");
        const QString error =
            m_server.start({"--test-control", "--packages", m_packages.path(), "--public-key-out", keyFile});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_key = QString::fromLatin1(readFile(keyFile).trimmed());
        QVERIFY(!m_key.isEmpty());
        // Programs started on this test's behalf by others (the detached swap) list themselves here too.
        qputenv("TEST_PIDS", pidsFile().toLocal8Bit());
    }

    void init() { QVERIFY(m_server.reset()); }

    void cleanup()
    {
        for (const QByteArray& line : readFile(pidsFile()).split('\n')) {
            if (const qint64 pid = line.trimmed().toLongLong(); pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
        QFile::remove(pidsFile());
    }

    void installSwapsAndConfirms_data()
    {
        QTest::addColumn<bool>("renamePair");
        QTest::addRow("exchange") << false;
        QTest::addRow("rename pair") << true;
    }
    void installSwapsAndConfirms()
    {
        QFETCH(bool, renamePair);
        QVERIFY(!servePackage(newTree()).isEmpty());
        const QString folder = makeInstall();
        // A program running from the installation is ended; the same program from elsewhere is not.
        const QString sleep = QStandardPaths::findExecutable("sleep");
        QVERIFY(QDir().mkpath(folder + "/bin") && QFile::copy(sleep, folder + "/bin/helper"));
        const QString outsideFolder = m_tmp.filePath(QStringLiteral("outside-%1").arg(m_serial));
        QVERIFY(QDir().mkpath(outsideFolder));
        QVERIFY(QFile::copy(sleep, outsideFolder + "/helper"));
        // Started detached, as a desktop session starts them: not children of this test.
        qint64 inside = 0;
        qint64 outside = 0;
        QVERIFY(QProcess::startDetached(folder + "/bin/helper", {"60"}, {}, &inside));
        QVERIFY(QProcess::startDetached(outsideFolder + "/helper", {"60"}, {}, &outside));
        QFile pids(pidsFile());
        QVERIFY(pids.open(QIODevice::Append));
        pids.write(QByteArray::number(inside) + '\n' + QByteArray::number(outside) + '\n');
        pids.close();
        const Tree before = readTree(folder);

        QProcessEnvironment env;
        if (renamePair)
            env.insert("TARNVALE_UPDATE_RENAME_PAIR", "1");
        const Run run = install(folder, m_key, env);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const ordered_json out = ordered_json::parse(run.out.trimmed().toStdString(), nullptr, false);
        QCOMPARE(QString::fromStdString(out.value("installed", std::string())), "1.4.1");
        const qint64 clientPid = out.value("clientPid", qint64(0));
        QVERIFY(processAlive(clientPid));
        QVERIFY2(readFile(pidsFile()).split('\n').contains(QByteArray::number(clientPid)) &&
                     clientPid != inside && clientPid != outside,
                 "the client that runs is the new version's");

        QCOMPARE(readTree(folder), newTree());
        QCOMPARE(readTree(UpdateGuard::previousFolder(folder)), before);
        QVERIFY(!QFileInfo::exists(UpdateGuard::incomingFolder(folder)));
        QVERIFY(!QFileInfo::exists(UpdateGuard::confirmFile(folder)));
        QVERIFY2(!processAlive(inside), "a program started from the installation is ended");
        QVERIFY2(processAlive(outside), "the same program started from elsewhere runs on");
    }

    // The swap stops right after each step as if killed. The installation's path then holds the old or
    // the new version whole (the rename pair's halfway point leaves it empty, with the old version whole
    // beside it), and the next run puts things right and installs.
    void swapCutOffAfterEachStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("renamePair");
        QTest::addColumn<QString>("expect"); // "old", "new" or "aside"
        QTest::addRow("staged") << 1 << false << "old";
        QTest::addRow("clients ended") << 2 << false << "old";
        QTest::addRow("previous cleared") << 3 << false << "old";
        QTest::addRow("rename pair halfway") << 4 << true << "aside";
        QTest::addRow("exchanged") << 5 << false << "new";
        QTest::addRow("rename pair done") << 5 << true << "new";
        QTest::addRow("previous kept") << 6 << false << "new";
        QTest::addRow("client started") << 7 << false << "new";
    }
    void swapCutOffAfterEachStep()
    {
        QFETCH(int, step);
        QFETCH(bool, renamePair);
        QFETCH(QString, expect);
        QVERIFY(!servePackage(newTree()).isEmpty());
        const QString folder = makeInstall();
        // An earlier version kept from before, which the swap replaces.
        QVERIFY(writeTree(UpdateGuard::previousFolder(folder), {{"tarnvale_client", "v0"}}));

        QProcessEnvironment env;
        env.insert("TARNVALE_UPDATE_STOP_AFTER", QString::number(step));
        if (renamePair)
            env.insert("TARNVALE_UPDATE_RENAME_PAIR", "1");
        const Run cut = install(folder, m_key, env);
        QCOMPARE(cut.code, 70);
        if (expect == u"aside") {
            QVERIFY(!QFileInfo::exists(folder));
            QCOMPARE(readTree(UpdateGuard::previousFolder(folder)), oldTree());
        } else {
            QCOMPARE(readTree(folder), expect == u"old" ? oldTree() : newTree());
        }

        const Run again = install(folder, m_key);
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QCOMPARE(readTree(folder), newTree());
        QVERIFY(!QFileInfo::exists(UpdateGuard::incomingFolder(folder)));
    }

    void newVersionThatDoesNotConfirmIsRolledBack_data()
    {
        QTest::addColumn<QByteArray>("client");
        QTest::addColumn<QString>("message");
        QTest::addRow("ends at once") << crashingClient << "新版本未能在 2 秒内确认启动，已恢复原版本";
        QTest::addRow("never confirms") << silentClient << "新版本未能在 2 秒内确认启动，已恢复原版本";
    }
    void newVersionThatDoesNotConfirmIsRolledBack()
    {
        QFETCH(QByteArray, client);
        QFETCH(QString, message);
        QVERIFY(!servePackage(newTree(client)).isEmpty());
        const QString folder = makeInstall();
        const Run run = install(folder, m_key, {}, {"--confirm-within", "2"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(readTree(folder), oldTree());
        QCOMPARE(leftovers(folder), QStringList());
        for (const QByteArray& line : readFile(pidsFile()).split('\n')) {
            if (const qint64 pid = line.trimmed().toLongLong(); pid > 0)
                QVERIFY2(!processAlive(pid), "the new version's client is ended on rollback");
        }
    }

    // Each refusal leaves the installation untouched, and those known before the download fetch nothing.
    void refusalsTouchNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<int>("code");
        const QString invalid = "更新包签名无效，已拦截安装包";
        QTest::addRow("tampered signature") << "tamper" << invalid << true << 1;
        QTest::addRow("unsigned") << "unsigned"
                                  << "更新包缺少签名，已拦截未签名的安装包" << true << 1;
        QTest::addRow("another key") << "otherKey" << invalid << true << 1;
        QTest::addRow("no trusted key") << "noKey"
                                        << "未配置更新签名公钥，无法安装更新" << false << 1;
        QTest::addRow("plain HTTP to a LAN address")
            << "lan"
            << "更新地址必须使用 HTTPS：http://192.168.77.10/Tarnvale-Linux-x64.tar.gz" << false << 1;
        // The check before the install already meets the lock.
        QTest::addRow("another install at work") << "locked"
                                                 << "另一个更新正在进行，请稍后再试" << false << 2;
    }
    void refusalsTouchNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, downloads);
        QFETCH(int, code);
        const QString name = servePackage(newTree());
        QVERIFY(!name.isEmpty());
        const QString folder = makeInstall();
        QString key = m_key;
        InstallLock lock;
        if (kind == u"tamper") {
            QByteArray good = m_server.get("/packages/" + name + ".sig").body.trimmed();
            good[10] = good[10] == 'A' ? 'B' : 'A';
            for (const char* prefix : {"/packages/", "/mirror/packages/"})
                QVERIFY(m_server.setFault(QLatin1String(prefix) + name + ".sig",
                                          {{"mode", "body"}, {"status", 200}, {"body", good.toStdString()}}));
        } else if (kind == u"unsigned") {
            for (const char* prefix : {"/packages/", "/mirror/packages/"})
                QVERIFY(m_server.setFault(QLatin1String(prefix) + name + ".sig", {{"mode", "notFound"}}));
        } else if (kind == u"otherKey") {
            key = QString::fromLatin1(UpdateSignature::generateKeyPair().publicKeyBase64);
        } else if (kind == u"noKey") {
            key.clear();
        } else if (kind == u"lan") {
            const QByteArray answer =
                m_server.get("/api/update/check?platform=linux&currentVersion=1.4.0").body;
            ordered_json check = ordered_json::parse(answer.toStdString());
            check["downloadUrl"] = "http://192.168.77.10/Tarnvale-Linux-x64.tar.gz";
            check["fallbackUrl"] = "";
            QVERIFY(
                m_server.setFault("/api/update/check", {{"mode", "body"}, {"status", 200}, {"body", check}}));
        } else if (kind == u"locked") {
            lock = InstallLock::tryTake(folder, InstallLock::Kind::exclusive);
            QVERIFY(lock.held());
        }
        const Tree before = readTree(folder);
        const Run run = install(folder, key);
        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(readTree(folder), before);
        QCOMPARE(leftovers(folder), QStringList());
        QCOMPARE(packageRequested(), downloads);
    }

    // The desktop client cannot swap its own folder while it runs: it hands the verified package to the
    // installation's own tarnvale-cli, which waits for the client to end and then swaps.
    void desktopClientHandsTheSwapOver()
    {
        const QString name = servePackage(newTree());
        QVERIFY(!name.isEmpty());
        const QString folder = makeInstall();
        QVERIFY(QFile::copy(QStringLiteral(TARN_CLI), folder + "/tarnvale-cli"));
        QVERIFY(QFile::copy(deployment(m_key), folder + "/tarnvale.json")); // read from beside the helper
        const Tree before = readTree(folder);
        const QString stage = m_tmp.filePath(QStringLiteral("tarn_upd_%1").arg(m_serial));
        const QString package = stage + "/Tarnvale-Linux-x64.tar.gz";
        QVERIFY(QDir().mkpath(stage));
        for (const QString& suffix : {QString(), QStringLiteral(".sig")}) {
            QFile f(package + suffix);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(m_server.get("/packages/" + name + suffix).body);
        }

        QProcess asker; // the desktop client that asked for the update
        asker.start("sleep", {"60"});
        QVERIFY(asker.waitForStarted(5000));
        DeploymentSettings settings = DeploymentSettings::current();
        settings.updatePublicKey = m_key;
        DeploymentSettings::setCurrent(settings);
        InstallTarget target;
        target.executablePath = folder + "/tarnvale_client";
        target.processId = asker.processId();
        target.version = "1.4.1";
        QString failure;
        auto handOver = [&]() -> QCoro::Task<> {
            try {
                co_await TarnUpdater::applyLinuxSelfUpdate(stage, package, target);
            } catch (const TarnUpdateError& e) {
                failure = e.message();
            }
        };
        QCoro::waitFor(handOver());
        QCOMPARE(failure, QString());
        QCOMPARE(readTree(folder), before); // the swap waits for the asking client

        asker.terminate();
        QVERIFY(asker.waitForFinished(5000));
        // The swap runs in a process of its own: wait for each of its results, not only the first.
        QTRY_COMPARE_WITH_TIMEOUT(readTree(folder), newTree(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(readTree(UpdateGuard::previousFolder(folder)), before, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(stage), 10000);
    }

    void checkWaitsForAnInstallAtWork()
    {
        QVERIFY(!servePackage(newTree()).isEmpty());
        const QString folder = makeInstall();
        InstallLock lock = InstallLock::tryTake(folder, InstallLock::Kind::exclusive);
        QVERIFY(lock.held());
        const Run busy = runCli({"--deployment", deployment(m_key), "update", "--check", "--target", folder});
        QCOMPARE(busy.code, 2);
        QCOMPARE(busy.err.trimmed(), "update: 另一个更新正在进行，请稍后再试");
        lock.release();
        QCOMPARE(runCli({"--deployment", deployment(m_key), "update", "--check", "--target", folder}).code,
                 0);
    }

    // An unprivileged user cannot replace a root-owned installation: refused before any download, with a
    // non-zero exit, and nothing is created anywhere.
    void unwritableInstallationIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run the client as another user");
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("setpriv is not installed");
        QVERIFY(!servePackage(newTree()).isEmpty());
        const QString folder = makeInstall();
        const QString parent = QFileInfo(folder).absolutePath();
        // Readable and searchable for everyone, writable by root only.
        for (const QString& path : {m_tmp.path(), parent, folder})
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
        const QString scratch = m_tmp.filePath("nobody-tmp");
        QVERIFY(QDir().mkpath(scratch));
        QVERIFY(::chmod(QFile::encodeName(scratch).constData(), 0777) == 0);
        const Tree before = readTree(folder);

        QProcessEnvironment env;
        env.insert("TMPDIR", scratch);
        env.insert("HOME", scratch);
        const QStringList wrapper{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        const Run run = runCli({"--deployment", deployment(m_key), "update", "--install", "--target", folder},
                               env, wrapper);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("当前用户无权替换安装目录"), qPrintable(run.err));
        QCOMPARE(readTree(folder), before);
        QCOMPARE(leftovers(folder), QStringList());
        QVERIFY(!packageRequested());
        QStringList created = QDir(scratch).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        created.removeAll(".tarnvale"); // the controller's preferences folder
        QCOMPARE(created, QStringList());
    }
};

QTEST_GUILESS_MAIN(UpdateSwapTest)
#include "update_swap_test.moc"
