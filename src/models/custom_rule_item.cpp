/*
 * Reads one routing rule from JSON without checking its type, pattern or action.
 */
#include "models/custom_rule_item.h"

namespace tarnvale {

CustomRuleItem CustomRuleItem::fromJson(const ordered_json& object)
{
    using namespace json_coerce;
    requireObject(object, "CustomRuleItem");
    CustomRuleItem rule;
    rule.id = text(object, "id");
    // An empty text stays empty; only a missing or null type becomes DOMAIN-SUFFIX.
    rule.type = text(object, "type", rule.type);
    rule.pattern = text(object, "pattern");
    rule.action = text(object, "action", rule.action);
    rule.note = text(object, "note");
    return rule;
}

} // namespace tarnvale
