#pragma once
// The signed-in user's web proxy (Internet Settings): a snapshot of the four values before the client's
// first change, the client's own setting, and the way back. Programs that cache the setting are told of
// every change.

#include <optional>
#include <string>
#include <vector>

#include "win_registry.h"

namespace tarnvale::win {

inline constexpr const wchar_t* internetSettingsKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
inline constexpr const wchar_t* proxyOverrideList = L"localhost;127.*;10.*;192.168.*;172.16.*;<local>";

// The values as they were, each with its stored type and bytes; none when the value was absent.
struct ProxySnapshot
{
    std::optional<RegValue> proxyEnable;
    std::optional<RegValue> proxyServer;
    std::optional<RegValue> proxyOverride;
    std::optional<RegValue> autoConfigUrl;
    bool operator==(const ProxySnapshot&) const = default;

    // ProxyEnable was a DWORD of exactly 1.
    [[nodiscard]] bool proxyEnabled() const;
    // ProxyServer as text, trimmed; "" when absent or not a string.
    [[nodiscard]] std::wstring proxyServerText() const;
};

ProxySnapshot readProxySnapshot();
// Puts every value back as it was: present values with their type and bytes, absent ones deleted.
bool writeProxySnapshot(const ProxySnapshot& snapshot);

// Tells WinINet users (browsers, the shell) to read the setting again.
bool notifyProxyChanged();

// A host and port to test before a previous proxy is put back.
struct ProxyEndpoint
{
    std::wstring host;
    int port = 0;
};

// The client's side: snapshot once, point the proxy at 127.0.0.1:port, and put the user's setting back.
class WinSystemProxy
{
public:
    // Takes the snapshot when none is held, then writes ProxyEnable, ProxyServer and ProxyOverride.
    // False when a write failed; the snapshot is kept either way, so a later apply reuses it.
    bool apply(int port);
    // Where the previous proxy pointed, when it was switched on and names a host and a port; the caller
    // tests it before restore().
    [[nodiscard]] std::optional<ProxyEndpoint> previousEndpoint() const;
    // When applied: the snapshot goes back byte for byte, except that a previous proxy that was on but
    // does not answer (previousAlive false) comes back switched off. Without a snapshot the proxy is
    // switched off. The snapshot is used once. Does nothing when not applied.
    bool restore(bool previousAlive);
    // Whether ProxyEnable is on and ProxyServer names 127.0.0.1:port.
    [[nodiscard]] static bool pointsAt(int port);

    [[nodiscard]] bool applied() const { return m_applied; }
    [[nodiscard]] const std::optional<ProxySnapshot>& snapshot() const { return m_snapshot; }
    // For a crash journal: adopting makes the proxy applied with that snapshot, as if taken here.
    void adopt(std::optional<ProxySnapshot> snapshot);

private:
    bool m_applied = false;
    std::optional<ProxySnapshot> m_snapshot;
};

// The snapshot as one line of printable text and back (none for text that is not such a line).
std::string encodeProxySnapshot(const ProxySnapshot& snapshot);
std::optional<ProxySnapshot> decodeProxySnapshot(const std::string& text);

} // namespace tarnvale::win
