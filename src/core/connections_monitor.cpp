/*
 * Polls the core's HTTP API on loopback and feeds the answers to a ConnectionsModel. A timer,
 * running only while watched, calls refresh; the two close methods share sendDelete, which
 * refreshes afterwards even when the request failed. Tasks can outlive the monitor, so after a
 * request they test a weak pointer to m_life before they touch any member.
 */
#include "core/connections_monitor.h"

#include <QLoggingCategory>
#include <QUrl>

#include "core/http_client.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

Q_LOGGING_CATEGORY(lcConnections, "tarnvale.connections")

constexpr int connectLimitMs = 1000;
constexpr int replyLimitMs = 2000;
// Thousands of open connections still fit; a larger answer is not a real one.
constexpr qint64 answerLimitBytes = 16 << 20;

HttpRequest apiRequest(const ConnectionsEndpoint& endpoint, QByteArray method, const QString& path)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = QUrl(u"http://127.0.0.1:%1%2"_s.arg(endpoint.port).arg(path));
    request.headers.append({"Authorization", "Bearer " + endpoint.secret.toUtf8()});
    request.responseTimeoutMs = replyLimitMs;
    request.totalTimeoutMs = 2 * replyLimitMs;
    request.maxBodyBytes = answerLimitBytes;
    return request;
}

} // namespace

ConnectionsMonitor::ConnectionsMonitor(EndpointSource endpoint, int intervalMs, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)),
      m_client(std::make_shared<HttpClient>(HttpClientOptions{
          .proxyRule = u"DIRECT"_s, .connectTimeoutMs = connectLimitMs, .idleTimeoutMs = replyLimitMs}))
{
    m_timer.setInterval(intervalMs);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
}

ConnectionsMonitor::~ConnectionsMonitor()
{
    // Running tasks hold their own reference to the client, so dropping m_client would not end it;
    // it is closed explicitly.
    m_client->close();
}

void ConnectionsMonitor::setWatched(bool watched)
{
    if (watched == m_timer.isActive())
        return;
    if (watched) {
        m_timer.start();
        // The timer first fires after a full interval, so the rows are brought up to date at once.
        refresh();
    } else {
        m_timer.stop();
    }
}

QCoro::Task<bool> ConnectionsMonitor::refresh()
{
    const ConnectionsEndpoint endpoint = m_endpoint ? m_endpoint() : ConnectionsEndpoint{};
    if (endpoint.port <= 0) {
        // The rows are emptied even while an older request is still out; the port comparison below
        // then drops its late answer if the port still differs.
        m_model.update({}, QDateTime::currentDateTime());
        co_return true;
    }
    // A slow answer is not asked again on top of itself.
    if (m_refreshing)
        co_return false;
    m_refreshing = true;
    // Both copies are for the time after the wait: the weak pointer tells whether the monitor
    // still exists, and the client stays alive until send is done.
    const std::weak_ptr<int> alive = m_life;
    const std::shared_ptr<HttpClient> client = m_client;
    std::optional<QList<ConnectionInfo>> rows;
    try {
        const HttpResponse response = co_await client->send(apiRequest(endpoint, "GET", u"/connections"_s));
        if (response.status == 200 && !response.truncated)
            rows = parseConnections(response.body);
        else
            qCDebug(lcConnections) << "connections answered" << response.status;
    } catch (const HttpError& e) {
        if (e.kind() != HttpError::Kind::closed)
            qCDebug(lcConnections) << "connections not reachable:" << e.message();
    } catch (...) {
    }
    if (alive.expired())
        co_return false;
    // Every caught error also comes through here; if the flag stayed set, no later refresh would
    // ask again.
    m_refreshing = false;
    // The tunnel may have gone down while the answer was on its way.
    if (m_endpoint && m_endpoint().port != endpoint.port)
        co_return false;
    if (rows)
        m_model.update(*rows, QDateTime::currentDateTime());
    co_return rows.has_value();
}

QCoro::Task<bool> ConnectionsMonitor::closeConnection(QString id)
{
    if (id.isEmpty())
        co_return false;
    // The id comes from the core's answer; encoded, it can only ever name one connection.
    co_return co_await sendDelete(u"/connections/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

QCoro::Task<bool> ConnectionsMonitor::closeAllConnections()
{
    co_return co_await sendDelete(u"/connections"_s);
}

QCoro::Task<bool> ConnectionsMonitor::sendDelete(QString path)
{
    const ConnectionsEndpoint endpoint = m_endpoint ? m_endpoint() : ConnectionsEndpoint{};
    if (endpoint.port <= 0)
        co_return false;
    const std::weak_ptr<int> alive = m_life;
    const std::shared_ptr<HttpClient> client = m_client;
    bool ok = false;
    try {
        const HttpResponse response = co_await client->send(apiRequest(endpoint, "DELETE", path));
        ok = response.status >= 200 && response.status < 300;
        if (!ok)
            qCWarning(lcConnections) << "closing a connection was refused:" << response.status;
    } catch (const HttpError& e) {
        qCWarning(lcConnections) << "closing a connection failed:" << e.message();
    } catch (...) {
    }
    if (alive.expired())
        co_return false;
    // The outcome of the refresh is ignored, since ok speaks of the close alone. Only that local
    // is read afterwards, because the monitor may be gone by then.
    co_await refresh();
    co_return ok;
}

} // namespace tarnvale
