// Connection orchestration: the single-flight connect, one start attempt, the clock, the traffic and
// core-exit callbacks, disconnect, the one-button toggle, the hot reload and the tray summary.

#include <QLoggingCategory>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <vector>

#include "core/engine_errors.h"
#include "core/protocol_engine.h"
#include "core/tunnel_supervisor.h"
#include "services/controller/tarn_controller.h"

namespace tarnvale {

Q_LOGGING_CATEGORY(lcConnect, "tarnvale.connect")

namespace detail {

// The pending result of the running connect attempt, shared by every caller of connect().
class ConnectFlight
{
public:
    // Holds a plain pointer: the awaiting coroutine keeps the flight alive, and a temporary with a
    // non-trivial destructor inside co_await is destroyed twice by some compilers.
    struct Awaiter
    {
        ConnectFlight* flight;
        [[nodiscard]] bool await_ready() const noexcept { return flight->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) { flight->m_waiters.push_back(waiter); }
        [[nodiscard]] bool await_resume() const noexcept { return flight->m_value; }
    };

    void finish(bool value)
    {
        m_done = true;
        m_value = value;
        // A resumed caller may start the next flight; it never adds itself to this one.
        const std::vector<std::coroutine_handle<>> waiters = std::move(m_waiters);
        m_waiters.clear();
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

private:
    bool m_done = false;
    bool m_value = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace detail

namespace {

// An OpenVPN line keeps its user name in params "authUser" and its password as the secret (the import
// puts a placeholder there, which only counts once a user name is set).
OpenVpnCredentials openVpnCredentials(const VpnLine& line)
{
    const QString user = json_coerce::text(line.params, "authUser");
    if (user.isEmpty())
        return {};
    return OpenVpnCredentials{user, line.secret};
}

bool hasCredentials(const VpnLine& line)
{
    return line.isOvpn() || !line.secret.trimmed().isEmpty();
}
} // namespace

// ----- single flight -----

QCoro::Task<bool> TarnController::connect()
{
    std::shared_ptr<detail::ConnectFlight> flight = m_connectInFlight;
    if (flight) {
        m_reconnectQueued = true;
    } else {
        flight = std::make_shared<detail::ConnectFlight>();
        m_connectInFlight = flight;
        runConnectFlight(flight);
    }
    const bool ok = co_await detail::ConnectFlight::Awaiter{flight.get()};
    co_return ok;
}

QCoro::Task<> TarnController::runConnectFlight(std::shared_ptr<detail::ConnectFlight> flight)
{
    bool ok = false;
    try {
        ok = co_await connectInternal();
    } catch (const std::exception& e) {
        qCWarning(lcConnect) << "connect attempt failed:" << e.what();
    }
    // Cleared before the callers resume, so one of them may start the next attempt at once.
    if (m_connectInFlight == flight)
        m_connectInFlight.reset();
    flight->finish(ok);
}

QCoro::Task<bool> TarnController::connectInternal()
{
    const VpnLine exitLine = activeExitLine();
    if (!hasCredentials(exitLine)) {
        m_lastMessage = tr("连接失败：%1 缺少节点凭据，请同步后台或导入新线路").arg(exitLine.name);
        m_state = TunnelState::disconnected;
        m_lastConnectFailed = true;
        notify();
        co_return false;
    }
    if (m_bridge.enabled) {
        const VpnLine entryLine = activeEntryLine();
        if (!hasCredentials(entryLine)) {
            m_lastMessage = tr("连接失败：中转节点 %1 缺少凭据").arg(entryLine.name);
            m_state = TunnelState::disconnected;
            m_lastConnectFailed = true;
            notify();
            co_return false;
        }
    }

    m_state = TunnelState::connecting;
    m_downRate = 0;
    m_upRate = 0;
    notify();

    const quint64 disconnectsBefore = m_disconnectCount;
    QPointer<TarnController> self(this);
    // Built when the supervisor asks, from the values of that moment.
    auto buildConfig = [self](int mixedPort, int controllerPort, const QString& clashSecret,
                              int probePort) -> QString {
        if (!self)
            throw StateError(tr("暂无可用线路"));
        SingBoxConfigInputs inputs;
        inputs.autoDetectInterface = true;
        inputs.bridge = self->m_bridge;
        inputs.controllerPort = controllerPort;
        inputs.controllerSecret = clashSecret;
        inputs.customRules = self->m_customRules;
        inputs.finalAction = self->m_finalAction;
        inputs.lines = self->m_lines;
        inputs.mixedPort = mixedPort;
        inputs.probePort = probePort;
        inputs.routeMode = self->m_routeMode;
        inputs.groups = self->m_groups;
        inputs.activeLineId = self->m_activeLineId;
        inputs.tun = self->m_tunMode;
        inputs.coreDebugLog = self->m_coreDebugLog;
        return ProtocolEngine::buildSingBoxConfigJson(inputs);
    };
    auto onTraffic = [self](qint64 down, qint64 up) {
        if (self)
            self->onTraffic(down, up);
    };
    auto onCoreExit = [self] {
        if (self)
            self->onCoreExit();
    };

    // The OpenVPN line of this start: the exit, or the bridge's entry (whose device then carries the exit's
    // connection to its server).
    VpnLine ovpnLine = exitLine;
    if (!ovpnLine.isOvpn() && m_bridge.enabled && activeEntryLine().isOvpn())
        ovpnLine = activeEntryLine();
    const bool isOvpn = ovpnLine.isOvpn();
    m_supervisor->setTunMode(m_tunMode);
    if (isOvpn)
        m_supervisor->setOpenVpnCredentials(openVpnCredentials(ovpnLine));

    // Arguments as named values: GCC 12 destroys a temporary with a destructor inside a co_await
    // expression twice, and a copied profile text then released the line's own text under it.
    const QString ovpnContent = isOvpn ? ovpnLine.ovpnContent : QString();
    TunnelStartResult result;
    bool threw = false;
    try {
        result =
            co_await m_supervisor->start(std::move(buildConfig), isOvpn, ovpnLine.host, std::move(onTraffic),
                                         std::move(onCoreExit), ovpnContent, m_bridge.lanPort);
    } catch (const EngineError& e) {
        threw = true;
        result.message = e.message();
    } catch (const std::exception& e) {
        threw = true;
        result.message = tr("连接失败：%1").arg(QString::fromUtf8(e.what()));
    }
    if (threw) {
        // A start that ends with an error may leave its run folder or OpenVPN behind, and the previous
        // core is already gone: bring everything down as a failed start would.
        result.ok = false;
        try {
            co_await m_supervisor->stop();
        } catch (...) {
        }
    }

    if (m_disconnectCount != disconnectsBefore) {
        // disconnect() ran while this attempt was under way; it has the last word.
        if (result.ok) {
            try {
                co_await m_supervisor->stop();
            } catch (...) {
            }
        }
        // A connect asked for after that disconnect still gets its attempt.
        if (m_reconnectQueued) {
            m_reconnectQueued = false;
            const bool again = co_await connectInternal();
            co_return again;
        }
        co_return false;
    }

    m_lastMessage = result.message;
    if (result.ok) {
        m_stayConnected = true;
        m_failStreak = 0;
        m_state = TunnelState::connected;
        m_lastConnectFailed = false;
        m_localPort = result.port;
        m_connectLatencyMs = result.latencyMs;
        if (result.latencyMs > 0) {
            for (VpnLine& line : m_lines) {
                if (line.id == exitLine.id) {
                    line.pingMs = result.latencyMs;
                    break;
                }
            }
            noteLineAnswered(exitLine.id, result.latencyMs);
        }
        m_clockTick.start();
        replaceTimer(m_clockTimer, this, m_timings.clockMs, false, [this] {
            // On its own (the samples stopped): back to the plain pace.
            if (m_clockTimer && m_clockTimer->interval() != m_timings.clockMs)
                m_clockTimer->start(m_timings.clockMs);
            m_clockTick.restart();
            ++m_connectedSeconds;
            emit clockChanged();
        });
        startKeepAliveWatchdog();
        syncTray();
        startHeartbeat();
        notify();
        if (m_reconnectQueued) {
            m_reconnectQueued = false;
            const bool again = co_await connectInternal();
            co_return again;
        }
        co_return true;
    }

    m_clockTimer.reset();
    if (!m_stayConnected)
        m_watchdogTimer.reset();
    m_lastConnectFailed = true;
    m_state = TunnelState::disconnected;
    m_connectedSeconds = 0;
    m_downRate = 0;
    m_upRate = 0;
    syncTray();
    notify();
    co_return false;
}

// ----- callbacks -----

void TarnController::onTraffic(qint64 down, qint64 up)
{
    m_downRate = down;
    m_upRate = up;
    addTrafficBytes(down, up);
    // While samples come, the clock ticks with them, so that the rates and the clock change in one frame
    // rather than two each second: a sample at least three quarters of a tick after the last one ticks
    // it, and every sample pushes the clock's own tick to a quarter past the next sample's time.
    if (m_clockTimer && m_clockTimer->isActive()) {
        const int quarter = m_timings.clockMs / 4;
        if (m_clockTick.elapsed() >= m_timings.clockMs - quarter) {
            m_clockTick.restart();
            ++m_connectedSeconds;
            emit clockChanged();
        }
        m_clockTimer->start(m_timings.clockMs + quarter);
    }
    emit ratesChanged();
}

void TarnController::onCoreExit()
{
    if (m_stayConnected && !m_keepAliveEnabled && !m_connectInFlight) {
        endAfterCoreExit();
        return;
    }
    if (!m_stayConnected || !m_keepAliveEnabled || m_connectInFlight)
        return;
    ++m_healCount;
    m_lastMessage = tr("后台保活：核心进程异常退出，正在毫秒级自动拉起...");
    notify();
    // A disconnect during the pause cancels the restart, even when a new connect follows it at once.
    const quint64 disconnects = m_disconnectCount;
    QTimer::singleShot(m_timings.coreRestartDelayMs, this, [this, disconnects] {
        if (m_stayConnected && m_disconnectCount == disconnects)
            connect();
    });
}

// ----- disconnect, toggle, pick a line -----

void TarnController::stopTunnelTimers()
{
    m_watchdogTimer.reset();
    m_clockTimer.reset();
}

QCoro::Task<> TarnController::disconnect()
{
    ++m_disconnectCount;
    m_stayConnected = false;
    m_reconnectQueued = false;
    m_failStreak = 0;
    stopTunnelTimers();
    try {
        co_await m_supervisor->stop();
    } catch (const std::exception& e) {
        qCWarning(lcConnect) << "stopping the tunnel failed:" << e.what();
    }
    m_state = TunnelState::disconnected;
    m_lastConnectFailed = false;
    m_connectedSeconds = 0;
    m_downRate = 0;
    m_upRate = 0;
    // Only a proxy that is back as the user had it makes the network "restored".
    const QString proxyProblem = m_supervisor->proxyProblem();
    m_lastMessage = proxyProblem.isEmpty() ? tr("已断开连接，系统网络已恢复")
                                           : tr("已断开连接，但系统代理未能恢复（%1）").arg(proxyProblem);
    syncTray();
    startHeartbeat();
    notify();
}

QCoro::Task<bool> TarnController::toggleTunnel()
{
    if (m_state == TunnelState::connecting)
        co_return false;
    if (m_state == TunnelState::connected) {
        co_await disconnect();
        co_return false;
    }
    const bool ok = co_await connect();
    co_return ok;
}

QCoro::Task<bool> TarnController::connectToLine(QString id)
{
    // No notification before the connect: its own notifications follow.
    chooseLine(id);
    const bool ok = co_await connect();
    co_return ok;
}

QCoro::QmlTask TarnController::connectQml()
{
    return connect();
}
QCoro::QmlTask TarnController::disconnectQml()
{
    return disconnect();
}
QCoro::QmlTask TarnController::toggleTunnelQml()
{
    return toggleTunnel();
}
QCoro::QmlTask TarnController::connectToLineQml(const QString& id)
{
    return connectToLine(id);
}

// ----- hot reload, heartbeat, tray -----

QCoro::Task<> TarnController::hotReloadIfConnected()
{
    if (m_state == TunnelState::connected || m_connectInFlight)
        co_await connect();
}

void TarnController::startHotReload()
{
    hotReloadIfConnected();
}

// ----- TUN mode -----

void TarnController::setTunMode(bool on)
{
    if (m_tunMode == on)
        return;
    m_tunMode = on;
    notify();
    startHotReload();
}

// ----- OpenVPN credentials -----

bool TarnController::setOvpnCredentials(const QString& lineId, const QString& user, const QString& password)
{
    for (VpnLine& line : m_lines) {
        if (line.id != lineId || !line.isOvpn())
            continue;
        if (!line.params.is_object())
            line.params = ordered_json::object();
        line.params["authUser"] = user.toStdString();
        line.secret = password;
        notify();
        return true;
    }
    return false;
}

bool TarnController::lineNeedsOvpnCredentials(const QString& lineId) const
{
    for (const VpnLine& line : m_lines) {
        if (line.id == lineId)
            return line.isOvpn() && OpenVpnProcess::needsCredentials(line.ovpnContent);
    }
    return false;
}

} // namespace tarnvale
