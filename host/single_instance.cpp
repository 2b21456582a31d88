#include "single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace tarnvale {

Q_LOGGING_CATEGORY(lcInstance, "tarnvale.instance")

namespace {

QString instanceFolder(const QString& folder)
{
    if (!folder.isEmpty())
        return folder;
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime;
}

constexpr const char* showRequest = "show\n";
constexpr const char* showAnswer = "ok\n";

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), m_socketPath(instanceFolder(folder) + QStringLiteral("/tarnvale_client.sock")),
      m_lock(instanceFolder(folder) + QStringLiteral("/tarnvale_client.lock"))
{
    // A lock left by a client that died is taken over: QLockFile sees that its process is gone.
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

SingleInstance::Role SingleInstance::claim(int waitMs)
{
    QDir().mkpath(QFileInfo(m_socketPath).absolutePath());
    if (m_lock.tryLock(0)) {
        // Holding the lock, any socket file left over is a dead client's.
        QLocalServer::removeServer(m_socketPath);
        m_server = std::make_unique<QLocalServer>();
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::onConnection);
        if (!m_server->listen(m_socketPath)) {
            qCWarning(lcInstance) << "cannot listen on" << m_socketPath << m_server->errorString();
            m_server.reset();
            // Still the only client: run without the socket.
            return Role::primary;
        }
        return Role::primary;
    }

    // Someone holds the lock; it may still be starting, so keep trying until the deadline.
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(qBound(1, int(deadline.remainingTime()), 250))) {
            socket.write(showRequest);
            if (socket.waitForBytesWritten(qMax(1, int(deadline.remainingTime()))) &&
                socket.waitForReadyRead(qMax(1, int(deadline.remainingTime()))) &&
                socket.readLine().startsWith("ok"))
                return Role::secondary;
        }
        // The lock holder may have died meanwhile; then this start becomes the client.
        if (m_lock.tryLock(0)) {
            m_lock.unlock();
            return claim(int(qMax<qint64>(0, deadline.remainingTime())));
        }
        QThread::msleep(50);
    }
    qCWarning(lcInstance) << "another client holds" << m_lock.error() << "but does not answer";
    return Role::failed;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == showRequest) {
                socket->write(showAnswer);
                socket->flush();
                emit showRequested();
            }
            socket->disconnectFromServer();
        });
        // A peer that never sends a line is dropped after a while.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    }
}

} // namespace tarnvale
