#pragma once
// The user's system-wide web proxy while a tunnel is up: one interface, a backend per desktop. Every
// operation swallows what goes wrong (a missing tool changes nothing and says nothing).

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace tarnvale {

class SystemProxy
{
public:
    // Whether a previously configured proxy still answers (and is not the tunnel's own port).
    using AliveTest = std::function<QCoro::Task<bool>(QString host, int port)>;

    virtual ~SystemProxy() = default;
    // Takes a snapshot of the current settings before the first change, then points the proxy at
    // 127.0.0.1:port. Applying again (a restart, a patrol) keeps the first snapshot.
    virtual QCoro::Task<> apply(int port) = 0;
    // When applied: puts back the snapshot if its proxy was on and still answers, otherwise switches the
    // proxy off. The snapshot is used once. Does nothing when not applied.
    virtual QCoro::Task<> restore(AliveTest isAlive) = 0;
    [[nodiscard]] virtual bool applied() const = 0;
    [[nodiscard]] virtual QString backendName() const = 0;

    // Crash journal support. The snapshot as JSON (null when none is held or the backend keeps none);
    // adopting one makes the backend applied with it, as if it had taken it itself; pointsAt tells whether
    // the system proxy currently names 127.0.0.1:port.
    [[nodiscard]] virtual nlohmann::ordered_json snapshotJson() const { return nullptr; }
    virtual bool adoptSnapshot(const nlohmann::ordered_json&) { return false; }
    // Applied without a snapshot, so that restore switches the proxy off: the way back when a journal
    // names our dead port but its snapshot cannot be read.
    virtual void adoptNoSnapshot() {}
    virtual QCoro::Task<bool> pointsAt(int) { co_return false; }

    // Windows: the registry API; a Linux desktop with the GNOME proxy schema: gsettings; else none.
    static QCoro::Task<std::shared_ptr<SystemProxy>> forThisDesktop();
};

// Leaves the system alone.
class NoSystemProxy final : public SystemProxy
{
public:
    QCoro::Task<> apply(int port) override;
    QCoro::Task<> restore(AliveTest isAlive) override;
    [[nodiscard]] bool applied() const override { return false; }
    [[nodiscard]] QString backendName() const override { return QStringLiteral("none"); }
};

} // namespace tarnvale
