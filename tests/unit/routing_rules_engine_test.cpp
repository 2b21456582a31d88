// Built-in rule groups, the route compiler and the rule tester's evaluator.

#include <QTest>

#include "core/routing_rules_engine.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

// The tag differs from the action word "proxy", so an expected result shows whether the compiler
// replaced the action by the outbound tag or merely copied it.
const QString kTag = QStringLiteral("proxy-x");

// Rules built here share one id. That does no harm, since the compiled rules and the evaluator's
// reasons compared below do not contain it.
CustomRuleItem rule(const QString& type, const QString& pattern,
                    const QString& action = QStringLiteral("proxy"))
{
    CustomRuleItem r;
    r.id = QStringLiteral("r");
    r.type = type;
    r.pattern = pattern;
    r.action = action;
    return r;
}

// The name is set to the id because the evaluator puts the group's name into its reason. The
// enabled flag keeps its default, so a test that needs a disabled group clears it on the result.
RuleGroupConfig group(const QString& id, const QString& action, QStringList suffixes,
                      QStringList keywords = {}, QStringList ranges = {})
{
    RuleGroupConfig g;
    g.id = id;
    g.name = id;
    g.action = action;
    g.domainSuffix = std::move(suffixes);
    g.domainKeyword = std::move(keywords);
    g.ipCidr = std::move(ranges);
    return g;
}

QString compact(const ordered_json& json)
{
    // The dump has no spaces and keeps the keys in insertion order, so comparing two such texts
    // also compares the order of keys and rules.
    return QString::fromStdString(json.dump());
}

QString compact(const char* text)
{
    // Parsing and dumping again removes the line breaks and indentation of a raw literal, which
    // lets the expected JSON be wrapped over several lines.
    return compact(ordered_json::parse(text));
}

QString rulesOf(const QList<CustomRuleItem>& custom, const QList<RuleGroupConfig>& groups,
                const QString& finalAction = QStringLiteral("proxy"))
{
    // Fixes the arguments that the rule tests do not vary: interface detection off and route mode
    // "rule". Reading with at() throws if the compiler leaves out the list.
    return compact(RoutingRulesEngine::compileSingBoxRoute(false, custom, finalAction, kTag, groups,
                                                           QStringLiteral("rule"))
                       .at("rules"));
}

// This text is spliced into expected strings without being parsed first, so it must match the
// compact dump exactly: no spaces, and ip_is_private before outbound.
const char* kPrivate = R"({"ip_is_private":true,"outbound":"direct"})";

// A one-line summary of a compiled rule: its match keys, its first pattern and its verdict.
QString summary(const ordered_json& r)
{
    QStringList keys;
    QString first;
    QString verdict;
    for (auto it = r.begin(); it != r.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // A verdict is stored under one of two keys: reject is compiled to an action, while direct
        // and proxy name an outbound. Treating both alike gives the summaries one shape.
        if (key == u"outbound" || key == u"action") {
            verdict = QString::fromStdString(it->get<std::string>());
            continue;
        }
        keys << key;
        // Just the first match key supplies the pattern. A rule with suffixes starting at "cn",
        // then keywords, then outbound direct gives: domain_suffix+domain_keyword "cn" -> direct.
        // The dump keeps the quotes around strings, and at(0) throws on an empty list, so a rule
        // compiled with no patterns would not pass unnoticed.
        if (first.isEmpty())
            first = it->is_array() ? QString::fromStdString(it->at(0).dump())
                                   : QString::fromStdString(it->dump());
    }
    return keys.join(u'+') + u' ' + first + QStringLiteral(" -> ") + verdict;
}

} // namespace

class RoutingRulesEngineTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, including the _data ones. That order matters: the
    // default groups and the table of evaluateDefaultState_data read the current settings, which
    // are set here. The JSON file has to lie beside the test program; if loading fails, the
    // remaining tests do not run.
    void initTestCase()
    {
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings::setCurrent(loaded.settings);
    }

    void defaultGroups()
    {
        const QList<RuleGroupConfig> groups = RoutingRulesEngine::defaultGroups();
        QStringList ids;
        QStringList actions;
        QList<int> suffixCounts;
        for (const RuleGroupConfig& g : groups) {
            ids << g.id;
            actions << g.action;
            // The counts are collected here to be checked as one list, so a mismatch names the
            // position of the group that changed.
            suffixCounts << g.domainSuffix.size();
            QVERIFY(g.enabled);
            QVERIFY(!g.name.isEmpty() && !g.description.isEmpty());
            // The suffixes must equal those the settings hold for the same group id, so the ids
            // are also lookup keys and cannot be renamed on one side alone.
            QCOMPARE(g.domainSuffix, DeploymentSettings::current().groupSuffixes(g.id));
        }
        QCOMPARE(ids, (QStringList{"ai_services", "streaming_tv", "social_im", "dev_cloud",
                                   "google_apple_intl", "corp_intranet", "cn_direct", "ad_privacy_block"}));
        QCOMPARE(actions,
                 (QStringList{"proxy", "proxy", "proxy", "proxy", "proxy", "proxy", "direct", "reject"}));
        // These counts depend on the loaded settings file. Adding or removing a suffix there means
        // changing the number at the same position here.
        QCOMPARE(suffixCounts, (QList<int>{15, 18, 15, 14, 10, 3, 24, 8}));
        QCOMPARE(groups.at(1).name, QStringLiteral("4K 流媒体与客厅影音（TV 优选）"));
        QCOMPARE(groups.at(6).description,
                 QStringLiteral("微信、淘宝、B站、抖音、爱优腾、国内网银与 .cn 域名本地直连不绕路"));
        QCOMPARE(groups.at(0).domainKeyword, (QStringList{"openai", "anthropic", "chatgpt"}));
        QCOMPARE(groups.at(2).ipCidr, (QStringList{"91.108.4.0/22", "91.108.8.0/22", "91.108.12.0/22",
                                                   "91.108.16.0/22", "91.108.56.0/22", "149.154.160.0/20"}));
        QVERIFY(groups.at(5).domainKeyword.isEmpty());
        QCOMPARE(groups.at(5).ipCidr, (QStringList{"10.10.0.0/16", "172.24.0.0/16"}));
        QCOMPARE(groups.at(6).domainKeyword, (QStringList{"baidu", "alipay", "taobao", "bilibili"}));
        QCOMPARE(groups.at(6).ipCidr.size(), 6);
        QCOMPARE(groups.at(7).domainKeyword, (QStringList{"adservice", "pagead2"}));
        // The order within the list matters too: "cn" is the first pattern expected for this group
        // in the summaries of the next test.
        QCOMPARE(groups.at(6).domainSuffix.mid(0, 4), (QStringList{"cn", "com.cn", "gov.cn", "edu.cn"}));

        // Each call hands out its own list.
        QList<RuleGroupConfig> changed = RoutingRulesEngine::defaultGroups();
        // The change is made to one returned list and then looked for in a fresh one. If the lists
        // shared their data, later tests using the defaults would see "direct" as well.
        changed[0].action = QStringLiteral("direct");
        QCOMPARE(RoutingRulesEngine::defaultGroups().at(0).action, QStringLiteral("proxy"));
    }

    void defaultStateCompilesToSixteenRules()
    {
        // A newly built controller supplies the rules, groups, final action and route mode, so
        // this test covers its initial state together with the compiler.
        const TarnController c;
        const ordered_json route = RoutingRulesEngine::compileSingBoxRoute(
            true, c.customRules(), c.finalAction(), kTag, c.groups(), c.routeMode());
        const auto& domains = DeploymentSettings::current().demoRuleDomains;
        QStringList got;
        for (const auto& r : route.at("rules"))
            got << summary(r);
        // Summaries show strings as dumped JSON, with quotes, so the domains taken from the
        // settings need quotes too.
        const auto quoted = [](const QString& s) { return u'"' + s + u'"'; };
        // The sixteen rules are three custom suffix rules, eight group domain rules, one custom
        // address rule, the private rule and three group address rules. Within the group parts
        // reject comes first, then direct, then proxy. The order carries meaning, because sing-box
        // takes the first route rule that matches.
        const QStringList expected{
            "domain_suffix " + quoted(domains.value("cr_1")) + " -> proxy-x",
            "domain_suffix " + quoted(domains.value("cr_2")) + " -> direct",
            "domain_suffix " + quoted(domains.value("cr_4")) + " -> reject",
            "domain_suffix+domain_keyword \"doubleclick.net\" -> reject",
            "domain_suffix+domain_keyword \"cn\" -> direct",
            "domain_suffix+domain_keyword \"openai.com\" -> proxy-x",
            "domain_suffix+domain_keyword \"youtube.com\" -> proxy-x",
            "domain_suffix+domain_keyword \"telegram.org\" -> proxy-x",
            "domain_suffix+domain_keyword \"github.com\" -> proxy-x",
            "domain_suffix+domain_keyword \"google.com\" -> proxy-x",
            "domain_suffix \"internal\" -> proxy-x",
            "ip_cidr \"192.168.31.0/24\" -> direct",
            "ip_is_private true -> direct",
            "ip_cidr \"127.0.0.0/8\" -> direct",
            "ip_cidr \"91.108.4.0/22\" -> proxy-x",
            "ip_cidr \"10.10.0.0/16\" -> proxy-x",
        };
        QCOMPARE(got, expected);
        QCOMPARE(QString::fromStdString(route.at("final").get<std::string>()), kTag);
        QVERIFY(route.at("auto_detect_interface") == ordered_json(true));
        QStringList keys;
        for (auto it = route.begin(); it != route.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"rules", "final", "auto_detect_interface"}));
    }

    void customRule_data()
    {
        QTest::addColumn<CustomRuleItem>("custom");
        QTest::addColumn<QString>("rules");
        const QString p = QString::fromLatin1(kPrivate);
        // The literal is dumped again so that its layout does not matter, then joined with the
        // private rule as text. For a rule r the default result is [r,private].
        const auto list = [&](const char* first, bool beforePrivate = true) {
            const QString r = compact(first);
            return QStringLiteral("[%1]").arg(beforePrivate ? r + u',' + p : p + u',' + r);
        };
        // The expected result when the custom rule is skipped: the private rule is still there, so
        // the list is not empty.
        const auto onlyPrivate = QStringLiteral("[%1]").arg(p);
        // Address rules come after the domain list; the private rule closes the custom address rules.
        QTest::addRow("suffix loses one leading dot")
            << rule("DOMAIN-SUFFIX", " .example.com ")
            << list(R"({"domain_suffix":["example.com"],"outbound":"proxy-x"})");
        QTest::addRow("suffix with two dots keeps one")
            << rule("DOMAIN-SUFFIX", "..example.com")
            << list(R"({"domain_suffix":[".example.com"],"outbound":"proxy-x"})");
        // Stripping a leading dot is limited to suffixes. A keyword is searched for as typed, so
        // its dot belongs to the pattern.
        QTest::addRow("keyword keeps its dot") << rule("DOMAIN-KEYWORD", ".ads", "reject")
                                               << list(R"({"domain_keyword":[".ads"],"action":"reject"})");
        QTest::addRow("exact domain") << rule("DOMAIN", "a.example.com", "direct")
                                      << list(R"({"domain":["a.example.com"],"outbound":"direct"})");
        // The missing prefix length is added for custom rules only; the group test below expects a
        // bare address to stay as it is.
        QTest::addRow("bare address gets /32")
            << rule("IP-CIDR", "1.2.3.4") << list(R"({"ip_cidr":["1.2.3.4/32"],"outbound":"proxy-x"})");
        QTest::addRow("range used as typed") << rule("IP-CIDR", "10.0.0.0/8", "direct")
                                             << list(R"({"ip_cidr":["10.0.0.0/8"],"outbound":"direct"})");
        // The pattern is trimmed before conversion, and the port must come out as a JSON number,
        // not as a string.
        QTest::addRow("port is a number")
            << rule("PORT", " 443 ", "reject") << list(R"({"port":[443],"action":"reject"})");
        // An action that is neither reject nor direct is sent to the proxy tag, so "weird" still
        // gives a working rule. Port 1 is the lower limit of the accepted range, and the next row
        // is the upper one.
        QTest::addRow("port 1 and unknown action")
            << rule("PORT", "1", "weird") << list(R"({"port":[1],"outbound":"proxy-x"})");
        QTest::addRow("port 65535") << rule("PORT", "65535")
                                    << list(R"({"port":[65535],"outbound":"proxy-x"})");
        // Ports outside 1 to 65535, and texts that are not whole numbers, drop the rule without an
        // error.
        QTest::addRow("port 0 skipped") << rule("PORT", "0") << onlyPrivate;
        QTest::addRow("port 65536 skipped") << rule("PORT", "65536") << onlyPrivate;
        QTest::addRow("port text skipped") << rule("PORT", "https") << onlyPrivate;
        QTest::addRow("port fraction skipped") << rule("PORT", "44.3") << onlyPrivate;
        QTest::addRow("blank pattern skipped") << rule("DOMAIN", "   ") << onlyPrivate;
        // Type names are compared with their case, so a lower-case type is treated like an unknown
        // one.
        QTest::addRow("lower-case type ignored") << rule("domain-suffix", "example.com") << onlyPrivate;
        QTest::addRow("unknown type ignored") << rule("GEOIP", "cn") << onlyPrivate;
    }
    void customRule()
    {
        QFETCH(CustomRuleItem, custom);
        // QTEST compares the value with the current row's column of that name, here the expected
        // rule list.
        QTEST(rulesOf({custom}, {}), "rules");
    }

    void rulesKeepKindOrder()
    {
        // Custom address rules sit after every domain rule, group ones after the private rule.
        const QList<CustomRuleItem> custom{rule("IP-CIDR", "9.9.9.9"), rule("DOMAIN", "d.example"),
                                           rule("PORT", "53", "direct")};
        // One group contributes in two places: its suffix follows the custom domain and port
        // rules, and its range follows the private rule. A custom range therefore decides before
        // the private rule does, while a group range cannot override it.
        const QList<RuleGroupConfig> groups{group("g", "proxy", {"g.example"}, {}, {"8.8.8.0/24"})};
        QCOMPARE(rulesOf(custom, groups),
                 compact(R"([{"domain":["d.example"],"outbound":"proxy-x"},{"port":[53],"outbound":"direct"},
                    {"domain_suffix":["g.example"],"outbound":"proxy-x"},{"ip_cidr":["9.9.9.9/32"],"outbound":"proxy-x"},
                    {"ip_is_private":true,"outbound":"direct"},{"ip_cidr":["8.8.8.0/24"],"outbound":"proxy-x"}])"));
    }

    void groupLists_data()
    {
        QTest::addColumn<RuleGroupConfig>("g");
        QTest::addColumn<QString>("rules");
        const QString p = QString::fromLatin1(kPrivate);
        // Trimming comes before the dot is removed, and the blank check comes last. The entry " .
        // " thus becomes ".", then nothing, and is dropped, while "..b.example" loses one dot and
        // stays.
        QTest::addRow("entries trimmed, one dot stripped, blanks dropped")
            << group("g", "direct", {" .a.example ", "", "..b.example", " . "}, {" kw ", " "},
                     {" 1.0.0.0/8 ", "", "2.2.2.2"})
            << compact(
                   R"([{"domain_suffix":["a.example",".b.example"],"domain_keyword":["kw"],"outbound":"direct"},
                 {"ip_is_private":true,"outbound":"direct"},{"ip_cidr":["1.0.0.0/8","2.2.2.2"],"outbound":"direct"}])");
        QTest::addRow("keywords only")
            << group("g", "reject", {}, {"ads"}) << compact(R"([{"domain_keyword":["ads"],"action":"reject"},
                                            {"ip_is_private":true,"outbound":"direct"}])");
        // A group whose entries vanish must leave out its rule altogether; an empty match list
        // must not reach the output.
        QTest::addRow("only blank entries contribute nothing")
            << group("g", "proxy", {" ", "."}, {""}, {"  "}) << QStringLiteral("[%1]").arg(p);
        // The lists are filled, so the missing rules can come only from the cleared flag.
        RuleGroupConfig off = group("g", "proxy", {"a.example"}, {"a"}, {"1.1.1.1/32"});
        off.enabled = false;
        QTest::addRow("disabled group contributes nothing") << off << QStringLiteral("[%1]").arg(p);
    }
    void groupLists()
    {
        QFETCH(RuleGroupConfig, g);
        QTEST(rulesOf({}, {g}), "rules");
    }

    void groupsSortStablyByActionRank()
    {
        // Each group has a suffix equal to its id, so the compiled order can be read from the
        // patterns. The unknown action "other" ranks with proxy, which is why o1 stays between p1
        // and p2 instead of moving to the end.
        const QList<RuleGroupConfig> groups{group("p1", "proxy", {"p1"}), group("d1", "direct", {"d1"}),
                                            group("o1", "other", {"o1"}), group("r1", "reject", {"r1"}),
                                            group("p2", "proxy", {"p2"}), group("d2", "direct", {"d2"}),
                                            group("r2", "reject", {"r2"})};
        const ordered_json rules = ordered_json::parse(rulesOf({}, groups).toStdString());
        QStringList order;
        for (const auto& r : rules) {
            // Skips the private rule, which has no suffix list.
            if (r.contains("domain_suffix"))
                order << QString::fromStdString(r.at("domain_suffix").at(0).get<std::string>());
        }
        QCOMPARE(order, (QStringList{"r1", "r2", "d1", "d2", "p1", "o1", "p2"}));
    }

    void finalAction_data()
    {
        // Only "direct" changes the final outbound here. Reject is not kept: the route's final
        // entry names an outbound, and for that action it is the proxy tag.
        QTest::addColumn<QString>("finalAction");
        QTest::addColumn<QString>("finalTag");
        QTest::addRow("proxy") << "proxy" << kTag;
        QTest::addRow("direct") << "direct"
                                << "direct";
        QTest::addRow("reject goes to the proxy") << "reject" << kTag;
        QTest::addRow("unknown goes to the proxy") << "" << kTag;
    }
    void finalAction()
    {
        QFETCH(QString, finalAction);
        const ordered_json route =
            RoutingRulesEngine::compileSingBoxRoute(false, {}, finalAction, kTag, {}, QStringLiteral("rule"));
        QTEST(QString::fromStdString(route.at("final").get<std::string>()), "finalTag");
        // With detection off the key is left out, not written as false.
        QVERIFY(!route.contains("auto_detect_interface"));
    }

    void globalModeIgnoresRulesAndGroups()
    {
        // The arguments would give a different route in "rule" mode: a reject rule, an address
        // rule, the default groups and a direct final action. In global mode just the private rule
        // remains, and the final outbound is the proxy tag despite "direct".
        const QList<CustomRuleItem> custom{rule("DOMAIN", "x.example", "reject"), rule("IP-CIDR", "1.1.1.1")};
        const ordered_json route = RoutingRulesEngine::compileSingBoxRoute(
            true, custom, QStringLiteral("direct"), kTag, RoutingRulesEngine::defaultGroups(),
            QStringLiteral("global"));
        QCOMPARE(compact(route),
                 compact(R"({"rules":[{"ip_is_private":true,"outbound":"direct"}],"final":"proxy-x",
                     "auto_detect_interface":true})"));
        const ordered_json plain = RoutingRulesEngine::compileSingBoxRoute(
            false, custom, QStringLiteral("proxy"), kTag, {}, QStringLiteral("global"));
        QVERIFY(!plain.contains("auto_detect_interface"));
    }

    // ----- evaluator -----

    void evaluateDefaultState_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("routeMode");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("reason");

        // The custom rule domains come from the settings, so the expected reasons are built from
        // them instead of being written out.
        const auto& domains = DeploymentSettings::current().demoRuleDomains;
        // This is the group name expected at the start of a reason. A suffix hit adds the entry
        // with a dot in front, and a keyword hit adds the keyword.
        const QString cn = QStringLiteral("国内网站、视频、网银与局域网");
        const QString fallback = QStringLiteral("默认兜底规则（海外未知域名走代理）");
        // Empty input is answered before the mode is looked at: this row uses "rule", the next one
        // "global" with nothing but white space, and both give the same prompt and "proxy".
        QTest::addRow("empty") << ""
                               << "rule"
                               << "proxy"
                               << "请输入域名或 IP";
        QTest::addRow("blank") << "  \t "
                               << "global"
                               << "proxy"
                               << "请输入域名或 IP";
        QTest::addRow("under cr_1") << "v1." + domains.value("cr_1") << "rule"
                                    << "proxy"
                                    << "自定义规则 DOMAIN-SUFFIX: " + domains.value("cr_1");
        // Case is ignored in the comparison, but the reason shows the pattern as the rule stores
        // it, not the target as typed.
        QTest::addRow("cr_1 itself, upper case") << domains.value("cr_1").toUpper() << "rule"
                                                 << "proxy"
                                                 << "自定义规则 DOMAIN-SUFFIX: " + domains.value("cr_1");
        QTest::addRow("cr_4 rejects before its group")
            << "ad." + domains.value("cr_4") << "rule"
            << "reject"
            << "自定义规则 DOMAIN-SUFFIX: " + domains.value("cr_4");
        // The first three octets equal those of the custom range, so that rule is reported. The
        // next row differs in the third octet and reaches the general private check, which gives
        // the same action with another reason.
        QTest::addRow("custom range by three octets") << "192.168.31.20"
                                                      << "rule"
                                                      << "direct"
                                                      << "自定义规则 IP-CIDR: 192.168.31.0/24";
        QTest::addRow("other private address") << "192.168.1.5"
                                               << "rule"
                                               << "direct"
                                               << "局域网内网地址直连";
        // The private 172 block covers second octets 16 to 31. This row and the next stand on
        // either side of its upper edge.
        QTest::addRow("172.31 is private") << "172.31.0.1"
                                           << "rule"
                                           << "direct"
                                           << "局域网内网地址直连";
        QTest::addRow("172.32 is not private") << "172.32.0.1"
                                               << "rule"
                                               << "proxy" << fallback;
        QTest::addRow("group suffix") << "www.baidu.com"
                                      << "rule"
                                      << "direct" << cn + "（.baidu.com）";
        // The name does not end in the listed suffix, so the hit comes from the keyword, which may
        // stand anywhere in the name.
        QTest::addRow("group keyword") << "baidu-cdn.example"
                                       << "rule"
                                       << "direct" << cn + "（关键字 baidu）";
        // The scheme, port, path and query are dropped and the case is folded before matching,
        // leaving the same host as in the plain row above. The following row shows that a port and
        // path are also removed when there is no scheme.
        QTest::addRow("url reduced to its host") << "https://WWW.Baidu.com:8443/path?q=1"
                                                 << "rule"
                                                 << "direct" << cn + "（.baidu.com）";
        QTest::addRow("host and port without scheme") << "www.baidu.com:443/x"
                                                      << "rule"
                                                      << "direct" << cn + "（.baidu.com）";
        // A listed domain in the middle of a name is no suffix hit: this target ends in
        // ".example", so it falls through to the fallback.
        QTest::addRow("reject group ranks first") << "x.doubleclick.net.example"
                                                  << "rule"
                                                  << "proxy" << fallback;
        // The target ends in the letters of a listed suffix, but no dot stands before them, so the
        // suffix does not match. The keyword then does, and the reason is what tells the two
        // apart, since both would give "direct".
        QTest::addRow("suffix needs a dot boundary") << "notbaidu.com"
                                                     << "rule"
                                                     << "direct" << cn + "（关键字 baidu）";
        QTest::addRow("unknown name") << "unknown.example"
                                      << "rule"
                                      << "proxy" << fallback;
        // A URL with an empty host is not treated like empty input: it gets the fallback reason,
        // not the prompt.
        QTest::addRow("url without host") << "file:///etc/hosts"
                                          << "rule"
                                          << "proxy" << fallback;
        // Private addresses stay direct even in global mode. This check comes before the proxy
        // answer, and for URLs it works on the extracted host.
        QTest::addRow("global private") << "10.1.2.3"
                                        << "global"
                                        << "direct"
                                        << "局域网私有地址保护";
        QTest::addRow("global name") << "www.baidu.com"
                                     << "global"
                                     << "proxy"
                                     << "全局模式 · 所有流量走代理出口";
        QTest::addRow("global url to private host") << "http://127.0.0.1:9090/"
                                                    << "global"
                                                    << "direct"
                                                    << "局域网私有地址保护";
    }
    void evaluateDefaultState()
    {
        QFETCH(QString, target);
        QFETCH(QString, routeMode);
        const TarnController c;
        const RouteTestResult r = RoutingRulesEngine::evaluateTarget(c.customRules(), c.finalAction(),
                                                                     c.groups(), target, routeMode);
        QTEST(r.action, "action");
        // The action alone would not show which step decided, because several steps return
        // "direct" or "proxy". The reason identifies the step.
        QTEST(r.reason, "reason");
    }

    void evaluateCustomRules_data()
    {
        QTest::addColumn<CustomRuleItem>("custom");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("reason");
        const QString fallback = QStringLiteral("默认兜底规则（海外未知域名走代理）");
        // The comparison is on leading octets. For this /8 pattern a target that differs only in
        // the last octet hits, while the next row's target differs in the second octet, misses the
        // rule and is caught by the private check.
        QTest::addRow("cidr matches by prefix") << rule("IP-CIDR", "10.0.0.0/8", "reject") << "10.0.0.7"
                                                << "reject"
                                                << "自定义规则 IP-CIDR: 10.0.0.0/8";
        QTest::addRow("cidr prefix misses, private catches")
            << rule("IP-CIDR", "10.0.0.0/8", "reject") << "10.1.2.3"
            << "direct"
            << "局域网内网地址直连";
        // A pattern with two octets is compared on those two.
        QTest::addRow("short cidr value") << rule("IP-CIDR", "8.8", "direct") << "8.8.4.4"
                                          << "direct"
                                          << "自定义规则 IP-CIDR: 8.8";
        // Matching uses a cleaned copy of the pattern: trimmed, without its leading dot and in
        // lower case. The reason quotes the original, which explains the two spaces after the
        // colon.
        QTest::addRow("exact domain") << rule("DOMAIN", " .A.Example ", "direct") << "a.example"
                                      << "direct"
                                      << "自定义规则 DOMAIN:  .A.Example ";
        QTest::addRow("exact domain misses a sub-domain")
            << rule("DOMAIN", "a.example", "direct") << "b.a.example"
            << "proxy" << fallback;
        QTest::addRow("keyword") << rule("DOMAIN-KEYWORD", "Track", "reject") << "eu.tracker.example"
                                 << "reject"
                                 << "自定义规则 DOMAIN-KEYWORD: Track";
        QTest::addRow("lower-case type never matches") << rule("domain", "a.example", "reject") << "a.example"
                                                       << "proxy" << fallback;
        // The port is removed from the target before matching, so even a port rule with the same
        // number has no effect in the evaluator, although the compiler does emit one.
        QTest::addRow("port rules never match") << rule("PORT", "443", "reject") << "a.example:443"
                                                << "proxy" << fallback;
        // The evaluator returns the action text as stored, whereas the compiler maps an unknown
        // action to the proxy tag. The two differ for such rules.
        QTest::addRow("action text passed through") << rule("DOMAIN", "a.example", "block") << "a.example"
                                                    << "block"
                                                    << "自定义规则 DOMAIN: a.example";
    }
    void evaluateCustomRules()
    {
        QFETCH(CustomRuleItem, custom);
        QFETCH(QString, target);
        // There are no groups and the final action is "proxy", so a custom rule that misses ends
        // at the private check or the fallback.
        const RouteTestResult r = RoutingRulesEngine::evaluateTarget({custom}, QStringLiteral("proxy"), {},
                                                                     target, QStringLiteral("rule"));
        QTEST(r.action, "action");
        QTEST(r.reason, "reason");
    }

    void evaluateGroupsAndFallback()
    {
        // This group rejects the same suffix that the enabled group "Proxy" lists, so it must have
        // no influence on the first verdict below.
        RuleGroupConfig off = group("Off", "reject", {"a.example"});
        off.enabled = false;
        const QList<RuleGroupConfig> groups{group("Proxy", "proxy", {"a.example"}), off,
                                            group("Direct", "direct", {" ..b.example"}, {}, {"1.2.3.0/24"})};
        const auto eval = [&](const QString& target, const QString& finalAction) {
            return RoutingRulesEngine::evaluateTarget({}, finalAction, groups, target,
                                                      QStringLiteral("rule"));
        };
        // The final action is "direct" here, so the answer "proxy" can come only from the group
        // and not from the fallback.
        RouteTestResult r = eval(QStringLiteral("x.a.example"), QStringLiteral("direct"));
        QCOMPARE(r.action, QStringLiteral("proxy"));
        QCOMPARE(r.reason, QStringLiteral("Proxy（.a.example）"));
        // One leading dot is stripped, the second stays part of the entry.
        r = eval(QStringLiteral("x..b.example"), QStringLiteral("proxy"));
        // The entry is trimmed and loses one dot, leaving ".b.example". The reason puts its own
        // dot in front, which gives the two dots shown.
        QCOMPARE(r.reason, QStringLiteral("Direct（..b.example）"));
        // Group address ranges are not consulted.
        r = eval(QStringLiteral("1.2.3.4"), QStringLiteral("direct"));
        QCOMPARE(r.action, QStringLiteral("direct"));
        // The group holding this range is direct as well, so the action proves nothing by itself;
        // the fallback reason shows that the range was not used.
        QCOMPARE(r.reason, QStringLiteral("白名单兜底（未命中代理，走直连）"));
        r = eval(QStringLiteral("1.2.3.4"), QStringLiteral("reject"));
        // Here the final action "reject" is returned as it is, while the compiler sends it to the
        // proxy tag. The reason is the same text as for a "proxy" fallback.
        QCOMPARE(r.action, QStringLiteral("reject"));
        QCOMPARE(r.reason, QStringLiteral("默认兜底规则（海外未知域名走代理）"));
    }
};

// The core application created by this macro is also what initTestCase needs to find the directory
// of the test program.
QTEST_GUILESS_MAIN(RoutingRulesEngineTest)
#include "routing_rules_engine_test.moc"
