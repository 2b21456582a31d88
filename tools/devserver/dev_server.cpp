/*
 * Runs a local HTTP server that imitates an update, login and TV pairing backend and can misbehave
 * on demand. A request is copied into a Request, logged, matched against the configured faults and
 * passed to dispatch, which either answers from the fault itself or asks route for a Reply. The
 * handlers behind route only build Reply values from the store and the packages folder; send
 * writes status line, headers and body by hand, so that it can leave out a length, cut a body
 * short or slow it down. Faults, the request log and the held sockets last until reset, which also
 * reloads the last data document.
 */
#include "dev_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "pair_page.h"

namespace tarnvale::devserver {

Q_LOGGING_CATEGORY(lcDevServer, "tarnvale.devserver")

namespace {

// Once the log holds this many entries, the oldest is dropped for each new one.
constexpr qint64 maxRecordedRequests = 500;
constexpr qint64 streamChunk = 64 * 1024;
// Reading pauses while this much is still unsent in the socket. The test is made before a chunk is
// added, so the backlog can reach just under 256 + 64 = 320 KiB.
constexpr qint64 streamHighWater = 256 * 1024;

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// A non-object, a missing key and a value of another type all give the fallback, so callers need
// not check types first. An empty string that is present is returned as it is.
QString textOf(const ordered_json& object, const char* key, const QString& fallback = {})
{
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

ordered_json failure(const QString& error)
{
    return ordered_json{{"ok", false}, {"error", utf8(error)}};
}

// Codes outside the list still need some reason phrase, because a fault may ask for any status
// from 100 to 599; 418, for example, goes out as "418 Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

// A JSON object from a request body, or nothing.
std::optional<ordered_json> objectBody(const QByteArray& body)
{
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, tested
    // on the next line.
    auto value = ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

// application/x-www-form-urlencoded; '+' stands for a blank and must be turned into one before decoding.
QHash<QString, QString> formFields(const QByteArray& body)
{
    // A part without '=' becomes a key with an empty value, and when a key is repeated the last
    // one wins.
    QHash<QString, QString> out;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        key.replace('+', ' ');
        value.replace('+', ' ');
        // Percent decoding comes after the splitting, so an encoded separator stays part of its
        // text: "a%26b=c+d" gives the key "a&b" with the value "c d".
        out.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                   QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return out;
}

// Maps the "mode" string of a fault document to its enum value. A mode missing here is rejected by
// Fault::fromJson.
const std::pair<const char*, FaultMode> faultModes[] = {
    {"status", FaultMode::Status},
    {"stall", FaultMode::Stall},
    {"malformed", FaultMode::Malformed},
    {"notFound", FaultMode::NotFound},
    {"noContentLength", FaultMode::NoContentLength},
    {"shortBody", FaultMode::ShortBody},
    {"wrongDigest", FaultMode::WrongDigest},
    {"stallMidway", FaultMode::StallMidway},
    {"body", FaultMode::Body},
    {"delay", FaultMode::Delay},
    {"trickle", FaultMode::Trickle},
};

// Streams a file to a socket without holding it in memory, honouring the truncating faults.
class FileStreamer : public QObject
{
public:
    // The socket becomes the parent, so a connection that goes away midway destroys the streamer
    // and closes its file. Create it with new: it deletes itself after the last byte is queued.
    FileStreamer(QTcpSocket* socket, const QString& path, qint64 limit, bool closeAtEnd, bool corrupt,
                 std::function<void(QTcpSocket*)> holdAtEnd)
        : QObject(socket), m_socket(socket), m_file(path), m_limit(limit), m_closeAtEnd(closeAtEnd),
          m_corrupt(corrupt), m_holdAtEnd(std::move(holdAtEnd))
    {
    }

    // By now send has queued the headers, so a file that cannot be opened can no longer become an
    // error status; dropping the connection is the only signal left.
    void start()
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            m_socket->abort();
            return;
        }
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        pump();
    }

private:
    // Queues chunks until the limit or the high-water mark is reached, then returns; bytesWritten
    // calls it again as the socket drains. Memory use thus stays bounded whatever the file size.
    void pump()
    {
        while (m_sent < m_limit && m_socket->bytesToWrite() < streamHighWater) {
            QByteArray chunk = m_file.read(std::min(streamChunk, m_limit - m_sent));
            if (chunk.isEmpty())
                break;
            // Changing one byte keeps the length right while the content no longer matches its
            // digest. The chunk is known not to be empty here.
            if (m_corrupt && m_sent == 0)
                chunk[0] = static_cast<char>(chunk[0] ^ 0x5a);
            m_sent += chunk.size();
            m_socket->write(chunk);
        }
        // Bytes remain, so wait for the next bytesWritten. A file that ends before the limit
        // passes this test and is finished like a complete one.
        if (m_sent < m_limit && !m_file.atEnd())
            return;
        // Disconnecting first keeps a late bytesWritten from running the closing steps a second
        // time before the deferred delete happens.
        disconnect(m_socket, &QTcpSocket::bytesWritten, this, nullptr);
        // Holding takes precedence over closing. With neither, the connection is left open for the
        // client's next request.
        if (m_holdAtEnd)
            m_holdAtEnd(m_socket);
        else if (m_closeAtEnd)
            m_socket->disconnectFromHost();
        // Deletion is deferred because pump may be running inside a slot that belongs to this
        // object.
        deleteLater();
    }

    QTcpSocket* m_socket;
    QFile m_file;
    // Total bytes to send, which is below the file size when a fault truncates the body.
    qint64 m_limit;
    // Counts bytes handed to the socket, not bytes that have reached the client.
    qint64 m_sent = 0;
    bool m_closeAtEnd;
    bool m_corrupt;
    std::function<void(QTcpSocket*)> m_holdAtEnd;
};

} // namespace

// Throws std::invalid_argument on bad input, which control turns into a 400 reply. The mode is
// read first because some of the defaults below depend on it.
Fault Fault::fromJson(const ordered_json& value)
{
    if (!value.is_object())
        throw std::invalid_argument("the fault must be a JSON object");
    Fault f;
    const QString mode = textOf(value, "mode");
    bool known = false;
    for (const auto& [name, m] : faultModes) {
        if (mode == QLatin1String(name)) {
            f.mode = m;
            known = true;
        }
    }
    if (!known)
        throw std::invalid_argument("unknown fault mode");
    // An absent or null key gives the fallback; a non-integer or a value outside low to high, both
    // inclusive, throws.
    auto integer = [&](const char* key, long long fallback, long long low, long long high) -> long long {
        auto it = value.find(key);
        if (it == value.end() || it->is_null())
            return fallback;
        if (!it->is_number_integer() || it->get<long long>() < low || it->get<long long>() > high)
            throw std::invalid_argument(std::string("\"") + key + "\" is out of range");
        return it->get<long long>();
    };
    f.status = int(integer("status", f.mode == FaultMode::Body ? 200 : 500, 100, 599));
    // -1 means that no count was given, and send then cuts the body at half its length.
    f.bytes = integer("bytes", -1, -1, qint64(1) << 40);
    // Trickle uses this as the pause between two bytes, Delay as the wait before the whole answer.
    // The upper bound is ten minutes.
    f.delayMs = int(integer("delayMs", f.mode == FaultMode::Trickle ? 200 : 0, 0, 600000));
    // -1 keeps the fault in force without a limit, as takeFault counts down positive values only.
    f.times = int(integer("times", -1, -1, 1000000));
    // A string is taken as the raw body, while other JSON is serialised, so a test can pass an
    // object without quoting it first.
    if (auto it = value.find("body"); it != value.end() && !it->is_null()) {
        f.body = QByteArray::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
        f.hasBody = true;
    }
    // Read after "body", so it wins when both are given. It allows bodies that are not valid text.
    if (auto it = value.find("bodyBase64"); it != value.end() && it->is_string()) {
        f.body = QByteArray::fromBase64(QByteArray::fromStdString(it->get<std::string>()));
        f.hasBody = true;
    }
    if (auto it = value.find("contentType"); it != value.end() && it->is_string())
        f.contentType = QByteArray::fromStdString(it->get<std::string>());
    return f;
}

Reply Reply::json(int status, const ordered_json& document)
{
    Reply r;
    r.status = status;
    // The replace handler puts U+FFFD in place of invalid UTF-8. By default dump would throw, and
    // a client's odd bytes could then break the reply.
    r.body = QByteArray::fromStdString(document.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    return r;
}

DevServer::DevServer(QObject* parent) : QAbstractHttpServer(parent) {}

// Held connections are waiting for an answer that will not come, so they are cut here. Entries can
// be null and are skipped.
DevServer::~DevServer()
{
    for (const auto& socket : std::as_const(m_held)) {
        if (socket)
            socket->abort();
    }
}

// Returns an empty string on success, otherwise the error text. The document goes into a separate
// store first, so a failed load leaves both the current store and m_data as they were.
QString DevServer::loadData(const QByteArray& document)
{
    auto value = ordered_json::parse(document.begin(), document.end(), nullptr, false);
    if (value.is_discarded())
        return QStringLiteral("the data document is not valid JSON");
    DevStore fresh;
    const QString error = fresh.load(value);
    if (!error.isEmpty())
        return error;
    m_store = std::move(fresh);
    // The raw bytes are kept so that reset can build the same starting state again.
    m_data = document;
    return {};
}

QString DevServer::loadDataFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    const QString error = loadData(file.readAll());
    return error.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(path, error);
}

// With port 0 the system picks a free port, and listen returns the one really in use, or 0 on
// failure. baseUrl needs that value when a request has no Host header.
quint16 DevServer::start(const QHostAddress& address, quint16 port)
{
    m_port = listen(address, port);
    return m_port;
}

// Returns to the state just after loading: no faults, no held sockets, an empty log and a store
// rebuilt from the last document. Without a loaded document the store is left alone. The package
// hash cache stays, since its stamps detect changed files.
void DevServer::reset()
{
    m_faults.clear();
    for (const auto& socket : std::as_const(m_held)) {
        if (socket)
            socket->abort();
    }
    m_held.clear();
    m_requests = ordered_json::array();
    if (!m_data.isEmpty())
        loadData(m_data);
}

// Remembers a connection that is deliberately left without a complete answer, so that reset or the
// destructor can cut it. Null entries are removed first to keep the list from growing.
void DevServer::hold(QTcpSocket* socket)
{
    m_held.removeAll(nullptr);
    m_held.append(socket);
}

// A fault for the exact path is preferred to the "*" one, and only the fault that is used is
// counted down.
std::optional<Fault> DevServer::takeFault(const QString& path)
{
    auto it = m_faults.find(path);
    if (it == m_faults.end())
        it = m_faults.find(QStringLiteral("*"));
    if (it == m_faults.end())
        return std::nullopt;
    // Copied before the count changes, because the entry may be erased on the next step.
    Fault f = it.value();
    // With times = 2, the first request lowers it to 1, the second to 0 and erases the entry, and
    // the third is answered normally. Both of the first two get the fault.
    if (it->times > 0 && --it->times == 0)
        m_faults.erase(it);
    return f;
}

// Does nothing unless test control is on, and leaves control requests out so that a test reads
// back only its own traffic.
void DevServer::record(const Request& request)
{
    if (!m_testControl || request.path.startsWith(QLatin1String("/__control/")))
        return;
    ordered_json entry{{"method", request.method.toStdString()},
                       {"path", utf8(request.path)},
                       {"query", utf8(request.query.toString(QUrl::FullyEncoded))},
                       {"contentType", request.header("content-type").toStdString()}};
    // Only the kind of authorization and the account it resolves to are logged, not the token.
    const QByteArray auth = request.header("authorization");
    entry["authHeader"] = auth.isEmpty() ? "none" : auth.startsWith("Bearer ") ? "bearer" : "other";
    const Session* session = authorised(request);
    entry["authAccount"] = session ? ordered_json(utf8(session->email)) : ordered_json();
    // Keys in the order the client sent them; passwords never leave the server.
    if (auto body = objectBody(request.body)) {
        for (auto& [key, value] : body->items()) {
            if (key == "password")
                value = "<redacted>";
        }
        entry["body"] = *body;
    } else {
        entry["body"] = nullptr;
        // A body that is not a JSON object, such as the form posted to /pair, is logged by size
        // alone, which keeps its password field out of the log.
        entry["bodySize"] = request.body.size();
    }
    m_requests.push_back(std::move(entry));
    if (qint64(m_requests.size()) > maxRecordedRequests)
        m_requests.erase(m_requests.begin());
}

// Logging comes before the fault is applied, so stalled and failed requests appear in the log too.
// Returning true tells the base class that the request has been dealt with.
bool DevServer::handleRequest(const QHttpServerRequest& httpRequest, QTcpSocket* socket)
{
    Request request;
    request.method = methodName(httpRequest.method());
    request.path = httpRequest.url().path();
    request.query = httpRequest.query();
    for (const auto& [name, value] : httpRequest.headers())
        request.headers.insert(name.toLower(), value);
    request.body = httpRequest.body();
    record(request);
    qCDebug(lcDevServer).noquote() << request.method << request.path;

    // Control requests skip takeFault, so a "*" fault set to stall cannot block the reset that
    // would remove it. With test control off they look like an unknown path.
    if (request.path.startsWith(QLatin1String("/__control/"))) {
        send(socket,
             m_testControl ? control(request) : Reply::json(404, failure(QStringLiteral("not found"))),
             std::nullopt);
        return true;
    }
    dispatch(request, socket, takeFault(request.path));
    return true;
}

void DevServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    send(socket, Reply::json(404, failure(QStringLiteral("not found"))), std::nullopt);
}

// Stall, Status, NotFound, Malformed and Body are settled here without running a handler, so they
// leave the store unchanged. Delay runs the handler later. The other modes get a real reply that
// route or send then alters.
void DevServer::dispatch(const Request& request, QTcpSocket* socket, const std::optional<Fault>& fault)
{
    if (fault) {
        switch (fault->mode) {
        case FaultMode::Stall:
            hold(socket);
            return;
        case FaultMode::Status: {
            Reply r = Reply::json(fault->status, failure(QStringLiteral("injected fault")));
            if (fault->hasBody) {
                r.body = fault->body;
                r.contentType = fault->contentType;
            }
            send(socket, r, std::nullopt);
            return;
        }
        case FaultMode::NotFound:
            send(socket, Reply::json(404, failure(QStringLiteral("not found"))), std::nullopt);
            return;
        case FaultMode::Malformed: {
            Reply r;
            // The default text is JSON cut off in the middle, sent with a matching Content-Length:
            // the transfer is complete and only the parsing fails.
            r.body = fault->hasBody ? fault->body : QByteArray(R"({"ok": true, "user": {"email": )");
            send(socket, r, std::nullopt);
            return;
        }
        case FaultMode::Body: {
            Reply r;
            r.status = fault->status;
            r.contentType = fault->contentType;
            r.body = fault->body;
            send(socket, r, std::nullopt);
            return;
        }
        case FaultMode::Delay: {
            // The client may hang up before the timer fires, and the guard is null by then. The
            // request is captured by value because the reference does not outlive this call, and
            // the handler sees the store as it is after the wait.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(fault->delayMs, this, [this, request, guard] {
                if (guard)
                    send(guard, route(request, false), std::nullopt);
            });
            return;
        }
        default:
            break;
        }
    }
    // WrongDigest acts in two places: route makes the update answers announce a false digest,
    // while send spoils the first byte of a streamed file.
    const bool wrongDigest = fault && fault->mode == FaultMode::WrongDigest;
    send(socket, route(request, wrongDigest), fault);
}

// Writes the whole response to the socket, from memory or through a FileStreamer. Passing no fault
// means an unaltered reply, which is how dispatch sends answers it has already shaped itself.
void DevServer::send(QTcpSocket* socket, const Reply& reply, const std::optional<Fault>& fault)
{
    const FaultMode mode = fault ? fault->mode : FaultMode::Status;
    const bool streamed = !reply.filePath.isEmpty();
    const qint64 full = streamed ? reply.fileSize : reply.body.size();
    const bool noLength = fault && mode == FaultMode::NoContentLength;
    const bool truncate = fault && (mode == FaultMode::ShortBody || mode == FaultMode::StallMidway);
    // Without a length the client can find the end of the body only by the connection closing; a
    // short body closes too, so the client notices the missing bytes.
    const bool closeAtEnd = noLength || (fault && mode == FaultMode::ShortBody);
    // For a body of 1000 bytes, an unset count sends 500, a count of 200 sends 200, and a count of
    // 5000 is reduced to 1000.
    const qint64 limit = truncate ? (fault->bytes >= 0 ? std::min(fault->bytes, full) : full / 2) : full;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    // A 204 has no body, so it gets no content headers, and the function returns before any fault
    // could touch the body.
    if (reply.status != 204) {
        head += "Content-Type: " + reply.contentType + "\r\n";
        // The announced length is that of the full body even when less is sent; that mismatch is
        // what the truncating faults are meant to produce.
        if (!noLength)
            head += "Content-Length: " + QByteArray::number(full) + "\r\n";
    }
    if (closeAtEnd)
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
    if (reply.status == 204)
        return;

    // Applies to bodies in memory only; a streamed file falls through and is sent at normal speed.
    if (fault && mode == FaultMode::Trickle && !streamed) {
        // One byte per tick; the timer belongs to the socket and dies with it.
        auto* timer = new QTimer(socket);
        // The remaining bytes are shared through a pointer, as they must outlive this call and
        // shrink from tick to tick.
        auto rest = std::make_shared<QByteArray>(reply.body);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, rest] {
            if (rest->isEmpty()) {
                timer->stop();
                return;
            }
            socket->write(rest->left(1));
            rest->remove(0, 1);
        });
        // The floor of 1 ms avoids a zero interval, which would fire on every pass of the event
        // loop. At 200 ms a body of 40 bytes takes about 8 seconds.
        timer->start(std::max(1, fault->delayMs));
        hold(socket);
        return;
    }

    std::function<void(QTcpSocket*)> holdAtEnd;
    // The first part of the body is sent, then the socket is kept open and silent, leaving the
    // client waiting for the announced rest.
    if (fault && mode == FaultMode::StallMidway)
        holdAtEnd = [this](QTcpSocket* s) { hold(s); };
    if (streamed) {
        const bool corrupt = fault && mode == FaultMode::WrongDigest;
        (new FileStreamer(socket, reply.filePath, limit, closeAtEnd, corrupt, holdAtEnd))->start();
        return;
    }
    // Closing right after this write loses nothing, because disconnectFromHost waits until the
    // queued bytes have gone out.
    socket->write(reply.body.left(limit));
    if (holdAtEnd)
        holdAtEnd(socket);
    else if (closeAtEnd)
        socket->disconnectFromHost();
}

// Picks the handler by exact path, then by prefix for packages. A known path with the wrong method
// gives 405, an unknown one 404. It does not touch the socket, so Delay can call it later.
Reply DevServer::route(const Request& request, bool wrongDigest)
{
    const QString& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    auto wrongMethod = [] { return Reply::json(405, failure(QStringLiteral("method not allowed"))); };

    if (path == QLatin1String("/generate_204")) {
        Reply r;
        r.status = 204;
        return r;
    }
    if (path == QLatin1String("/api/auth/login"))
        return post ? login(request) : wrongMethod();
    if (path == QLatin1String("/api/client/bootstrap"))
        return get ? bootstrap(request) : wrongMethod();
    if (path == QLatin1String("/api/client/heartbeat"))
        return post ? heartbeat(request) : wrongMethod();
    if (path == QLatin1String("/api/tv/pair/start"))
        return post ? pairStart(request) : wrongMethod();
    if (path == QLatin1String("/api/tv/pair/poll"))
        return get ? pairPoll(request) : wrongMethod();
    if (path == QLatin1String("/pair"))
        return get || post ? pairPage(request) : wrongMethod();
    if (path == QLatin1String("/api/update/check"))
        return get ? updateCheck(request, wrongDigest) : wrongMethod();
    if (path == QLatin1String("/releases/latest"))
        return get ? releaseFeed(request, wrongDigest) : wrongMethod();
    // Both prefixes serve the same folder, the second being the fallback address in update
    // answers. The ".sig" test must come first, or "/packages/app.bin.sig" would be looked up as a
    // file instead of being signed as "app.bin".
    for (const QLatin1String prefix : {QLatin1String("/packages/"), QLatin1String("/mirror/packages/")}) {
        if (path.startsWith(prefix) && path.endsWith(QLatin1String(".sig")))
            return get ? packageSignature(path.mid(prefix.size()).chopped(4)) : wrongMethod();
        if (path.startsWith(prefix))
            return get ? packageDownload(path.mid(prefix.size())) : wrongMethod();
    }
    return Reply::json(404, failure(QStringLiteral("not found")));
}

// Gives null for a missing header, another scheme or a token the store does not know. The 7 skips
// "Bearer " with its blank.
const Session* DevServer::authorised(const Request& request) const
{
    const QByteArray auth = request.header("authorization");
    if (!auth.startsWith("Bearer "))
        return nullptr;
    return m_store.session(QString::fromLatin1(auth.mid(7).trimmed()));
}

// Links use the host the client itself addressed, so they also work from another device; loopback
// is used only when the header is missing.
QString DevServer::baseUrl(const Request& request) const
{
    const QByteArray host = request.header("host");
    if (!host.isEmpty())
        return QStringLiteral("http://") + QString::fromLatin1(host);
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

Reply DevServer::login(const Request& request)
{
    const auto body = objectBody(request.body);
    // A missing field reads as null and fails the string test, so missing and wrongly typed fields
    // both give 400, while wrong credentials give 401 below.
    if (!body || !body->value("email", ordered_json()).is_string() ||
        !body->value("password", ordered_json()).is_string())
        return Reply::json(400, failure(QStringLiteral("请求格式错误")));
    Account* account = m_store.authenticate(textOf(*body, "email"), textOf(*body, "password"));
    if (!account)
        return Reply::json(401, failure(QStringLiteral("邮箱或密码错误")));
    const QString deviceName = textOf(*body, "deviceName", QStringLiteral("unknown"));
    m_store.touchDevice(*account, deviceName, textOf(*body, "osName"));
    // The token is tied to the device name, which bootstrap and heartbeat later read back from the
    // session.
    const QString token = m_store.issueToken(account->email, deviceName);
    return Reply::json(200, {{"ok", true}, {"token", utf8(token)}, {"user", m_store.userJson(*account)}});
}

Reply DevServer::bootstrap(const Request& request)
{
    const Session* session = authorised(request);
    // A valid session whose account cannot be found is treated like a missing login.
    Account* account = session ? m_store.account(session->email) : nullptr;
    if (!account)
        return Reply::json(401, failure(QStringLiteral("未登录或登录已过期")));
    // This is a copy, so the mode taken from the query shapes this answer only and the stored
    // rules stay as they are.
    ordered_json rules = account->routingRules.is_object() ? account->routingRules : ordered_json::object();
    // The client's own choice of mode wins; the stored one is the default.
    const QString mode = request.query.queryItemValue(QStringLiteral("mode"), QUrl::FullyDecoded);
    if (mode == QLatin1String("rule") || mode == QLatin1String("global"))
        rules["mode"] = utf8(mode);
    ordered_json out{{"ok", true}, {"user", m_store.userJson(*account)}, {"lines", account->lines}};
    if (account->bridge.is_object())
        out["bridge"] = account->bridge;
    out["routingRules"] = rules;
    out["devices"] = m_store.devicesJson(*account, session->deviceName);
    return Reply::json(200, out);
}

Reply DevServer::heartbeat(const Request& request)
{
    const Session* session = authorised(request);
    Account* account = session ? m_store.account(session->email) : nullptr;
    if (!account)
        return Reply::json(401, failure(QStringLiteral("未登录或登录已过期")));
    const auto body = objectBody(request.body);
    if (!body)
        return Reply::json(400, failure(QStringLiteral("请求格式错误")));
    // Both counters are checked before anything is added, so a bad "uploadBytes" does not leave
    // "downloadBytes" half booked. A missing counter counts as 0.
    qint64 bytes = 0;
    for (const char* key : {"downloadBytes", "uploadBytes"}) {
        auto it = body->find(key);
        if (it == body->end())
            continue;
        if (!it->is_number_integer() || it->get<long long>() < 0)
            return Reply::json(400, failure(QStringLiteral("请求格式错误")));
        // Each counter is capped at 2^50, so the sum is at most 2^51 and cannot overflow.
        bytes += std::min<long long>(it->get<long long>(), qint64(1) << 50);
    }
    m_store.addUsage(*account, bytes);
    const QString deviceName = textOf(*body, "deviceName", session->deviceName);
    m_store.touchDevice(*account, deviceName, textOf(*body, "osName"));
    return Reply::json(200, {{"ok", true}, {"user", m_store.userJson(*account)}});
}

// Needs no login, since the TV has no token yet, and the body is optional. An empty code from the
// store means that no pairing could be started, which is answered with 429.
Reply DevServer::pairStart(const Request& request)
{
    const auto body = objectBody(request.body);
    const QString tvName = body ? textOf(*body, "tvName", QStringLiteral("TV")) : QStringLiteral("TV");
    const QString code = m_store.startPairing(tvName.left(64));
    if (code.isEmpty())
        return Reply::json(429, failure(QStringLiteral("配对请求过多，请稍后再试")));
    return Reply::json(
        200, {{"ok", true}, {"code", utf8(code)}, {"expiresIn", DevStore::pairingLifetimeMs / 1000}});
}

// A TV polls this until the code is approved through pairPage. Unknown, expired and already used
// codes all get the same 404 answer.
Reply DevServer::pairPoll(const Request& request)
{
    const QString code = request.query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    Pairing* p = m_store.pairing(code);
    if (!p)
        return Reply::json(404, {{"ok", false}, {"status", "expired"}});
    if (p->status == PairStatus::Pending)
        return Reply::json(200, {{"ok", true}, {"status", "pending"}});
    // The token is handed over once; the code is spent with it.
    const QString token = p->token;
    // The token was copied above because p refers to the entry that is dropped here.
    m_store.dropPairing(code);
    return Reply::json(200, {{"ok", true}, {"status", "approved"}, {"token", utf8(token)}});
}

// GET shows the form with the code filled in, cut to six characters; POST approves a pairing.
// Credentials are checked before the code, so a wrong password gives 401 whatever the code is.
Reply DevServer::pairPage(const Request& request)
{
    Reply r;
    r.contentType = "text/html; charset=utf-8";
    if (request.method == "GET") {
        r.body = pairPageHtml(
            {}, false, request.query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).left(6));
        return r;
    }
    const auto fields = formFields(request.body);
    const QString code = fields.value(QStringLiteral("code")).trimmed();
    Account* account =
        m_store.authenticate(fields.value(QStringLiteral("email")), fields.value(QStringLiteral("password")));
    if (!account) {
        r.status = 401;
        r.body = pairPageHtml(QStringLiteral("邮箱或密码错误"), false, code.left(6));
        return r;
    }
    Pairing* p = m_store.pairing(code);
    // Only a pending code can be approved; sending the form again gives 404 rather than a second
    // token.
    if (!p || p->status != PairStatus::Pending) {
        r.status = 404;
        r.body = pairPageHtml(QStringLiteral("配对码无效或已过期"), false);
        return r;
    }
    p->status = PairStatus::Approved;
    // The token is issued for the approving account under the TV's name and waits in the pairing
    // until the next pairPoll collects it.
    p->token = m_store.issueToken(account->email, p->tvName);
    r.body = pairPageHtml(QStringLiteral("已批准，电视将自动登录"), true);
    return r;
}

// Turns a file name into its path, size and SHA-256, or nothing if it may not or cannot be served.
// Downloads, signatures and both update answers go through here, so they share the same checks.
std::optional<DevServer::PackageInfo> DevServer::package(const QString& name)
{
    // Plain file names only: nothing outside the packages folder is ever served.
    if (m_packagesDir.isEmpty() || name.isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
        name == QLatin1String("..") || name == QLatin1String(".") || name.startsWith(u'.'))
        return std::nullopt;
    const QFileInfo info(QDir(m_packagesDir).filePath(name));
    // Symbolic links are refused because they could lead out of the folder.
    if (!info.isFile() || info.isSymLink())
        return std::nullopt;
    // Combines modification time and size so that a replaced file is hashed again, while an
    // unchanged one is answered from the cache. A path not seen before reads as -1.
    const qint64 stamp = info.lastModified().toMSecsSinceEpoch() ^ (info.size() << 20);
    const QString path = info.absoluteFilePath();
    if (m_packageStamp.value(path, -1) != stamp) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        m_packageCache.insert(path, {path, info.size(), QString::fromLatin1(hash.result().toHex())});
        m_packageStamp.insert(path, stamp);
    }
    return m_packageCache.value(path);
}

// Looks up the file for the platform in the store's "packages" object. An unknown platform leaves
// the name empty, package refuses it, and the client gets status 200 with "ok" false.
Reply DevServer::updateCheck(const Request& request, bool wrongDigest)
{
    const ordered_json& update = m_store.update();
    const QString platform = request.query.queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded);
    const ordered_json packages = update.value("packages", ordered_json::object());
    const QString fileName = textOf(packages, platform.toUtf8().constData());
    const auto info = package(fileName);
    if (!info)
        return Reply::json(200, failure(QStringLiteral("该平台暂无安装包")));
    const QString base = baseUrl(request);
    // Hashing the real digest once more gives 64 hex digits that look valid but do not match the
    // file.
    const QString sha =
        wrongDigest
            ? QString::fromLatin1(
                  QCryptographicHash::hash(info->sha256.toLatin1(), QCryptographicHash::Sha256).toHex())
            : info->sha256;
    ordered_json out{{"ok", true},
                     {"latestVersion", update.value("latestVersion", ordered_json("1.4.0"))},
                     {"buildNumber", update.value("buildNumber", ordered_json())},
                     {"forceUpdate", update.value("forceUpdate", ordered_json(false))},
                     {"notes", update.value("notes", ordered_json(""))},
                     {"fileName", utf8(fileName)},
                     {"downloadUrl", utf8(base + QStringLiteral("/packages/") + fileName)},
                     {"fallbackUrl", utf8(base + QStringLiteral("/mirror/packages/") + fileName)},
                     {"sha256", utf8(sha)},
                     {"sizeBytes", info->size}};
    return Reply::json(200, out);
}

// Offers the same version as updateCheck in the form of a release with assets, listing each file
// that package accepts, sorted by name.
Reply DevServer::releaseFeed(const Request& request, bool wrongDigest)
{
    const ordered_json& update = m_store.update();
    const ordered_json version = update.value("latestVersion", ordered_json("1.4.0"));
    // A version stored as something other than a string is written as JSON text, so the number 5
    // becomes the tag "v5".
    const QString tag = version.is_string() ? QString::fromStdString(version.get<std::string>())
                                            : QString::fromStdString(version.dump());
    ordered_json assets = ordered_json::array();
    if (!m_packagesDir.isEmpty()) {
        const QStringList names = QDir(m_packagesDir).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name);
        for (const QString& name : names) {
            const auto info = package(name);
            if (!info)
                continue;
            QString sha = info->sha256;
            // Changes the first digit so that it is sure to differ: "3f..." becomes "0f..." and
            // "0b..." becomes "1b...".
            if (wrongDigest)
                sha = QString(sha).replace(0, 1, sha.startsWith(u'0') ? u'1' : u'0');
            assets.push_back(
                {{"name", utf8(name)},
                 {"content_type", "application/octet-stream"},
                 {"size", info->size},
                 {"digest", utf8(QStringLiteral("sha256:") + sha)},
                 {"browser_download_url", utf8(baseUrl(request) + QStringLiteral("/packages/") + name)}});
        }
    }
    ordered_json out{{"tag_name", utf8(QStringLiteral("v") + tag)},
                     {"name", utf8(QStringLiteral("Tarnvale ") + tag)},
                     {"draft", false},
                     {"prerelease", false},
                     {"body", update.value("notes", ordered_json(""))},
                     {"assets", assets}};
    return Reply::json(200, out);
}

Reply DevServer::packageDownload(const QString& name)
{
    // Decoding comes before the name checks in package, so an encoded slash is seen as a slash and
    // refused. Only path and size go into the reply; send streams the content.
    const auto info = package(QUrl::fromPercentEncoding(name.toUtf8()));
    if (!info)
        return Reply::json(404, failure(QStringLiteral("not found")));
    Reply r;
    r.contentType = "application/octet-stream";
    r.filePath = info->path;
    r.fileSize = info->size;
    return r;
}

// The signature a publisher puts beside each package, for the version the update answers offer.
Reply DevServer::packageSignature(const QString& name)
{
    const auto info = package(QUrl::fromPercentEncoding(name.toUtf8()));
    if (!info)
        return Reply::json(404, failure(QStringLiteral("not found")));
    const ordered_json version = m_store.update().value("latestVersion", ordered_json("1.4.0"));
    const QString text = version.is_string() ? QString::fromStdString(version.get<std::string>())
                                             : QString::fromStdString(version.dump());
    Reply r;
    r.contentType = "text/plain";
    // Covers the version text together with the digest of the file on disk, so a WrongDigest fault
    // does not change the signature.
    r.body = m_signer.sign(text, info->sha256) + '\n';
    return r;
}

// Serves the test control actions; handleRequest lets requests through only when test control is
// on. Invalid arguments become 400, and an unknown action or a wrong method ends in the 404 at the
// bottom.
Reply DevServer::control(const Request& request)
{
    const QString what = request.path.mid(QStringLiteral("/__control/").size());
    try {
        if (what == QLatin1String("fault") && request.method == "POST") {
            const auto body = objectBody(request.body);
            if (!body)
                throw std::invalid_argument("the body must be a JSON object");
            const QString path = textOf(*body, "path");
            if (path.isEmpty())
                throw std::invalid_argument("\"path\" is required");
            // The fault is parsed before setFault runs, so a rejected document leaves the existing
            // faults unchanged. The path "*" serves paths without a fault of their own.
            setFault(path, Fault::fromJson(*body));
            return Reply::json(200, {{"ok", true}});
        }
        if (what == QLatin1String("reset") && request.method == "POST") {
            reset();
            return Reply::json(200, {{"ok", true}});
        }
        if (what == QLatin1String("requests") && request.method == "GET")
            return Reply::json(200, {{"ok", true}, {"requests", m_requests}});
        if (what == QLatin1String("update") && request.method == "POST") {
            const auto body = objectBody(request.body);
            if (!body)
                throw std::invalid_argument("the body must be a JSON object");
            // Merges at the top level only: posting "packages" replaces that whole object, and
            // keys not named keep their values. Reloading the document in reset undoes the change.
            for (const auto& [key, value] : body->items())
                m_store.update()[key] = value;
            return Reply::json(200, {{"ok", true}, {"update", m_store.update()}});
        }
        if (what == QLatin1String("account") && request.method == "GET") {
            Account* a =
                m_store.account(request.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
            if (!a)
                return Reply::json(404, failure(QStringLiteral("no such account")));
            return Reply::json(200, {{"ok", true},
                                     {"reportedBytes", a->reportedBytes},
                                     {"user", m_store.userJson(*a)},
                                     {"devices", m_store.devicesJson(*a, {})}});
        }
    } catch (const std::invalid_argument& e) {
        return Reply::json(400, failure(QString::fromUtf8(e.what())));
    }
    return Reply::json(404, failure(QStringLiteral("not found")));
}

} // namespace tarnvale::devserver
