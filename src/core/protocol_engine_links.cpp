// Share links and OpenVPN profiles into lines.
#include "core/protocol_engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <array>
#include <atomic>

#include "core/link_text.h"
#include "core/openvpn_profile.h"
#include "core/share_link_query.h"

namespace tarnvale {

namespace {

// The same four bullets stand for however many characters are hidden, so the mask does not give
// away the length.
const QString kMask = QStringLiteral("\u2022\u2022\u2022\u2022");

// Links are matched on urlScheme, while coreType is what a line stores as its scheme; protocol and
// defaultNote are display text.
struct SchemeRow
{
    const char16_t* urlScheme;
    const char16_t* protocol;
    const char16_t* coreType;
    const char16_t* defaultNote;
};

// "hy2" and "hysteria2" share a coreType, so code that tests the line's scheme treats both alike.
// urlScheme must be lower case here, since findScheme compares exactly.
constexpr std::array<SchemeRow, 7> kSchemes{{
    {u"anytls", u"AnyTLS", u"anytls", u"AnyTLS 专线"},
    {u"hysteria2", u"Hysteria2", u"hysteria2", u"低延迟高速中转"},
    {u"hy2", u"Hysteria2", u"hysteria2", u"低延迟高速中转"},
    {u"tuic", u"TUIC", u"tuic", u"游戏/语音低延迟"},
    {u"vless", u"VLESS", u"vless", u"高稳定直连"},
    {u"trojan", u"Trojan", u"trojan", u"通用专线"},
    {u"openvpn", u"OpenVPN", u"openvpn", u"OpenVPN 链接"},
}};

// Expects a scheme already in lower case. The result points into the constant table and stays
// valid; null means an unsupported protocol.
const SchemeRow* findScheme(const QString& scheme)
{
    for (const auto& row : kSchemes) {
        if (scheme == QStringView(row.urlScheme))
            return &row;
    }
    return nullptr;
}

// Shared by both import paths so that two lines made in the same millisecond still differ.
std::atomic<qint64> g_idSequence{0};

// The sequence starts again at 1 in each run, so the time tells runs apart and the sequence tells
// lines of one run apart. The atomic increment gives two threads different numbers.
QString nextLineId()
{
    const qint64 sequence = ++g_idSequence;
    return QStringLiteral("local_%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(sequence);
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Only the first server and its transport are read out of the profile; the whole text is kept in
// ovpnContent. secret and credentialMask are fixed labels, not taken from the profile.
VpnLine parseProfile(const QString& text, const QString& name)
{
    const std::optional<OpenVpnRemote> remote = firstActiveRemote(text);
    if (!remote)
        throw FormatError(
            QCoreApplication::translate("ShareLinks", ".ovpn 证书缺少 remote <服务器> <端口> 配置"));

    VpnLine line;
    line.id = nextLineId();
    line.host = remote->host;
    line.port = remote->port;
    line.name = name.isEmpty() ? line.host + QStringLiteral(".ovpn") : name;
    line.note = QStringLiteral("OpenVPN 证书");
    line.protocol = QStringLiteral("OpenVPN");
    line.scheme = QStringLiteral("openvpn");
    line.secret = QStringLiteral("PEM-CERT");
    line.ovpnContent = text;
    line.credentialMask = QStringLiteral("PEM-CERT-4096");
    line.pingMs = 58;
    line.enabled = true;

    line.params = ordered_json::object();
    line.params["transportProto"] = utf8(remote->proto);
    line.params["hasCa"] = text.contains(QStringLiteral("<ca>"));
    return line;
}

// A function, not a constant: a constant would be translated before the translator is installed.
QString notALink()
{
    return QCoreApplication::translate("ShareLinks", "无法识别链接格式，请检查协议头与服务器地址");
}

// The port of the authority as written. Multi-port Hysteria2 authorities ("443,8443", "20000-50000")
// become the core's port ranges; the first port stands in for the URL parser.
struct LinkPorts
{
    QString link;
    QStringList ranges;
};

// Returns the link unchanged when it has no port or one valid port. For a port list it returns the
// ranges and a link rewritten to a single port. The authority must have been split from this same
// text, because portStart indexes into it.
LinkPorts readPorts(const QString& text, const QString& scheme, const LinkAuthority& authority)
{
    LinkPorts out{text, {}};
    const QString& ports = authority.portText;
    if (ports.isEmpty())
        return out;
    static const QRegularExpression single(QStringLiteral("^\\d+$"));
    // Digits alone do not make a port: "0" and "70000" fail the range, and a number too long for
    // an int fails the conversion.
    if (single.match(ports).hasMatch()) {
        bool ok = false;
        const int port = ports.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            throw FormatError(
                QCoreApplication::translate("ShareLinks", "端口无效: %1（应为 1–65535）").arg(ports));
        return out;
    }
    // Other characters mean the text is no link at all and get the general message; a well-formed
    // list under the wrong protocol gets the port message below.
    static const QRegularExpression list(QStringLiteral("^[0-9,-]+$"));
    if (!list.match(ports).hasMatch())
        throw FormatError(notALink());
    // The scheme passed in is the core type, so "hy2" links are let through as well.
    if (scheme != u"hysteria2")
        throw FormatError(QCoreApplication::translate("ShareLinks", "端口无效: %1").arg(ports));
    out.ranges = hysteriaPortRanges(ports);
    // QUrl accepts one number as a port. With a first range of "20000:50000" the written port text
    // is replaced by 20000, and the full ranges travel on in out.ranges.
    out.link.replace(authority.portStart, ports.size(), out.ranges.first().section(u':', 0, 0));
    return out;
}

// Works in two stages. The authority is first split by hand, to name unsupported protocols and to
// take out port lists that QUrl would refuse; QUrl then parses the adjusted link. Throws
// FormatError with the user's message at each refusal, so a returned line is complete.
VpnLine parseLink(const QString& text, const QString& name)
{
    // One link is one line of text; several are split before they get here.
    if (text.contains(u'\n') || text.contains(u'\r'))
        throw FormatError(notALink());
    const std::optional<LinkAuthority> authority = splitAuthority(text);
    const QString writtenScheme = text.section(QStringLiteral("://"), 0, 0).toLower();
    static const QRegularExpression schemeShape(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    // Stays null without an authority, which leaves the decision to QUrl below.
    const SchemeRow* row = authority ? findScheme(writtenScheme) : nullptr;
    // Links of other protocols (a base64 body after "vmess://", for one) need not look like URLs at
    // all: name the protocol rather than the shape.
    if (authority && !row && schemeShape.match(writtenScheme).hasMatch())
        throw FormatError(QCoreApplication::translate("ShareLinks", "暂不支持协议: %1").arg(writtenScheme));
    const LinkPorts ports = row && authority ? readPorts(text, QString::fromUtf16(row->coreType), *authority)
                                             : LinkPorts{text, {}};

    const QUrl url(ports.link, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        throw FormatError(notALink());

    const QString scheme = url.scheme().toLower();
    // Looked up again because the first lookup is skipped when no authority was found. From here
    // on row is not null.
    row = findScheme(scheme);
    if (!row)
        throw FormatError(QCoreApplication::translate("ShareLinks", "暂不支持协议: %1").arg(scheme));

    VpnLine line;
    line.id = nextLineId();
    line.protocol = QString::fromUtf16(row->protocol);
    line.scheme = QString::fromUtf16(row->coreType);
    // The host as written: an ACE name stays ACE, so the core looks up the name the link gave.
    bool asciiHost = true;
    // Without an authority the loop sees an empty text and asciiHost stays true, so the branch
    // below that reads authority->host runs only when there is one.
    for (const QChar c : authority ? authority->host : QString())
        asciiHost = asciiHost && c.unicode() < 0x80;
    // A host written in ASCII is taken in its encoded form, and one with other characters is
    // percent-decoded and lower-cased but kept in its own script.
    line.host = asciiHost ? url.host(QUrl::EncodeUnicode)
                          : QUrl::fromPercentEncoding(authority->host.toUtf8()).toLower();
    // The default applies only to a link without a port: 1194 for OpenVPN, 443 for the others.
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
    // The note looks at the fragment even when the caller's name has replaced it as the line's
    // name.
    line.note = ProtocolEngine::inferNote(fragment, line.host, QString::fromUtf16(row->defaultNote));
    line.credentialMask = ProtocolEngine::maskSecret(line.secret);
    line.pingMs = 42;
    line.enabled = true;

    const LinkQuery query(QUrlQuery(url).queryItems(QUrl::FullyDecoded));
    const auto value = [&query](const char* key) { return query.value(QLatin1String(key)); };

    ordered_json params = ordered_json::object();
    // Falls back from "sni" to "peer" to the host, so the key is written for every link.
    params["sni"] = utf8(value("sni").value_or(value("peer").value_or(line.host)));
    ordered_json alpn = ordered_json::array();
    // "h2, http/1.1," gives two entries: pieces are trimmed and empty ones dropped. Without the
    // key the array is empty.
    for (const QString& piece : value("alpn").value_or(QString()).split(u',')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            alpn.push_back(utf8(trimmed));
    }
    params["alpn"] = alpn;
    params["fp"] = utf8(value("fp").value_or(QString()));
    // Either spelling turns this on, but only with the exact value "1"; "true" leaves it false.
    params["insecure"] =
        value("insecure") == QStringLiteral("1") || value("allowInsecure") == QStringLiteral("1");
    params["flow"] = utf8(value("flow").value_or(QString()));
    params["congestionControl"] = utf8(value("congestion_control").value_or(QStringLiteral("bbr")));
    params["udpRelayMode"] = utf8(value("udp_relay_mode").value_or(QStringLiteral("native")));
    readProtocolParams(line.scheme, query, line.secret, params);
    // Port hopping: the authority's list or range, and `mport` as some clients write it beside a
    // single port.
    QStringList hopping = ports.ranges;
    // Only Hysteria2 hops ports, so other protocols ignore the key. With port 443 and an mport of
    // 20000-30000, "443:443" goes in first so that the link's own port stays in use. Ranges from
    // the authority already cover it.
    if (const std::optional<QString> mport = value("mport"); mport && line.scheme == u"hysteria2") {
        if (hopping.isEmpty())
            hopping << QStringLiteral("%1:%1").arg(line.port);
        for (const QString& range : hysteriaPortRanges(*mport)) {
            // Ranges are compared as text, so equal ones are dropped while overlapping ones both
            // stay.
            if (!hopping.contains(range))
                hopping << range;
        }
    }
    // Without hopping the key is left out altogether rather than written as an empty list.
    if (!hopping.isEmpty()) {
        ordered_json ranges = ordered_json::array();
        for (const QString& range : hopping)
            ranges.push_back(utf8(range));
        params["serverPorts"] = std::move(ranges);
    }
    line.params = std::move(params);
    return line;
}

} // namespace

VpnLine ProtocolEngine::parseInput(const QString& input, const QString& name)
{
    // Trimming comes first so that a line break pasted after a link does not trip the one-line
    // check in parseLink.
    const QString text = input.trimmed();
    if (text.isEmpty())
        throw FormatError(QCoreApplication::translate("ShareLinks", "请输入线路链接或选择 .ovpn 证书文件"));
    // Profile markers are checked before any URL parsing: a profile is never read as a link.
    return looksLikeOpenVpnProfile(text) ? parseProfile(text, name) : parseLink(text, name);
}

// Built up from scheme, host and port alone, each checked for its shape, so nothing else in the
// text can reach a message. Does not need a link that parseLink would accept.
QString ProtocolEngine::linkLabel(const QString& text)
{
    const std::optional<LinkAuthority> authority = splitAuthority(text);
    if (!authority)
        return {};
    const QString scheme = text.section(QStringLiteral("://"), 0, 0).toLower();
    // At most 16 characters, which keeps a long text that merely contains "://" from being echoed
    // as a scheme.
    static const QRegularExpression schemeShape(QStringLiteral("^[a-z][a-z0-9+.-]{0,15}$"));
    if (!schemeShape.match(scheme).hasMatch())
        return {};
    const QString bare = scheme + QStringLiteral("://");
    // Other protocols may carry their credential where a host would be (a base64 body): scheme only.
    static const QRegularExpression hostShape(QStringLiteral("^[A-Za-z0-9.:_-]{1,253}$"));
    if (!findScheme(scheme) || !hostShape.match(authority->host).hasMatch())
        return bare;
    static const QRegularExpression portShape(QStringLiteral("^[0-9,-]{1,40}$"));
    // A colon in the host means an IPv6 address; the brackets keep its last group apart from the
    // port.
    const QString host = authority->host.contains(u':') ? u'[' + authority->host + u']' : authority->host;
    // The port is shown as written, lists included, and left out when it is missing or has any
    // other shape.
    return bare + host +
           (portShape.match(authority->portText).hasMatch() ? u':' + authority->portText : QString());
}

QString ProtocolEngine::maskSecret(const QString& secret)
{
    if (secret.isEmpty())
        return kMask;
    // Up to eight characters only the first two show, because four from each end would reveal all
    // of an eight-character secret. "abcdefghijkl" shows "abcd", the mask and "ijkl".
    if (secret.size() <= 8)
        return secret.left(2) + kMask;
    return secret.left(4) + kMask + secret.right(4);
}

QString ProtocolEngine::inferNote(const QString& fragment, const QString& host, const QString& defaultNote)
{
    // The space keeps a keyword from forming across the end of the fragment and the start of the
    // host. Keywords match anywhere in the text, whatever their case in the link.
    const QString text = (fragment + u' ' + host).toLower();
    // The first match wins, so this pair has to be tested before "isp" alone, which would
    // otherwise catch it.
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
