/*
 * Decides whether an update may go ahead: it judges the download address, checks that the
 * installation folder can be replaced, derives the paths kept beside that folder and takes the
 * lock on it. The refusal methods answer with a translated message, or an empty string for yes.
 * The paths come from the text of the absolute folder path, so processes meet at one lock file
 * when they name the folder the same way. An InstallLock owns at most one descriptor, and must
 * live as long as the work it protects.
 */
#include "services/updater/update_guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarnvale {

namespace {

// Cleaning drops a trailing slash, which would leave fileName() empty: "/opt/app/" with
// "-incoming" gives "/opt/app-incoming". The folder itself need not exist.
QString sibling(const QString& installFolder, const QString& suffix)
{
    const QFileInfo folder(QDir::cleanPath(QDir(installFolder).absolutePath()));
    return folder.absolutePath() + u'/' + folder.fileName() + suffix;
}

QString hidden(const QString& installFolder, const QString& suffix)
{
    const QFileInfo folder(QDir::cleanPath(QDir(installFolder).absolutePath()));
    return folder.absolutePath() + QStringLiteral("/.") + folder.fileName() + suffix;
}

} // namespace

bool UpdateGuard::isLoopbackAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

QString UpdateGuard::addressRefusal(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QCoreApplication::translate("Updater", "更新地址无效：%1").arg(address);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http") && isLoopbackAddress(address))
        return {};
    return QCoreApplication::translate("Updater", "更新地址必须使用 HTTPS：%1").arg(address);
}

QString UpdateGuard::replaceRefusal(const QString& installFolder)
{
    const QFileInfo folder(QDir::cleanPath(QDir(installFolder).absolutePath()));
    if (!folder.isDir())
        return QCoreApplication::translate("Updater", "安装目录不存在：%1").arg(folder.filePath());
    const QString parent = folder.absolutePath();
    const QString refusal = QCoreApplication::translate(
                                "Updater", "当前用户无权替换安装目录（需要对 %1 的写入权限），未做任何改动")
                                .arg(QDir::toNativeSeparators(parent));
#ifdef Q_OS_UNIX
    const QByteArray parentPath = QFile::encodeName(parent);
    if (::access(parentPath.constData(), W_OK | X_OK) != 0)
        return refusal;
    struct stat parentStat
    {
    };
    struct stat folderStat
    {
    };
    // lstat looks at the entry itself, because a rename moves a symbolic link and not its target.
    if (::stat(parentPath.constData(), &parentStat) != 0 ||
        ::lstat(QFile::encodeName(folder.filePath()).constData(), &folderStat) != 0)
        return refusal;
    // In a sticky folder (like /tmp) only the owner of an entry may rename it.
    const uid_t me = ::geteuid();
    // With a root-owned parent of mode 1777, user 1000 is refused a folder owned by user 1001 but
    // may rename their own.
    if ((parentStat.st_mode & S_ISVTX) && me != 0 && folderStat.st_uid != me && parentStat.st_uid != me)
        return refusal;
    return {};
#else
    const QFileInfo parentInfo(parent);
    return parentInfo.isWritable() ? QString() : refusal;
#endif
}

QString UpdateGuard::incomingFolder(const QString& installFolder)
{
    return sibling(installFolder, QStringLiteral("-incoming"));
}

QString UpdateGuard::previousFolder(const QString& installFolder)
{
    return sibling(installFolder, QStringLiteral("-previous"));
}

QString UpdateGuard::lockFile(const QString& installFolder)
{
    return hidden(installFolder, QStringLiteral(".update-lock"));
}

QString UpdateGuard::confirmFile(const QString& installFolder)
{
    return hidden(installFolder, QStringLiteral(".update-confirm"));
}

InstallLock::InstallLock(InstallLock&& other) noexcept
    : m_fd(other.m_fd), m_held(other.m_held), m_refusal(std::move(other.m_refusal))
{
    // The source must forget the descriptor, or its destructor would close it and drop the lock
    // just moved here.
    other.m_fd = -1;
    other.m_held = false;
}

InstallLock& InstallLock::operator=(InstallLock&& other) noexcept
{
    if (this != &other) {
        // Gives up the lock already held here; overwriting m_fd first would leak that descriptor
        // and keep its lock taken.
        release();
        m_fd = other.m_fd;
        m_held = other.m_held;
        m_refusal = std::move(other.m_refusal);
        other.m_fd = -1;
        other.m_held = false;
    }
    return *this;
}

InstallLock::~InstallLock()
{
    release();
}

void InstallLock::release()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd); // closing drops the flock
#endif
    // Resetting to -1 makes a second release(), such as the destructor's after an explicit call,
    // do nothing.
    m_fd = -1;
    m_held = false;
}

InstallLock InstallLock::tryTake(const QString& installFolder, Kind kind)
{
    InstallLock lock;
    const QString busy = QCoreApplication::translate("Updater", "另一个更新正在进行，请稍后再试");
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(UpdateGuard::lockFile(installFolder));
    // O_CLOEXEC keeps started programs from inheriting the descriptor, which would hold the lock
    // beyond this process. O_NOFOLLOW makes the open fail if the path is a symbolic link.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A reader without write access can still share an existing lock file, since flock works on a
    // read-only descriptor.
    if (fd < 0 && kind == Kind::shared)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // errno stems from the second open here. The lock then counts as held with m_fd still -1,
        // so release() has nothing to close.
        if (kind == Kind::shared && errno == ENOENT) {
            lock.m_held = true;
            return lock;
        }
        lock.m_refusal = QCoreApplication::translate("Updater", "无法打开更新锁文件：%1")
                             .arg(QString::fromLocal8Bit(path));
        return lock;
    }
    // Shared holders coexist, but an exclusive request conflicts with every other holder; LOCK_NB
    // turns the wait into an immediate failure.
    if (::flock(fd, (kind == Kind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        lock.m_refusal = busy;
        return lock;
    }
    lock.m_fd = fd;
    lock.m_held = true;
#else
    // Windows: the swap runs after the client has ended, so the stage checks of the one client suffice.
    Q_UNUSED(installFolder);
    Q_UNUSED(kind);
    Q_UNUSED(busy);
    lock.m_held = true;
#endif
    return lock;
}

} // namespace tarnvale
