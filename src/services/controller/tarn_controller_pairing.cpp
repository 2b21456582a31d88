// The controller's device list and the TV's pairing with a phone: a code registered with the backend,
// polled until a phone approves it, and a local code when the backend cannot be reached.

#include "services/controller/backend_answer.h"
#include "services/controller/tarn_controller.h"

namespace tarnvale {

// ----- devices -----

void TarnController::removeDevice(const QString& id)
{
    m_devices.removeIf([&id](const DeviceSession& device) { return device.id == id; });
    notify();
}

// ----- TV pairing -----

void TarnController::cancelPairPolling()
{
    if (!m_pairPollTimer)
        return;
    m_pairPollTimer->stop();
    // A tick may be what led here; the timer goes once its signal has returned.
    m_pairPollTimer.release()->deleteLater();
}

QCoro::Task<bool> TarnController::startTvPairing()
{
    const std::weak_ptr<int> alive = m_backendLife;
    cancelPairPolling();
    try {
        ordered_json body = ordered_json::object();
        body["tvName"] = "Tarnvale 客厅电视";
        const BackendAnswer reply =
            co_await backendCall("POST", QStringLiteral("/api/tv/pair/start"), std::move(body), false, 1800);
        if (alive.expired())
            co_return false;
        const ordered_json answer = decodeBackendObject(reply.body);
        if (isTrue(answer, "ok")) {
            m_pairCode = json_coerce::text(answer, "code");
            notify();
            replaceTimer(m_pairPollTimer, this, m_timings.pairPollMs, false, [this] { pollTvPairOnce(); });
            co_return true;
        }
    } catch (const std::exception& e) {
        qCDebug(lcBackend) << "pairing start failed, showing a local code:" << e.what();
    }
    if (alive.expired())
        co_return false;
    // Not registered anywhere: the user sees a code, and no polling starts.
    m_pairCode = localPairCode(QTime::currentTime());
    notify();
    co_return false;
}

QCoro::QmlTask TarnController::startTvPairingQml()
{
    return [](TarnController* self) -> QCoro::Task<QString> {
        const std::weak_ptr<int> alive = self->m_backendLife;
        const bool registered = co_await self->startTvPairing();
        if (alive.expired() || registered)
            co_return QString();
        co_return tr("配对码未能向后台登记，手机暂时无法用它配对，请检查网络后重试");
    }(this);
}

QCoro::Task<> TarnController::pollTvPairOnce()
{
    if (m_pairCode.isEmpty())
        co_return;
    const std::weak_ptr<int> alive = m_backendLife;
    try {
        const BackendAnswer reply = co_await backendCall(
            "GET", QStringLiteral("/api/tv/pair/poll?code=") + m_pairCode, std::nullopt, false, 1500);
        if (alive.expired())
            co_return;
        const ordered_json answer = decodeBackendObject(reply.body);
        const ordered_json* status = member(answer, "status");
        const ordered_json* token = member(answer, "token");
        if (!status || *status != "approved" || !token || token->is_null())
            co_return;
        cancelPairPolling();
        m_token = json_coerce::textForm(*token);
        m_pairCode.clear();
        // The screen drops the code now, even when the bootstrap below fails.
        notify();
        co_await fetchBootstrapWithToken();
    } catch (const std::exception& e) {
        qCDebug(lcBackend) << "pairing poll failed:" << e.what();
    }
}

} // namespace tarnvale
