#pragma once
// One line: a remote proxy endpoint or an OpenVPN profile.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "models/json_coerce.h"

namespace tarnvale {

struct VpnLine
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString note MEMBER note)
    Q_PROPERTY(QString protocol MEMBER protocol)
    Q_PROPERTY(QString scheme MEMBER scheme)
    Q_PROPERTY(QString host MEMBER host)
    Q_PROPERTY(int port MEMBER port)
    Q_PROPERTY(QString credentialMask MEMBER credentialMask)
    Q_PROPERTY(int pingMs MEMBER pingMs)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QString warning MEMBER warning)
    Q_PROPERTY(QVariantMap params READ paramsMap)
    Q_PROPERTY(bool isOvpn READ isOvpn)

public:
    QString id;
    QString name;
    QString note;
    QString protocol = QStringLiteral("AnyTLS");
    QString scheme = QStringLiteral("anytls");
    QString host;
    int port = 443;
    // Never exposed to QML: screens show credentialMask instead.
    QString secret;
    QString ovpnContent;
    QString credentialMask = QStringLiteral("\u2022\u2022\u2022\u2022");
    int pingMs = 45;
    bool enabled = true;
    QString warning;
    ordered_json params = ordered_json::object();

    [[nodiscard]] bool isOvpn() const;
    [[nodiscard]] QVariantMap paramsMap() const;

    // Throws JsonTypeError when the value is not an object.
    static VpnLine fromJson(const ordered_json& object);
    // Every field under its key, in field order.
    [[nodiscard]] ordered_json toJson() const;
};

} // namespace tarnvale
