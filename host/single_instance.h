#pragma once
// One running client per user: the first start holds a lock and listens on a local socket; a later start
// asks it to show its window and ends, instead of a second client fighting over the proxy and the port.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace tarnvale {

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role { primary, secondary, failed };

    // `folder`: where the lock and the socket live ("" = the user's runtime folder).
    explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running instance, or asks the running one to show itself (waiting at most waitMs for
    // it to answer). failed: the instance could neither listen nor reach the running one.
    Role claim(int waitMs = 3000);

    [[nodiscard]] QString socketPath() const { return m_socketPath; }

signals:
    // Another start asked to see the window.
    void showRequested();

private:
    void onConnection();

    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace tarnvale
