/*
 * Builds the bridge record from JSON, where a missing or null key leaves the member's default
 * standing.
 */
#include "models/bridge_settings.h"

namespace tarnvale {

BridgeSettings BridgeSettings::fromJson(const ordered_json& object)
{
    using namespace json_coerce;
    requireObject(object, "BridgeSettings");
    BridgeSettings bridge;
    bridge.enabled = flag(object, "enabled");
    bridge.entryId = text(object, "entryId");
    bridge.exitId = text(object, "exitId");
    bridge.lanShare = flag(object, "lanShare");
    // The text "8080" gives 8080, while the number 8080.5 leaves 7890.
    bridge.lanPort = integer(object, "lanPort", bridge.lanPort);
    bridge.lanGateway = flag(object, "lanGateway");
    return bridge;
}

} // namespace tarnvale
