// One line into one outbound of the core.
#include "core/protocol_engine.h"

#include "core/openvpn_process.h"
#include <QCoreApplication>
#include <QUrl>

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

// A params entry that is the boolean true; text such as "1" does not count.
bool paramFlag(const ordered_json& params, const char* key)
{
    if (!params.is_object())
        return false;
    const auto found = params.find(key);
    return found != params.end() && found->is_boolean() && found->get<bool>();
}

// Names go to the core in their ASCII form: a resolver and a TLS server name know no other.
QString aceHost(const QString& host)
{
    for (const QChar c : host) {
        if (c.unicode() >= 0x80) {
            const QByteArray ace = QUrl::toAce(host);
            return ace.isEmpty() ? host : QString::fromLatin1(ace);
        }
    }
    return host;
}

// Lines stored before links carried `security` always used TLS.
QString securityOf(const ordered_json& params)
{
    return paramText(params, "security", QStringLiteral("tls"));
}

ordered_json tlsObject(const VpnLine& line)
{
    const ordered_json& params = line.params;
    const bool reality = securityOf(params) == u"reality";
    ordered_json tls = ordered_json::object();
    tls["enabled"] = true;
    tls["server_name"] = utf8(aceHost(json_coerce::text(params, "sni", line.host)));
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
    if (line.scheme == u"tuic" && paramFlag(params, "disableSni"))
        tls["disable_sni"] = true;
    // REALITY rides on the imitated client hello, so it always needs a fingerprint.
    const QString fp = paramText(params, "fp", reality ? QStringLiteral("chrome") : QString());
    if (!fp.isEmpty() && line.scheme != u"hysteria2" && line.scheme != u"tuic")
        tls["utls"] = ordered_json{{"enabled", true}, {"fingerprint", utf8(fp)}};
    if (reality) {
        tls["reality"] = ordered_json{{"enabled", true},
                                      {"public_key", utf8(paramText(params, "realityPublicKey"))},
                                      {"short_id", utf8(paramText(params, "realityShortId"))}};
    }
    return tls;
}

// The V2Ray transport of a VLESS or Trojan line; nothing for plain TCP.
std::optional<ordered_json> transportObject(const ordered_json& params)
{
    const QString type = paramText(params, "transport");
    if (type.isEmpty())
        return std::nullopt;
    ordered_json transport = ordered_json::object();
    transport["type"] = utf8(type);
    const QString path = paramText(params, "path");
    const QString host = paramText(params, "hostHeader");
    if (type == u"ws") {
        if (!path.isEmpty())
            transport["path"] = utf8(path);
        if (!host.isEmpty())
            transport["headers"] = ordered_json{{"Host", utf8(host)}};
        const int earlyData =
            params.is_object() && params.contains("earlyData") && params.at("earlyData").is_number_integer()
                ? params.at("earlyData").get<int>()
                : 0;
        if (earlyData > 0) {
            transport["max_early_data"] = earlyData;
            // Links carry the early-data convention of sending it in this header.
            transport["early_data_header_name"] = "Sec-WebSocket-Protocol";
        }
    } else if (type == u"http" || type == u"httpupgrade") {
        if (!host.isEmpty()) {
            if (type == u"http") {
                ordered_json hosts = ordered_json::array();
                for (const QString& name : host.split(u',', Qt::SkipEmptyParts))
                    hosts.push_back(utf8(name.trimmed()));
                transport["host"] = std::move(hosts);
            } else {
                transport["host"] = utf8(host);
            }
        }
        if (!path.isEmpty())
            transport["path"] = utf8(path);
    } else if (type == u"grpc") {
        transport["service_name"] = utf8(paramText(params, "serviceName"));
    }
    return transport;
}

void addTlsAndTransport(ordered_json& out, const VpnLine& line)
{
    if (securityOf(line.params) != u"none")
        out["tls"] = tlsObject(line);
    if (std::optional<ordered_json> transport = transportObject(line.params))
        out["transport"] = std::move(*transport);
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
        out["server"] = utf8(aceHost(line.host));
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
        const QStringList ranges = json_coerce::textList(line.params, "serverPorts");
        if (!ranges.isEmpty()) {
            ordered_json list = ordered_json::array();
            for (const QString& range : ranges)
                list.push_back(utf8(range));
            out["server_ports"] = std::move(list);
        }
        out["password"] = utf8(line.secret);
        if (paramText(line.params, "obfs") == u"salamander") {
            out["obfs"] = ordered_json{{"type", "salamander"},
                                       {"password", utf8(paramText(line.params, "obfsPassword"))}};
        }
        out["tls"] = tlsObject(line);
    } else if (scheme == u"tuic") {
        endpoint("tuic");
        const qsizetype colon = line.secret.indexOf(u':');
        out["uuid"] = utf8(colon < 0 ? line.secret : line.secret.left(colon));
        out["password"] = utf8(colon < 0 ? QString() : line.secret.mid(colon + 1));
        out["congestion_control"] = utf8(paramText(line.params, "congestionControl", QStringLiteral("bbr")));
        out["udp_relay_mode"] = utf8(paramText(line.params, "udpRelayMode", QStringLiteral("native")));
        if (paramFlag(line.params, "zeroRttHandshake"))
            out["zero_rtt_handshake"] = true;
        out["heartbeat"] = "10s";
        out["tls"] = tlsObject(line);
    } else if (scheme == u"vless") {
        endpoint("vless");
        out["uuid"] = utf8(line.secret);
        const QString flow = paramText(line.params, "flow");
        if (!flow.isEmpty())
            out["flow"] = utf8(flow);
        const QString packets = paramText(line.params, "packetEncoding");
        if (!packets.isEmpty())
            out["packet_encoding"] = utf8(packets);
        keepAlive();
        addTlsAndTransport(out, line);
    } else if (scheme == u"trojan") {
        endpoint("trojan");
        out["password"] = utf8(line.secret);
        keepAlive();
        addTlsAndTransport(out, line);
    } else if (scheme == u"openvpn") {
        // OpenVPN runs beside the core with its device up but no route through it: a socket bound to
        // that device is the only way into the tunnel, so the machine's routes stay the user's.
        out["type"] = "direct";
        out["tag"] = utf8(tag);
        out["bind_interface"] = OpenVpnProcess::deviceName;
        if (!detourTag.isEmpty())
            throw UnsupportedError(QCoreApplication::translate(
                "ProtocolEngine", "OpenVPN 线路不能作为中转出口，请把它设为入口或单独使用"));
        return out;
    } else {
        throw UnsupportedError(QStringLiteral("Unsupported scheme ") + scheme);
    }
    if (!detourTag.isEmpty())
        out["detour"] = utf8(detourTag);
    return out;
}

} // namespace tarnvale
