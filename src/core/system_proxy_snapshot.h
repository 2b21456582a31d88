#pragma once
// What the desktop proxy backends share: the snapshot of every value they change, the read-back after
// every write, the restore rule and the journal form. A backend only says how one value is read and
// written and which values point the desktop at the tunnel.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "core/system_proxy.h"

namespace tarnvale {

// One setting as its tool shows it; value none: the setting does not exist (it is deleted again).
struct ProxySetting
{
    QString name;
    std::optional<QString> value;
};
using ProxySettings = QList<ProxySetting>;

// The setting of that name in the list; none when the list has no such setting or it is absent there.
std::optional<QString> settingValue(const ProxySettings& settings, const QString& name);

class SnapshotSystemProxy : public SystemProxy
{
public:
    QCoro::Task<> apply(int port) override;
    QCoro::Task<> restore(AliveTest isAlive) override;
    QCoro::Task<> restoreForRestart(AliveTest isAlive) override;
    [[nodiscard]] ProxyChange lastChange() const override { return m_lastChange; }
    [[nodiscard]] bool applied() const override { return m_applied; }
    // {"settings": [{"name": ..., "value": text or null}, ...]}
    [[nodiscard]] nlohmann::ordered_json snapshotJson() const override;
    bool adoptSnapshot(const nlohmann::ordered_json& snapshot) override;
    void adoptNoSnapshot() override;
    QCoro::Task<bool> pointsAt(int port) override;
    // Every value as found before the client's first change.
    [[nodiscard]] const std::optional<ProxySettings>& snapshot() const { return m_snapshot; }

protected:
    struct Reading
    {
        bool ok = false; // false: the tool could not say (error holds why)
        std::optional<QString> value;
        QString error;
    };
    struct Readings
    {
        bool ok = false;
        QMap<QString, std::optional<QString>> values;
        QString error;
    };
    // None of these throws. write returns "" when the tool ran and accepted the command, else why not.
    virtual QCoro::Task<Reading> read(QString name) = 0;
    // Several settings at once; by default one read after the other, a backend whose tool lists a whole
    // group in one run does that.
    virtual QCoro::Task<Readings> readMany(QStringList names);
    virtual QCoro::Task<QString> write(QString name, std::optional<QString> value) = 0;
    // Once a batch of writes is done (a desktop that caches its settings is told to reload them).
    virtual QCoro::Task<> settled() { co_return; }

    // Every setting the snapshot holds: each one the client writes, and those whose old value decides
    // how the proxy comes back.
    [[nodiscard]] virtual QStringList snapshotNames() const = 0;
    // The values that point the desktop at 127.0.0.1:port, in the order written; the switch comes last.
    [[nodiscard]] virtual ProxySettings tunnelSettings(int port) const = 0;
    // The setting that turns the proxy on and off, and its value for off.
    [[nodiscard]] virtual QString switchName() const = 0;
    [[nodiscard]] virtual QString switchOffValue() const = 0;
    // The settings pointsAt compares with tunnelSettings (the switch and the first host and port).
    [[nodiscard]] virtual QStringList pointerNames() const = 0;
    // The manual proxy the snapshot had on, as host and port (port 0 when it cannot be connected to);
    // none when the snapshot used no manual proxy (off, or an automatic configuration).
    [[nodiscard]] virtual std::optional<std::pair<QString, int>>
    previousProxy(const ProxySettings& snapshot) const = 0;
    // A journal written by an earlier version of this backend, in its own form; none when it is not one.
    [[nodiscard]] virtual std::optional<ProxySettings> legacySnapshot(const nlohmann::ordered_json&) const
    {
        return std::nullopt;
    }
    // Why the desktop kept another value than the one written; the backend knows its usual causes.
    [[nodiscard]] virtual QString notTakenReason(const QString& name) const;

private:
    QCoro::Task<ProxyChange> applyChecked(int port);
    QCoro::Task<ProxyChange> restoreChecked(AliveTest isAlive, bool keepSnapshot);
    // Writes the settings in order (a value the desktop already holds is not written again), then reads
    // every one back; "" when the desktop now holds them all. stopAtError: the first failed write ends
    // the batch; otherwise the others are still attempted.
    QCoro::Task<QString> writeChecked(ProxySettings settings, bool stopAtError);
    // Puts the values back in a safe order: the switch off first, then every other value, then the switch.
    QCoro::Task<QString> writeBack(ProxySettings settings);

    bool m_applied = false;
    std::optional<ProxySettings> m_snapshot;
    ProxyChange m_lastChange{true, {}};
};

} // namespace tarnvale
