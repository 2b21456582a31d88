#pragma once
// The one HTTP client of the project: a proxy rule per client, a connection limit and an idle limit,
// whole or streamed bodies, and failures sorted by kind.
//
//   HttpClient client({.proxyRule = "PROXY 127.0.0.1:7890; DIRECT", .connectTimeoutMs = 6000});
//   HttpResponse r = co_await client.send({.url = QUrl("https://example.org/x")});   // may throw HttpError
//
// Each client has a network manager of its own, or shares one with the other clients of an HttpSession
// (one per proxy, with its idle connections and its network thread): an owner that sends a request now
// and then (probes, heartbeats) gives its clients a session, so that not every request starts a thread.
// close() aborts everything this client has in flight at once (the awaiting coroutines then end with an
// HttpError of kind `closed`), and nothing of other clients. Destroying the client does the same; the
// session's connections go with the session.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace tarnvale {

class HttpSession;

struct HttpClientOptions
{
    // "DIRECT", "PROXY 127.0.0.1:N", or "PROXY 127.0.0.1:N; DIRECT" (the proxy, and a direct connection
    // when the proxy cannot be reached before the request is sent). Anything else is read as "DIRECT".
    QString proxyRule = QStringLiteral("DIRECT");
    // Longest time from the start of a request until it has been sent (name lookup, TCP, TLS, CONNECT);
    // 0 = no limit.
    int connectTimeoutMs = 0;
    // Longest silence while the body arrives, once the response head is in; 0 = no limit.
    int idleTimeoutMs = 0;
    // Shared network managers (used on the session's own thread only); none = one of the client's own.
    std::shared_ptr<HttpSession> session = {};
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse;

struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Per-request limits in addition to the client's: until the request is sent, and from then until the
    // response head arrives. 0 = no limit.
    int openTimeoutMs = 0;
    int responseTimeoutMs = 0;
    // Bound on the whole request, body included, however steadily the body keeps arriving. 0 = no limit.
    int totalTimeoutMs = 0;
    // Most body bytes read; the rest is not waited for, and the response comes back cut (`truncated`).
    // 0 = no limit.
    qint64 maxBodyBytes = 0;
    // Called once with the status when the response head arrives (before any chunk).
    std::function<void(int status)> onHead;
    // The same moment with the whole head (status and headers, no body), for callers that need a header
    // such as Content-Length before the first chunk.
    std::function<void(const HttpResponse& head)> onResponseHead;
    // Called with each chunk of the body as it arrives; the response's body then stays empty.
    std::function<void(const QByteArray& chunk)> onChunk;
};

struct HttpResponse
{
    int status = 0;
    HttpHeaders headers;
    QByteArray body;        // empty when the request streamed it
    bool truncated = false; // the body reached the request's maxBodyBytes and the rest was dropped

    [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

class HttpError : public std::runtime_error
{
public:
    enum class Kind {
        timeout, // a limit ran out
        socket,  // the connection failed or broke; message() is the system's text (may be empty)
        tls,     // the TLS handshake failed
        closed,  // close() or the client's destruction ended the request
        other,
    };
    HttpError(Kind kind, const QString& message);
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// The network managers that the clients of one owner share, one per proxy, a few at most.
class HttpSession
{
public:
    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    std::shared_ptr<QNetworkAccessManager> managerFor(const std::optional<QNetworkProxy>& proxy);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class HttpClient
{
public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Any status counts as a response (4xx and 5xx included); redirects are not followed. Throws HttpError.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers = {});
    // Aborts every request in flight, dropping the connections; later requests fail with kind `closed`.
    void close();
    [[nodiscard]] bool isClosed() const;
    [[nodiscard]] const HttpClientOptions& options() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace tarnvale
