// Lines, bridge and rules into the core's configuration document.
#include "core/protocol_engine.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRandomGenerator>

#include "core/routing_rules_engine.h"
#include "core/tun_mode.h"

namespace tarnvale {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// An id that is unknown, empty or belongs to a disabled line gives the first enabled line. The
// list must not be empty; buildSingBoxConfig throws before it gets that far.
const VpnLine& findLine(const QList<const VpnLine*>& enabled, const QString& id)
{
    for (const VpnLine* line : enabled) {
        if (line->id == id)
            return *line;
    }
    return *enabled.front();
}

// The inbounds and the fixed rules both use these constants; a rule whose tag differed from its
// inbound's would match nothing.
const char* const sharedInboundTag = "mixed-in";
const char* const probeInboundTag = "probe-in";

// The tunnel's own probes enter here, on loopback only, whatever the sharing setting.
ordered_json probeInbound(int port)
{
    return ordered_json{
        {"type", "mixed"},
        {"tag", probeInboundTag},
        {"listen", "127.0.0.1"},
        {"listen_port", port},
    };
}

// Rules that hold whatever the user's rules say, in front of them: probes always cross the tunnel, and
// devices sharing the port never reach this machine itself.
void prependFixedRules(ordered_json& route, const SingBoxConfigInputs& inputs, const QString& proxyTag)
{
    ordered_json fixed = ordered_json::array();
    if (inputs.probePort > 0)
        fixed.push_back(RoutingRulesEngine::probeRule(QLatin1String(probeInboundTag), proxyTag));
    if (inputs.bridge.lanShare) {
        // A given list is used even when it is empty; the interfaces are read only when none is
        // given.
        const QStringList own =
            inputs.localAddresses ? *inputs.localAddresses : ProtocolEngine::machineAddresses();
        fixed.push_back(RoutingRulesEngine::lanGuardRule(QLatin1String(sharedInboundTag), own));
    }
    // Leaving here also keeps route["rules"] from being created as a null entry by the access
    // below.
    if (fixed.empty())
        return;
    // Rules are tried from the top, so the user's are moved behind the fixed ones. If the route
    // has none, this entry is null, the loop does nothing and the fixed rules become the whole
    // list.
    ordered_json& rules = route["rules"];
    for (auto& rule : rules)
        fixed.push_back(std::move(rule));
    rules = std::move(fixed);
}

} // namespace

QStringList ProtocolEngine::machineAddresses()
{
    QStringList out;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        // An IPv6 link-local address is printed with its interface after '%'. Once that is cut,
        // two interfaces can give the same text, hence the check for duplicates.
        const QString text = address.toString().section(u'%', 0, 0);
        if (!text.isEmpty() && !out.contains(text))
            out.append(text);
    }
    return out;
}

ordered_json ProtocolEngine::buildSingBoxConfig(const SingBoxConfigInputs& inputs)
{
    // Pointers into inputs.lines, not copies; they hold because inputs outlives this call.
    QList<const VpnLine*> enabled;
    for (const VpnLine& line : inputs.lines) {
        if (line.enabled)
            enabled.append(&line);
    }
    if (enabled.isEmpty())
        throw StateError(QCoreApplication::translate("ProtocolEngine", "暂无可用线路"));

    const BridgeSettings& bridge = inputs.bridge;
    ordered_json outbounds = ordered_json::array();
    QString proxyTag;
    // A chain needs two different ids. A half-filled bridge, or one that names the same line
    // twice, is built as a single line.
    if (bridge.enabled && !bridge.entryId.isEmpty() && !bridge.exitId.isEmpty() &&
        bridge.entryId != bridge.exitId) {
        const VpnLine& entry = findLine(enabled, bridge.entryId);
        const VpnLine& exit = findLine(enabled, bridge.exitId);
        const QString entryTag = QStringLiteral("entry-") + entry.id;
        proxyTag = QStringLiteral("exit-") + exit.id;
        outbounds.push_back(toSingBoxOutbound(entry, entryTag));
        // The exit gets the entry's tag as its detour, so its connection runs through the entry.
        // proxyTag names the exit, which makes the rules send proxied traffic through both.
        outbounds.push_back(toSingBoxOutbound(exit, proxyTag, entryTag));
    } else {
        // The active line wins over the bridge's exit; when both ids are empty, findLine picks the
        // first enabled line.
        const QString id = inputs.activeLineId.isEmpty() ? bridge.exitId : inputs.activeLineId;
        const VpnLine& line = findLine(enabled, id);
        proxyTag = QStringLiteral("proxy-") + line.id;
        outbounds.push_back(toSingBoxOutbound(line, proxyTag));
    }
    outbounds.push_back(ordered_json{{"type", "direct"}, {"tag", "direct"}});

    ordered_json document = ordered_json::object();
    document["log"] = ordered_json{{"level", inputs.coreDebugLog ? "debug" : "info"}};
    // The explicit array() keeps this a list although it holds one object, so the probe inbound
    // can be appended. It listens beyond loopback only when LAN sharing is on.
    document["inbounds"] = ordered_json::array({ordered_json{
        {"type", "mixed"},
        {"tag", sharedInboundTag},
        {"listen", bridge.lanShare ? "0.0.0.0" : "127.0.0.1"},
        {"listen_port", inputs.mixedPort},
    }});
    if (inputs.probePort > 0)
        document["inbounds"].push_back(probeInbound(inputs.probePort));
    document["outbounds"] = std::move(outbounds);
    document["route"] = RoutingRulesEngine::compileSingBoxRoute(inputs.autoDetectInterface,
                                                                inputs.customRules, inputs.finalAction,
                                                                proxyTag, inputs.groups, inputs.routeMode);
    // This has to follow the assignment of the compiled route, which would otherwise replace the
    // fixed rules.
    prependFixedRules(document["route"], inputs, proxyTag);
    if (inputs.controllerPort > 0) {
        ordered_json clashApi{{"external_controller", "127.0.0.1:" + std::to_string(inputs.controllerPort)}};
        // Without a secret any local process, and any web page, could drive the controller.
        if (!inputs.controllerSecret.isEmpty())
            clashApi["secret"] = utf8(inputs.controllerSecret);
        document["experimental"] = ordered_json{{"clash_api", std::move(clashApi)}};
    }
    if (inputs.tun)
        TunMode::addToConfig(document, proxyTag);
    return document;
}

QString ProtocolEngine::newControllerSecret()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString secret;
    // Padding to eight digits keeps the length at 32: the word 0x2a becomes "0000002a".
    for (const quint32 word : words)
        secret += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return secret;
}

// Characters outside ASCII are written as they are, and invalid UTF-8 is replaced instead of
// making dump throw. Errors from buildSingBoxConfig pass through to the caller.
QString ProtocolEngine::buildSingBoxConfigJson(const SingBoxConfigInputs& inputs)
{
    return QString::fromStdString(
        buildSingBoxConfig(inputs).dump(2, ' ', false, ordered_json::error_handler_t::replace));
}

} // namespace tarnvale
