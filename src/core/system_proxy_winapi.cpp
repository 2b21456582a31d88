#include "core/system_proxy_winapi.h"

namespace tarnvale {

QCoro::Task<> WinApiSystemProxy::apply(int port)
{
    m_proxy.apply(port);
    co_return;
}

QCoro::Task<> WinApiSystemProxy::restore(AliveTest isAlive)
{
    if (!m_proxy.applied())
        co_return;
    bool alive = false;
    if (const auto endpoint = m_proxy.previousEndpoint())
        alive = co_await isAlive(QString::fromStdWString(endpoint->host), endpoint->port);
    m_proxy.restore(alive);
}

// The journal also carries the two fields the "reg" backend writes, so either backend can read it.
nlohmann::ordered_json WinApiSystemProxy::snapshotJson() const
{
    const auto& snapshot = m_proxy.snapshot();
    if (!snapshot)
        return nullptr;
    return {{"proxyEnabled", snapshot->proxyEnabled()},
            {"proxyServer", QString::fromStdWString(snapshot->proxyServerText()).toStdString()},
            {"registryValues", win::encodeProxySnapshot(*snapshot)}};
}

bool WinApiSystemProxy::adoptSnapshot(const nlohmann::ordered_json& snapshot)
{
    if (!snapshot.is_object())
        return false;
    const auto values = snapshot.find("registryValues");
    if (values != snapshot.end() && values->is_string()) {
        auto decoded = win::decodeProxySnapshot(values->get<std::string>());
        if (!decoded)
            return false;
        m_proxy.adopt(std::move(decoded));
        return true;
    }
    // A journal from the "reg" backend knows only the flag and the server; what it does not know is kept
    // as it is now, so the restore leaves it alone.
    const auto enabled = snapshot.find("proxyEnabled");
    const auto server = snapshot.find("proxyServer");
    if (enabled == snapshot.end() || !enabled->is_boolean() || server == snapshot.end() ||
        !server->is_string())
        return false;
    win::ProxySnapshot known = win::readProxySnapshot();
    known.proxyEnable = win::dwordValue(enabled->get<bool>() ? 1 : 0);
    const std::string text = server->get<std::string>();
    if (!text.empty())
        known.proxyServer = win::stringValue(QString::fromStdString(text).toStdWString());
    m_proxy.adopt(std::move(known));
    return true;
}

QCoro::Task<bool> WinApiSystemProxy::pointsAt(int port)
{
    co_return win::WinSystemProxy::pointsAt(port);
}

} // namespace tarnvale
