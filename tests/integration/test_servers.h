#pragma once
// Loopback peers for the supervisor tests: a probe endpoint and a proxy that answers every request itself.

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

// Answers every HTTP request with one status and no body, except ".../big", which gets bigSize bytes; a
// TLS hello gets a plain-text answer, which makes the client's handshake fail.
class StatusServer : public QTcpServer
{
public:
    explicit StatusServer(int status = 204) : m_status(status)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray& head = m_heads[socket];
                    head += socket->readAll();
                    if (!head.isEmpty() && head.front() == '\x16') {
                        socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
                        socket->disconnectFromHost();
                        return;
                    }
                    if (!head.contains("\r\n\r\n"))
                        return;
                    ++hits;
                    lastRequest = head;
                    head.clear();
                    const QByteArray target =
                        lastRequest.left(lastRequest.indexOf("\r\n")).split(' ').value(1);
                    if (target.endsWith("/big")) {
                        ++bigHits;
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bigSize) +
                                      "\r\nConnection: close\r\n\r\n");
                        socket->write(QByteArray(bigSize, 'x'));
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write("HTTP/1.1 " + QByteArray::number(m_status) +
                                  " Scripted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    m_heads.remove(socket);
                    socket->deleteLater();
                });
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    void setStatus(int status) { m_status = status; }
    [[nodiscard]] QString url(const QString& scheme = QStringLiteral("http")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/generate_204").arg(scheme).arg(serverPort());
    }

    int hits = 0;
    int bigHits = 0;
    int bigSize = 4 << 20;
    QByteArray lastRequest;

private:
    int m_status;
    QHash<QTcpSocket*, QByteArray> m_heads;
};

// A loopback port that refuses connections for as long as this lives: bound but never listening, so no
// other program can take it meanwhile (a port that was merely free when chosen could be).
class DeadPort
{
public:
    DeadPort() { m_socket.bind(QHostAddress::LocalHost, 0); }
    [[nodiscard]] int port() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
};

// The port of a DeadPort that lasts until the application object goes: for a test that only needs an
// address that refuses, wherever it uses it.
inline int heldDeadPort()
{
    auto* socket = new QTcpSocket(QCoreApplication::instance());
    socket->bind(QHostAddress::LocalHost, 0);
    return socket->localPort();
}
