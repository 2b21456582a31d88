// The entry check of a custom rule: a pattern the core would refuse, or one that can never match what its
// type names, is turned away with the reason before it is stored, instead of breaking every later start.

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>

#include "core/routing_rules_engine.h"
#include "models/json_coerce.h"

namespace tarnvale {

namespace {

bool hasSpace(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

// Labels of letters (any script), digits, hyphens and underscores, 1 to 63 characters each, not starting
// or ending with a hyphen; 253 characters at most.
bool isDomainName(const QString& name)
{
    static const QRegularExpression label(
        QStringLiteral("^[\\p{L}\\p{N}_](?:[\\p{L}\\p{N}_-]{0,61}[\\p{L}\\p{N}_])?$"));
    if (name.isEmpty() || name.size() > 253)
        return false;
    for (const QString& part : name.split(u'.')) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

// An address with a prefix length the core reads (a dotted IPv4 address with 0 to 32, or an IPv6 address
// with 0 to 128), or a bare IPv4 address, which the route compiler takes as a single host.
bool isAddressRange(const QString& pattern)
{
    static const QRegularExpression dottedQuad(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    const QString address = pattern.section(u'/', 0, 0);
    const bool hasLength = pattern.contains(u'/');
    QHostAddress parsed;
    if (!parsed.setAddress(address))
        return false;
    const bool v4 = parsed.protocol() == QAbstractSocket::IPv4Protocol;
    if (v4 && !dottedQuad.match(address).hasMatch())
        return false;
    if (!hasLength)
        return v4;
    const std::optional<int> length = json_coerce::parseDecimal(pattern.section(u'/', 1));
    return length && *length >= 0 && *length <= (v4 ? 32 : 128) && pattern.count(u'/') == 1;
}

} // namespace

std::optional<QString> RoutingRulesEngine::checkCustomRule(const QString& type, const QString& rawPattern)
{
    const QString pattern = rawPattern.trimmed();
    if (pattern.isEmpty())
        return QCoreApplication::translate("RuleCheck", "请输入域名、关键字、IP 网段或端口");
    if (type == u"DOMAIN" || type == u"DOMAIN-SUFFIX") {
        if (pattern.contains(QLatin1String("://")) || pattern.contains(u'/'))
            return QCoreApplication::translate("RuleCheck", "只填写域名本身，不带 http:// 等前缀和路径");
        if (hasSpace(pattern))
            return QCoreApplication::translate("RuleCheck", "域名中不能有空格");
        QString name = pattern;
        if (type == u"DOMAIN-SUFFIX" && name.startsWith(u'.'))
            name.remove(0, 1);
        if (!isDomainName(name))
            return QCoreApplication::translate(
                "RuleCheck", "域名格式不正确：只能由字母、数字、连字符和点组成，如 example.com");
        return std::nullopt;
    }
    if (type == u"DOMAIN-KEYWORD") {
        if (hasSpace(pattern))
            return QCoreApplication::translate("RuleCheck", "关键字中不能有空格");
        return std::nullopt;
    }
    if (type == u"IP-CIDR") {
        if (!isAddressRange(pattern))
            return QCoreApplication::translate("RuleCheck",
                                               "IP 网段格式不正确，应类似 10.20.0.0/16 或 192.168.1.5");
        return std::nullopt;
    }
    if (type == u"PORT") {
        const std::optional<int> port = json_coerce::parseDecimal(pattern);
        if (!port || *port < 1 || *port > 65535)
            return QCoreApplication::translate("RuleCheck", "端口应为 1 到 65535 之间的整数");
        return std::nullopt;
    }
    return QCoreApplication::translate("RuleCheck", "不支持的匹配类型：%1").arg(type);
}

} // namespace tarnvale
