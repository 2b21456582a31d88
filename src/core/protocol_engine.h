#pragma once
// Share links and OpenVPN profiles into lines; lines, bridge and rules into the core's configuration.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/engine_errors.h"
#include "models/bridge_settings.h"
#include "models/custom_rule_item.h"
#include "models/json_coerce.h"
#include "models/rule_group_config.h"
#include "models/vpn_line.h"

namespace tarnvale {

// Everything one configuration document is built from.
struct SingBoxConfigInputs
{
    bool autoDetectInterface = true;
    BridgeSettings bridge;
    // 0 or less leaves out the statistics controller.
    int controllerPort = 0;
    QList<CustomRuleItem> customRules;
    QString finalAction = QStringLiteral("proxy");
    QList<VpnLine> lines;
    int mixedPort = 0;
    QString routeMode = QStringLiteral("rule");
    QList<RuleGroupConfig> groups;
    QString activeLineId;
    // Bearer secret of the statistics controller; empty writes none. Callers pass a fresh random one per
    // start.
    QString controllerSecret;
    // Loopback port of the inbound the tunnel's own probes use; 0 or less leaves it out.
    int probePort = 0;
    // This machine's own addresses, which devices sharing the port must not reach; none: read from the
    // network interfaces when the document is built.
    std::optional<QStringList> localAddresses;
    // TUN mode: the core's tun inbound beside the mixed one.
    bool tun = false;
    // The core's own log: "debug" or "info". Never quieter than info: a start waits for the core's
    // "started" line, which it logs at that level.
    bool coreDebugLog = false;
};

class ProtocolEngine
{
public:
    ProtocolEngine() = delete;

    // A new line from a share link or an OpenVPN profile text. Throws FormatError with the user's message.
    static VpnLine parseInput(const QString& input, const QString& name);

    // A share link named without its credential or query ("trojan://host:443"), for messages about one
    // link among several; only the scheme when the text has no recognisable host. Empty for no link.
    static QString linkLabel(const QString& text);

    // Display form of a credential.
    static QString maskSecret(const QString& secret);

    // Note of a new share-link line: keywords in the fragment or host win over the scheme's default.
    static QString inferNote(const QString& fragment, const QString& host, const QString& defaultNote);

    // The configuration document. Throws StateError when no line is enabled and UnsupportedError for a
    // chosen line whose scheme has no outbound form.
    static ordered_json buildSingBoxConfig(const SingBoxConfigInputs& inputs);
    // The same document as text, two-space indented: what is written for the core.
    static QString buildSingBoxConfigJson(const SingBoxConfigInputs& inputs);

    // Every address of this machine's network interfaces, scope suffixes removed.
    static QStringList machineAddresses();

    // A fresh random bearer secret for the statistics controller (32 hexadecimal digits, 128 bits from
    // the system's generator). One per start of the core.
    static QString newControllerSecret();

    // One outbound for one line. Throws UnsupportedError for an unknown scheme.
    static ordered_json toSingBoxOutbound(const VpnLine& line, const QString& tag,
                                          const QString& detourTag = {});
};

} // namespace tarnvale
