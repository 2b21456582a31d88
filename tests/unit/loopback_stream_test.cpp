// The loopback stream reader: body framings fed in every split, heads, and whole requests against a
// small server on this thread (endless chunked stream, refusal, silence, close while streaming).
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "../integration/sync_wait.h"
#include "core/loopback_stream.h"

using namespace tarnvale;
using Framing = detail::HttpBodyDecoder::Framing;

namespace {

// A server that answers every connection with `reply` and then, when `endless`, a chunk each 20 ms.
class ScriptedServer : public QTcpServer
{
public:
    QByteArray reply;
    bool endless = false;
    bool silent = false;
    QByteArray lastRequest;

    ScriptedServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    lastRequest += socket->readAll();
                    if (silent || !lastRequest.contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write(reply);
                    if (!endless) {
                        socket->disconnectFromHost();
                        return;
                    }
                    auto* timer = new QTimer(socket);
                    connect(timer, &QTimer::timeout, socket, [socket] { socket->write("6\r\nsample\r\n"); });
                    timer->start(20);
                });
            }
        });
    }
};

} // namespace

class LoopbackStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void decoderFramings_data()
    {
        QTest::addColumn<int>("framing");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("readable");
        const int chunked = int(Framing::chunked);
        QTest::newRow("chunks and end")
            << chunked << qint64(0) << QByteArray("5\r\nhello\r\n1;ext=1\r\n!\r\n0\r\n\r\n")
            << QByteArray("hello!") << true << true;
        QTest::newRow("chunks, trailer")
            << chunked << qint64(0) << QByteArray("3\r\nabc\r\n0\r\nX-Trail: 1\r\n\r\n") << QByteArray("abc")
            << true << true;
        QTest::newRow("bare line ends")
            << chunked << qint64(0) << QByteArray("2\nab\n0\n\n") << QByteArray("ab") << true << true;
        QTest::newRow("endless so far") << chunked << qint64(0) << QByteArray("a\r\n0123456789\r\n4\r\nab")
                                        << QByteArray("0123456789ab") << false << true;
        QTest::newRow("size not hex")
            << chunked << qint64(0) << QByteArray("zz\r\nabc\r\n") << QByteArray() << false << false;
        QTest::newRow("data longer than its size")
            << chunked << qint64(0) << QByteArray("2\r\nabc\r\n") << QByteArray("ab") << false << false;
        QTest::newRow("size line without end")
            << chunked << qint64(0) << QByteArray(2000, '1') << QByteArray() << false << false;
        QTest::newRow("length") << int(Framing::length) << qint64(4) << QByteArray("abcdef")
                                << QByteArray("abcd") << true << true;
        QTest::newRow("length zero") << int(Framing::length) << qint64(0) << QByteArray("abc") << QByteArray()
                                     << true << true;
        QTest::newRow("until close") << int(Framing::untilClose) << qint64(0) << QByteArray("abc\r\n0\r\n")
                                     << QByteArray("abc\r\n0\r\n") << false << true;
    }

    void decoderFramings()
    {
        QFETCH(int, framing);
        QFETCH(qint64, length);
        QFETCH(QByteArray, wire);
        QFETCH(QByteArray, body);
        QFETCH(bool, finished);
        QFETCH(bool, readable);
        // The same bytes whole, and cut at every place (a sample may arrive in any number of reads).
        for (qsizetype cut = 0; cut <= wire.size(); ++cut) {
            detail::HttpBodyDecoder decoder(Framing(framing), length);
            QByteArray got;
            const auto take = [&got](const QByteArray& part) { got += part; };
            bool ok = decoder.feed(wire.left(cut), take);
            if (ok)
                ok = decoder.feed(wire.mid(cut), take);
            QCOMPARE(ok, readable);
            if (readable) {
                QCOMPARE(got, body);
                QCOMPARE(decoder.finished(), finished);
            }
        }
    }

    void heads_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("status"); // 0: not a head
        QTest::addColumn<int>("framing");
        QTest::addColumn<qint64>("length");
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked") << 200
                                 << int(Framing::chunked) << qint64(0);
        QTest::newRow("chunked wins over length")
            << QByteArray("HTTP/1.1 200 OK\r\ncontent-length: 5\r\nTRANSFER-ENCODING: Chunked") << 200
            << int(Framing::chunked) << qint64(0);
        QTest::newRow("length") << QByteArray("HTTP/1.0 401 Unauthorized\r\nContent-Length: 12") << 401
                                << int(Framing::length) << qint64(12);
        QTest::newRow("until close") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json") << 200
                                     << int(Framing::untilClose) << qint64(0);
        QTest::newRow("bad length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1") << 0 << 0
                                    << qint64(0);
        QTest::newRow("not http") << QByteArray("SSH-2.0-OpenSSH_9.2") << 0 << 0 << qint64(0);
        QTest::newRow("no status") << QByteArray("HTTP/1.1 OK") << 0 << 0 << qint64(0);
    }

    void heads()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, status);
        QFETCH(int, framing);
        QFETCH(qint64, length);
        const auto parsed = detail::parseHttpHead(head);
        QCOMPARE(parsed.has_value(), status != 0);
        if (parsed) {
            QCOMPARE(parsed->status, status);
            QCOMPARE(int(parsed->framing), framing);
            QCOMPARE(parsed->length, length);
        }
    }

    void requestsAndEnds()
    {
        // A whole answer: the head's status, the body, and the request as sent.
        ScriptedServer server;
        server.reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n";
        LoopbackStream stream;
        int status = 0;
        QByteArray body;
        syncWait(stream.get(
            {.port = server.serverPort(),
             .target = "/traffic",
             .headers = {{"Authorization", "Bearer s"}},
             .connectTimeoutMs = 5000,
             .headTimeoutMs = 5000},
            [&](int code) { status = code; }, [&](const QByteArray& part) { body += part; }));
        QCOMPARE(status, 200);
        QCOMPARE(body, QByteArray("abc"));
        QVERIFY(server.lastRequest.startsWith("GET /traffic HTTP/1.1\r\n"));
        QVERIFY(server.lastRequest.contains("\r\nAuthorization: Bearer s\r\n"));

        // An answer that is not HTTP.
        server.reply = "SSH-2.0-x\r\n\r\n";
        server.lastRequest.clear();
        bool failedAsOther = false;
        try {
            syncWait(stream.get(
                {.port = server.serverPort(), .connectTimeoutMs = 5000, .headTimeoutMs = 5000}, {}, {}));
        } catch (const HttpError& e) {
            failedAsOther = e.kind() == HttpError::Kind::other;
        }
        QVERIFY(failedAsOther);
    }

    void failuresAreSorted()
    {
        // Refused: a port held bound without listening, so that nobody else can take it meanwhile.
        QTcpSocket holder;
        QVERIFY(holder.bind(QHostAddress::LocalHost, 0));
        LoopbackStream stream;
        HttpError::Kind kind = HttpError::Kind::other;
        try {
            syncWait(stream.get({.port = holder.localPort(), .connectTimeoutMs = 3000}, {}, {}));
        } catch (const HttpError& e) {
            kind = e.kind();
        }
        QCOMPARE(kind, HttpError::Kind::socket);

        // Silent after the request: the head limit ends it.
        ScriptedServer server;
        server.silent = true;
        kind = HttpError::Kind::other;
        try {
            syncWait(stream.get({.port = server.serverPort(), .headTimeoutMs = 100}, {}, {}));
        } catch (const HttpError& e) {
            kind = e.kind();
        }
        QCOMPARE(kind, HttpError::Kind::timeout);
    }

    void closeEndsAnEndlessStream()
    {
        ScriptedServer server;
        server.reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        server.endless = true;
        auto stream = std::make_shared<LoopbackStream>();
        int parts = 0;
        HttpError::Kind kind = HttpError::Kind::other;
        // A close that did not end the stream would leave it running for ever: a late one ends it.
        bool lateClose = false;
        QTimer late;
        late.setSingleShot(true);
        QObject::connect(&late, &QTimer::timeout, [&] {
            lateClose = true;
            stream->close();
        });
        late.start(10000);
        try {
            // Closed from inside its own body callback, after a few parts.
            syncWait(
                stream->get({.port = server.serverPort(), .connectTimeoutMs = 5000, .headTimeoutMs = 5000},
                            {}, [&](const QByteArray& part) {
                                QCOMPARE(part, QByteArray("sample"));
                                if (++parts == 3)
                                    stream->close();
                            }));
        } catch (const HttpError& e) {
            kind = e.kind();
        }
        QCOMPARE(kind, HttpError::Kind::closed);
        QVERIFY(!lateClose);
        QCOMPARE(parts, 3);
        QVERIFY(stream->isClosed());
        bool refused = false;
        try {
            syncWait(stream->get({.port = server.serverPort()}, {}, {}));
        } catch (const HttpError& e) {
            refused = e.kind() == HttpError::Kind::closed;
        }
        QVERIFY(refused);
    }

    void closeEndsAPause()
    {
        LoopbackStream stream;
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&stream] { stream.close(); });
        closer.start(20);
        QElapsedTimer waited;
        waited.start();
        syncWait(stream.pause(60000));
        QVERIFY2(waited.elapsed() < 30000, "the pause outlived the close");
        waited.restart();
        syncWait(stream.pause(60000)); // closed: no pause at all
        QVERIFY(waited.elapsed() < 30000);
    }
};

QTEST_GUILESS_MAIN(LoopbackStreamTest)
#include "loopback_stream_test.moc"
