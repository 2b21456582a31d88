#pragma once
// What must hold before an update touches anything: the address is safe to fetch from, the installation
// can be replaced by this user, and no other update works on the same installation.

#include <QString>

namespace tarnvale {

class UpdateGuard
{
public:
    // Plain HTTP is accepted only towards this machine (127.0.0.0/8, ::1, "localhost"); every other
    // address must use HTTPS. Returns the message to show, empty when the address may be fetched.
    [[nodiscard]] static QString addressRefusal(const QString& address);
    [[nodiscard]] static bool isLoopbackAddress(const QString& address);

    // Replacing a folder by renames needs write and search access to its parent (and, in a sticky parent,
    // ownership of the folder). Returns the message to show, empty when this user can replace it.
    [[nodiscard]] static QString replaceRefusal(const QString& installFolder);

    // Names of the folders and files an update keeps beside the installation.
    [[nodiscard]] static QString incomingFolder(const QString& installFolder);
    [[nodiscard]] static QString previousFolder(const QString& installFolder);
    [[nodiscard]] static QString lockFile(const QString& installFolder);
    [[nodiscard]] static QString confirmFile(const QString& installFolder);
};

// An advisory lock on the installation, held while an update installs (exclusive) or a check runs
// (shared). The lock lives in a file beside the installation, so it survives the folder swap, and it is
// released when the holder ends, however it ends.
class InstallLock
{
public:
    enum class Kind { shared, exclusive };

    InstallLock() = default;
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;
    InstallLock(InstallLock&& other) noexcept;
    InstallLock& operator=(InstallLock&& other) noexcept;
    ~InstallLock();

    // Never waits. A shared lock that cannot even open the lock file (a read-only parent that never saw
    // an install) counts as taken: nobody can be installing there either.
    [[nodiscard]] static InstallLock tryTake(const QString& installFolder, Kind kind);

    [[nodiscard]] bool held() const { return m_held; }
    // Why the lock was not taken (another update, or the file could not be opened).
    [[nodiscard]] QString refusal() const { return m_refusal; }
    void release();

private:
    int m_fd = -1;
    bool m_held = false;
    QString m_refusal;
};

} // namespace tarnvale
