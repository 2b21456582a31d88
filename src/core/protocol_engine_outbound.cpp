// One line into one outbound of the core.
#include "core/protocol_engine.h"

#include "core/openvpn_process.h"

namespace tarnvale {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// A params entry as text; missing, null and empty all give the fallback.
QString paramText(const ordered_json& params, const char* key, const QString& fallback = {})
{
    const QString text = json_coerce::text(params, key);
    return text.isEmpty() ? fallback : text;
}

ordered_json tlsObject(const VpnLine& line)
{
    const ordered_json& params = line.params;
    ordered_json tls = ordered_json::object();
    tls["enabled"] = true;
    tls["server_name"] = utf8(json_coerce::text(params, "sni", line.host));
    const auto insecure = params.is_object() ? params.find("insecure") : params.end();
    tls["insecure"] =
        params.is_object() && insecure != params.end() && insecure->is_boolean() && insecure->get<bool>();
    if (params.is_object()) {
        const auto alpn = params.find("alpn");
        if (alpn != params.end() && alpn->is_array() && !alpn->empty()) {
            ordered_json list = ordered_json::array();
            for (const auto& element : *alpn)
                list.push_back(utf8(json_coerce::textForm(element)));
            tls["alpn"] = std::move(list);
        }
    }
    const QString fp = paramText(params, "fp");
    if (!fp.isEmpty() && line.scheme != u"hysteria2" && line.scheme != u"tuic")
        tls["utls"] = ordered_json{{"enabled", true}, {"fingerprint", utf8(fp)}};
    return tls;
}

} // namespace

ordered_json ProtocolEngine::toSingBoxOutbound(const VpnLine& line, const QString& tag,
                                               const QString& detourTag)
{
    const QString& scheme = line.scheme;
    ordered_json out = ordered_json::object();
    const auto endpoint = [&](const char* type) {
        out["type"] = type;
        out["tag"] = utf8(tag);
        out["server"] = utf8(line.host);
        out["server_port"] = line.port;
    };
    const auto keepAlive = [&] {
        out["tcp_keep_alive"] = "30s";
        out["tcp_keep_alive_interval"] = "15s";
    };

    if (scheme == u"anytls") {
        endpoint("anytls");
        out["password"] = utf8(line.secret);
        out["idle_session_check_interval"] = "25s";
        out["idle_session_timeout"] = "60s";
        out["min_idle_session"] = 2;
        keepAlive();
        out["tls"] = tlsObject(line);
    } else if (scheme == u"hysteria2") {
        endpoint("hysteria2");
        out["password"] = utf8(line.secret);
        out["tls"] = tlsObject(line);
    } else if (scheme == u"tuic") {
        endpoint("tuic");
        const qsizetype colon = line.secret.indexOf(u':');
        out["uuid"] = utf8(colon < 0 ? line.secret : line.secret.left(colon));
        out["password"] = utf8(colon < 0 ? QString() : line.secret.mid(colon + 1));
        out["congestion_control"] = utf8(paramText(line.params, "congestionControl", QStringLiteral("bbr")));
        out["udp_relay_mode"] = utf8(paramText(line.params, "udpRelayMode", QStringLiteral("native")));
        out["heartbeat"] = "10s";
        out["tls"] = tlsObject(line);
    } else if (scheme == u"vless") {
        endpoint("vless");
        out["uuid"] = utf8(line.secret);
        const QString flow = paramText(line.params, "flow");
        if (!flow.isEmpty())
            out["flow"] = utf8(flow);
        keepAlive();
        out["tls"] = tlsObject(line);
    } else if (scheme == u"trojan") {
        endpoint("trojan");
        out["password"] = utf8(line.secret);
        keepAlive();
        out["tls"] = tlsObject(line);
    } else if (scheme == u"openvpn") {
        // OpenVPN runs beside the core with its device up but no route through it: a socket bound to
        // that device is the only way into the tunnel, so the machine's routes stay the user's.
        out["type"] = "direct";
        out["tag"] = utf8(tag);
        out["bind_interface"] = OpenVpnProcess::deviceName;
        if (!detourTag.isEmpty())
            throw UnsupportedError(QStringLiteral("OpenVPN 线路不能作为中转出口，请把它设为入口或单独使用"));
        return out;
    } else {
        throw UnsupportedError(QStringLiteral("Unsupported scheme ") + scheme);
    }
    if (!detourTag.isEmpty())
        out["detour"] = utf8(detourTag);
    return out;
}

} // namespace tarnvale
