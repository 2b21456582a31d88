#include "core/http_client.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

struct ProxyChoice
{
    std::optional<QNetworkProxy> proxy; // none = direct
    bool directFallback = false;
};

// The first part of a rule, "PROXY host:port"; none for anything else (the rule then goes direct). Read by
// hand: the first client is made before the window's first frame, and a regular expression would compile
// (and load its compiler) for this one line.
std::optional<QNetworkProxy> parseProxyPart(QStringView part)
{
    static constexpr QLatin1StringView keyword("PROXY");
    if (!part.startsWith(keyword, Qt::CaseInsensitive) || part.size() == keyword.size() ||
        !part.at(keyword.size()).isSpace())
        return std::nullopt;
    const QStringView address = part.mid(keyword.size()).trimmed();
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    const QStringView host = address.left(colon);
    const QStringView digits = address.mid(colon + 1);
    if (std::any_of(host.begin(), host.end(), [](QChar c) { return c.isSpace() || c == u';'; }))
        return std::nullopt;
    if (digits.isEmpty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const int port = digits.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return QNetworkProxy(QNetworkProxy::HttpProxy, host.toString(), quint16(port));
}

ProxyChoice parseProxyRule(const QString& rule)
{
    ProxyChoice choice;
    const QStringList parts = rule.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (i == 0) {
            choice.proxy = parseProxyPart(part);
            if (!choice.proxy)
                return {};
        } else if (part.compare(QLatin1String("DIRECT"), Qt::CaseInsensitive) == 0) {
            choice.directFallback = true;
        }
    }
    return choice;
}

// Errors that Qt derives from an HTTP status: the reply still is a response.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
           error == QNetworkReply::ProxyAuthenticationRequiredError;
}

bool isProxyUnreachable(QNetworkReply::NetworkError error)
{
    // Through an HTTP proxy the only connection made before the request is sent goes to the proxy, and Qt
    // reports its refusal as a plain refused connection.
    return error == QNetworkReply::ProxyConnectionRefusedError ||
           error == QNetworkReply::ConnectionRefusedError ||
           error == QNetworkReply::ProxyConnectionClosedError || error == QNetworkReply::ProxyNotFoundError ||
           error == QNetworkReply::ProxyTimeoutError;
}

HttpError errorOf(QNetworkReply::NetworkError error, const QString& text)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpError(HttpError::Kind::timeout, text);
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError(HttpError::Kind::tls, text);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpError(HttpError::Kind::socket, text);
    default:
        return HttpError(HttpError::Kind::other, text);
    }
}

enum class Phase { opening, awaitingHead, readingBody };

std::shared_ptr<QNetworkAccessManager> makeManager(const std::optional<QNetworkProxy>& proxy)
{
    auto manager = std::make_shared<QNetworkAccessManager>();
    manager->setProxy(proxy ? *proxy : QNetworkProxy(QNetworkProxy::NoProxy));
    return manager;
}

constexpr qint64 streamReadBufferBytes = 1 << 20;

} // namespace

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpError::HttpError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
{
}

struct HttpSession::Impl
{
    static constexpr qsizetype maxManagers = 4;
    QList<QPair<QString, std::shared_ptr<QNetworkAccessManager>>> entries; // most recently used last
};

HttpSession::HttpSession() : m_impl(std::make_unique<Impl>()) {}

HttpSession::~HttpSession() = default;

std::shared_ptr<QNetworkAccessManager> HttpSession::managerFor(const std::optional<QNetworkProxy>& proxy)
{
    const QString key = proxy ? proxy->hostName() + u':' + QString::number(proxy->port()) : u"DIRECT"_s;
    auto& entries = m_impl->entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].first == key) {
            entries.move(i, entries.size() - 1);
            return entries.last().second;
        }
    }
    entries.append({key, makeManager(proxy)});
    if (entries.size() > Impl::maxManagers)
        entries.removeFirst();
    return entries.last().second;
}

struct HttpClient::Impl
{
    HttpClientOptions options;
    ProxyChoice proxy;
    std::shared_ptr<QNetworkAccessManager> manager;
    std::shared_ptr<QNetworkAccessManager> directManager; // only for "; DIRECT" fallbacks
    QList<QPointer<QNetworkReply>> inFlight;
    bool closed = false;

    QNetworkAccessManager* managerFor(bool direct)
    {
        auto& slot = direct ? directManager : manager;
        if (!slot) {
            const std::optional<QNetworkProxy> wanted = direct ? std::nullopt : proxy.proxy;
            slot = options.session ? options.session->managerFor(wanted) : makeManager(wanted);
        }
        return slot.get();
    }

    void abortAll()
    {
        // The abort is queued: aborting resumes the awaiting coroutine, which must not end (and free the
        // callbacks it owns) while one of those callbacks is still running and called close(). An aborted
        // reply takes its connection down with it; a manager of this client's own drops its idle ones
        // too, a session's stays for the session's other clients.
        const auto replies = std::exchange(inFlight, {});
        for (const auto& reply : replies) {
            if (reply)
                QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
        if (options.session)
            return;
        for (auto* m : {manager.get(), directManager.get()}) {
            if (m)
                m->clearConnectionCache();
        }
    }
};

HttpClient::HttpClient(HttpClientOptions options) : m_impl(std::make_shared<Impl>())
{
    m_impl->options = std::move(options);
    m_impl->proxy = parseProxyRule(m_impl->options.proxyRule);
}

HttpClient::~HttpClient()
{
    close();
}

void HttpClient::close()
{
    m_impl->closed = true;
    m_impl->abortAll();
}

bool HttpClient::isClosed() const
{
    return m_impl->closed;
}

const HttpClientOptions& HttpClient::options() const
{
    return m_impl->options;
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaders headers)
{
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    co_return co_await send(std::move(request));
}

namespace {

struct Attempt
{
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    bool sent = false;
    QNetworkReply::NetworkError qtError = QNetworkReply::NoError;
};

int tightest(int a, int b)
{
    if (a <= 0)
        return b;
    if (b <= 0)
        return a;
    return std::min(a, b);
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    auto impl = m_impl; // the coroutine outlives nothing it does not own
    const bool mayFallBack = impl->proxy.proxy.has_value() && impl->proxy.directFallback;

    for (int round = 0; round < (mayFallBack ? 2 : 1); ++round) {
        if (impl->closed)
            throw HttpError(HttpError::Kind::closed, u"client closed"_s);

        QNetworkRequest qreq(request.url);
        qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : request.headers)
            qreq.setRawHeader(name, value);

        QNetworkAccessManager* manager = impl->managerFor(round == 1);
        QNetworkReply* reply = manager->sendCustomRequest(qreq, request.method, request.body);
        impl->inFlight.append(reply);

        Attempt attempt;
        Phase phase = Phase::opening;
        bool timedOut = false;
        HttpResponse response;
        // Owned by the reply, so it outlives this frame when its own timeout ends the request.
        auto* limit = new QTimer(reply);
        limit->setSingleShot(true);
        QObject::connect(limit, &QTimer::timeout, reply, [&] {
            timedOut = true;
            reply->abort();
        });
        auto arm = [limit](int ms) {
            if (ms > 0)
                limit->start(ms);
            else
                limit->stop();
        };
        arm(tightest(impl->options.connectTimeoutMs, request.openTimeoutMs));
        QTimer* overall = nullptr;
        if (request.totalTimeoutMs > 0) {
            overall = new QTimer(reply);
            overall->setSingleShot(true);
            QObject::connect(overall, &QTimer::timeout, reply, [&] {
                timedOut = true;
                reply->abort();
            });
            overall->start(request.totalTimeoutMs);
        }
        qint64 bodyBytes = 0;
        // Hands on at most maxBodyBytes in all; true once more than that arrived.
        auto takeBody = [&](QByteArray chunk) {
            if (request.maxBodyBytes > 0 && bodyBytes + chunk.size() > request.maxBodyBytes) {
                chunk.truncate(request.maxBodyBytes - bodyBytes);
                response.truncated = true;
            }
            bodyBytes += chunk.size();
            if (!chunk.isEmpty()) {
                if (request.onChunk)
                    request.onChunk(chunk);
                else
                    response.body += chunk;
            }
            return response.truncated;
        };

        auto headArrived = [&] {
            if (phase == Phase::readingBody)
                return;
            // A streamed body is read only as fast as its chunks are handled: without a bounded read buffer
            // Qt's network thread queues the whole body in memory when the consumer is slower than the
            // socket. Qt 6.4 passes the limit on only when it changes after the request started, so it is
            // set here rather than at creation.
            if (request.maxBodyBytes > 0)
                reply->setReadBufferSize(std::min(request.maxBodyBytes, streamReadBufferBytes));
            else if (request.onChunk)
                reply->setReadBufferSize(streamReadBufferBytes);
            phase = Phase::readingBody;
            attempt.sent = true;
            arm(impl->options.idleTimeoutMs);
            const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (request.onHead)
                request.onHead(code.isValid() ? code.toInt() : 0);
            if (request.onResponseHead) {
                HttpResponse head;
                head.status = code.isValid() ? code.toInt() : 0;
                for (const auto& pair : reply->rawHeaderPairs())
                    head.headers.append(pair);
                request.onResponseHead(head);
            }
        };
        QObject::connect(reply, &QNetworkReply::requestSent, reply, [&] {
            if (phase != Phase::opening)
                return;
            attempt.sent = true;
            phase = Phase::awaitingHead;
            arm(request.responseTimeoutMs);
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, headArrived);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            headArrived();
            if (response.truncated)
                return;
            arm(impl->options.idleTimeoutMs);
            if (takeBody(reply->readAll())) {
                limit->stop();
                // Queued for the reason abortAll() gives.
                QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            }
        });

        if (!reply->isFinished())
            co_await qCoro(reply, &QNetworkReply::finished);
        limit->stop();
        if (overall)
            overall->stop();
        impl->inFlight.removeAll(reply);

        if (!response.truncated && reply->isOpen())
            takeBody(reply->readAll());
        const auto error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QString errorText = reply->errorString();
        response.status = status.isValid() ? status.toInt() : 0;
        for (const auto& pair : reply->rawHeaderPairs())
            response.headers.append(pair);
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->deleteLater();

        if (timedOut)
            throw HttpError(HttpError::Kind::timeout, u"time limit reached"_s);
        if (impl->closed)
            throw HttpError(HttpError::Kind::closed, u"client closed"_s);
        // Aborted by the byte bound: what arrived up to it is the response.
        if (response.truncated && status.isValid())
            co_return response;
        if (status.isValid() && isStatusError(error))
            co_return response;
        if (round == 0 && mayFallBack && !attempt.sent && isProxyUnreachable(error))
            continue;
        throw errorOf(error, errorText);
    }
    throw HttpError(HttpError::Kind::other, u"request not sent"_s);
}

} // namespace tarnvale
