pragma ComponentBehavior: Bound
import QtQuick

// Lines the screen tests put into a controller: every protocol family, an empty note, a warning, a
// disabled line, a protocol written in small letters and pings on both sides of the amber threshold.
QtObject {
    function standard() {
        return [
            { id: "t_any", name: "东京 AnyTLS", note: "日常办公", protocol: "AnyTLS", scheme: "anytls",
              host: "tokyo.lines.test", port: 443, pingMs: 499, enabled: true, credentialMask: "pw••••" },
            { id: "t_hy2", name: "香港 Hysteria2", note: "流媒体", protocol: "Hysteria2", scheme: "hysteria2",
              host: "hk.lines.test", port: 8443, pingMs: 500, enabled: true },
            { id: "t_tuic", name: "新加坡 TUIC", note: "", protocol: "TUICv5", scheme: "tuic",
              host: "sg.lines.test", port: 9443, pingMs: 80, enabled: true },
            { id: "t_vless", name: "洛杉矶 VLESS", note: "ai 专用", protocol: "VLESS", scheme: "vless",
              host: "la.lines.test", port: 443, pingMs: 160, enabled: true, warning: "高峰拥堵" },
            { id: "t_trojan", name: "法兰克福 Trojan", note: "备用", protocol: "Trojan", scheme: "trojan",
              host: "fra.lines.test", port: 443, pingMs: 210, enabled: false },
            { id: "t_hylow", name: "首尔 hy2", note: "实验", protocol: "hysteria2", scheme: "hysteria2",
              host: "seoul.lines.test", port: 443, pingMs: 90, enabled: true }
        ];
    }
    function ovpn() {
        return { id: "t_ovpn", name: "东京公司内网", note: "企业证书", protocol: "OpenVPN", scheme: "openvpn",
                 host: "vpn.lines.test", port: 1194, pingMs: 40, enabled: true };
    }
}
