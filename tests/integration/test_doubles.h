#pragma once
// Stand-ins shared by the tests that run the supervisor against the stand-in core.

#include <QFile>
#include <QList>
#include <QString>

#include "core/system_proxy.h"

// Remembers what the supervisor asked of the system proxy.
class RecordingProxy final : public tarnvale::SystemProxy
{
public:
    QCoro::Task<> apply(int port) override
    {
        ports.append(port);
        m_applied = true;
        co_return;
    }
    QCoro::Task<> restore(AliveTest) override
    {
        if (m_applied)
            ++restores;
        m_applied = false;
        co_return;
    }
    [[nodiscard]] bool applied() const override { return m_applied; }
    [[nodiscard]] QString backendName() const override { return QStringLiteral("recording"); }

    QList<int> ports;
    int restores = 0;

private:
    bool m_applied = false;
};

// The process ids of every "run" the stand-in core appended to its FAKE_SING_BOX_PID_FILE, except runs
// whose port another program had taken before they bound it (the client retries those on fresh ports).
inline QList<qint64> fakeCoreRunPids(const QString& pidFile)
{
    QList<qint64> pids;
    QList<qint64> unbound;
    QFile file(pidFile);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& row : file.readAll().split('\n')) {
            const QList<QByteArray> parts = row.split(' ');
            if (parts.size() >= 2 && parts.at(1) == "run")
                pids.append(parts.at(0).toLongLong());
            else if (parts.size() >= 2 && parts.at(1) == "unbound")
                unbound.append(parts.at(0).toLongLong());
        }
    }
    for (qint64 pid : unbound)
        pids.removeAll(pid);
    return pids;
}
