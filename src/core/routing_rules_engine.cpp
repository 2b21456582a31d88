#include "core/routing_rules_engine.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "settings/deployment_settings.h"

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

// Adds the verdict of an action to the match and appends it.
void pushTo(ordered_json& rules, ordered_json match, const QString& action, const std::string& proxyTag)
{
    if (action == u"reject")
        match["action"] = "reject";
    else if (action == u"direct")
        match["outbound"] = "direct";
    else
        match["outbound"] = proxyTag;
    rules.push_back(std::move(match));
}

ordered_json privateRule()
{
    return ordered_json{{"ip_is_private", true}, {"outbound", "direct"}};
}

// One match member built in place: a braced JSON literal would copy the nested list once more.
ordered_json matchOf(const char* key, ordered_json list)
{
    ordered_json match = ordered_json::object();
    match.emplace(key, std::move(list));
    return match;
}

ordered_json oneText(const QString& text)
{
    ordered_json list = ordered_json::array();
    list.push_back(utf8(text));
    return list;
}

// A group's entries trimmed, with one leading "." removed when `stripDot`, empty ones dropped.
ordered_json cleanedList(const QStringList& entries, bool stripDot)
{
    ordered_json list = ordered_json::array();
    for (const QString& entry : entries) {
        QStringView value = QStringView(entry).trimmed();
        if (stripDot && value.startsWith(u'.'))
            value = value.mid(1);
        if (!value.isEmpty())
            list.push_back(value.toUtf8().toStdString());
    }
    return list;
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
    const std::string tag = utf8(proxyTag);
    ordered_json route = ordered_json::object();
    if (routeMode == u"global") {
        route["rules"] = ordered_json::array({privateRule()});
        route["final"] = tag;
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
            pushTo(domainRules, matchOf("domain_suffix", oneText(withoutLeadingDot(pattern))), rule.action,
                   tag);
        } else if (rule.type == u"DOMAIN-KEYWORD") {
            pushTo(domainRules, matchOf("domain_keyword", oneText(pattern)), rule.action, tag);
        } else if (rule.type == u"DOMAIN") {
            pushTo(domainRules, matchOf("domain", oneText(pattern)), rule.action, tag);
        } else if (rule.type == u"IP-CIDR") {
            if (!pattern.contains(u'/'))
                pattern += QStringLiteral("/32");
            pushTo(addressRules, matchOf("ip_cidr", oneText(pattern)), rule.action, tag);
        } else if (rule.type == u"PORT") {
            const std::optional<int> port = json_coerce::parseDecimal(pattern);
            if (!port || *port < 1 || *port > 65535)
                continue;
            ordered_json ports = ordered_json::array();
            ports.push_back(*port);
            pushTo(domainRules, matchOf("port", std::move(ports)), rule.action, tag);
        }
    }
    addressRules.push_back(privateRule());

    for (const RuleGroupConfig* group : enabledByRank(groups)) {
        ordered_json suffixes = cleanedList(group->domainSuffix, true);
        ordered_json keywords = cleanedList(group->domainKeyword, false);
        ordered_json ranges = cleanedList(group->ipCidr, false);
        if (!suffixes.empty() || !keywords.empty()) {
            ordered_json match = ordered_json::object();
            if (!suffixes.empty())
                match.emplace("domain_suffix", std::move(suffixes));
            if (!keywords.empty())
                match.emplace("domain_keyword", std::move(keywords));
            pushTo(domainRules, std::move(match), group->action, tag);
        }
        if (!ranges.empty())
            pushTo(addressRules, matchOf("ip_cidr", std::move(ranges)), group->action, tag);
    }

    for (auto& rule : addressRules)
        domainRules.push_back(std::move(rule));
    route["rules"] = std::move(domainRules);
    route["final"] = finalAction == u"direct" ? std::string("direct") : tag;
    if (autoDetectInterface)
        route["auto_detect_interface"] = true;
    return route;
}

ordered_json RoutingRulesEngine::probeRule(const QString& probeInboundTag, const QString& proxyTag)
{
    return ordered_json{{"inbound", oneText(probeInboundTag)}, {"outbound", utf8(proxyTag)}};
}

ordered_json RoutingRulesEngine::lanGuardRule(const QString& sharedInboundTag,
                                              const QStringList& localAddresses)
{
    // Mapped forms too: a dual-stack listener may see an IPv4 peer as ::ffff:a.b.c.d.
    ordered_json loopbackSources = ordered_json::array({"127.0.0.0/8", "::1/128", "::ffff:127.0.0.0/104"});
    ordered_json ownDestinations =
        ordered_json::array({"127.0.0.0/8", "::1/128", "::ffff:127.0.0.0/104", "0.0.0.0/32", "::/128"});
    for (const QString& address : localAddresses) {
        const QString bare = address.section(u'%', 0, 0).trimmed();
        if (bare.isEmpty())
            continue;
        const bool v6 = bare.contains(u':');
        ownDestinations.push_back(utf8(bare + (v6 ? QStringLiteral("/128") : QStringLiteral("/32"))));
        if (!v6)
            ownDestinations.push_back(utf8(QStringLiteral("::ffff:") + bare + QStringLiteral("/128")));
    }
    ordered_json fromAnotherDevice = matchOf("source_ip_cidr", std::move(loopbackSources));
    fromAnotherDevice["invert"] = true;
    ordered_json towardThisMachine{
        {"type", "logical"},
        {"mode", "or"},
        {"rules", ordered_json::array({matchOf("ip_cidr", std::move(ownDestinations)),
                                       matchOf("domain_suffix", oneText(QStringLiteral("localhost")))})},
    };
    return ordered_json{
        {"type", "logical"},
        {"mode", "and"},
        {"rules", ordered_json::array({matchOf("inbound", oneText(sharedInboundTag)),
                                       std::move(fromAnotherDevice), std::move(towardThisMachine)})},
        {"action", "reject"},
    };
}

RouteTestResult RoutingRulesEngine::evaluateTarget(const QList<CustomRuleItem>& customRules,
                                                   const QString& finalAction,
                                                   const QList<RuleGroupConfig>& groups,
                                                   const QString& target, const QString& routeMode)
{
    const QString text = target.trimmed().toLower();
    if (text.isEmpty())
        return {QStringLiteral("proxy"), QCoreApplication::translate("RuleCheck", "请输入域名或 IP")};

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
            return {QStringLiteral("direct"), QCoreApplication::translate("RuleCheck", "局域网私有地址保护")};
        return {QStringLiteral("proxy"),
                QCoreApplication::translate("RuleCheck", "全局模式 · 所有流量走代理出口")};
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
            return {
                rule.action,
                QCoreApplication::translate("RuleCheck", "自定义规则 %1: %2").arg(rule.type, rule.pattern)};
    }

    if (isPrivate)
        return {QStringLiteral("direct"), QCoreApplication::translate("RuleCheck", "局域网内网地址直连")};

    for (const RuleGroupConfig* group : enabledByRank(groups)) {
        for (const QString& entry : group->domainSuffix) {
            const QString suffix = withoutLeadingDot(entry.trimmed());
            if (suffix.isEmpty())
                continue;
            if (host == suffix || host.endsWith(u'.' + suffix))
                return {group->action,
                        QCoreApplication::translate("RuleCheck", "%1（.%2）").arg(group->name, suffix)};
        }
        for (const QString& entry : group->domainKeyword) {
            const QString keyword = entry.trimmed();
            if (!keyword.isEmpty() && host.contains(keyword))
                return {
                    group->action,
                    QCoreApplication::translate("RuleCheck", "%1（关键字 %2）").arg(group->name, keyword)};
        }
    }

    if (finalAction == u"direct")
        return {finalAction, QCoreApplication::translate("RuleCheck", "白名单兜底（未命中代理，走直连）")};
    return {finalAction, QCoreApplication::translate("RuleCheck", "默认兜底规则（海外未知域名走代理）")};
}

} // namespace tarnvale
