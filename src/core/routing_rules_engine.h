#pragma once
// The built-in rule groups, the compiler of the core's route section and the rule tester's evaluator.

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "models/custom_rule_item.h"
#include "models/json_coerce.h"
#include "models/rule_group_config.h"

namespace tarnvale {

// Where the rule tester says a target goes, and why.
struct RouteTestResult
{
    Q_GADGET
    Q_PROPERTY(QString action MEMBER action FINAL)
    Q_PROPERTY(QString reason MEMBER reason FINAL)

public:
    QString action;
    QString reason;
};

class RoutingRulesEngine
{
public:
    RoutingRulesEngine() = delete;

    // Eight fresh groups; their domain suffixes come from the deployment settings.
    static QList<RuleGroupConfig> defaultGroups();

    static ordered_json compileSingBoxRoute(bool autoDetectInterface,
                                            const QList<CustomRuleItem>& customRules,
                                            const QString& finalAction, const QString& proxyTag,
                                            const QList<RuleGroupConfig>& groups, const QString& routeMode);

    // Sends everything arriving on the probe inbound to the proxy outbound; it goes before every other
    // rule, so no rule of the user's can route a probe around the tunnel.
    static ordered_json probeRule(const QString& probeInboundTag, const QString& proxyTag);
    // Refuses connections that arrive on the shared inbound from another device (a source other than
    // loopback) and aim at loopback, an unspecified address, a "localhost" name or one of this machine's
    // own addresses. Goes before the user's rules; connections from loopback are not touched.
    static ordered_json lanGuardRule(const QString& sharedInboundTag, const QStringList& localAddresses);
    // None when a custom rule of this type and pattern (trimmed) can be stored, else the reason to show:
    // an empty pattern, a domain that is no domain name, an address range or port the core would refuse,
    // an unknown type (custom_rule_check.cpp).
    static std::optional<QString> checkCustomRule(const QString& type, const QString& pattern);

    // A preview with simplified matching: custom rules in list order, a three-octet prefix test for address
    // rules, no port rules and no group address ranges. Never fails.
    static RouteTestResult evaluateTarget(const QList<CustomRuleItem>& customRules,
                                          const QString& finalAction, const QList<RuleGroupConfig>& groups,
                                          const QString& target, const QString& routeMode);
};

} // namespace tarnvale
