#pragma once
// Tunnel and update states shared by the supervisor, the controller and the screens.

#include <QObject>
#include <QString>

namespace tarnvale {

namespace TunnelStates {
Q_NAMESPACE
enum class TunnelState { disconnected, connecting, connected };
Q_ENUM_NS(TunnelState)

enum class UpdateStage { idle, checking, available, upToDate, downloading, verifying, installing, error };
Q_ENUM_NS(UpdateStage)
} // namespace TunnelStates

using TunnelState = TunnelStates::TunnelState;
using UpdateStage = TunnelStates::UpdateStage;

// The outcome of one tunnel start; the message is shown to the user in both cases.
struct TunnelStartResult
{
    bool ok = false;
    int port = 0;      // local proxy port in use; 0 on failure
    int latencyMs = 0; // latency measured through the new tunnel; 0 on failure
    QString message;
};

} // namespace tarnvale
