// TarnController: the open connections of the running core, read from its statistics API.
#include "services/controller/tarn_controller.h"

#include "core/connections_monitor.h"
#include "core/tunnel_supervisor.h"

namespace tarnvale {

void TarnController::setUpConnections()
{
    // Refreshed as often as the rates move.
    m_connections = std::make_unique<ConnectionsMonitor>(
        [supervisor = m_supervisor.get()] {
            return ConnectionsEndpoint{supervisor->controllerPort(), supervisor->clashSecret()};
        },
        m_timings.clockMs);
}

QObject* TarnController::connectionsModel() const
{
    return m_connections->model();
}

void TarnController::setConnectionsWatched(bool watched)
{
    m_connections->setWatched(watched);
}

QCoro::QmlTask TarnController::closeConnectionQml(const QString& id)
{
    return m_connections->closeConnection(id);
}

QCoro::QmlTask TarnController::closeAllConnectionsQml()
{
    return m_connections->closeAllConnections();
}

} // namespace tarnvale
