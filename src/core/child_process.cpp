/*
 * Prepares a child process on Linux to die with its parent, and writes files that are created for
 * their owner alone.
 */
#include "core/child_process.h"

#include <QFile>
#include <QProcess>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

#include <stdexcept>

namespace tarnvale {

void endWithParent(QProcess* process)
{
#ifdef Q_OS_LINUX
    // The modifier runs in the child between fork and exec, where only async-signal-safe work is
    // allowed; keep it to plain system calls.
    process->setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, 0);
    });
#else
    Q_UNUSED(process);
#endif
}

void writePrivateFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(content) != content.size() || !file.flush())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace tarnvale
