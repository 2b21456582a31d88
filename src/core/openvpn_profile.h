#pragma once
// The server an OpenVPN client profile connects to first.

#include <QString>
#include <optional>

namespace tarnvale {

struct OpenVpnRemote
{
    QString host;
    int port = 1194;
    // "udp" or "tcp".
    QString proto = QStringLiteral("udp");
};

// The first active `remote` of the profile, global or in a `<connection>` block, as OpenVPN tries it
// first: commented lines and inline blocks (`<ca>` and the like) never count. Port: the remote's own,
// else `port`/`rport` of its block, else the global one, else 1194 (also when it is no valid port).
// Proto: the remote's third word, else `proto` of its block, else the global one, else udp.
[[nodiscard]] std::optional<OpenVpnRemote> firstActiveRemote(const QString& profile);

} // namespace tarnvale
