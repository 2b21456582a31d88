#include "services/store/subscription.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include "core/engine_errors.h"
#include "core/link_text.h"
#include "core/protocol_engine.h"

namespace tarnvale {

namespace {

using json_coerce::text;

std::string utf8(const QString& value)
{
    return value.toStdString();
}

QString sizeText(qint64 bytes)
{
    const double gib = double(bytes) / (1024.0 * 1024.0 * 1024.0);
    if (gib >= 1.0)
        return QStringLiteral("%1 GB").arg(gib, 0, 'f', gib >= 100 ? 0 : 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 0);
}

QString stableLineId(const QString& subscriptionName, const VpnLine& line)
{
    const QByteArray key = (subscriptionName + u'\n' + line.host + u'\n' + QString::number(line.port) +
                            u'\n' + line.protocol + u'\n' + line.name)
                               .toUtf8();
    return QStringLiteral("sub_") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

struct JsonEntry
{
    QString type;
    QString name;
    QString server;
    int port = 0;
    QString user;     // password, or UUID
    QString password; // TUIC's second part
    QUrlQuery query;
};

QString textOf(const ordered_json& object, const char* key)
{
    return object.is_object() ? text(object, key) : QString();
}

bool flag(const ordered_json& object, const char* key)
{
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

QString joinedList(const ordered_json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    QStringList parts;
    if (it->is_array()) {
        for (const auto& element : *it)
            parts.append(json_coerce::textForm(element));
    }
    return parts.join(u',');
}

// The share link an entry of a JSON subscription stands for, so that it goes through the same import and
// checks as a pasted link. Throws FormatError for what no link of ours can say.
QString linkFromEntry(const JsonEntry& entry)
{
    static const QStringList known{QStringLiteral("anytls"), QStringLiteral("hysteria2"),
                                   QStringLiteral("tuic"), QStringLiteral("vless"), QStringLiteral("trojan")};
    if (!known.contains(entry.type))
        throw FormatError(QCoreApplication::translate("Subscriptions", "暂不支持协议: %1").arg(entry.type));
    QUrl url;
    url.setScheme(entry.type);
    url.setHost(entry.server);
    url.setPort(entry.port);
    url.setUserName(entry.user);
    if (entry.type == u"tuic")
        url.setPassword(entry.password);
    if (!entry.query.isEmpty())
        url.setQuery(entry.query);
    url.setFragment(entry.name);
    return url.toString(QUrl::FullyEncoded);
}

// An outbound of the core's own configuration.
std::optional<JsonEntry> fromOutbound(const ordered_json& out)
{
    JsonEntry entry;
    entry.type = textOf(out, "type");
    static const QStringList notLines{QStringLiteral("direct"),  QStringLiteral("block"),
                                      QStringLiteral("dns"),     QStringLiteral("selector"),
                                      QStringLiteral("urltest"), QStringLiteral("")};
    if (notLines.contains(entry.type))
        return std::nullopt;
    entry.name = textOf(out, "tag");
    entry.server = textOf(out, "server");
    entry.port = out.is_object() && out.value("server_port", ordered_json()).is_number_integer()
                     ? out["server_port"].get<int>()
                     : 0;
    entry.user =
        entry.type == u"vless" || entry.type == u"tuic" ? textOf(out, "uuid") : textOf(out, "password");
    entry.password = entry.type == u"tuic" ? textOf(out, "password") : QString();
    static const QStringList understood{QStringLiteral("type"),
                                        QStringLiteral("tag"),
                                        QStringLiteral("server"),
                                        QStringLiteral("server_port"),
                                        QStringLiteral("password"),
                                        QStringLiteral("uuid"),
                                        QStringLiteral("tls"),
                                        QStringLiteral("flow"),
                                        QStringLiteral("transport"),
                                        QStringLiteral("obfs"),
                                        QStringLiteral("congestion_control"),
                                        QStringLiteral("udp_relay_mode"),
                                        QStringLiteral("tcp_fast_open"),
                                        QStringLiteral("packet_encoding")};
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (!understood.contains(QString::fromStdString(it.key())))
            throw FormatError(QCoreApplication::translate("Subscriptions", "暂不支持参数: %1")
                                  .arg(QString::fromStdString(it.key())));
    }
    QUrlQuery& q = entry.query;
    const ordered_json tls = out.value("tls", ordered_json());
    const bool tlsOn = flag(tls, "enabled");
    if (entry.type == u"vless")
        q.addQueryItem(QStringLiteral("security"),
                       !tlsOn ? QStringLiteral("none")
                              : (flag(tls.value("reality", ordered_json()), "enabled")
                                     ? QStringLiteral("reality")
                                     : QStringLiteral("tls")));
    if (tlsOn) {
        if (const QString sni = textOf(tls, "server_name"); !sni.isEmpty())
            q.addQueryItem(QStringLiteral("sni"), sni);
        if (flag(tls, "insecure"))
            q.addQueryItem(QStringLiteral("insecure"), QStringLiteral("1"));
        if (const QString alpn = joinedList(tls, "alpn"); !alpn.isEmpty())
            q.addQueryItem(QStringLiteral("alpn"), alpn);
        const ordered_json utls = tls.value("utls", ordered_json());
        if (flag(utls, "enabled"))
            q.addQueryItem(QStringLiteral("fp"), textOf(utls, "fingerprint"));
        const ordered_json reality = tls.value("reality", ordered_json());
        if (flag(reality, "enabled")) {
            q.addQueryItem(QStringLiteral("pbk"), textOf(reality, "public_key"));
            q.addQueryItem(QStringLiteral("sid"), textOf(reality, "short_id"));
        }
    } else if (entry.type != u"vless") {
        throw FormatError(
            QCoreApplication::translate("Subscriptions", "暂不支持无 TLS 的 %1").arg(entry.type));
    }
    if (const QString flow = textOf(out, "flow"); !flow.isEmpty())
        q.addQueryItem(QStringLiteral("flow"), flow);
    if (const QString cc = textOf(out, "congestion_control"); !cc.isEmpty())
        q.addQueryItem(QStringLiteral("congestion_control"), cc);
    if (const QString relay = textOf(out, "udp_relay_mode"); !relay.isEmpty())
        q.addQueryItem(QStringLiteral("udp_relay_mode"), relay);
    const ordered_json obfs = out.value("obfs", ordered_json());
    if (obfs.is_object()) {
        q.addQueryItem(QStringLiteral("obfs"), textOf(obfs, "type"));
        q.addQueryItem(QStringLiteral("obfs-password"), textOf(obfs, "password"));
    }
    const ordered_json transport = out.value("transport", ordered_json());
    if (transport.is_object()) {
        q.addQueryItem(QStringLiteral("type"), textOf(transport, "type"));
        if (const QString path = textOf(transport, "path"); !path.isEmpty())
            q.addQueryItem(QStringLiteral("path"), path);
        if (const QString service = textOf(transport, "service_name"); !service.isEmpty())
            q.addQueryItem(QStringLiteral("serviceName"), service);
        const ordered_json headers = transport.value("headers", ordered_json());
        if (const QString host = textOf(headers, "Host"); !host.isEmpty())
            q.addQueryItem(QStringLiteral("host"), host);
        else if (const QString hosts = joinedList(transport, "host"); !hosts.isEmpty())
            q.addQueryItem(QStringLiteral("host"), hosts);
    }
    return entry;
}

// An entry of a "proxies" list in the other common JSON shape.
std::optional<JsonEntry> fromProxy(const ordered_json& proxy)
{
    JsonEntry entry;
    entry.type = textOf(proxy, "type").toLower();
    entry.name = textOf(proxy, "name");
    entry.server = textOf(proxy, "server");
    entry.port = proxy.is_object() && proxy.value("port", ordered_json()).is_number_integer()
                     ? proxy["port"].get<int>()
                     : 0;
    entry.user =
        entry.type == u"vless" || entry.type == u"tuic" ? textOf(proxy, "uuid") : textOf(proxy, "password");
    entry.password = entry.type == u"tuic" ? textOf(proxy, "password") : QString();
    static const QStringList understood{QStringLiteral("name"),
                                        QStringLiteral("type"),
                                        QStringLiteral("server"),
                                        QStringLiteral("port"),
                                        QStringLiteral("password"),
                                        QStringLiteral("uuid"),
                                        QStringLiteral("sni"),
                                        QStringLiteral("servername"),
                                        QStringLiteral("skip-cert-verify"),
                                        QStringLiteral("alpn"),
                                        QStringLiteral("udp"),
                                        QStringLiteral("tls"),
                                        QStringLiteral("flow"),
                                        QStringLiteral("network"),
                                        QStringLiteral("ws-opts"),
                                        QStringLiteral("grpc-opts"),
                                        QStringLiteral("reality-opts"),
                                        QStringLiteral("client-fingerprint"),
                                        QStringLiteral("obfs"),
                                        QStringLiteral("obfs-password"),
                                        QStringLiteral("congestion-controller"),
                                        QStringLiteral("udp-relay-mode")};
    for (auto it = proxy.begin(); it != proxy.end(); ++it) {
        if (!understood.contains(QString::fromStdString(it.key())))
            throw FormatError(QCoreApplication::translate("Subscriptions", "暂不支持参数: %1")
                                  .arg(QString::fromStdString(it.key())));
    }
    QUrlQuery& q = entry.query;
    const QString sni = textOf(proxy, "sni").isEmpty() ? textOf(proxy, "servername") : textOf(proxy, "sni");
    const bool reality = proxy.contains("reality-opts");
    if (entry.type == u"vless")
        q.addQueryItem(QStringLiteral("security"),
                       reality ? QStringLiteral("reality")
                               : (flag(proxy, "tls") ? QStringLiteral("tls") : QStringLiteral("none")));
    if (!sni.isEmpty())
        q.addQueryItem(QStringLiteral("sni"), sni);
    if (flag(proxy, "skip-cert-verify"))
        q.addQueryItem(QStringLiteral("insecure"), QStringLiteral("1"));
    if (const QString alpn = joinedList(proxy, "alpn"); !alpn.isEmpty())
        q.addQueryItem(QStringLiteral("alpn"), alpn);
    if (const QString fp = textOf(proxy, "client-fingerprint"); !fp.isEmpty())
        q.addQueryItem(QStringLiteral("fp"), fp);
    if (reality) {
        const ordered_json opts = proxy["reality-opts"];
        q.addQueryItem(QStringLiteral("pbk"), textOf(opts, "public-key"));
        q.addQueryItem(QStringLiteral("sid"), textOf(opts, "short-id"));
    }
    if (const QString flow = textOf(proxy, "flow"); !flow.isEmpty())
        q.addQueryItem(QStringLiteral("flow"), flow);
    if (const QString cc = textOf(proxy, "congestion-controller"); !cc.isEmpty())
        q.addQueryItem(QStringLiteral("congestion_control"), cc);
    if (const QString relay = textOf(proxy, "udp-relay-mode"); !relay.isEmpty())
        q.addQueryItem(QStringLiteral("udp_relay_mode"), relay);
    if (const QString obfs = textOf(proxy, "obfs"); !obfs.isEmpty()) {
        q.addQueryItem(QStringLiteral("obfs"), obfs);
        q.addQueryItem(QStringLiteral("obfs-password"), textOf(proxy, "obfs-password"));
    }
    if (const QString network = textOf(proxy, "network"); !network.isEmpty() && network != u"tcp") {
        q.addQueryItem(QStringLiteral("type"), network);
        const ordered_json ws = proxy.value("ws-opts", ordered_json());
        if (const QString path = textOf(ws, "path"); !path.isEmpty())
            q.addQueryItem(QStringLiteral("path"), path);
        if (const QString host = textOf(ws.value("headers", ordered_json()), "Host"); !host.isEmpty())
            q.addQueryItem(QStringLiteral("host"), host);
        const ordered_json grpc = proxy.value("grpc-opts", ordered_json());
        if (const QString service = textOf(grpc, "grpc-service-name"); !service.isEmpty())
            q.addQueryItem(QStringLiteral("serviceName"), service);
    }
    return entry;
}

} // namespace

Subscription Subscription::fromJson(const ordered_json& object)
{
    json_coerce::requireObject(object, "Subscription");
    Subscription s;
    s.name = text(object, "name");
    s.url = text(object, "url");
    s.intervalMinutes = json_coerce::wholeNumber(object, "intervalMinutes", 0);
    s.updatedAt = text(object, "updatedAt");
    s.skipped = json_coerce::wholeNumber(object, "skipped", 0);
    s.lastError = text(object, "lastError");
    if (const auto ids = object.find("lineIds"); ids != object.end() && ids->is_array()) {
        for (const auto& id : *ids)
            s.lineIds.append(json_coerce::textForm(id));
    }
    if (const auto usage = object.find("usage"); usage != object.end() && usage->is_object()) {
        const auto number = [&](const char* key, qint64 fallback) {
            const auto it = usage->find(key);
            return it != usage->end() && it->is_number_integer() ? it->get<qint64>() : fallback;
        };
        s.usage = {number("upload", -1), number("download", -1), number("total", -1), number("expire", 0)};
    }
    return s;
}

ordered_json Subscription::toJson() const
{
    ordered_json ids = ordered_json::array();
    for (const QString& id : lineIds)
        ids.push_back(utf8(id));
    return ordered_json{
        {"name", utf8(name)},
        {"url", utf8(url)},
        {"intervalMinutes", intervalMinutes},
        {"updatedAt", utf8(updatedAt)},
        {"lineIds", std::move(ids)},
        {"skipped", skipped},
        {"usage", ordered_json{{"upload", usage.upload},
                               {"download", usage.download},
                               {"total", usage.total},
                               {"expire", usage.expire}}},
        {"lastError", utf8(lastError)},
    };
}

QString Subscription::displayUrl() const
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return QStringLiteral("\u2022\u2022\u2022\u2022");
    return parsed.scheme() + QStringLiteral("://") + parsed.host(QUrl::FullyEncoded) +
           (parsed.port() > 0 ? QStringLiteral(":%1").arg(parsed.port()) : QString()) +
           QStringLiteral("/\u2022\u2022\u2022\u2022");
}

QString Subscription::usageText() const
{
    if (usage.upload < 0 && usage.download < 0)
        return {};
    const qint64 used = std::max<qint64>(0, usage.upload) + std::max<qint64>(0, usage.download);
    if (usage.total > 0)
        return QCoreApplication::translate("Subscriptions", "已用 %1 / %2")
            .arg(sizeText(used), sizeText(usage.total));
    return QCoreApplication::translate("Subscriptions", "已用 %1").arg(sizeText(used));
}

QString Subscription::expireText() const
{
    if (usage.expire <= 0)
        return {};
    return QCoreApplication::translate("Subscriptions", "到期 %1")
        .arg(QDateTime::fromSecsSinceEpoch(usage.expire, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd")));
}

bool Subscription::due(const QDateTime& now) const
{
    if (intervalMinutes <= 0)
        return false;
    const QDateTime last = QDateTime::fromString(updatedAt, Qt::ISODate);
    return !last.isValid() || last.addSecs(qint64(intervalMinutes) * 60) <= now;
}

std::optional<SubscriptionUsage> parseSubscriptionUserInfo(const QByteArray& header)
{
    if (header.trimmed().isEmpty())
        return std::nullopt;
    SubscriptionUsage usage;
    bool any = false;
    for (const QByteArray& part : header.split(';')) {
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = part.left(eq).trimmed().toLower();
        bool ok = false;
        // Some providers write the figures as reals ("1.5e10"); whole bytes are meant.
        const double value = part.mid(eq + 1).trimmed().toDouble(&ok);
        if (!ok || value < 0 || value > 9.0e18)
            continue;
        const qint64 whole = qint64(value);
        if (key == "upload")
            usage.upload = whole;
        else if (key == "download")
            usage.download = whole;
        else if (key == "total")
            usage.total = whole;
        else if (key == "expire")
            usage.expire = whole;
        else
            continue;
        any = true;
    }
    return any ? std::optional(usage) : std::nullopt;
}

DecodedSubscription decodeSubscription(const QByteArray& body, const QString& subscriptionName)
{
    DecodedSubscription result;
    const auto take = [&](const QString& link) {
        try {
            VpnLine line = ProtocolEngine::parseInput(link, QString());
            line.id = stableLineId(subscriptionName, line);
            for (const VpnLine& other : std::as_const(result.lines)) {
                if (other.id == line.id)
                    return; // the same line twice in one answer
            }
            result.lines.append(std::move(line));
        } catch (const EngineError& e) {
            ++result.skipped;
            result.reasons.append(e.message());
        }
    };

    const QByteArray trimmed = body.trimmed();
    if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
        const auto document = ordered_json::parse(trimmed.toStdString(), nullptr, false);
        if (document.is_discarded()) {
            result.reasons.append(QCoreApplication::translate("Subscriptions", "订阅内容不是有效的 JSON"));
            return result;
        }
        const bool proxies = document.is_object() && document.contains("proxies");
        const ordered_json* list = nullptr;
        if (document.is_array())
            list = &document;
        else if (document.is_object() && document.contains("outbounds"))
            list = &document["outbounds"];
        else if (proxies)
            list = &document["proxies"];
        if (!list || !list->is_array()) {
            result.reasons.append(QCoreApplication::translate("Subscriptions", "订阅内容中没有线路"));
            return result;
        }
        for (const ordered_json& item : *list) {
            try {
                const auto entry = proxies ? fromProxy(item) : fromOutbound(item);
                if (entry)
                    take(linkFromEntry(*entry));
            } catch (const EngineError& e) {
                ++result.skipped;
                result.reasons.append(e.message());
            } catch (const std::exception&) {
                ++result.skipped;
                result.reasons.append(QCoreApplication::translate("Subscriptions", "无法识别的订阅条目"));
            }
        }
        return result;
    }

    // The same reading of a text (a link per line, or base64 of that) as a pasted import; comment lines
    // some providers put first are not links.
    for (const QString& link : splitLinkText(QString::fromUtf8(trimmed))) {
        if (!link.startsWith(u'#'))
            take(link);
    }
    return result;
}

} // namespace tarnvale
