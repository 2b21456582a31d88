#include "services/updater/update_swap.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

#include "services/updater/tarn_sha256.h"
#include "services/updater/update_guard.h"
#include "services/updater/update_signature.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarnvale {

Q_LOGGING_CATEGORY(lcSwap, "tarnvale.update.swap")

namespace {

QCoro::Task<> pause(int ms)
{
    // Awaiting the timer itself: awaiting its timeout signal trips the sanitizers.
    QTimer gap;
    gap.setSingleShot(true);
    gap.start(ms);
    co_await gap;
}

[[noreturn]] void fail(const QString& message)
{
    throw TarnUpdateError(message);
}

void reached(const SwapPlan& plan, UpdateSwap::Step step)
{
    qCInfo(lcSwap) << "update step" << int(step) << "done";
    if (plan.stopAfterStep == int(step))
        std::_Exit(70); // ends like a kill: no clean-up, no destructors
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool exists(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

bool renamePath(const QString& from, const QString& to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

// Both folders change places in one step, or nothing happens. Kernels and file systems without the
// exchange answer EINVAL or ENOSYS; the caller then takes the rename pair.
bool exchangePaths(const QString& a, const QString& b)
{
#ifdef Q_OS_LINUX
    return ::renameat2(AT_FDCWD, native(a).constData(), AT_FDCWD, native(b).constData(), RENAME_EXCHANGE) ==
           0;
#else
    Q_UNUSED(a);
    Q_UNUSED(b);
    errno = ENOSYS;
    return false;
#endif
}

void syncFolder(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

bool alive(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
#ifdef Q_OS_LINUX
    // A process that has ended but was not yet reaped by its parent runs nothing any more.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readLine(512);
        const qsizetype close = line.lastIndexOf(')');
        if (close > 0 && close + 2 < line.size() && line.at(close + 2) == 'Z')
            return false;
    }
#endif
    return true;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

// Waits until none of the processes is alive, at most ms. Returns the ones still alive.
QCoro::Task<QList<qint64>> waitGone(QList<qint64> pids, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (true) {
        QList<qint64> left;
        for (qint64 pid : pids) {
            if (alive(pid))
                left << pid;
        }
        if (left.isEmpty() || clock.elapsed() >= ms)
            co_return left;
        co_await pause(50);
    }
}

// SIGTERM lets a client disconnect and put the system proxy back; SIGKILL follows after the bound.
QCoro::Task<QString> endProcesses(QList<qint64> pids, int ms)
{
#ifdef Q_OS_UNIX
    pids.removeIf([](qint64 pid) { return pid <= 0; }); // 0 or less would signal whole process groups
    for (qint64 pid : pids) {
        if (::kill(pid_t(pid), SIGTERM) != 0 && errno == EPERM)
            co_return QCoreApplication::translate("Updater", "无法结束从安装目录启动的客户端（进程 %1）")
                .arg(pid);
    }
    QList<qint64> left = co_await waitGone(pids, ms);
    for (qint64 pid : left)
        ::kill(pid_t(pid), SIGKILL);
    left = co_await waitGone(left, 5000);
    if (!left.isEmpty())
        co_return QCoreApplication::translate("Updater", "从安装目录启动的客户端未能结束（进程 %1）")
            .arg(left.first());
#else
    Q_UNUSED(pids);
    Q_UNUSED(ms);
#endif
    co_return QString();
}

QString clientPath(const SwapPlan& plan)
{
    return QDir(plan.installFolder).filePath(plan.clientProgram);
}

// The new client, started with the confirmation file named in its environment. Returns its process id.
qint64 startClient(const SwapPlan& plan, const QString& confirmFile, QString* error)
{
    QProcess process;
    process.setProgram(clientPath(plan));
    process.setArguments(plan.clientArguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(UpdateSwap::confirmVariable), confirmFile);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        *error = process.errorString();
        return 0;
    }
    return pid;
}

qint64 confirmedPid(const QString& confirmFile)
{
    QFile file(confirmFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.readLine(64).trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

// The client confirmed, or ended first, or the bound passed.
QCoro::Task<bool> waitForConfirmation(qint64 pid, QString confirmFile, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (confirmedPid(confirmFile) == pid)
            co_return alive(pid);
        if (!alive(pid))
            co_return false;
        co_await pause(100);
    }
    co_return false;
}

} // namespace

QList<qint64> UpdateSwap::processesRunningFrom(const QString& folder)
{
    QList<qint64> out;
#ifdef Q_OS_LINUX
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return out;
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        QString program = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (program.endsWith(QLatin1String(" (deleted)")))
            program.chop(10);
        if (program.startsWith(root + u'/'))
            out << pid;
    }
#else
    Q_UNUSED(folder);
#endif
    return out;
}

QString UpdateSwap::verifyExpanded(const QString& folder, const TarnUpdater::Manifest& manifest)
{
    for (auto it = manifest.cbegin(); it != manifest.cend(); ++it) {
        const QString path = folder + u'/' + it.key();
        const QFileInfo info(path);
        if (it->size < 0) {
            if (!info.isSymLink() || QFile::symLinkTarget(path).isEmpty())
                return QCoreApplication::translate("Updater", "解压后的链接缺失：%1").arg(it.key());
            continue;
        }
        if (info.isSymLink() || !info.isFile() || info.size() != it->size)
            return QCoreApplication::translate("Updater", "解压后的文件不完整：%1").arg(it.key());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QCoreApplication::translate("Updater", "无法读取解压后的文件：%1").arg(it.key());
        TarnSha256 hasher;
        while (!file.atEnd()) {
            const QByteArray chunk = file.read(1 << 16);
            if (chunk.isEmpty())
                return QCoreApplication::translate("Updater", "无法读取解压后的文件：%1").arg(it.key());
            hasher.add(chunk);
        }
        if (hasher.closeHex() != it->sha256)
            return QCoreApplication::translate("Updater", "解压后的文件与安装包不一致：%1").arg(it.key());
    }
    return {};
}

QString UpdateSwap::recover(const QString& installFolder)
{
    const QString previous = UpdateGuard::previousFolder(installFolder);
    const QString incoming = UpdateGuard::incomingFolder(installFolder);
    // The rename pair was cut between its two steps: the old version goes back to its place.
    if (!exists(installFolder) && QFileInfo(previous).isDir()) {
        if (!renamePath(previous, installFolder))
            return QCoreApplication::translate("Updater", "无法恢复原安装目录：%1").arg(installFolder);
        qCWarning(lcSwap) << "put the previous version back after an interrupted swap";
    }
    if (exists(incoming) && !QDir(incoming).removeRecursively())
        return QCoreApplication::translate("Updater", "无法清理上次未完成的更新目录：%1").arg(incoming);
    return {};
}

QCoro::Task<UpdateSwap::Outcome> UpdateSwap::install(QString packageFile, SwapPlan plan)
{
    plan.installFolder = QDir::cleanPath(QDir(plan.installFolder).absolutePath());
    const QString install = plan.installFolder;
    const QString incoming = UpdateGuard::incomingFolder(install);
    const QString previous = UpdateGuard::previousFolder(install);
    const QString confirmFile = UpdateGuard::confirmFile(install);

    InstallLock lock = InstallLock::tryTake(install, InstallLock::Kind::exclusive);
    if (!lock.held())
        fail(lock.refusal());
    if (const QString refused = recover(install); !refused.isEmpty())
        fail(refused);
    if (const QString refused = UpdateGuard::replaceRefusal(install); !refused.isEmpty())
        fail(refused);
    // The package is checked again here: whatever handed over its path, nothing unsigned is expanded.
    if (const QString refused = UpdateSignature::verifyFile(plan.publicKey, packageFile, plan.version);
        !refused.isEmpty())
        fail(refused);

    // 1. Expand beside the installation (same file system, so the renames below are atomic) and check.
    if (!QDir().mkdir(incoming))
        fail(QCoreApplication::translate("Updater", "无法创建更新目录：%1").arg(incoming));
    TarnUpdater::Manifest manifest;
    QString refused = TarnUpdater::extractTarGz(packageFile, incoming, &manifest);
    if (refused.isEmpty())
        refused = verifyExpanded(incoming, manifest);
    if (refused.isEmpty() && !QFileInfo(incoming + u'/' + plan.clientProgram).isExecutable())
        refused = QCoreApplication::translate("Updater", "安装包中没有可执行的 %1").arg(plan.clientProgram);
    if (!refused.isEmpty()) {
        QDir(incoming).removeRecursively();
        fail(QCoreApplication::translate("Updater", "解压 Linux 更新包失败：%1").arg(refused));
    }
    QFile::setPermissions(incoming, QFile::permissions(install));
    syncFolder(incoming);
    reached(plan, staged);

    // 2. The client that asked ends on its own; any other client of this installation is asked to end.
    if (plan.waitPid > 0) {
        QList<qint64> asker;
        asker << plan.waitPid;
        co_await waitGone(asker, plan.waitPidMs);
    }
    const QList<qint64> running = processesRunningFrom(install);
    if (const QString error = co_await endProcesses(running, plan.endClientsMs); !error.isEmpty()) {
        QDir(incoming).removeRecursively();
        fail(error);
    }
    reached(plan, clientsEnded);

    // 3. Only one earlier version is kept.
    if (exists(previous) && !QDir(previous).removeRecursively()) {
        QDir(incoming).removeRecursively();
        fail(QCoreApplication::translate("Updater", "无法删除更早的版本：%1").arg(previous));
    }
    reached(plan, previousCleared);

    // 4 and 5. The swap. With the exchange the installation's path never stands empty; with the rename
    // pair a cut between the two leaves the old version at "-previous", which recover() puts back.
    bool exchangedAtOnce = plan.useExchange && exchangePaths(incoming, install);
    if (exchangedAtOnce) {
        syncFolder(QFileInfo(install).absolutePath());
        reached(plan, exchanged);
        if (!renamePath(incoming, previous))
            qCWarning(lcSwap) << "the previous version stays at" << incoming;
    } else {
        if (!renamePath(install, previous)) {
            QDir(incoming).removeRecursively();
            fail(QCoreApplication::translate("Updater", "无法移动原安装目录：%1").arg(install));
        }
        reached(plan, oldMovedAside);
        if (!renamePath(incoming, install)) {
            renamePath(previous, install);
            QDir(incoming).removeRecursively();
            fail(QCoreApplication::translate("Updater", "无法放入新版本：%1").arg(install));
        }
        syncFolder(QFileInfo(install).absolutePath());
        reached(plan, exchanged);
    }
    reached(plan, previousKept);

    // 6 and 7. The new client must say that it is up.
    QFile::remove(confirmFile);
    QString startError;
    const qint64 pid = startClient(plan, confirmFile, &startError);
    if (pid > 0) {
        reached(plan, clientStarted);
        if (co_await waitForConfirmation(pid, confirmFile, plan.confirmMs)) {
            QFile::remove(confirmFile);
            co_return Outcome{pid};
        }
    }

    // Roll back: whatever the new version started ends, and the old folder comes back.
    QList<qint64> started = processesRunningFrom(install);
    if (pid > 0 && !started.contains(pid))
        started << pid;
    co_await endProcesses(started, plan.endClientsMs);
    QFile::remove(confirmFile);
    const QString failed = UpdateGuard::incomingFolder(install);
    if (!(plan.useExchange && exchangePaths(previous, install))) {
        if (!renamePath(install, failed) || !renamePath(previous, install))
            fail(QCoreApplication::translate("Updater", "新版本未能启动，且无法恢复原版本：%1").arg(install));
    } else {
        renamePath(previous, failed);
    }
    syncFolder(QFileInfo(install).absolutePath());
    QDir(failed).removeRecursively();
    if (plan.waitPid > 0) {
        // The client that asked for the update has ended; the user gets the old one back.
        QString ignored;
        SwapPlan old = plan;
        startClient(old, QString(), &ignored);
    }
    QString message;
    if (pid > 0)
        message = QCoreApplication::translate("Updater", "新版本未能在 %1 秒内确认启动，已恢复原版本")
                      .arg(plan.confirmMs / 1000);
    else
        message =
            QCoreApplication::translate("Updater", "无法启动新版本（%1），已恢复原版本").arg(startError);
    throw TarnUpdateError(message);
}

void UpdateSwap::confirmStartIfAsked(const QString& version)
{
    const QString path = qEnvironmentVariable(confirmVariable);
    if (path.isEmpty())
        return;
    qunsetenv(confirmVariable);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' + version.toUtf8() + '\n');
        if (file.commit())
            return;
    }
    qCWarning(lcSwap) << "cannot confirm the start to the updater:" << file.errorString();
}

} // namespace tarnvale
