#pragma once
// The proxy of GNOME-style Linux desktops (the org.gnome.system.proxy schemas), changed and read through
// the "gsettings" command-line tool. A setting's name is "<schema> <key>", its value the GVariant text
// exactly as "gsettings get" prints it.

#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "core/command_runner.h"
#include "core/system_proxy_snapshot.h"

namespace tarnvale {

class GsettingsSystemProxy final : public SnapshotSystemProxy
{
public:
    explicit GsettingsSystemProxy(std::shared_ptr<CommandRunner> runner,
                                  QString program = QStringLiteral("gsettings"), int commandLimitMs = 10000);

    ~GsettingsSystemProxy() override;

    [[nodiscard]] QString backendName() const override { return QStringLiteral("gsettings"); }
    // "gsettings monitor" of each proxy schema, one long-lived process each that prints a line per change.
    bool watchChanges(std::function<void()> onChange) override;
    void stopWatchingChanges() override;
    [[nodiscard]] bool watchingChanges() const override;

    static QString settingName(const QString& schema, const QString& key);

protected:
    QCoro::Task<Reading> read(QString name) override;
    QCoro::Task<Readings> readMany(QStringList names) override;
    QCoro::Task<QString> write(QString name, std::optional<QString> value) override;
    [[nodiscard]] QStringList snapshotNames() const override;
    [[nodiscard]] ProxySettings tunnelSettings(int port) const override;
    [[nodiscard]] QString switchName() const override;
    [[nodiscard]] QString switchOffValue() const override;
    [[nodiscard]] QStringList pointerNames() const override;
    [[nodiscard]] std::optional<std::pair<QString, int>>
    previousProxy(const ProxySettings& snapshot) const override;
    [[nodiscard]] std::optional<ProxySettings> legacySnapshot(const nlohmann::ordered_json&) const override;
    [[nodiscard]] QString notTakenReason(const QString& name) const override;

private:
    std::shared_ptr<CommandRunner> m_runner;
    QString m_program;
    int m_commandLimitMs;
    std::vector<std::unique_ptr<QProcess>> m_monitors;
};

} // namespace tarnvale
