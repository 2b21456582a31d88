// The controller's connection doctor: one line's steps, streamed to the screens as they end.
#include <QLoggingCategory>

#include "core/doctor_connection.h"
#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

namespace tarnvale {

Q_LOGGING_CATEGORY(lcDoctor, "tarnvale.doctor")

namespace {

QVariantMap stepMap(const DoctorStep& step)
{
    return {{QStringLiteral("number"), step.number},
            {QStringLiteral("name"), step.name},
            {QStringLiteral("title"), step.title},
            {QStringLiteral("status"), DoctorStep::statusName(step.status)},
            {QStringLiteral("evidence"), step.evidence},
            {QStringLiteral("advice"), step.advice},
            {QStringLiteral("ms"), step.ms}};
}

} // namespace

QCoro::Task<bool> TarnController::diagnoseLine(QString id)
{
    const quint64 run = ++m_doctorRun;
    m_doctorSteps.clear();
    m_doctorRunning = true;
    m_doctorLineId = id;
    emit doctorChanged();

    DoctorInput input;
    const auto found =
        std::find_if(m_lines.cbegin(), m_lines.cend(), [&id](const VpnLine& line) { return line.id == id; });
    if (found != m_lines.cend())
        input.line = *found;
    else
        input.linkText = QString(); // step 1 reports the missing line as an unreadable one

    DoctorOptions options;
    options.corePath = m_supervisor->singBoxPath().value_or(QString());
    const DeploymentSettings& deployment = DeploymentSettings::current();
    options.probeUrl = deployment.probeHttpUrl.isEmpty() ? deployment.probeHttpsUrl : deployment.probeHttpUrl;
    options.probeTimeoutMs = m_timings.latencyTimeoutMs;
    options.localPort = m_bridge.lanPort;
    // The port the client itself holds is not "taken" by someone else.
    if (m_state == TunnelState::connected && m_localPort == m_bridge.lanPort)
        options.localPort = 0;

    const std::weak_ptr<int> alive = m_backendLife;
    bool passed = false;
    try {
        const std::shared_ptr<SystemProxy> proxy = co_await SystemProxy::forThisDesktop();
        if (alive.expired() || run != m_doctorRun)
            co_return false;
        options.systemProxyBackend = proxy ? proxy->backendName() : QString();
        // A named callback: GCC 12 destroys a converted temporary of an awaited call twice.
        const ConnectionDoctor::StepCallback onStep = [this, alive, run](const DoctorStep& step) {
            if (alive.expired() || run != m_doctorRun)
                return;
            m_doctorSteps.append(stepMap(step));
            emit doctorChanged();
        };
        const QList<DoctorStep> steps = co_await ConnectionDoctor::run(input, options, onStep);
        passed = ConnectionDoctor::passed(steps);
    } catch (const std::exception& e) {
        qCWarning(lcDoctor) << "doctor ended early:" << e.what();
    }
    if (alive.expired() || run != m_doctorRun)
        co_return passed;
    m_doctorRunning = false;
    emit doctorChanged();
    co_return passed;
}

QCoro::QmlTask TarnController::diagnoseLineQml(const QString& id)
{
    return diagnoseLine(id);
}

} // namespace tarnvale
