// The controller's latency pass: real delay of every line through the core, streamed into the line list.
#include <QLoggingCategory>

#include "core/latency_tester.h"
#include "core/tunnel_supervisor.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

namespace tarnvale {

Q_LOGGING_CATEGORY(lcLatencyPass, "tarnvale.latency.pass")

namespace {

// A failed line keeps a figure that every older consumer of pingMs reads as unusable (failover takes
// lines below 500 only, the television shell shows maintenance from 500 up); screens show the failure
// text instead of it.
constexpr int failedPingMs = 999;

QString probeUrlForLatency()
{
    const DeploymentSettings& deployment = DeploymentSettings::current();
    // The plain probe: a TLS handshake with the probe host would add itself to every figure.
    return deployment.probeHttpUrl.isEmpty() ? deployment.probeHttpsUrl : deployment.probeHttpUrl;
}

} // namespace

QCoro::Task<> TarnController::pingAllLines()
{
    // The pass measures the lines present when it started; a line imported meanwhile waits for the next
    // pass, and a line removed or changed meanwhile gets no result.
    const QList<VpnLine> targets = m_lines;
    LatencyOptions options;
    options.corePath = m_supervisor->singBoxPath().value_or(QString());
    options.probeUrl = probeUrlForLatency();
    options.timeoutMs = m_timings.latencyTimeoutMs;

    ++m_latencyPasses;
    emit latencyChanged();
    const std::weak_ptr<int> alive = m_backendLife;
    const auto apply = [this, alive, targets](const LatencyResult& result) {
        if (alive.expired())
            return;
        const auto target = std::find_if(targets.begin(), targets.end(),
                                         [&result](const VpnLine& line) { return line.id == result.id; });
        if (target == targets.end())
            return;
        for (VpnLine& line : m_lines) {
            if (line.id != target->id || line.host != target->host || line.port != target->port)
                continue;
            if (result.ok()) {
                line.pingMs = result.ms;
                m_lineLatency.insert(line.id, QVariantMap{{QStringLiteral("ms"), result.ms}});
            } else {
                line.pingMs = failedPingMs;
                m_lineLatency.insert(
                    line.id,
                    QVariantMap{{QStringLiteral("error"), result.error},
                                {QStringLiteral("kind"), LatencyTester::latencyFailureName(result.failure)}});
            }
            emit latencyChanged();
            break;
        }
    };
    try {
        // A named callback: GCC 12 destroys a converted temporary of an awaited call twice.
        const LatencyTester::ResultCallback onResult = apply;
        co_await LatencyTester::measure(targets, options, onResult);
    } catch (const std::exception& e) {
        qCWarning(lcLatencyPass) << "latency pass ended early:" << e.what();
    }
    if (alive.expired())
        co_return;
    --m_latencyPasses;
    emit latencyChanged();
    notify();
}

QCoro::QmlTask TarnController::pingAllLinesQml()
{
    return pingAllLines();
}

QString TarnController::latencyError(const QString& id) const
{
    return m_lineLatency.value(id).toMap().value(QStringLiteral("error")).toString();
}

void TarnController::noteLineAnswered(const QString& id, int ms)
{
    if (ms <= 0)
        return;
    const QVariantMap entry{{QStringLiteral("ms"), ms}};
    if (m_lineLatency.value(id).toMap() == entry)
        return;
    m_lineLatency.insert(id, entry);
    emit latencyChanged();
}

} // namespace tarnvale
