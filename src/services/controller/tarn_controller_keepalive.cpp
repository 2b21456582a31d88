// Keep-alive: the watchdog timer and its patrol pass (proxy re-applied, probe, restart, failover).

#include <QLoggingCategory>

#include <algorithm>

#include "core/tunnel_supervisor.h"
#include "services/controller/tarn_controller.h"

namespace tarnvale {

Q_LOGGING_CATEGORY(lcKeepAlive, "tarnvale.keepalive")

void TarnController::setKeepAliveEnabled(bool enabled)
{
    m_keepAliveEnabled = enabled;
    saveLocalPrefs();
    if (enabled && m_state == TunnelState::connected)
        startKeepAliveWatchdog();
    else if (!enabled)
        m_watchdogTimer.reset();
    syncTray();
    notify();
}

void TarnController::startKeepAliveWatchdog()
{
    if (!m_keepAliveEnabled) {
        m_watchdogTimer.reset();
        return;
    }
    replaceTimer(m_watchdogTimer, this, m_timings.watchdogMs, false, [this] { runKeepAlivePatrolOnce(); });
}

QCoro::Task<> TarnController::runKeepAlivePatrolOnce()
{
    if (!m_stayConnected || !m_keepAliveEnabled || m_patrolBusy || m_connectInFlight)
        co_return;
    m_patrolBusy = true;
    try {
        co_await patrolPass();
    } catch (const std::exception& e) {
        qCWarning(lcKeepAlive) << "patrol pass ended early:" << e.what();
    } catch (...) {
        qCWarning(lcKeepAlive) << "patrol pass ended early";
    }
    m_patrolBusy = false;
}

QCoro::Task<> TarnController::endAfterCoreExit()
{
    // Read before the stop, which forgets it.
    const QString reason = m_supervisor->coreExitReason();
    try {
        // Nothing is left claiming to be up: the proxy goes back, the clock and watchdog stop, the tray and
        // the screens follow the state.
        co_await disconnect();
    } catch (const std::exception& e) {
        qCWarning(lcKeepAlive) << "taking the tunnel down after the core ended failed:" << e.what();
    } catch (...) {
        qCWarning(lcKeepAlive) << "taking the tunnel down after the core ended failed";
    }
    m_lastMessage = reason.isEmpty() ? tr("核心进程异常退出，已断开连接，系统网络已恢复")
                                     : tr("核心进程异常退出（%1），已断开连接，系统网络已恢复").arg(reason);
    notify();
}

QCoro::Task<> TarnController::patrolPass()
{
    co_await m_supervisor->patrolDesktopSystemProxy();
    if (m_localPort < 1)
        co_return;

    // Through the probe inbound, which the core always sends through the tunnel; the mixed port follows
    // the user's rules and could reach the probe host directly. No probe inbound (no tunnel verified)
    // counts as a failed probe.
    const int probePort = m_supervisor->probePort();
    ProxyVerification probe;
    // Not a conditional expression around the co_await: GCC 12 destroys its result twice.
    if (probePort > 0)
        probe = co_await m_supervisor->verifyProxyTunnel(probePort);
    else
        probe.error = tr("隧道未建立");
    if (probe.ok) {
        const bool recovered = m_failStreak != 0;
        m_failStreak = 0;
        ++m_keepAliveCount;
        m_connectLatencyMs = probe.latencyMs;
        const QString exitId = activeExitLine().id;
        for (VpnLine& line : m_lines) {
            if (line.id == exitId) {
                line.pingMs = probe.latencyMs;
                break;
            }
        }
        noteLineAnswered(exitId, probe.latencyMs);
        // A pass that finds the tunnel as it was changes only the figures: every 20 s a full notification
        // would re-evaluate every screen and list and write the user's file again. The line's new pingMs
        // reaches the file with the next change; the screens read the exit line's figure from lineLatency.
        if (recovered)
            notify();
        else
            emit patrolChanged();
        co_return;
    }

    ++m_failStreak;

    if (m_failStreak >= 3) {
        const QString exitId = activeExitLine().id;
        QList<VpnLine> candidates;
        for (const VpnLine& line : enabledLines()) {
            if (!line.isOvpn() && !line.secret.isEmpty() && line.id != exitId &&
                line.id != m_bridge.entryId && line.pingMs < 500 && latencyError(line.id).isEmpty())
                candidates.append(line);
        }
        // Stable, so equal latencies keep the order of the line list.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const VpnLine& a, const VpnLine& b) { return a.pingMs < b.pingMs; });
        if (!candidates.isEmpty()) {
            const VpnLine& next = candidates.first();
            if (m_bridge.enabled)
                m_bridge.exitId = next.id;
            else
                m_activeLineId = next.id;
            m_failStreak = 0;
            ++m_healCount;
            const QString nextName = next.name;
            if (co_await connect()) {
                m_lastMessage = tr("后台保活：原出口响应超时，已自动切换至 %1").arg(nextName);
                notify();
                co_return;
            }
        }
    }

    if (m_failStreak >= 2) {
        ++m_healCount;
        if (co_await connect()) {
            m_failStreak = 0;
            m_lastMessage = tr("后台保活：检测到网络波动，隧道已自动重连恢复");
            notify();
        }
    }
}

} // namespace tarnvale
