// The tunnel supervisor's probes: connectivity through the local proxy, TCP latency, endpoint liveness.
#include "core/tunnel_supervisor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <exception>

#include "core/http_client.h"
#include "core/tunnel_supervisor_detail.h"
#include "settings/deployment_settings.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

// A connectivity check answers with an empty body; a few kilobytes are plenty to tell an answer came,
// and nothing a probe host sends can make the client read more.
constexpr qint64 probeBodyLimitBytes = 4 * 1024;

} // namespace

QCoro::Task<ProxyVerification> TunnelSupervisor::verifyProxyTunnel(int port)
{
    // The client reads an unusable proxy rule as a direct connection: a probe must never go around.
    if (port < 1 || port > 65535)
        co_return ProxyVerification{QCoreApplication::translate("TunnelSupervisor", "本地代理端口无效"), 0,
                                    false};
    const TunnelTimings& timings = m_seams.timings;
    const DeploymentSettings& deployment = DeploymentSettings::current();
    const QStringList probes{deployment.probeHttpsUrl, deployment.probeHttpUrl};
    QString lastError;
    if (!m_probeSession)
        m_probeSession = std::make_shared<HttpSession>();
    // A named value, copied into each client: GCC 12 has destroyed aggregate temporaries of a coroutine
    // twice, and one holding the session's shared pointer then frees the session under its owner.
    HttpClientOptions options;
    options.proxyRule = u"PROXY 127.0.0.1:%1"_s.arg(port);
    options.connectTimeoutMs = timings.probeConnectMs;
    options.idleTimeoutMs = timings.probeIdleMs;
    options.session = m_probeSession;
    for (const QString& probe : probes) {
        HttpClient client(options);
        QElapsedTimer stopwatch;
        stopwatch.start();
        try {
            HttpRequest request;
            request.url = QUrl(probe);
            // Every probe goes the whole way on a connection of its own, never on one kept from the last.
            request.headers.append({QByteArray("Connection"), QByteArray("close")});
            request.openTimeoutMs = timings.probeOpenMs;
            request.responseTimeoutMs = timings.probeResponseMs;
            request.totalTimeoutMs = timings.probeTotalMs;
            request.maxBodyBytes = probeBodyLimitBytes;
            const HttpResponse response = co_await client.send(std::move(request));
            const qint64 elapsed = stopwatch.elapsed();
            client.close();
            if (response.status == 204 || (response.status >= 200 && response.status <= 399))
                co_return ProxyVerification{QString(), int(std::clamp<qint64>(elapsed, 12, 9999)), true};
            lastError = u"HTTP %1"_s.arg(response.status);
        } catch (const HttpError& e) {
            client.close();
            switch (e.kind()) {
            case HttpError::Kind::timeout:
                lastError = QCoreApplication::translate("TunnelSupervisor", "远端响应超时");
                break;
            case HttpError::Kind::socket:
                lastError = e.message().trimmed().isEmpty()
                                ? QCoreApplication::translate("TunnelSupervisor", "连接被重置")
                                : e.message();
                break;
            case HttpError::Kind::tls:
                lastError = QCoreApplication::translate("TunnelSupervisor", "TLS 握手失败");
                break;
            default:
                lastError = e.message().split(QLatin1Char('\n')).value(0);
                break;
            }
        } catch (const std::exception& e) {
            client.close();
            lastError = QString::fromUtf8(e.what()).split(QLatin1Char('\n')).value(0);
        }
    }
    co_return ProxyVerification{lastError, 0, false};
}

QCoro::Task<int> TunnelSupervisor::measureTcpLatency(QString host, int port)
{
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535)
        co_return 999;
    QElapsedTimer stopwatch;
    stopwatch.start();
    const bool connected = co_await detail::connectWithin(host, port, m_seams.timings.latencyConnectMs);
    const qint64 elapsed = stopwatch.elapsed();
    if (!connected)
        co_return 999;
    co_return int(std::clamp<qint64>(elapsed, 8, 999));
}

QCoro::Task<bool> TunnelSupervisor::isProxyEndpointAlive(QString host, int port)
{
    if (host.isEmpty() || port <= 0 || port > 65535)
        co_return false;
    if ((host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost")) && port == m_activePort)
        co_return false;
    co_return co_await detail::connectWithin(host, port, m_seams.timings.aliveConnectMs);
}

} // namespace tarnvale
