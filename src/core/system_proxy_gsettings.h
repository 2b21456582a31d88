#pragma once
// The proxy of GNOME-style Linux desktops (the org.gnome.system.proxy schemas), changed and read through
// the "gsettings" command-line tool.

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "core/command_runner.h"
#include "core/system_proxy.h"

namespace tarnvale {

// One gsettings key and its value in GVariant text form, exactly as "gsettings get" printed it.
struct GsettingsValue
{
    QString schema;
    QString key;
    QString value;
};

// The settings found before the client's first change; written back as they were read.
struct GnomeProxySnapshot
{
    QString mode; // "none", "manual" or "auto" (unquoted)
    QList<GsettingsValue> values;
};

class GsettingsSystemProxy final : public SystemProxy
{
public:
    explicit GsettingsSystemProxy(std::shared_ptr<CommandRunner> runner,
                                  QString program = QStringLiteral("gsettings"), int commandLimitMs = 5000);

    QCoro::Task<> apply(int port) override;
    QCoro::Task<> restore(AliveTest isAlive) override;
    [[nodiscard]] bool applied() const override { return m_applied; }
    [[nodiscard]] QString backendName() const override { return QStringLiteral("gsettings"); }
    [[nodiscard]] nlohmann::ordered_json snapshotJson() const override;
    bool adoptSnapshot(const nlohmann::ordered_json& snapshot) override;
    void adoptNoSnapshot() override
    {
        m_snapshot.reset();
        m_applied = true;
    }
    QCoro::Task<bool> pointsAt(int port) override;
    [[nodiscard]] const std::optional<GnomeProxySnapshot>& snapshot() const { return m_snapshot; }

    // The keys the client changes, in the order they are written (mode comes last, so the proxy is never
    // switched on while a host still holds an older value).
    static QList<GsettingsValue> keysFor(int port);

private:
    QCoro::Task<bool> set(GsettingsValue value);
    QCoro::Task<std::optional<QString>> get(QString schema, QString key);

    std::shared_ptr<CommandRunner> m_runner;
    QString m_program;
    int m_commandLimitMs;
    bool m_applied = false;
    std::optional<GnomeProxySnapshot> m_snapshot;
};

} // namespace tarnvale
