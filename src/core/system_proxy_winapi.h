#pragma once
// The Windows per-user proxy through the registry API (the Windows platform layer), so that no
// registry tool is run and no console output is decoded: non-ASCII values come back unchanged, and the
// whole previous setting (ProxyEnable, ProxyServer, ProxyOverride, AutoConfigURL) is put back.

#include "core/system_proxy.h"
#include "win_proxy.h"

namespace tarnvale {

class WinApiSystemProxy final : public SystemProxy
{
public:
    QCoro::Task<> apply(int port) override;
    QCoro::Task<> restore(AliveTest isAlive) override;
    [[nodiscard]] bool applied() const override { return m_proxy.applied(); }
    // The same values as the "reg" backend, under its name: a crash journal written by a client that still
    // ran "reg" is recovered by this one.
    [[nodiscard]] QString backendName() const override { return QStringLiteral("reg"); }
    [[nodiscard]] nlohmann::ordered_json snapshotJson() const override;
    bool adoptSnapshot(const nlohmann::ordered_json& snapshot) override;
    void adoptNoSnapshot() override { m_proxy.adopt(std::nullopt); }
    QCoro::Task<bool> pointsAt(int port) override;

private:
    win::WinSystemProxy m_proxy;
};

} // namespace tarnvale
