// The files a tunnel start looks up or leaves behind: its run folder (and those that crashed clients left),
// the core program, and OpenVPN profiles the user picks.

#include "core/tunnel_supervisor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

#include <cerrno>

#include "core/tunnel_supervisor_detail.h"
#ifdef Q_OS_WIN
#include "win_paths.h"
#endif

using namespace Qt::StringLiterals;

namespace tarnvale {

using detail::runFolderPrefix;
using detail::runLockName;

namespace {

// True only when the process that took the lock has certainly ended. The pid alone decides: the lock
// file's program name need not match the running program's file name, and a reused pid keeps a folder
// (the safe way to be wrong).
bool lockOwnerGone(const QString& lockPath)
{
    QLockFile lock(lockPath);
#ifdef Q_OS_UNIX
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program) || pid <= 0)
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
#else
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return false;
    lock.unlock();
    return true;
#endif
}

bool isPath(const QString& candidate)
{
    return candidate.contains(QLatin1Char('/')) || candidate.contains(QLatin1Char('\\'));
}

} // namespace

void TunnelSupervisor::removeRunDir()
{
    // Unlocked first: the lock file goes with the lock, then the folder with the rest.
    m_runLock.reset();
    m_runDir.reset(); // removes the folder and its files; failures are of no consequence here
}

int TunnelSupervisor::removeStaleRunFolders(const QString& tempFolder)
{
    const QDir temp(tempFolder.isEmpty() ? QDir::tempPath() : tempFolder);
    int removed = 0;
    const QFileInfoList entries =
        temp.entryInfoList({runFolderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // Only real folders of this user: a shared temp folder may hold anything under that name.
        if (entry.isSymLink() || !entry.isDir())
            continue;
#ifdef Q_OS_UNIX
        if (entry.ownerId() != ::getuid())
            continue;
#endif
        const QString lockPath = entry.absoluteFilePath() + u'/' + runLockName;
        // A folder without a lock may be one whose client is about to take it: it is left alone.
        if (!QFileInfo::exists(lockPath))
            continue;
        if (!lockOwnerGone(lockPath))
            continue;
        if (QDir(entry.absoluteFilePath()).removeRecursively())
            ++removed;
        else
            qCWarning(lcTunnel) << "could not remove a stale run folder" << entry.fileName();
    }
    return removed;
}

std::optional<QString> TunnelSupervisor::locateSingBox() const
{
    QString folder = m_seams.executableDir;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    return locateBinary({QDir::toNativeSeparators(folder) + u"\\sing-box.exe"_s, u"sing-box.exe"_s});
#else
    return locateBinary({folder + u"/sing-box"_s, u"sing-box"_s});
#endif
}

std::optional<QString> TunnelSupervisor::locateBinary(const QStringList& candidates) const
{
    for (const QString& candidate : candidates) {
        if (isPath(candidate) && QFileInfo(candidate).isFile())
            return candidate;
    }
    for (const QString& name : candidates) {
        if (isPath(name))
            continue;
#ifdef Q_OS_WIN
        if (!m_seams.searchPath) {
            // The absolute folders of PATH only: unlike "where", never the working folder first.
            if (const auto path = win::findOnSearchPath(name.toStdWString()))
                return QString::fromStdWString(*path);
            continue;
        }
#endif
        const QString found = m_seams.searchPath ? QStandardPaths::findExecutable(name, *m_seams.searchPath)
                                                 : QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return std::nullopt;
}

std::optional<OvpnFileChoice> TunnelSupervisor::readOvpnFile(const QString& path)
{
    QString local = path.trimmed();
    if (local.startsWith(QLatin1String("file:")))
        local = QUrl(local).toLocalFile();
    if (local.isEmpty())
        return std::nullopt;
    QFile file(local);
    if (!QFileInfo(local).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString content = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    return OvpnFileChoice{content, QFileInfo(local).fileName()};
}

QString TunnelSupervisor::runDir() const
{
    return m_runDir ? m_runDir->path() : QString();
}

} // namespace tarnvale
