// The updater against real peers: a Linux self-update that replaces and restarts a running program, and
// the command-line digest against the system's sha256sum.

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "services/tarn_updater.h"

using namespace tarnvale;

namespace {

// QCoro::waitFor of this QCoro version never returns when the task throws; this carries the exception out.
void runTask(QCoro::Task<> task)
{
    std::exception_ptr error;
    auto guarded = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(guarded());
    if (error)
        std::rethrow_exception(error);
}

bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return true;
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

Run runProgram(const QString& program, const QStringList& args, int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, args);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Version 1 of the installed program: records when it is ready, and on SIGTERM records what its own file
// held at the moment it ended (so the test can tell the swap waited for it).
const QByteArray oldProgram =
    "#!/bin/sh\n"
    "# version 1\n"
    "here=$(dirname \"$0\")\n"
    "trap 'cat \"$0\" > \"$here/seen_at_exit\"; kill $child 2>/dev/null; exit 0' TERM\n"
    "sleep 30 & child=$!\n"
    "echo ready > \"$here/ready\"\n"
    "wait $child\n";

// Version 2: records that it was started, and by whom.
const QByteArray newProgram = "#!/bin/sh\n"
                              "# version 2\n"
                              "echo started > \"$(dirname \"$0\")/started_v2\"\n";

} // namespace

class UpdaterIntegrationTest : public QObject
{
    Q_OBJECT

private slots:
    void linuxSelfUpdateReplacesAndRestarts()
    {
#ifndef Q_OS_LINUX
        QSKIP("the POSIX swap script runs on Linux");
#endif
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // Folder names that would run commands if the script ever pasted a path into its text.
        const QString install = tmp.path() + "/inst 'q' \"dq\" $(touch PWNED) `touch PWNED2`";
        const QString stage = tmp.path() + "/tarn_upd_ $(touch PWNED3);x";
        const QString program = install + "/tarnvale_client";
        QVERIFY(writeFile(program, oldProgram, true));
        QVERIFY(writeFile(install + "/keep.txt", "user file"));
        QVERIFY(writeFile(install + "/lib/old.so", "old"));

        const QString src = tmp.path() + "/package-src";
        QVERIFY(writeFile(src + "/tarnvale_client", newProgram, true));
        QVERIFY(writeFile(src + "/lib/old.so", "new"));
        QVERIFY(writeFile(src + "/lib/added.so", "added"));
        QVERIFY(QDir().mkpath(stage));
        const QString package = stage + "/Tarnvale-Linux-x64.tar.gz";
        const Run tar = runProgram("tar", {"-czf", package, "-C", src, "."});
        QCOMPARE(tar.code, 0);

        QProcess running;
        running.start(program, {});
        QVERIFY(running.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(install + "/ready"), 5000);

        InstallTarget target;
        target.executablePath = program;
        target.processId = running.processId();
        runTask(TarnUpdater::applyLinuxSelfUpdate(stage, package, target));
        QVERIFY(QFileInfo(stage + "/extracted/tarnvale_client").isFile());
        QVERIFY(QFileInfo(stage + "/swap.sh").isExecutable());

        // While the old program runs, the swap only waits: watch a while that nothing is replaced.
        QTest::qWait(750);
        QVERIFY(!QFileInfo::exists(install + "/started_v2"));
        QCOMPARE(readFile(program), oldProgram);

        running.terminate();
        QVERIFY(running.waitForFinished(5000));

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(install + "/started_v2"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(stage), 5000);
        QCOMPARE(readFile(install + "/seen_at_exit"), oldProgram);
        QCOMPARE(readFile(program), newProgram);
        QVERIFY(QFileInfo(program).isExecutable());
        QCOMPARE(readFile(install + "/lib/old.so"), QByteArray("new"));
        QCOMPARE(readFile(install + "/lib/added.so"), QByteArray("added"));
        QCOMPARE(readFile(install + "/keep.txt"), QByteArray("user file"));
        for (const char* marker : {"PWNED", "PWNED2", "PWNED3"}) {
            QVERIFY2(!QFileInfo::exists(tmp.path() + "/" + marker), marker);
            QVERIFY2(!QFileInfo::exists(QDir::currentPath() + "/" + marker), marker);
        }
    }

    void linuxSelfUpdateRefusesUnsafePackage()
    {
        QTemporaryDir tmp;
        const QString install = tmp.path() + "/inst";
        QVERIFY(writeFile(install + "/tarnvale_client", oldProgram, true));
        const QString stage = tmp.path() + "/tarn_upd_x";
        const QString src = tmp.path() + "/src";
        QVERIFY(writeFile(src + "/tarnvale_client", newProgram, true));
        QVERIFY(QFile::link("/etc", src + "/escape"));
        QVERIFY(QDir().mkpath(stage));
        const QString package = stage + "/p.tar.gz";
        QCOMPARE(runProgram("tar", {"-czf", package, "-C", src, "."}).code, 0);

        InstallTarget target;
        target.executablePath = install + "/tarnvale_client";
        target.processId = 1;
        try {
            runTask(TarnUpdater::applyLinuxSelfUpdate(stage, package, target));
            QFAIL("a package with a link leaving the folder must be refused");
        } catch (const TarnUpdateError& e) {
            QVERIFY2(e.message().startsWith("解压 Linux 更新包失败："), qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(stage + "/swap.sh"));
        QVERIFY(!QFileInfo::exists(stage + "/extracted"));
        QCOMPARE(readFile(install + "/tarnvale_client"), oldProgram);
    }

    void cliDigestMatchesSystemTool()
    {
        const QString tool = QStandardPaths::findExecutable("sha256sum");
        if (tool.isEmpty())
            QSKIP("sha256sum is not installed");
        QTemporaryDir tmp;
        QByteArray data(3 * 1024 * 1024 + 77, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        QVERIFY(writeFile(tmp.path() + "/blob", data));
        const Run ours = runProgram(QStringLiteral(TARN_CLI), {"sha256", tmp.path() + "/blob"});
        const Run theirs = runProgram(tool, {tmp.path() + "/blob"});
        QCOMPARE(ours.code, 0);
        QCOMPARE(ours.out.trimmed(), theirs.out.section(u' ', 0, 0));

        const Run missing = runProgram(QStringLiteral(TARN_CLI), {"sha256", tmp.path() + "/none"});
        QCOMPARE(missing.code, 2);
        QVERIFY(missing.err.startsWith("sha256: "));
        QCOMPARE(runProgram(QStringLiteral(TARN_CLI), {"sha256"}).code, 2);
    }
};

QTEST_GUILESS_MAIN(UpdaterIntegrationTest)
#include "updater_integration_test.moc"
