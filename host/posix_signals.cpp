/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal through a socket pair. The handler writes the
 * signal number to one end, and a notifier on the other end reads it in the event loop. Bytes
 * written before the object exists wait in the socket buffer. The pair is shared by the whole
 * process, and the destructor closes it.
 */
#include "posix_signals.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tarnvale {

#if defined(Q_OS_UNIX)
namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const char byte = static_cast<char>(number);
    // Only async-signal-safe calls here: the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}
} // namespace
#endif

void QuitSignals::catchSignals()
{
#if defined(Q_OS_UNIX)
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
#endif
}

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
#if defined(Q_OS_UNIX)
    catchSignals();
    if (signalPipe[0] < 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        // A second signal skips the orderly quit; the exit code follows the shell convention, so
        // SIGTERM (15) gives 143.
        if (++m_received > 1)
            ::_exit(128 + byte);
        emit quitRequested();
    });
#endif
}

QuitSignals::~QuitSignals()
{
#if defined(Q_OS_UNIX)
    // Default handling comes back before the pair closes, or a late signal would write to a closed
    // descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    if (signalPipe[0] >= 0) {
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
#endif
}

} // namespace tarnvale
