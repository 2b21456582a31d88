#pragma once
// Two-hop bridge and LAN-sharing settings.

#include <QObject>
#include <QString>

#include "models/json_coerce.h"

namespace tarnvale {

struct BridgeSettings
{
    Q_GADGET
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QString entryId MEMBER entryId)
    Q_PROPERTY(QString exitId MEMBER exitId)
    Q_PROPERTY(bool lanShare MEMBER lanShare)
    Q_PROPERTY(int lanPort MEMBER lanPort)
    Q_PROPERTY(bool lanGateway MEMBER lanGateway)

public:
    bool enabled = true;
    QString entryId;
    QString exitId;
    bool lanShare = true;
    int lanPort = 7890;
    bool lanGateway = true;

    // Throws JsonTypeError when the value is not an object.
    static BridgeSettings fromJson(const ordered_json& object);
};

} // namespace tarnvale
