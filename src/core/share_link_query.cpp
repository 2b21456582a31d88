// What each protocol's share link carries beyond the common keys, checked against what the core can do.
// A parameter the core cannot honour refuses the link: a line that silently connects less safely, or not
// at all, is worse than no line.
#include "core/share_link_query.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include "core/engine_errors.h"

namespace tarnvale {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

[[noreturn]] void refuse(const QString& message)
{
    throw FormatError(message);
}

bool isUuid(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return shape.match(text).hasMatch();
}

// Fingerprints the core's TLS stack can imitate.
const QSet<QString>& knownFingerprints()
{
    static const QSet<QString> names{"chrome", "firefox", "edge",    "safari", "360",
                                     "qq",     "ios",     "android", "random", "randomized"};
    return names;
}

// The TLS fingerprint of a TCP protocol; QUIC protocols have no fingerprint to imitate and ignore it.
void readFingerprint(const LinkQuery& query, ordered_json& params)
{
    const QString fp = query.text(QLatin1String("fp")).toLower();
    if (!fp.isEmpty() && !knownFingerprints().contains(fp))
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持 TLS 指纹: %1").arg(fp));
    params["fp"] = utf8(fp);
}

void requirePassword(const QString& secret)
{
    if (secret.isEmpty())
        refuse(QCoreApplication::translate("ShareLinks", "链接缺少密码"));
}

QString securityOf(const QString& scheme, const LinkQuery& query)
{
    // A VLESS link without `security` means plain VLESS; a Trojan link means TLS.
    const QString fallback = scheme == u"vless" ? QStringLiteral("none") : QStringLiteral("tls");
    const QString security = query.text(QLatin1String("security"), fallback).toLower();
    if (security.isEmpty())
        return fallback;
    if (security != u"none" && security != u"tls" && security != u"reality")
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持安全类型: %1").arg(security));
    return security;
}

void readReality(const LinkQuery& query, ordered_json& params)
{
    const QString publicKey = query.text(QLatin1String("pbk"));
    if (publicKey.isEmpty())
        refuse(QCoreApplication::translate("ShareLinks", "REALITY 链接缺少公钥 (pbk)"));
    // An X25519 public key: 32 bytes in unpadded URL-safe base64.
    static const QRegularExpression keyShape(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    if (!keyShape.match(publicKey).hasMatch())
        refuse(QCoreApplication::translate("ShareLinks", "REALITY 公钥 (pbk) 格式无效"));
    const QString shortId = query.text(QLatin1String("sid"));
    static const QRegularExpression idShape(QStringLiteral("^([0-9a-fA-F]{2}){0,8}$"));
    if (!idShape.match(shortId).hasMatch())
        refuse(QCoreApplication::translate("ShareLinks", "REALITY short id (sid) 格式无效"));
    // The spider path only shapes the client's own decoy requests; anything beyond the site root is a
    // behaviour the core does not have.
    const QString spider = query.text(QLatin1String("spx"));
    if (!spider.isEmpty() && spider != u"/")
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持 REALITY 参数 spx: %1").arg(spider));
    params["realityPublicKey"] = utf8(publicKey);
    params["realityShortId"] = utf8(shortId.toLower());
}

// `path` of a WebSocket link may carry the early-data size as "?ed=2048", the convention links use.
void readWebSocketPath(const QString& path, ordered_json& params)
{
    const qsizetype question = path.indexOf(u'?');
    if (question < 0) {
        params["path"] = utf8(path);
        return;
    }
    static const QRegularExpression earlyData(QStringLiteral("^ed=(\\d{1,6})$"));
    const QRegularExpressionMatch match = earlyData.match(path.mid(question + 1));
    if (!match.hasMatch()) {
        params["path"] = utf8(path);
        return;
    }
    params["path"] = utf8(path.left(question));
    params["earlyData"] = match.captured(1).toInt();
}

void readTransport(const LinkQuery& query, const QString& security, ordered_json& params)
{
    QString type = query.text(QLatin1String("type"), QStringLiteral("tcp")).toLower();
    if (type.isEmpty() || type == u"raw")
        type = QStringLiteral("tcp");
    if (type == u"h2")
        type = QStringLiteral("http");
    static const QSet<QString> known{"tcp", "ws", "grpc", "http", "httpupgrade", "quic"};
    if (!known.contains(type))
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持传输方式: %1").arg(type));

    const QString header = query.text(QLatin1String("headerType")).toLower();
    if (!header.isEmpty() && header != u"none")
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持伪装类型: %1").arg(header));
    if (type == u"tcp")
        return;

    params["transport"] = utf8(type);
    const QString path = query.text(QLatin1String("path"));
    const QString host = query.text(QLatin1String("host"));
    if (type == u"ws") {
        readWebSocketPath(path, params);
        params["hostHeader"] = utf8(host);
    } else if (type == u"http" || type == u"httpupgrade") {
        params["path"] = utf8(path);
        params["hostHeader"] = utf8(host);
    } else if (type == u"grpc") {
        // "multi" is the client's choice of framing; servers accept either, so it needs no refusal.
        const QString mode = query.text(QLatin1String("mode")).toLower();
        if (!mode.isEmpty() && mode != u"gun" && mode != u"multi")
            refuse(QCoreApplication::translate("ShareLinks", "暂不支持 gRPC 模式: %1").arg(mode));
        params["serviceName"] = utf8(query.text(QLatin1String("serviceName")));
    } else if (type == u"quic") {
        const QString quicSecurity = query.text(QLatin1String("quicSecurity")).toLower();
        if (!quicSecurity.isEmpty() && quicSecurity != u"none")
            refuse(QCoreApplication::translate("ShareLinks", "暂不支持 QUIC 加密: %1").arg(quicSecurity));
        if (security == u"none")
            refuse(QCoreApplication::translate("ShareLinks", "QUIC 传输需要 TLS"));
    }
}

void readTlsFamily(const QString& scheme, const LinkQuery& query, ordered_json& params)
{
    const QString security = securityOf(scheme, query);
    params["security"] = utf8(security);
    if (security == u"reality")
        readReality(query, params);
    if (security != u"none")
        readFingerprint(query, params);
    readTransport(query, security, params);

    const QString flow = query.text(QLatin1String("flow"));
    if (scheme == u"vless") {
        if (!flow.isEmpty() && flow != u"xtls-rprx-vision")
            refuse(QCoreApplication::translate("ShareLinks", "暂不支持流控: %1").arg(flow));
        if (!flow.isEmpty() && security == u"none")
            refuse(QCoreApplication::translate("ShareLinks", "流控 xtls-rprx-vision 需要 TLS 或 REALITY"));
        if (!flow.isEmpty() && params.contains("transport"))
            refuse(QCoreApplication::translate("ShareLinks", "流控 xtls-rprx-vision 只能用于 TCP 传输"));
        const QString encryption = query.text(QLatin1String("encryption")).toLower();
        if (!encryption.isEmpty() && encryption != u"none")
            refuse(QCoreApplication::translate("ShareLinks", "暂不支持加密方式: %1")
                       .arg(encryption.section(u'.', 0, 0)));
        const QString packets = query.text(QLatin1String("packetEncoding")).toLower();
        if (!packets.isEmpty() && packets != u"none") {
            if (packets != u"xudp" && packets != u"packetaddr")
                refuse(QCoreApplication::translate("ShareLinks", "暂不支持 UDP 封装: %1").arg(packets));
            params["packetEncoding"] = utf8(packets);
        }
    } else if (!flow.isEmpty()) {
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持流控: %1").arg(flow));
    }
}

void readHysteria2(const LinkQuery& query, ordered_json& params)
{
    const QString obfs = query.text(QLatin1String("obfs")).toLower();
    if (!obfs.isEmpty() && obfs != u"none") {
        if (obfs != u"salamander")
            refuse(QCoreApplication::translate("ShareLinks", "暂不支持混淆: %1").arg(obfs));
        const QString password = query.text(QLatin1String("obfs-password"));
        if (password.isEmpty())
            refuse(QCoreApplication::translate("ShareLinks", "混淆 salamander 缺少密码 (obfs-password)"));
        params["obfs"] = "salamander";
        params["obfsPassword"] = utf8(password);
    }
}

void readTuic(const LinkQuery& query, const QString& secret, ordered_json& params)
{
    const qsizetype colon = secret.indexOf(u':');
    if (colon < 0)
        refuse(QCoreApplication::translate("ShareLinks",
                                           "暂不支持 TUIC v4 令牌链接，请使用 UUID:密码 形式的 v5 链接"));
    if (!isUuid(secret.left(colon)))
        refuse(QCoreApplication::translate("ShareLinks", "UUID 格式无效"));
    if (colon + 1 == secret.size())
        refuse(QCoreApplication::translate("ShareLinks", "链接缺少密码"));
    if (query.text(QLatin1String("allow_insecure")) == u"1")
        params["insecure"] = true;
    if (query.text(QLatin1String("disable_sni")) == u"1")
        params["disableSni"] = true;
    if (query.text(QLatin1String("reduce_rtt")) == u"1")
        params["zeroRttHandshake"] = true;
    const QString congestion = QString::fromStdString(params.value("congestionControl", std::string("bbr")));
    const QString folded = congestion.toLower();
    if (folded != u"bbr" && folded != u"cubic" && folded != u"new_reno")
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持拥塞控制: %1").arg(congestion));
    params["congestionControl"] = utf8(folded);
    const QString relay = QString::fromStdString(params.value("udpRelayMode", std::string("native")));
    const QString relayFolded = relay.toLower();
    if (relayFolded != u"native" && relayFolded != u"quic")
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持 UDP 转发模式: %1").arg(relay));
    params["udpRelayMode"] = utf8(relayFolded);
}

} // namespace

std::optional<LinkAuthority> splitAuthority(const QString& link)
{
    const qsizetype schemeEnd = link.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0)
        return std::nullopt;
    const qsizetype start = schemeEnd + 3;
    qsizetype end = link.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = link.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    LinkAuthority authority;
    const QStringView whole = QStringView(link).mid(start, end - start);
    const qsizetype at = whole.lastIndexOf(u'@');
    const qsizetype hostStart = at < 0 ? 0 : at + 1;
    if (at >= 0)
        authority.userInfo = whole.left(at).toString();
    const QStringView hostPort = whole.mid(hostStart);
    qsizetype colon = -1;
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        authority.host = hostPort.mid(1, close - 1).toString();
        if (close + 1 < hostPort.size()) {
            if (hostPort.at(close + 1) != u':')
                return std::nullopt;
            colon = close + 1;
        }
    } else {
        colon = hostPort.indexOf(u':');
        authority.host = (colon < 0 ? hostPort : hostPort.left(colon)).toString();
    }
    if (colon >= 0) {
        authority.portText = hostPort.mid(colon + 1).toString();
        authority.portStart = start + hostStart + colon + 1;
    }
    return authority;
}

LinkQuery::LinkQuery(QList<QPair<QString, QString>> items) : m_items(std::move(items))
{
    QSet<QString> seen;
    for (const auto& item : m_items) {
        if (seen.contains(item.first))
            refuse(QCoreApplication::translate("ShareLinks", "链接参数重复: %1").arg(item.first));
        seen.insert(item.first);
    }
}

std::optional<QString> LinkQuery::value(QLatin1String key) const
{
    for (const auto& item : m_items) {
        if (item.first == key)
            return item.second;
    }
    return std::nullopt;
}

QStringList hysteriaPortRanges(const QString& portText)
{
    static const QRegularExpression piece(QStringLiteral("^(\\d{1,5})(?:-(\\d{1,5}))?$"));
    QStringList ranges;
    for (const QString& part : portText.split(u',')) {
        const QRegularExpressionMatch match = piece.match(part);
        if (!match.hasMatch())
            refuse(QCoreApplication::translate("ShareLinks", "端口无效: %1").arg(portText));
        const int low = match.captured(1).toInt();
        const int high = match.hasCaptured(2) ? match.captured(2).toInt() : low;
        if (low < 1 || high > 65535 || high < low)
            refuse(QCoreApplication::translate("ShareLinks", "端口无效: %1（应为 1–65535）").arg(part));
        ranges << QStringLiteral("%1:%2").arg(low).arg(high);
    }
    return ranges;
}

void readProtocolParams(const QString& scheme, const LinkQuery& query, const QString& secret,
                        ordered_json& params)
{
    // The core pins a certificate only by its public key, which a certificate hash cannot be turned
    // into without the certificate; dropping the pin would accept any certificate the server shows.
    if (query.has(QLatin1String("pinSHA256")))
        refuse(
            QCoreApplication::translate("ShareLinks", "暂不支持证书指纹固定 (pinSHA256)：内核只能固定公钥"));
    if (query.has(QLatin1String("pcs")))
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持证书指纹固定 (pcs)：内核只能固定公钥"));
    // Checking the certificate against another name than the server name, and hiding the server name,
    // are promises the written outbound would not keep.
    if (query.has(QLatin1String("vcn")))
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持证书校验名称 (vcn)"));
    if (query.has(QLatin1String("ech")))
        refuse(QCoreApplication::translate("ShareLinks", "暂不支持 ECH (ech)"));

    if (scheme == u"vless") {
        if (!isUuid(secret))
            refuse(secret.isEmpty() ? QCoreApplication::translate("ShareLinks", "链接缺少 UUID")
                                    : QCoreApplication::translate("ShareLinks", "UUID 格式无效"));
        readTlsFamily(scheme, query, params);
    } else if (scheme == u"trojan") {
        requirePassword(secret);
        readTlsFamily(scheme, query, params);
    } else if (scheme == u"hysteria2") {
        requirePassword(secret);
        readHysteria2(query, params);
    } else if (scheme == u"tuic") {
        if (secret.isEmpty())
            refuse(QCoreApplication::translate("ShareLinks", "链接缺少 UUID 和密码"));
        readTuic(query, secret, params);
    } else if (scheme == u"anytls") {
        requirePassword(secret);
        readFingerprint(query, params);
    }
    if (scheme != u"vless" && scheme != u"trojan" && scheme != u"openvpn") {
        const QString security = query.text(QLatin1String("security")).toLower();
        if (!security.isEmpty() && security != u"tls")
            refuse(QCoreApplication::translate("ShareLinks", "暂不支持安全类型: %1").arg(security));
        const QString type = query.text(QLatin1String("type")).toLower();
        if (!type.isEmpty() && type != u"tcp" && type != u"udp")
            refuse(QCoreApplication::translate("ShareLinks", "暂不支持传输方式: %1").arg(type));
        const QString flow = query.text(QLatin1String("flow"));
        if (!flow.isEmpty())
            refuse(QCoreApplication::translate("ShareLinks", "暂不支持流控: %1").arg(flow));
    }
}

} // namespace tarnvale
