// Pieces of the tunnel supervisor shared by its files: the log category and a bounded TCP connect.
#pragma once

#include <QLoggingCategory>
#include <QString>

#include <QCoro/QCoroTask>

namespace tarnvale {

Q_DECLARE_LOGGING_CATEGORY(lcTunnel)

namespace detail {

// One TCP connect with a bound; true once connected. Ends as soon as the attempt is decided.
QCoro::Task<bool> connectWithin(QString host, int port, int timeoutMs);

} // namespace detail
} // namespace tarnvale
