#include "core/tunnel_supervisor.h"

#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

#include "core/http_client.h"
#include "core/system_proxy.h"

namespace tarnvale {

TunnelSupervisor::TunnelSupervisor(QObject* parent) : TunnelSupervisor(TunnelSeams{}, parent) {}

TunnelSupervisor::TunnelSupervisor(TunnelSeams seams, QObject* parent)
    : QObject(parent), m_seams(std::move(seams)), m_systemProxy(m_seams.systemProxy)
{
}

TunnelSupervisor::~TunnelSupervisor() = default;

// Interface first; the process supervision follows in the next change.
QCoro::Task<TunnelStartResult> TunnelSupervisor::start(ConfigBuilder, bool, QString, TrafficCallback,
                                                       CoreExitCallback, QString, int)
{
    throw std::logic_error("tunnel start is not built yet");
    co_return TunnelStartResult{};
}

QCoro::Task<> TunnelSupervisor::stop()
{
    m_activePort = 0;
    co_return;
}

QCoro::Task<ProxyVerification> TunnelSupervisor::verifyProxyTunnel(int)
{
    co_return ProxyVerification{QStringLiteral("not built yet"), 0, false};
}

QCoro::Task<int> TunnelSupervisor::measureTcpLatency(QString, int)
{
    co_return 999;
}

QCoro::Task<> TunnelSupervisor::ensureDesktopSystemProxy()
{
    co_return;
}

QCoro::Task<bool> TunnelSupervisor::detectAndroidTv()
{
    co_return false;
}

std::optional<OvpnFileChoice> TunnelSupervisor::readOvpnFile(const QString&)
{
    return std::nullopt;
}

bool TunnelSupervisor::proxyApplied() const
{
    return m_systemProxy && m_systemProxy->applied();
}

QString TunnelSupervisor::runDir() const
{
    return m_runDir ? m_runDir->path() : QString();
}

} // namespace tarnvale
