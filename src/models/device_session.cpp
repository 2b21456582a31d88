/*
 * Reads one account device from JSON and marks it as current by comparing names.
 */
#include "models/device_session.h"

namespace tarnvale {

DeviceSession DeviceSession::fromJson(const ordered_json& object, const QString& currentDeviceName)
{
    using namespace json_coerce;
    requireObject(object, "DeviceSession");
    DeviceSession device;
    device.name = text(object, "name");
    device.id = text(object, "id");
    device.os = text(object, "os");
    device.lastSeen = text(object, "lastSeen", device.lastSeen);
    // Without the emptiness check, a device with no name would match an empty current name.
    device.isCurrent = !currentDeviceName.isEmpty() && currentDeviceName == device.name;
    return device;
}

} // namespace tarnvale
