#pragma once
// One device signed in to the account.

#include <QObject>
#include <QString>

#include "models/json_coerce.h"

namespace tarnvale {

struct DeviceSession
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString os MEMBER os)
    Q_PROPERTY(QString lastSeen MEMBER lastSeen)
    Q_PROPERTY(bool isCurrent MEMBER isCurrent)

public:
    QString id;
    QString name;
    QString os;
    QString lastSeen = QStringLiteral("当前在线");
    bool isCurrent = false;

    // isCurrent holds only for a non-empty currentDeviceName equal to the device's name.
    // Throws JsonTypeError when the value is not an object.
    static DeviceSession fromJson(const ordered_json& object, const QString& currentDeviceName);
};

} // namespace tarnvale
