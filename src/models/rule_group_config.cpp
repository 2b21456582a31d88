/*
 * Reads a rule group from JSON and counts its entries across the three lists.
 */
#include "models/rule_group_config.h"

namespace tarnvale {

int RuleGroupConfig::totalRuleCount() const
{
    // Duplicates count, and so do the entries of a disabled group: 3 suffixes, 1 keyword and 2
    // ranges give 6.
    return static_cast<int>(domainSuffix.size() + domainKeyword.size() + ipCidr.size());
}

RuleGroupConfig RuleGroupConfig::fromJson(const ordered_json& object)
{
    using namespace json_coerce;
    requireObject(object, "RuleGroupConfig");
    RuleGroupConfig group;
    group.id = text(object, "id");
    group.name = text(object, "name");
    group.description = text(object, "description");
    group.action = text(object, "action", group.action);
    group.enabled = flag(object, "enabled");
    // textList() drops blank entries, so they do not add to the count.
    group.domainSuffix = textList(object, "domainSuffix");
    group.domainKeyword = textList(object, "domainKeyword");
    group.ipCidr = textList(object, "ipCidr");
    return group;
}

} // namespace tarnvale
