#pragma once
// TUN mode: the core's tun inbound that takes the whole machine's traffic, the privilege it needs, and
// the journal that puts the routing rules back after a core or client that died without cleaning up.

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/json_coerce.h"

namespace tarnvale {

class TunMode
{
public:
    TunMode() = delete;

    static constexpr const char* interfaceName = "tarntun0";
    static constexpr const char* inboundTag = "tun-in";
    static constexpr const char* tunnelDnsTag = "tunnel-dns";
    // The DNS server that hijacked queries are sent to, through the line's outbound.
    static constexpr const char* tunnelDnsServer = "1.1.1.1";

    // Adds the tun inbound, the DNS section and the route members TUN mode needs to a built document:
    // after the mixed inbound (which stays for programs that use the proxy port), sniffing first so the
    // user's domain rules match as in proxy mode, DNS queries answered by the core's DNS (sent through
    // the tunnel), the core's own lookups of server names by the system resolver.
    static void addToConfig(ordered_json& document, const QString& proxyTag);

    // None when the core may create the device here, else the user's message saying why not and what
    // can be done.
    [[nodiscard]] static std::optional<QString> missingPrivilege(const QString& corePath);

    // Routing rules and routes (every table but the kernel's local one) as "ip" prints them, one a line.
    static QCoro::Task<QStringList> routingSnapshot(int timeoutMs);
    // Polls, within the bound, until the tun inbound's rules lead to its route table; false when not.
    static QCoro::Task<bool> waitForRoutes(int limitMs, int commandLimitMs);
    // Writes the snapshot taken before the core set up its routes.
    static void writeJournal(const QString& journalPath, const QStringList& snapshot);
    // Deletes the rules and routes of the tun inbound (its table, device and rule priorities) that are not
    // in the journal's snapshot, and removes the journal. No
    // journal: nothing to do. Bounded; never throws. Returns how many entries were deleted.
    static QCoro::Task<int> repairFromJournal(QString journalPath, int timeoutMs);
};

} // namespace tarnvale
