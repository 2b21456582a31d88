// Share links and OpenVPN profiles into lines.
#include "core/protocol_engine.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <array>
#include <atomic>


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

} // namespace tarnvale
