// The built-in line catalogue and demo data shown before the backend has answered.

#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

namespace tarnvale {

namespace {

// Builds one catalogue entry from display data and a host letter. The texts are UTF-8 because
// notes and warnings hold Chinese; an empty warning means the line has none.
VpnLine builtinLine(const char* id, const char* name, const char* note, const char* protocol,
                    const char* scheme, int port, int pingMs, const char* warning, const char* hostLetter)
{
    VpnLine line;
    line.id = QString::fromUtf8(id);
    line.name = QString::fromUtf8(name);
    line.note = QString::fromUtf8(note);
    line.protocol = QString::fromUtf8(protocol);
    line.scheme = QString::fromUtf8(scheme);
    // The letter is a key into the deployment settings, not a host name. Lines may share one:
    // builtin_6 and builtin_7 both use "A" and differ by port, 8443 and 443.
    line.host = DeploymentSettings::current().lineHost(QString::fromLatin1(hostLetter));
    line.port = port;
    // A built-in entry carries neither a secret nor a profile text. The mask below is a fixed four
    // dots and says nothing about a secret's length.
    line.secret.clear();
    line.ovpnContent.clear();
    line.credentialMask = QStringLiteral("••••");
    line.pingMs = pingMs;
    // Set for each built-in line, even builtin_1, whose warning says it is under maintenance and
    // whose ping is 999.
    line.enabled = true;
    line.warning = QString::fromUtf8(warning);
    line.params = ordered_json::object();
    return line;
}

} // namespace

QList<VpnLine> TarnController::fallbackMetadataLines()
{
    // The order here is the order of the returned list and does not follow the id numbers. The ids
    // must stay unique and stable, since demoBridge refers to two of them.
    return {
        builtinLine("builtin_6", "US-ISP-AI-AnyTLS", "美国原生住宅", "AnyTLS", "anytls", 8443, 136, "", "A"),
        builtinLine("builtin_3", "quendle-hy2", "低延迟高速中转", "Hysteria2", "hysteria2", 28443, 28, "",
                    "B"),
        builtinLine("builtin_7", "BWH-DC9-AnyTLS", "美西高速主线", "AnyTLS", "anytls", 443, 69, "", "A"),
        builtinLine("builtin_4", "quendle-tuic", "游戏/语音低延迟", "TUIC", "tuic", 29443, 31, "", "B"),
        builtinLine("builtin_5", "quendle-vless-vision", "高稳定直连", "VLESS", "vless", 2053, 34, "", "B"),
        builtinLine("builtin_2", "quendle-anytls", "日常网页视频", "AnyTLS", "anytls", 8443, 36, "", "B"),
        builtinLine("builtin_8", "US-ISP-Direct-AnyTLS", "美国静态住宅", "AnyTLS", "anytls", 443, 135,
                    "建议走桥接", "C"),
        builtinLine("builtin_1", "Ostrivel-Trojan", "备用通用线路", "Trojan", "trojan", 443, 999,
                    "远端维护中", "D"),
    };
}

QList<VpnLine> TarnController::loadInitialLines()
{
    return fallbackMetadataLines();
}

namespace detail {

// Sample figures, apart from the address, which comes from the deployment settings: 142.8 of 500
// GB used leaves 357.2 GB.
UserAccount demoAccount()
{
    UserAccount user;
    user.email = DeploymentSettings::current().defaultSignInEmail;
    user.plan = QStringLiteral("Pro 套餐");
    user.usedGb = 142.8;
    user.quotaGb = 500.0;
    user.deviceLimit = 5;
    user.expiresAt = QStringLiteral("2027-12-31");
    return user;
}

QList<DeviceSession> demoDevices()
{
    auto device = [](const char* id, const char* name, const char* os, const char* lastSeen, bool isCurrent) {
        DeviceSession d;
        d.id = QString::fromUtf8(id);
        d.name = QString::fromUtf8(name);
        d.os = QString::fromUtf8(os);
        d.lastSeen = QString::fromUtf8(lastSeen);
        d.isCurrent = isCurrent;
        return d;
    };
    // Exactly one entry is marked as the current device. Three sessions stay within the limit of 5
    // that demoAccount gives.
    return {
        device("d_mac", "当前设备", "macOS / Desktop", "当前在线", true),
        device("d_win", "Workstation-Win11", "Windows 11", "12 分钟前", false),
        device("d_ios", "iPhone 16 Pro", "iOS 18", "当前在线", false),
    };
}

QList<CustomRuleItem> demoCustomRules()
{
    // The domain patterns are looked up by rule id, so a rule's id and its key in the settings
    // must change together. The IP-CIDR rule cr_3 has its range written out instead.
    const auto& domains = DeploymentSettings::current().demoRuleDomains;
    auto rule = [](const char* id, const char* type, const QString& pattern, const char* action,
                   const char* note) {
        CustomRuleItem r;
        r.id = QString::fromUtf8(id);
        r.type = QString::fromUtf8(type);
        r.pattern = pattern;
        r.action = QString::fromUtf8(action);
        r.note = QString::fromUtf8(note);
        return r;
    };
    return {
        rule("cr_1", "DOMAIN-SUFFIX", domains.value(QStringLiteral("cr_1")), "proxy",
             "OpenAI 接口强制走纯净住宅出口"),
        rule("cr_2", "DOMAIN-SUFFIX", domains.value(QStringLiteral("cr_2")), "direct",
             "国内视频主站直连满速"),
        rule("cr_3", "IP-CIDR", QStringLiteral("192.168.31.0/24"), "direct", "家庭 NAS 与客厅电视局域网互通"),
        rule("cr_4", "DOMAIN-SUFFIX", domains.value(QStringLiteral("cr_4")), "reject", "拦截广告追踪域名"),
    };
}

BridgeSettings demoBridge()
{
    BridgeSettings b;
    b.enabled = true;
    // Entry and exit must be ids from fallbackMetadataLines: builtin_3 is the Hysteria2 line on
    // port 28443, builtin_6 the AnyTLS line on port 8443.
    b.entryId = QStringLiteral("builtin_3");
    b.exitId = QStringLiteral("builtin_6");
    b.lanShare = true;
    b.lanPort = 7890;
    b.lanGateway = true;
    return b;
}

} // namespace detail
} // namespace tarnvale
