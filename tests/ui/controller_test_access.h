#pragma once
// Puts a controller into the states the screens draw, without a tunnel, a backend or an updater behind it.

#include "services/controller/tarn_controller.h"

namespace tarnvale {

class TarnControllerTestAccess
{
public:
    explicit TarnControllerTestAccess(TarnController& controller) : m_c(controller) {}

    void setState(TunnelState state) { m_c.m_state = state; }
    void setStayConnected(bool stay) { m_c.m_stayConnected = stay; }
    void setConnectedSeconds(int seconds) { m_c.m_connectedSeconds = seconds; }
    void setRates(qint64 down, qint64 up)
    {
        m_c.m_downRate = down;
        m_c.m_upRate = up;
    }
    void setKeepAlive(bool enabled, int count, int heals)
    {
        m_c.m_keepAliveEnabled = enabled;
        m_c.m_keepAliveCount = count;
        m_c.m_healCount = heals;
    }
    void setBridge(const BridgeSettings& bridge) { m_c.m_bridge = bridge; }
    void setActiveLineId(const QString& id) { m_c.m_activeLineId = id; }
    void setLines(QList<VpnLine> lines) { m_c.m_lines = std::move(lines); }
    QList<VpnLine>& lines() { return m_c.m_lines; }
    void setLocalPort(int port) { m_c.m_localPort = port; }
    void setUpdate(UpdateStage stage, double progress, const QString& message)
    {
        m_c.m_updateStage = stage;
        m_c.m_updateProgress = progress;
        m_c.m_updateMessage = message;
    }
    void setUpdateInfo(std::optional<TarnUpdateInfo> info) { m_c.m_updateInfo = std::move(info); }
    // The line's last real-delay measurement failed with this text.
    void setLatencyFailure(const QString& id, const QString& error)
    {
        m_c.m_lineLatency.insert(id, QVariantMap{{QStringLiteral("error"), error}});
    }
    // A probe through the line answered in `ms` (a keep-alive pass, a connect).
    void lineAnswered(const QString& id, int ms) { m_c.noteLineAnswered(id, ms); }
    void notify() { m_c.notify(); }
    // A traffic sample through the path the core's stream takes.
    void traffic(qint64 down, qint64 up) { m_c.onTraffic(down, up); }

private:
    TarnController& m_c;
};

} // namespace tarnvale
