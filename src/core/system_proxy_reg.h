#pragma once
// The Windows per-user proxy (Internet Settings in the registry), changed and read through the "reg"
// command-line tool. A setting's name is the value's name, its text "<type> <data>" as "reg query"
// shows it ("REG_DWORD 0x1", "REG_SZ proxy.lan:3128").

#include <QString>

#include <memory>

#include "core/command_runner.h"
#include "core/system_proxy_snapshot.h"

namespace tarnvale {

class RegSystemProxy final : public SnapshotSystemProxy
{
public:
    static constexpr const char* key =
        "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    static constexpr const char* overrideList = "localhost;127.*;10.*;192.168.*;172.16.*;<local>";

    explicit RegSystemProxy(std::shared_ptr<CommandRunner> runner, QString program = QStringLiteral("reg"),
                            int commandLimitMs = 10000);

    [[nodiscard]] QString backendName() const override { return QStringLiteral("reg"); }

    // The four proxy values in the output of "reg query" (absent ones are left out).
    static ProxySettings parseQuery(const QString& output);

protected:
    QCoro::Task<Reading> read(QString name) override;
    QCoro::Task<Readings> readMany(QStringList names) override;
    QCoro::Task<QString> write(QString name, std::optional<QString> value) override;
    [[nodiscard]] QStringList snapshotNames() const override;
    [[nodiscard]] ProxySettings tunnelSettings(int port) const override;
    [[nodiscard]] QString switchName() const override { return QStringLiteral("ProxyEnable"); }
    [[nodiscard]] QString switchOffValue() const override { return QStringLiteral("REG_DWORD 0x0"); }
    [[nodiscard]] QStringList pointerNames() const override;
    [[nodiscard]] std::optional<std::pair<QString, int>>
    previousProxy(const ProxySettings& snapshot) const override;
    [[nodiscard]] std::optional<ProxySettings> legacySnapshot(const nlohmann::ordered_json&) const override;

private:
    std::shared_ptr<CommandRunner> m_runner;
    QString m_program;
    int m_commandLimitMs;
};

} // namespace tarnvale
