#pragma once
// The user's system-wide web proxy while a tunnel is up: one interface, a backend per desktop. Nothing
// here throws; what goes wrong comes back as a reason the user can read.

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace tarnvale {

// Outcome of one change of the system proxy. reason says why the desktop does not hold what was asked
// ("" when it does).
struct ProxyChange
{
    bool ok = false;
    QString reason;
};

class SystemProxy
{
public:
    // Whether a previously configured proxy still answers (and is not the tunnel's own port).
    using AliveTest = std::function<QCoro::Task<bool>(QString host, int port)>;

    virtual ~SystemProxy() = default;
    // Takes a snapshot of every value it changes before the first change, then points the proxy at
    // 127.0.0.1:port and reads each value back. Applying again (a restart, a patrol) keeps the first
    // snapshot. When the desktop does not take a value, what was written is put back and lastChange()
    // says why.
    virtual QCoro::Task<> apply(int port) = 0;
    // When applied: writes every value of the snapshot back as it was, except that a manual proxy that no
    // longer answers stays switched off; the snapshot is used up. Not applied: drops a held snapshot and
    // changes nothing.
    virtual QCoro::Task<> restore(AliveTest isAlive) = 0;
    // The same for a tunnel that only goes down to come up again: the snapshot stays for the next apply,
    // so it keeps describing the settings from before the client's first change.
    virtual QCoro::Task<> restoreForRestart(AliveTest isAlive) { co_await restore(std::move(isAlive)); }
    // The outcome of the last apply or restore.
    [[nodiscard]] virtual ProxyChange lastChange() const { return ProxyChange{true, {}}; }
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

    // Change notices: onChange runs on this thread whenever another program (or this one) may have
    // changed the desktop's proxy. False when the backend cannot watch: whoever must keep the proxy
    // pointed somewhere then reads it back now and then instead.
    virtual bool watchChanges(std::function<void()> onChange)
    {
        Q_UNUSED(onChange);
        return false;
    }
    virtual void stopWatchingChanges() {}
    // Still watching: false once a watcher has ended, so that reading back takes over again.
    [[nodiscard]] virtual bool watchingChanges() const { return false; }

    // Windows: the registry API; KDE Plasma (XDG_CURRENT_DESKTOP) with kwriteconfig: kioslaverc; a Linux
    // desktop with gsettings and the GNOME proxy schema: gsettings; else none.
    static QCoro::Task<std::shared_ptr<SystemProxy>> forThisDesktop();
};

// Leaves the system alone, and says so when asked to point it at the tunnel.
class NoSystemProxy final : public SystemProxy
{
public:
    QCoro::Task<> apply(int port) override;
    QCoro::Task<> restore(AliveTest isAlive) override;
    [[nodiscard]] bool applied() const override { return false; }
    [[nodiscard]] QString backendName() const override { return QStringLiteral("none"); }
    [[nodiscard]] ProxyChange lastChange() const override { return m_lastChange; }

private:
    ProxyChange m_lastChange{true, {}};
};

} // namespace tarnvale
