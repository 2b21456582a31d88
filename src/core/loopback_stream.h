#pragma once
// A plain HTTP/1.1 GET to a port on this machine whose body is handed on as it arrives, read on the
// calling thread. For the core's endless statistics streams: a sample a second through the general HTTP
// client wakes its network thread and then this one for every sample; here one socket notice does it.
//
//   auto stream = std::make_shared<LoopbackStream>();
//   co_await stream->get({.port = 9090, .target = "/traffic"}, onHead, onBody);   // may throw HttpError
//
// close() ends a stream in flight at once (the awaiting coroutine then ends with an HttpError of kind
// `closed`); later requests fail the same way. Destroying the object does the same.

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/http_client.h"

namespace tarnvale {

struct LoopbackRequest
{
    int port = 0;
    QByteArray target = "/";
    HttpHeaders headers = {};
    // Until the connection is made, and from then until the response head is in. 0 = no limit.
    int connectTimeoutMs = 0;
    int headTimeoutMs = 0;
};

class LoopbackStream
{
public:
    LoopbackStream();
    ~LoopbackStream();
    LoopbackStream(const LoopbackStream&) = delete;
    LoopbackStream& operator=(const LoopbackStream&) = delete;

    // Returns when the server ends the body (or the connection once the head is in). onHead gets the
    // status before any body; onBody gets the body's bytes with any chunked framing taken off. Throws
    // HttpError: `socket` when the connection fails or breaks before the head, `timeout`, `closed`, and
    // `other` for an answer that is not HTTP.
    QCoro::Task<> get(LoopbackRequest request, std::function<void(int status)> onHead,
                      std::function<void(const QByteArray& body)> onBody);
    // Waits ms, or less when close() comes first: the pause between two streams ends with the stream.
    QCoro::Task<> pause(int ms);
    void close();
    [[nodiscard]] bool isClosed() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

namespace detail {

// The body decoder of one response, fed the bytes after the head as they come. Exposed for tests.
class HttpBodyDecoder
{
public:
    enum class Framing { chunked, length, untilClose };
    HttpBodyDecoder(Framing framing, qint64 length = 0);
    // The body bytes in `bytes`; false once the framing is broken (the stream cannot be read on).
    bool feed(const QByteArray& bytes, const std::function<void(const QByteArray&)>& onBody);
    [[nodiscard]] bool finished() const { return m_finished; }

private:
    Framing m_framing;
    qint64 m_left = 0;      // bytes of the current chunk (or the whole body) still to come
    bool m_inData = false;  // chunked: inside a chunk's data rather than a size line
    bool m_dataEnd = false; // chunked: the line end after a chunk's data comes next
    bool m_trailer = false;
    bool m_finished = false;
    QByteArray m_pending; // an unfinished size line or chunk end
};

// The status and framing of a response head ("HTTP/1.1 200 OK\r\n...\r\n\r\n", without the body); none
// when it is not an HTTP/1.x head.
struct HttpHead
{
    int status = 0;
    HttpBodyDecoder::Framing framing = HttpBodyDecoder::Framing::untilClose;
    qint64 length = 0;
};
std::optional<HttpHead> parseHttpHead(const QByteArray& head);

} // namespace detail
} // namespace tarnvale
