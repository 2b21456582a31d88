#pragma once
// The Windows per-user proxy (Internet Settings in the registry), changed and read through the "reg"
// command-line tool.

#include <QString>

#include <memory>
#include <optional>

#include "core/command_runner.h"
#include "core/system_proxy.h"

namespace tarnvale {

// The proxy settings found before the client's first change.
struct WinProxySnapshot
{
    bool proxyEnabled = false; // ProxyEnable read as hexadecimal was exactly 1
    QString proxyServer;       // ProxyServer trimmed; "" when absent
};

class RegSystemProxy final : public SystemProxy
{
public:
    static constexpr const char* key =
        "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    static constexpr const char* overrideList = "localhost;127.*;10.*;192.168.*;172.16.*;<local>";

    explicit RegSystemProxy(std::shared_ptr<CommandRunner> runner, QString program = QStringLiteral("reg"),
                            int commandLimitMs = 5000);

    QCoro::Task<> apply(int port) override;
    QCoro::Task<> restore(AliveTest isAlive) override;
    [[nodiscard]] bool applied() const override { return m_applied; }
    [[nodiscard]] QString backendName() const override { return QStringLiteral("reg"); }
    [[nodiscard]] nlohmann::ordered_json snapshotJson() const override;
    bool adoptSnapshot(const nlohmann::ordered_json& snapshot) override;
    void adoptNoSnapshot() override
    {
        m_snapshot.reset();
        m_applied = true;
    }
    QCoro::Task<bool> pointsAt(int port) override;
    [[nodiscard]] const std::optional<WinProxySnapshot>& snapshot() const { return m_snapshot; }

    // The snapshot as the output of "reg query" shows it (absent values read as off and "").
    static WinProxySnapshot parseQuery(const QString& output);

private:
    // False when "reg" could not be run (its exit status is not looked at).
    QCoro::Task<bool> write(QString name, QString type, QString data);

    std::shared_ptr<CommandRunner> m_runner;
    QString m_program;
    int m_commandLimitMs;
    bool m_applied = false;
    std::optional<WinProxySnapshot> m_snapshot;
};

} // namespace tarnvale
