#include "core/protocol_engine.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <array>
#include <atomic>

#include "core/routing_rules_engine.h"

namespace tarnvale {

namespace {

const QString kMask = QStringLiteral("\u2022\u2022\u2022\u2022");

struct SchemeRow
{
    const char16_t* urlScheme;
    const char16_t* protocol;
    const char16_t* coreType;
    const char16_t* defaultNote;
};

constexpr std::array<SchemeRow, 7> kSchemes{{
    {u"anytls", u"AnyTLS", u"anytls", u"AnyTLS 专线"},
    {u"hysteria2", u"Hysteria2", u"hysteria2", u"低延迟高速中转"},
    {u"hy2", u"Hysteria2", u"hysteria2", u"低延迟高速中转"},
    {u"tuic", u"TUIC", u"tuic", u"游戏/语音低延迟"},
    {u"vless", u"VLESS", u"vless", u"高稳定直连"},
    {u"trojan", u"Trojan", u"trojan", u"通用专线"},
    {u"openvpn", u"OpenVPN", u"openvpn", u"OpenVPN 链接"},
}};

const SchemeRow* findScheme(const QString& scheme)
{
    for (const auto& row : kSchemes) {
        if (scheme == QStringView(row.urlScheme))
            return &row;
    }
    return nullptr;
}

const QRegularExpression& remoteRule()
{
    static const QRegularExpression re(QStringLiteral(R"(\bremote\s+([^\s]+)\s+(\d+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& clientRule()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*client\s*$)"),
                                       QRegularExpression::MultilineOption);
    return re;
}

const QRegularExpression& protoRule()
{
    static const QRegularExpression re(QStringLiteral(R"(\bproto\s+(udp|tcp))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Shared by both import paths so that two lines made in the same millisecond still differ.
std::atomic<qint64> g_idSequence{0};

QString nextLineId()
{
    const qint64 sequence = ++g_idSequence;
    return QStringLiteral("local_%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(sequence);
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

VpnLine parseProfile(const QString& text, const QString& name)
{
    const QRegularExpressionMatch remote = remoteRule().match(text);
    if (!remote.hasMatch())
        throw FormatError(QStringLiteral(".ovpn 证书缺少 remote <服务器> <端口> 配置"));

    VpnLine line;
    line.id = nextLineId();
    line.host = remote.captured(1);
    bool ok = false;
    const int port = remote.captured(2).toInt(&ok);
    line.port = ok ? port : 1194;
    line.name = name.isEmpty() ? line.host + QStringLiteral(".ovpn") : name;
    line.note = QStringLiteral("OpenVPN 证书");
    line.protocol = QStringLiteral("OpenVPN");
    line.scheme = QStringLiteral("openvpn");
    line.secret = QStringLiteral("PEM-CERT");
    line.ovpnContent = text;
    line.credentialMask = QStringLiteral("PEM-CERT-4096");
    line.pingMs = 58;
    line.enabled = true;

    const QRegularExpressionMatch proto = protoRule().match(text);
    line.params = ordered_json::object();
    line.params["transportProto"] = proto.hasMatch() ? utf8(proto.captured(1).toLower()) : std::string("udp");
    line.params["hasCa"] = text.contains(QStringLiteral("<ca>"));
    return line;
}

VpnLine parseLink(const QString& text, const QString& name)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        throw FormatError(QStringLiteral("无法识别链接格式，请检查协议头与服务器地址"));

    const QString scheme = url.scheme().toLower();
    const SchemeRow* row = findScheme(scheme);
    if (!row)
        throw FormatError(QStringLiteral("暂不支持协议: ") + scheme);

    VpnLine line;
    line.id = nextLineId();
    line.protocol = QString::fromUtf16(row->protocol);
    line.scheme = QString::fromUtf16(row->coreType);
    line.host = url.host();
    line.port = url.port(line.scheme == u"openvpn" ? 1194 : 443);
    // The whole user-info is the credential: TUIC keeps "uuid:password" as one text.
    line.secret = QUrl::fromPercentEncoding(url.userInfo(QUrl::FullyEncoded).toUtf8());
    const QString fragment = url.fragment(QUrl::FullyDecoded);
    if (!name.isEmpty())
        line.name = name;
    else if (!fragment.isEmpty())
        line.name = fragment;
    else
        line.name = line.host + u':' + QString::number(line.port);
    line.note = ProtocolEngine::inferNote(fragment, line.host, QString::fromUtf16(row->defaultNote));
    line.credentialMask = ProtocolEngine::maskSecret(line.secret);
    line.pingMs = 42;
    line.enabled = true;

    // One decoding pass over the query; as with QUrlQuery::queryItemValue, the first occurrence counts.
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const auto value = [&items](const char* key) -> std::optional<QString> {
        const QLatin1String wanted(key);
        for (const auto& item : items) {
            if (item.first == wanted)
                return item.second;
        }
        return std::nullopt;
    };

    ordered_json params = ordered_json::object();
    params["sni"] = utf8(value("sni").value_or(value("peer").value_or(line.host)));
    ordered_json alpn = ordered_json::array();
    for (const QString& piece : value("alpn").value_or(QString()).split(u',')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            alpn.push_back(utf8(trimmed));
    }
    params["alpn"] = alpn;
    params["fp"] = utf8(value("fp").value_or(QString()));
    params["insecure"] =
        value("insecure") == QStringLiteral("1") || value("allowInsecure") == QStringLiteral("1");
    params["flow"] = utf8(value("flow").value_or(QString()));
    params["congestionControl"] = utf8(value("congestion_control").value_or(QStringLiteral("bbr")));
    params["udpRelayMode"] = utf8(value("udp_relay_mode").value_or(QStringLiteral("native")));
    line.params = std::move(params);
    return line;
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

const VpnLine& findLine(const QList<const VpnLine*>& enabled, const QString& id)
{
    for (const VpnLine* line : enabled) {
        if (line->id == id)
            return *line;
    }
    return *enabled.front();
}

} // namespace

VpnLine ProtocolEngine::parseInput(const QString& input, const QString& name)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        throw FormatError(QStringLiteral("请输入线路链接或选择 .ovpn 证书文件"));
    // Profile markers are checked before any URL parsing: a profile is never read as a link.
    const bool profile = remoteRule().match(text).hasMatch() || text.contains(QStringLiteral("<ca>")) ||
                         clientRule().match(text).hasMatch();
    return profile ? parseProfile(text, name) : parseLink(text, name);
}

QString ProtocolEngine::maskSecret(const QString& secret)
{
    if (secret.isEmpty())
        return kMask;
    if (secret.size() <= 8)
        return secret.left(2) + kMask;
    return secret.left(4) + kMask + secret.right(4);
}

QString ProtocolEngine::inferNote(const QString& fragment, const QString& host, const QString& defaultNote)
{
    const QString text = (fragment + u' ' + host).toLower();
    if (text.contains(u"isp") && text.contains(u"ai"))
        return QStringLiteral("美国原生住宅");
    if (text.contains(u"isp"))
        return QStringLiteral("美国静态住宅");
    if (text.contains(u"dc9") || text.contains(u"bwh"))
        return QStringLiteral("美西高速主线");
    if (text.contains(u"hy2"))
        return QStringLiteral("低延迟高速中转");
    if (text.contains(u"tuic"))
        return QStringLiteral("游戏/语音低延迟");
    return defaultNote;
}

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
        // The OpenVPN process offers a local SOCKS endpoint; the line's own host and port are its business.
        out["type"] = "socks";
        out["tag"] = utf8(tag);
        out["server"] = "127.0.0.1";
        out["server_port"] = 11940;
        out["version"] = "5";
        return out;
    } else {
        throw UnsupportedError(QStringLiteral("Unsupported scheme ") + scheme);
    }
    if (!detourTag.isEmpty())
        out["detour"] = utf8(detourTag);
    return out;
}

ordered_json ProtocolEngine::buildSingBoxConfig(const SingBoxConfigInputs& inputs)
{
    QList<const VpnLine*> enabled;
    for (const VpnLine& line : inputs.lines) {
        if (line.enabled)
            enabled.append(&line);
    }
    if (enabled.isEmpty())
        throw StateError(QStringLiteral("暂无可用线路"));

    const BridgeSettings& bridge = inputs.bridge;
    ordered_json outbounds = ordered_json::array();
    QString proxyTag;
    if (bridge.enabled && !bridge.entryId.isEmpty() && !bridge.exitId.isEmpty() &&
        bridge.entryId != bridge.exitId) {
        const VpnLine& entry = findLine(enabled, bridge.entryId);
        const VpnLine& exit = findLine(enabled, bridge.exitId);
        const QString entryTag = QStringLiteral("entry-") + entry.id;
        proxyTag = QStringLiteral("exit-") + exit.id;
        outbounds.push_back(toSingBoxOutbound(entry, entryTag));
        outbounds.push_back(toSingBoxOutbound(exit, proxyTag, entryTag));
    } else {
        const QString id = inputs.activeLineId.isEmpty() ? bridge.exitId : inputs.activeLineId;
        const VpnLine& line = findLine(enabled, id);
        proxyTag = QStringLiteral("proxy-") + line.id;
        outbounds.push_back(toSingBoxOutbound(line, proxyTag));
    }
    outbounds.push_back(ordered_json{{"type", "direct"}, {"tag", "direct"}});

    ordered_json document = ordered_json::object();
    document["log"] = ordered_json{{"level", "info"}};
    document["inbounds"] = ordered_json::array({ordered_json{
        {"type", "mixed"},
        {"tag", "mixed-in"},
        {"listen", bridge.lanShare ? "0.0.0.0" : "127.0.0.1"},
        {"listen_port", inputs.mixedPort},
    }});
    document["outbounds"] = std::move(outbounds);
    document["route"] = RoutingRulesEngine::compileSingBoxRoute(inputs.autoDetectInterface,
                                                                inputs.customRules, inputs.finalAction,
                                                                proxyTag, inputs.groups, inputs.routeMode);
    if (inputs.controllerPort > 0) {
        ordered_json clashApi{{"external_controller", "127.0.0.1:" + std::to_string(inputs.controllerPort)}};
        // Without a secret any local process, and any web page, could drive the controller.
        if (!inputs.controllerSecret.isEmpty())
            clashApi["secret"] = utf8(inputs.controllerSecret);
        document["experimental"] = ordered_json{{"clash_api", std::move(clashApi)}};
    }
    return document;
}

QString ProtocolEngine::newControllerSecret()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString secret;
    for (const quint32 word : words)
        secret += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return secret;
}

QString ProtocolEngine::buildSingBoxConfigJson(const SingBoxConfigInputs& inputs)
{
    return QString::fromStdString(
        buildSingBoxConfig(inputs).dump(2, ' ', false, ordered_json::error_handler_t::replace));
}

} // namespace tarnvale
