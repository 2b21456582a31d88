/*
 * Runs one HTTP GET over a local TCP socket inside a coroutine and passes the body to callbacks
 * piece by piece. Socket signals drive the request: the head is gathered and parsed, then a
 * decoder strips the framing from what follows. The coroutine itself waits on a timer, which the
 * end of the request or close() brings forward, so it resumes from the event loop and not from
 * within a socket signal. A shared state links the stream object to the running coroutine and
 * keeps a single socket and timer, so requests and pauses have to follow one another.
 */
#include "core/loopback_stream.h"

#include <QCoroTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

// Bounds on what the other end can make this side hold: a head, one size line.
constexpr qsizetype maxHeadBytes = 16 * 1024;
constexpr qsizetype maxSizeLineBytes = 1024;

} // namespace

namespace detail {

HttpBodyDecoder::HttpBodyDecoder(Framing framing, qint64 length) : m_framing(framing), m_left(length)
{
    // A body of length 0 is finished before any byte arrives, so get() can end as soon as the head
    // is in.
    m_finished = framing == Framing::length && length <= 0;
}

bool HttpBodyDecoder::feed(const QByteArray& bytes, const std::function<void(const QByteArray&)>& onBody)
{
    if (m_finished)
        return true;
    // This framing has no end mark, so finished() stays false and the closing connection ends the
    // body.
    if (m_framing == Framing::untilClose) {
        if (!bytes.isEmpty())
            onBody(bytes);
        return true;
    }
    if (m_framing == Framing::length) {
        // Bytes beyond the announced length are dropped.
        const QByteArray part = bytes.left(m_left);
        m_left -= part.size();
        m_finished = m_left == 0;
        if (!part.isEmpty())
            onBody(part);
        return true;
    }
    // Chunked: size line, data, CRLF, ... , "0" line, trailer lines, empty line.
    qsizetype at = 0;
    // The position and flags carry over between calls, so input may be cut anywhere.
    // "5\r\nhello\r\n0\r\n\r\n" goes through size 5, five bytes of data, the empty line after
    // them, size 0 and the empty line that ends the trailer.
    while (at < bytes.size() && !m_finished) {
        if (m_inData) {
            // Chunk data is handed on without waiting for the whole chunk: with 1000 bytes due and
            // 400 in hand, 400 go out and m_left becomes 600.
            const qsizetype take = std::min<qint64>(m_left, bytes.size() - at);
            if (take > 0) {
                onBody(bytes.mid(at, take));
                at += take;
                m_left -= take;
            }
            if (m_left == 0) {
                // The data's own line end comes next, read below as an empty line.
                m_inData = false;
                m_dataEnd = true;
            }
            continue;
        }
        const qsizetype newline = bytes.indexOf('\n', at);
        // An unfinished line waits for the next call: "3" followed by "e8\r\n" is read as "3e8",
        // which is 1000. The limit keeps a line that does not end from growing without bound;
        // exactly 1024 waiting bytes are still accepted.
        if (newline < 0) {
            m_pending += bytes.mid(at);
            return m_pending.size() <= maxSizeLineBytes;
        }
        QByteArray line = m_pending + bytes.mid(at, newline - at);
        m_pending.clear();
        at = newline + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (m_dataEnd) {
            // Anything between the data and its line end means that the announced size was wrong,
            // so no later size line could be found reliably.
            if (!line.isEmpty())
                return false;
            m_dataEnd = false;
            continue;
        }
        if (m_trailer) {
            if (line.isEmpty())
                m_finished = true;
            continue;
        }
        const qsizetype semicolon = line.indexOf(';'); // chunk extensions are ignored
        bool ok = false;
        // Sizes are hexadecimal: "1a;name=x" gives 26. An empty line fails the conversion and so
        // breaks the framing.
        const qint64 size = line.left(semicolon < 0 ? line.size() : semicolon).trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return false;
        if (size == 0) {
            m_trailer = true;
            continue;
        }
        m_left = size;
        m_inData = true;
    }
    return true;
}

// Expects the head without its closing empty line, as get() cuts it. The carriage returns left by
// the split go away with trimming. A head that names no framing keeps the default, a body that
// lasts until the connection closes.
std::optional<HttpHead> parseHttpHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    if (status.size() < 2 || !status.at(0).startsWith("HTTP/1."))
        return std::nullopt;
    bool ok = false;
    const int code = status.at(1).toInt(&ok);
    if (!ok || code < 100 || code > 999)
        return std::nullopt;
    HttpHead result;
    result.status = code;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Lines without a name before the colon are skipped rather than failing the answer.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed().toLower();
        // Chunked wins over a content length in whichever order the two headers come: it resets a
        // length read earlier, and a later one is passed over.
        if (name == "transfer-encoding" && value.contains("chunked")) {
            result.framing = HttpBodyDecoder::Framing::chunked;
            result.length = 0;
        } else if (name == "content-length" && result.framing != HttpBodyDecoder::Framing::chunked) {
            const qint64 length = value.toLongLong(&ok);
            // A length that cannot be read makes the whole head invalid, since the end of the body
            // would be unknown.
            if (!ok || length < 0)
                return std::nullopt;
            result.framing = HttpBodyDecoder::Framing::length;
            result.length = length;
        }
    }
    return result;
}

} // namespace detail

// Held by the stream and by each running coroutine, so it outlives the stream object while a
// request is still winding down. The pointers refer to locals of the coroutine and are cleared
// before those are destroyed.
struct LoopbackStream::State
{
    bool closed = false;
    QTcpSocket* socket = nullptr; // the request in flight, if any
    QTimer* done = nullptr;       // started at 0 to wake the awaiting request
};

LoopbackStream::LoopbackStream() : m_state(std::make_shared<State>()) {}

LoopbackStream::~LoopbackStream()
{
    close();
}

void LoopbackStream::close()
{
    // Set before abort(), which may emit signals at once: what runs from there on already sees the
    // stream as closed.
    m_state->closed = true;
    // The wake-up is a timer event: the request ends after whatever signal is running now returns.
    if (m_state->socket)
        m_state->socket->abort();
    if (m_state->done)
        m_state->done->start(0);
}

bool LoopbackStream::isClosed() const
{
    return m_state->closed;
}

// Returns at once when the stream is closed, when ms is not positive, or when a request or another
// pause already holds the timer. It does not tell a full wait from one cut short; isClosed() does.
QCoro::Task<> LoopbackStream::pause(int ms)
{
    const auto state = m_state;
    if (state->closed || ms <= 0 || state->done)
        co_return;
    QTimer done;
    done.setSingleShot(true);
    state->done = &done;
    struct Forget
    {
        State& state;
        ~Forget() { state.done = nullptr; }
    } forget{*state};
    done.start(ms);
    co_await done;
}

// The parameters are taken by value because the coroutine frame must keep its own copies while it
// is suspended.
QCoro::Task<> LoopbackStream::get(LoopbackRequest request, std::function<void(int status)> onHead,
                                  std::function<void(const QByteArray& body)> onBody)
{
    const auto state = m_state; // the request outlives nothing it does not own
    if (state->closed)
        throw HttpError(HttpError::Kind::closed, u"client closed"_s);
    if (request.port < 1 || request.port > 65535)
        throw HttpError(HttpError::Kind::other, u"no such port"_s);

    QTcpSocket socket;
    QTimer done;
    done.setSingleShot(true);
    QTimer limit;
    limit.setSingleShot(true);
    state->socket = &socket;
    state->done = &done;

    // Nothing outside this frame keeps pointing at its socket and timer, however the frame ends.
    struct Forget
    {
        State& state;
        ~Forget()
        {
            state.socket = nullptr;
            state.done = nullptr;
        }
    } forget{*state};

    std::optional<HttpError> failure;
    bool ended = false;
    bool headIn = false;
    QByteArray head;
    std::optional<detail::HttpBodyDecoder> decoder;
    // Ends the request: the socket stops at once, the awaiting frame resumes from the event loop.
    // The first call counts (an abort here may itself report a disconnection).
    auto finish = [&](std::optional<HttpError> error) {
        if (ended)
            return;
        failure = std::move(error);
        ended = true;
        limit.stop();
        socket.abort();
        done.start(0);
    };
    // Passing 0 also stops a limit already running, so the connection limit does not carry over to
    // the wait for the head.
    auto arm = [&limit](int ms) {
        if (ms > 0)
            limit.start(ms);
        else
            limit.stop();
    };

    QObject::connect(&limit, &QTimer::timeout, &socket,
                     [&] { finish(HttpError(HttpError::Kind::timeout, u"time limit reached"_s)); });
    // "Connection: close" asks the server to close after its answer, which is what ends a body
    // without framing.
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] {
        QByteArray text = "GET " + request.target +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(request.port) + "\r\n";
        for (const auto& [name, value] : request.headers)
            text += name + ": " + value + "\r\n";
        text += "Connection: close\r\n\r\n";
        socket.write(text);
        arm(request.headTimeoutMs);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] {
        QByteArray bytes = socket.readAll();
        if (ended)
            return;
        if (!headIn) {
            head += bytes;
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                // Checked only while the end of the head is missing.
                if (head.size() > maxHeadBytes) {
                    finish(HttpError(HttpError::Kind::other, u"response head too large"_s));
                }
                return;
            }
            const auto parsed = detail::parseHttpHead(head.left(end));
            if (!parsed) {
                finish(HttpError(HttpError::Kind::other, u"not an HTTP answer"_s));
                return;
            }
            headIn = true;
            // No limit applies to the body, since a stream may stay silent for long stretches.
            limit.stop();
            // Body bytes often arrive together with the head. They start four bytes after its end
            // mark and go to the decoder below; even an empty rest is fed, so that a body of
            // length 0 ends the request.
            bytes = head.mid(end + 4);
            head.clear();
            decoder.emplace(parsed->framing, parsed->length);
            if (onHead)
                onHead(parsed->status);
            // onHead may have called close(), and then no body is to be delivered.
            if (state->closed)
                return;
        }
        // One read can hold several chunks, so the state is checked before each piece: onBody may
        // close the stream between two of them.
        const bool readable = decoder->feed(bytes, [&](const QByteArray& body) {
            if (onBody && !state->closed)
                onBody(body);
        });
        if (!readable) {
            finish(HttpError(HttpError::Kind::other, u"broken chunked body"_s));
        } else if (decoder->finished()) {
            finish(std::nullopt);
        }
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket, [&](QAbstractSocket::SocketError error) {
        // After the head, the other end closing is how an unframed body ends.
        if (headIn && error == QAbstractSocket::RemoteHostClosedError)
            finish(std::nullopt);
        else
            finish(HttpError(HttpError::Kind::socket, socket.errorString()));
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [&] {
        finish(headIn ? std::nullopt
                      : std::optional(HttpError(HttpError::Kind::socket, u"connection closed"_s)));
    });

    // Awaiting the timer itself, started far off; finish() and close() bring it forward.
    done.start(std::numeric_limits<int>::max());
    // The limit and the timer are started before connecting. If the connection failed or succeeded
    // within the call, starting them afterwards would undo what the handlers had set.
    arm(request.connectTimeoutMs);
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(request.port));
    co_await done;

    // The handlers refer to locals that are destroyed before the socket, so they must be cut off
    // before the frame ends.
    QObject::disconnect(&socket, nullptr, nullptr, nullptr);
    socket.abort();
    // Tested first because the abort in close() can reach finish() as a normal end, leaving no
    // failure to throw.
    if (state->closed)
        throw HttpError(HttpError::Kind::closed, u"client closed"_s);
    if (failure)
        throw *failure;
}

} // namespace tarnvale
