// Pieces of the tunnel supervisor shared by its files and the latency runs: the log category, the run
// folder's names, a bounded TCP connect and the line that tells the core has started.
#pragma once

#include <QLoggingCategory>
#include <QString>

#include <QCoro/QCoroTask>

namespace tarnvale {

Q_DECLARE_LOGGING_CATEGORY(lcTunnel)

namespace detail {

// Each start's private folder in the temp folder, and the lock that tells its owner is alive.
inline const QString runFolderPrefix = QStringLiteral("tarnvale_rt_");
inline const QString runLockName = QStringLiteral("owner.lock");

// One TCP connect with a bound; true once connected. Ends as soon as the attempt is decided.
QCoro::Task<bool> connectWithin(QString host, int port, int timeoutMs);

// The core's own word, in its log, that every inbound listens: a port that accepts before it may belong
// to another program.
inline bool coreSaysStarted(const QString& logLine)
{
    return logLine.contains(QLatin1StringView("sing-box started"));
}

} // namespace detail
} // namespace tarnvale
