// The tunnel supervisor's TUN steps: the privilege check and the routing journal before the core starts,
// the probe through the tunnel device, and the repair after the core has gone.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include "core/http_client.h"
#include "core/tun_mode.h"
#include "core/tunnel_supervisor.h"
#include "core/tunnel_supervisor_detail.h"
#include "settings/deployment_settings.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {
constexpr int routingCommandLimitMs = 5000;
constexpr int tunRoutesLimitMs = 5000;
} // namespace

QString TunnelSupervisor::tunJournalPath() const
{
    return QFileInfo(proxyJournalPath()).absolutePath() + u"/tun_journal.json"_s;
}

QCoro::Task<std::optional<QString>> TunnelSupervisor::prepareTun(QString core)
{
    // Refused before anything changes: a core that cannot create the device would leave half a setup.
    if (std::optional<QString> missing = TunMode::missingPrivilege(core))
        co_return missing;
    const QStringList before = co_await TunMode::routingSnapshot(routingCommandLimitMs);
    TunMode::writeJournal(tunJournalPath(), before);
    co_return std::nullopt;
}

QCoro::Task<> TunnelSupervisor::repairTun()
{
    // The core removes its rules when it is told to stop; killed, or killed with the client, it cannot.
    const int removed = co_await TunMode::repairFromJournal(tunJournalPath(), routingCommandLimitMs);
    if (removed > 0)
        qCInfo(lcTunnel) << "TUN: removed" << removed << "rules and routes a stopped core left behind";
}

QCoro::Task<QString> TunnelSupervisor::verifyTunPath()
{
    // The core listens on its proxy port before its routing rules are in place; a connection opened in
    // between picks the old route and its source address, and never recovers.
    if (!co_await TunMode::waitForRoutes(tunRoutesLimitMs, routingCommandLimitMs))
        co_return QCoreApplication::translate("TunMode", "路由规则未生效");

    // A plain request, no proxy: the machine's routes must take it into the tunnel device.
    const TunnelTimings& timings = m_seams.timings;
    const QString probe = DeploymentSettings::current().probeHttpUrl;
    HttpClient client({.proxyRule = u"DIRECT"_s,
                       .connectTimeoutMs = timings.probeConnectMs,
                       .idleTimeoutMs = timings.probeIdleMs});
    QString error;
    try {
        HttpRequest request;
        request.url = QUrl(probe);
        request.openTimeoutMs = timings.probeOpenMs;
        request.responseTimeoutMs = timings.probeResponseMs;
        const HttpResponse response = co_await client.send(std::move(request));
        if (response.status < 200 || response.status > 399)
            error = u"HTTP %1"_s.arg(response.status);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what()).split(QLatin1Char('\n')).value(0);
    }
    client.close();
    co_return error;
}

} // namespace tarnvale
