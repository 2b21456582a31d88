#pragma once
// Keeps a ConnectionsModel up to date from the core's statistics API on loopback while someone watches,
// and closes one connection or all of them there.

#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "core/connections_model.h"

namespace tarnvale {

class HttpClient;

// Where the API of the running core answers; port 0 while no tunnel is up.
struct ConnectionsEndpoint
{
    int port = 0;
    QString secret;
};

class ConnectionsMonitor : public QObject
{
    Q_OBJECT

public:
    using EndpointSource = std::function<ConnectionsEndpoint()>;

    // Refreshes every intervalMs while watched; the endpoint is asked anew each time, so a new start of
    // the core (new port, new secret) is picked up without telling.
    ConnectionsMonitor(EndpointSource endpoint, int intervalMs, QObject* parent = nullptr);
    ~ConnectionsMonitor() override;

    [[nodiscard]] ConnectionsModel* model() { return &m_model; }
    void setWatched(bool watched);
    [[nodiscard]] bool watched() const { return m_timer.isActive(); }

    // One refresh now; an empty list when no tunnel is up. False when the core could not be asked or its
    // answer was not understood (the rows then stay as they were).
    QCoro::Task<bool> refresh();
    // Asks the core to close the connection (or every connection), then refreshes. False on failure.
    QCoro::Task<bool> closeConnection(QString id);
    QCoro::Task<bool> closeAllConnections();

private:
    QCoro::Task<bool> sendDelete(QString path);

    EndpointSource m_endpoint;
    ConnectionsModel m_model;
    QTimer m_timer;
    std::shared_ptr<HttpClient> m_client;
    bool m_refreshing = false;
    // Tasks still running when the monitor goes away see this expire and touch nothing.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace tarnvale
