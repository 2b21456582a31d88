#include "models/vpn_line.h"

namespace tarnvale {

bool VpnLine::isOvpn() const
{
    if (scheme == u"openvpn")
        return true;
    return protocol.toLower() == u"openvpn";
}

QVariantMap VpnLine::paramsMap() const
{
    return json_coerce::toVariant(params).toMap();
}

VpnLine VpnLine::fromJson(const ordered_json& object)
{
    using namespace json_coerce;
    requireObject(object, "VpnLine");
    VpnLine line;
    line.id = text(object, "id");
    line.name = text(object, "name");
    line.note = text(object, "note");
    line.protocol = text(object, "protocol", line.protocol);
    line.scheme = text(object, "scheme", line.scheme);
    line.host = text(object, "host");
    line.port = integer(object, "port", line.port);
    line.secret = text(object, "secret");
    line.ovpnContent = text(object, "ovpnContent");
    line.credentialMask = text(object, "credentialMask", line.credentialMask);
    line.pingMs = integer(object, "pingMs", line.pingMs);
    line.enabled = flag(object, "enabled");
    line.warning = text(object, "warning");
    line.params = map(object, "params");
    return line;
}

ordered_json VpnLine::toJson() const
{
    return ordered_json{
        {"id", id.toStdString()},
        {"name", name.toStdString()},
        {"note", note.toStdString()},
        {"protocol", protocol.toStdString()},
        {"scheme", scheme.toStdString()},
        {"host", host.toStdString()},
        {"port", port},
        {"secret", secret.toStdString()},
        {"ovpnContent", ovpnContent.toStdString()},
        {"credentialMask", credentialMask.toStdString()},
        {"pingMs", pingMs},
        {"enabled", enabled},
        {"warning", warning.toStdString()},
        {"params", params},
    };
}

} // namespace tarnvale
