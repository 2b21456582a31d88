#include "core/routing_rules_engine.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "services/deployment_settings.h"

namespace tarnvale {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

int actionRank(const QString& action)
{
    if (action == u"reject")
        return 0;
    if (action == u"direct")
        return 1;
    return 2;
}

QList<const RuleGroupConfig*> enabledByRank(const QList<RuleGroupConfig>& groups)
{
    QList<const RuleGroupConfig*> out;
    for (const RuleGroupConfig& group : groups) {
        if (group.enabled)
            out.append(&group);
    }
    std::stable_sort(out.begin(), out.end(), [](const RuleGroupConfig* a, const RuleGroupConfig* b) {
        return actionRank(a->action) < actionRank(b->action);
    });
    return out;
}

QString withoutLeadingDot(QString text)
{
    if (text.startsWith(u'.'))
        text.remove(0, 1);
    return text;
}

// Adds the verdict of an action to a copy of the match and appends it.
void pushTo(ordered_json& rules, ordered_json match, const QString& action, const QString& proxyTag)
{
    if (action == u"reject")
        match["action"] = "reject";
    else if (action == u"direct")
        match["outbound"] = "direct";
    else
        match["outbound"] = utf8(proxyTag);
    rules.push_back(std::move(match));
}

ordered_json privateRule()
{
    return ordered_json{{"ip_is_private", true}, {"outbound", "direct"}};
}

ordered_json textArray(const QStringList& list)
{
    ordered_json out = ordered_json::array();
    for (const QString& text : list)
        out.push_back(utf8(text));
    return out;
}

struct GroupRow
{
    const char* id;
    const char16_t* name;
    const char16_t* description;
    const char* action;
    QStringList keywords;
    QStringList ranges;
};

} // namespace

QList<RuleGroupConfig> RoutingRulesEngine::defaultGroups()
{
    const GroupRow rows[] = {
        {"ai_services",
         u"AI 与大模型服务",
         u"ChatGPT、Claude、Gemini、Cursor 等自动走代理/住宅出口",
         "proxy",
         {"openai", "anthropic", "chatgpt"},
         {}},
        {"streaming_tv",
         u"4K 流媒体与客厅影音（TV 优选）",
         u"YouTube、Netflix、Disney+、Spotify、Twitch 高清视频流",
         "proxy",
         {"netflix", "googlevideo", "youtube"},
         {}},
        {"social_im",
         u"国际通讯与社交平台",
         u"Telegram（含专用 IP 段）、WhatsApp、Discord、X、Instagram",
         "proxy",
         {"telegram"},
         {"91.108.4.0/22", "91.108.8.0/22", "91.108.12.0/22", "91.108.16.0/22", "91.108.56.0/22",
          "149.154.160.0/20"}},
        {"dev_cloud",
         u"开发者、代码库与云服务",
         u"GitHub、Docker、npm、PyPI、Crates、Vercel、AWS 镜像与接口",
         "proxy",
         {"github"},
         {}},
        {"google_apple_intl",
         u"Google 全系与海外办公服务",
         u"Google 搜索、Gmail、Google Play、Wikipedia、Notion、Figma",
         "proxy",
         {"google"},
         {}},
        {"corp_intranet",
         u"企业内网与 OpenVPN 专网段",
         u"企业内部域名（.internal / .corp）与办公私有子网自动路由",
         "proxy",
         {},
         {"10.10.0.0/16", "172.24.0.0/16"}},
        {"cn_direct",
         u"国内网站、视频、网银与局域网",
         u"微信、淘宝、B站、抖音、爱优腾、国内网银与 .cn 域名本地直连不绕路",
         "direct",
         {"baidu", "alipay", "taobao", "bilibili"},
         {"127.0.0.0/8", "10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "100.64.0.0/10", "223.5.5.5/32"}},
        {"ad_privacy_block",
         u"广告追踪与隐私遥测拦截",
         u"直接拦截常见网页弹窗广告、视频贴片追踪与恶意统计域名",
         "reject",
         {"adservice", "pagead2"},
         {}},
    };
    const DeploymentSettings& settings = DeploymentSettings::current();
    QList<RuleGroupConfig> groups;
    for (const GroupRow& row : rows) {
        RuleGroupConfig group;
        group.id = QString::fromLatin1(row.id);
        group.name = QString::fromUtf16(row.name);
        group.description = QString::fromUtf16(row.description);
        group.action = QString::fromLatin1(row.action);
        group.enabled = true;
        group.domainSuffix = settings.groupSuffixes(group.id);
        group.domainKeyword = row.keywords;
        group.ipCidr = row.ranges;
        groups.append(group);
    }
    return groups;
}

ordered_json RoutingRulesEngine::compileSingBoxRoute(bool autoDetectInterface,
                                                     const QList<CustomRuleItem>& customRules,
                                                     const QString& finalAction, const QString& proxyTag,
                                                     const QList<RuleGroupConfig>& groups,
                                                     const QString& routeMode)
{
    ordered_json route = ordered_json::object();
    if (routeMode == u"global") {
        route["rules"] = ordered_json::array({privateRule()});
        route["final"] = utf8(proxyTag);
        if (autoDetectInterface)
            route["auto_detect_interface"] = true;
        return route;
    }

    ordered_json domainRules = ordered_json::array();
    ordered_json addressRules = ordered_json::array();
    for (const CustomRuleItem& rule : customRules) {
        QString pattern = rule.pattern.trimmed();
        if (pattern.isEmpty())
            continue;
        if (rule.type == u"DOMAIN-SUFFIX") {
            pushTo(domainRules, {{"domain_suffix", {utf8(withoutLeadingDot(pattern))}}}, rule.action,
                   proxyTag);
        } else if (rule.type == u"DOMAIN-KEYWORD") {
            pushTo(domainRules, {{"domain_keyword", {utf8(pattern)}}}, rule.action, proxyTag);
        } else if (rule.type == u"DOMAIN") {
            pushTo(domainRules, {{"domain", {utf8(pattern)}}}, rule.action, proxyTag);
        } else if (rule.type == u"IP-CIDR") {
            if (!pattern.contains(u'/'))
                pattern += QStringLiteral("/32");
            pushTo(addressRules, {{"ip_cidr", {utf8(pattern)}}}, rule.action, proxyTag);
        } else if (rule.type == u"PORT") {
            const std::optional<int> port = json_coerce::parseDecimal(pattern);
            if (!port || *port < 1 || *port > 65535)
                continue;
            pushTo(domainRules, {{"port", ordered_json::array({*port})}}, rule.action, proxyTag);
        }
    }
    addressRules.push_back(privateRule());

    for (const RuleGroupConfig* group : enabledByRank(groups)) {
        QStringList suffixes;
        for (const QString& entry : group->domainSuffix) {
            const QString s = withoutLeadingDot(entry.trimmed());
            if (!s.isEmpty())
                suffixes.append(s);
        }
        QStringList keywords;
        for (const QString& entry : group->domainKeyword) {
            if (!entry.trimmed().isEmpty())
                keywords.append(entry.trimmed());
        }
        QStringList ranges;
        for (const QString& entry : group->ipCidr) {
            if (!entry.trimmed().isEmpty())
                ranges.append(entry.trimmed());
        }
        if (!suffixes.isEmpty() || !keywords.isEmpty()) {
            ordered_json match = ordered_json::object();
            if (!suffixes.isEmpty())
                match["domain_suffix"] = textArray(suffixes);
            if (!keywords.isEmpty())
                match["domain_keyword"] = textArray(keywords);
            pushTo(domainRules, std::move(match), group->action, proxyTag);
        }
        if (!ranges.isEmpty())
            pushTo(addressRules, {{"ip_cidr", textArray(ranges)}}, group->action, proxyTag);
    }

    for (auto& rule : addressRules)
        domainRules.push_back(std::move(rule));
    route["rules"] = std::move(domainRules);
    route["final"] = finalAction == u"direct" ? std::string("direct") : utf8(proxyTag);
    if (autoDetectInterface)
        route["auto_detect_interface"] = true;
    return route;
}

RouteTestResult RoutingRulesEngine::evaluateTarget(const QList<CustomRuleItem>& customRules,
                                                   const QString& finalAction,
                                                   const QList<RuleGroupConfig>& groups,
                                                   const QString& target, const QString& routeMode)
{
    const QString text = target.trimmed().toLower();
    if (text.isEmpty())
        return {QStringLiteral("proxy"), QStringLiteral("请输入域名或 IP")};

    QString host;
    if (text.contains(QStringLiteral("://"))) {
        const QUrl url(text, QUrl::TolerantMode);
        host = url.isValid() ? url.host().toLower() : text;
    } else {
        host = text.section(u'/', 0, 0).section(u':', 0, 0);
    }

    static const QRegularExpression privatePrefix(
        QStringLiteral(R"(^(127\.|10\.|192\.168\.|172\.(1[6-9]|2\d|3[01])\.))"));
    const bool isPrivate = privatePrefix.match(host).hasMatch();

    if (routeMode == u"global") {
        if (isPrivate)
            return {QStringLiteral("direct"), QStringLiteral("局域网私有地址保护")};
        return {QStringLiteral("proxy"), QStringLiteral("全局模式 · 所有流量走代理出口")};
    }

    for (const CustomRuleItem& rule : customRules) {
        const QString value = withoutLeadingDot(rule.pattern.trimmed().toLower());
        if (value.isEmpty())
            continue;
        bool hit = false;
        if (rule.type == u"DOMAIN") {
            hit = host == value;
        } else if (rule.type == u"DOMAIN-SUFFIX") {
            hit = host == value || host.endsWith(u'.' + value);
        } else if (rule.type == u"DOMAIN-KEYWORD") {
            hit = host.contains(value);
        } else if (rule.type == u"IP-CIDR") {
            const QStringList pieces = value.section(u'/', 0, 0).split(u'.');
            const QString prefix = pieces.mid(0, 3).join(u'.');
            hit = !prefix.isEmpty() && host.startsWith(prefix);
        }
        if (hit)
            return {rule.action,
                    QStringLiteral("自定义规则 ") + rule.type + QStringLiteral(": ") + rule.pattern};
    }

    if (isPrivate)
        return {QStringLiteral("direct"), QStringLiteral("局域网内网地址直连")};

    for (const RuleGroupConfig* group : enabledByRank(groups)) {
        for (const QString& entry : group->domainSuffix) {
            const QString suffix = withoutLeadingDot(entry.trimmed());
            if (suffix.isEmpty())
                continue;
            if (host == suffix || host.endsWith(u'.' + suffix))
                return {group->action, group->name + QStringLiteral("（.") + suffix + QStringLiteral("）")};
        }
        for (const QString& entry : group->domainKeyword) {
            const QString keyword = entry.trimmed();
            if (!keyword.isEmpty() && host.contains(keyword))
                return {group->action,
                        group->name + QStringLiteral("（关键字 ") + keyword + QStringLiteral("）")};
        }
    }

    if (finalAction == u"direct")
        return {finalAction, QStringLiteral("白名单兜底（未命中代理，走直连）")};
    return {finalAction, QStringLiteral("默认兜底规则（海外未知域名走代理）")};
}

} // namespace tarnvale
