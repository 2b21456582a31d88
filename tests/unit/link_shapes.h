#pragma once
// Share-link shapes as providers publish them: what each must become in the core's outbound, or the
// message that refuses it. Shared by the table test of the import and the test against the real core.

#include <QList>
#include <QString>

namespace link_shapes {

inline const QString kUuid = QStringLiteral("5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d");
// A real X25519 public key, so that the core accepts the REALITY block.
inline const QString kRealityKey = QStringLiteral("oOVaAAIXAtL9xA7BF0O053N9_VkRuMsH6kePUZn2k1M");

struct Honoured
{
    const char* name;
    QString link;
    // The outbound under tag "T", compact; "%U" stands for kUuid and "%K" for kRealityKey.
    QString outbound;
};

struct Refused
{
    const char* name;
    QString link;
    QString message;
};

inline QString expand(QString text)
{
    return text.replace(QStringLiteral("%U"), kUuid).replace(QStringLiteral("%K"), kRealityKey);
}

inline QList<Honoured> honoured()
{
    const QString keep = QStringLiteral(R"("tcp_keep_alive":"30s","tcp_keep_alive_interval":"15s")");
    return {
        {"vless reality with vision",
         expand("vless://%U@r.example.net:443?security=reality&pbk=%K&sid=0A1B&sni=www.example.com"
                "&flow=xtls-rprx-vision&spx=%2F&type=tcp&headerType=none#R"),
         expand(R"({"type":"vless","tag":"T","server":"r.example.net","server_port":443,"uuid":"%U",)"
                R"("flow":"xtls-rprx-vision",)" +
                keep +
                R"(,"tls":{"enabled":true,"server_name":"www.example.com","insecure":false,)"
                R"("utls":{"enabled":true,"fingerprint":"chrome"},)"
                R"("reality":{"enabled":true,"public_key":"%K","short_id":"0a1b"}}})")},
        {"vless reality over grpc, own fingerprint",
         expand("vless://%U@r.example.net:443?security=reality&pbk=%K&fp=Firefox&type=grpc&serviceName=gs"
                "&mode=multi"),
         expand(R"({"type":"vless","tag":"T","server":"r.example.net","server_port":443,"uuid":"%U",)" +
                keep +
                R"(,"tls":{"enabled":true,"server_name":"r.example.net","insecure":false,)"
                R"("utls":{"enabled":true,"fingerprint":"firefox"},)"
                R"("reality":{"enabled":true,"public_key":"%K","short_id":""}},)"
                R"("transport":{"type":"grpc","service_name":"gs"}})")},
        {"vless ws over tls with early data",
         expand(
             "vless://%U@w.example.net:443?security=tls&type=ws&path=%2Fws%3Fed%3D2048&host=cdn.example.net"
             "&sni=cdn.example.net&encryption=none&packetEncoding=xudp"),
         expand(R"({"type":"vless","tag":"T","server":"w.example.net","server_port":443,"uuid":"%U",)"
                R"("packet_encoding":"xudp",)" +
                keep +
                R"(,"tls":{"enabled":true,"server_name":"cdn.example.net","insecure":false},)"
                R"("transport":{"type":"ws","path":"/ws","headers":{"Host":"cdn.example.net"},)"
                R"("max_early_data":2048,"early_data_header_name":"Sec-WebSocket-Protocol"}})")},
        {"vless without security is plain",
         expand("vless://%U@p.example.net:80?type=ws&path=/p&fp=chrome&sni=ignored.example"),
         expand(R"({"type":"vless","tag":"T","server":"p.example.net","server_port":80,"uuid":"%U",)" + keep +
                R"(,"transport":{"type":"ws","path":"/p"}})")},
        {"vless security none", expand("vless://%U@p.example.net:8080?security=none"),
         expand(R"({"type":"vless","tag":"T","server":"p.example.net","server_port":8080,"uuid":"%U",)" +
                keep + "}")},
        {"vless h2 with two hosts",
         expand("vless://%U@h.example.net:443?security=tls&type=h2&path=/h&host=a.example,b.example"),
         expand(R"({"type":"vless","tag":"T","server":"h.example.net","server_port":443,"uuid":"%U",)" +
                keep +
                R"(,"tls":{"enabled":true,"server_name":"h.example.net","insecure":false},)"
                R"("transport":{"type":"http","host":["a.example","b.example"],"path":"/h"}})")},
        {"vless httpupgrade",
         expand("vless://%U@u.example.net:443?security=tls&type=httpupgrade&path=/u&host=a.example"),
         expand(R"({"type":"vless","tag":"T","server":"u.example.net","server_port":443,"uuid":"%U",)" +
                keep +
                R"(,"tls":{"enabled":true,"server_name":"u.example.net","insecure":false},)"
                R"("transport":{"type":"httpupgrade","host":"a.example","path":"/u"}})")},
        {"vless quic", expand("vless://%U@q.example.net:443?security=tls&type=quic&quicSecurity=none"),
         expand(R"({"type":"vless","tag":"T","server":"q.example.net","server_port":443,"uuid":"%U",)" +
                keep +
                R"(,"tls":{"enabled":true,"server_name":"q.example.net","insecure":false},)"
                R"("transport":{"type":"quic"}})")},
        {"trojan grpc over reality",
         expand("trojan://pw@t.example.net:443?security=reality&pbk=%K&sid=ab&type=grpc&serviceName=svc"),
         expand(R"({"type":"trojan","tag":"T","server":"t.example.net","server_port":443,"password":"pw",)" +
                keep +
                R"(,"tls":{"enabled":true,"server_name":"t.example.net","insecure":false,)"
                R"("utls":{"enabled":true,"fingerprint":"chrome"},)"
                R"("reality":{"enabled":true,"public_key":"%K","short_id":"ab"}},)"
                R"("transport":{"type":"grpc","service_name":"svc"}})")},
        {"trojan without security keeps tls", QStringLiteral("trojan://pw@t.example.net?type=ws&path=/t"),
         R"({"type":"trojan","tag":"T","server":"t.example.net","server_port":443,"password":"pw",)" + keep +
             R"(,"tls":{"enabled":true,"server_name":"t.example.net","insecure":false},)"
             R"("transport":{"type":"ws","path":"/t"}})"},
        {"trojan security none", QStringLiteral("trojan://pw@t.example.net:80?security=none"),
         R"({"type":"trojan","tag":"T","server":"t.example.net","server_port":80,"password":"pw",)" + keep +
             "}"},
        {"hysteria2 salamander and a port list",
         QStringLiteral(
             "hy2://pw@h.example.net:443,5000-6000/?obfs=salamander&obfs-password=o%40p&sni=s.example"),
         R"({"type":"hysteria2","tag":"T","server":"h.example.net","server_port":443,)"
         R"("server_ports":["443:443","5000:6000"],"password":"pw","obfs":{"type":"salamander","password":"o@p"},)"
         R"("tls":{"enabled":true,"server_name":"s.example","insecure":false}})"},
        {"hysteria2 port range",
         QStringLiteral("hysteria2://pw@h.example.net:20000-50000?insecure=1&obfs=none"),
         R"({"type":"hysteria2","tag":"T","server":"h.example.net","server_port":20000,)"
         R"("server_ports":["20000:50000"],"password":"pw",)"
         R"("tls":{"enabled":true,"server_name":"h.example.net","insecure":true}})"},
        {"hysteria2 mport beside a single port",
         QStringLiteral("hy2://pw@h.example.net:443?mport=20000-30000,443"),
         R"({"type":"hysteria2","tag":"T","server":"h.example.net","server_port":443,)"
         R"("server_ports":["443:443","20000:30000"],"password":"pw",)"
         R"("tls":{"enabled":true,"server_name":"h.example.net","insecure":false}})"},
        {"tuic without sni, zero-rtt",
         expand("tuic://%U:pw@t.example.net:443?disable_sni=1&reduce_rtt=1&udp_relay_mode=native"),
         expand(
             R"({"type":"tuic","tag":"T","server":"t.example.net","server_port":443,"uuid":"%U",)"
             R"("password":"pw","congestion_control":"bbr","udp_relay_mode":"native","zero_rtt_handshake":true,)"
             R"("heartbeat":"10s","tls":{"enabled":true,"server_name":"t.example.net","insecure":false,)"
             R"("disable_sni":true}})")},
        {"tuic capitals and allow_insecure",
         expand(
             "tuic://"
             "%U:pw@t.example.net:443?congestion_control=BBR&udp_relay_mode=QUIC&allow_insecure=1&alpn=h3"),
         expand(R"({"type":"tuic","tag":"T","server":"t.example.net","server_port":443,"uuid":"%U",)"
                R"("password":"pw","congestion_control":"bbr","udp_relay_mode":"quic","heartbeat":"10s",)"
                R"("tls":{"enabled":true,"server_name":"t.example.net","insecure":true,"alpn":["h3"]}})")},
        {"ace host stays ace", QStringLiteral("trojan://pw@xn--fsq.example:443"),
         R"({"type":"trojan","tag":"T","server":"xn--fsq.example","server_port":443,"password":"pw",)" +
             keep + R"(,"tls":{"enabled":true,"server_name":"xn--fsq.example","insecure":false}})"},
        {"unicode host goes to the core as ace", QStringLiteral("anytls://pw@例.example:443?fp=safari"),
         R"({"type":"anytls","tag":"T","server":"xn--fsq.example","server_port":443,"password":"pw",)"
         R"("idle_session_check_interval":"25s","idle_session_timeout":"60s","min_idle_session":2,)" +
             keep +
             R"(,"tls":{"enabled":true,"server_name":"xn--fsq.example","insecure":false,)"
             R"("utls":{"enabled":true,"fingerprint":"safari"}}})"},
    };
}

inline QList<Refused> refused()
{
    const QString u = kUuid;
    return {
        {"kcp transport", "vless://" + u + "@h.example:443?type=kcp", "暂不支持传输方式: kcp"},
        {"xhttp transport", "vless://" + u + "@h.example:443?security=tls&type=xhttp",
         "暂不支持传输方式: xhttp"},
        {"transport on hysteria2", "hy2://pw@h.example:443?type=ws", "暂不支持传输方式: ws"},
        {"http header disguise", "vless://" + u + "@h.example:443?headerType=http", "暂不支持伪装类型: http"},
        {"quic transport encryption",
         "vless://" + u + "@h.example:443?security=tls&type=quic&quicSecurity=aes-128-gcm",
         "暂不支持 QUIC 加密: aes-128-gcm"},
        {"quic transport without tls", "vless://" + u + "@h.example:443?type=quic", "QUIC 传输需要 TLS"},
        {"unknown obfs", "hy2://pw@h.example:443?obfs=gecko&obfs-password=x", "暂不支持混淆: gecko"},
        {"salamander without password", "hy2://pw@h.example:443?obfs=salamander",
         "混淆 salamander 缺少密码 (obfs-password)"},
        {"pinned certificate", "hy2://pw@h.example:443?pinSHA256=AB:CD",
         "暂不支持证书指纹固定 (pinSHA256)：内核只能固定公钥"},
        {"pinned certificate with insecure", "hysteria2://pw@h.example:443?insecure=1&pinSHA256=abcd",
         "暂不支持证书指纹固定 (pinSHA256)：内核只能固定公钥"},
        {"pinned certificate on vless", "vless://" + u + "@h.example:443?security=tls&pcs=ab12",
         "暂不支持证书指纹固定 (pcs)：内核只能固定公钥"},
        {"verify name", "trojan://pw@h.example:443?vcn=other.example", "暂不支持证书校验名称 (vcn)"},
        {"encrypted client hello", "vless://" + u + "@h.example:443?security=tls&ech=AEX%2B",
         "暂不支持 ECH (ech)"},
        {"unknown flow", "vless://" + u + "@h.example:443?security=tls&flow=xtls-rprx-vision-udp443",
         "暂不支持流控: xtls-rprx-vision-udp443"},
        {"vision without tls", "vless://" + u + "@h.example:443?flow=xtls-rprx-vision",
         "流控 xtls-rprx-vision 需要 TLS 或 REALITY"},
        {"vision over ws", "vless://" + u + "@h.example:443?security=tls&type=ws&flow=xtls-rprx-vision",
         "流控 xtls-rprx-vision 只能用于 TCP 传输"},
        {"flow on trojan", "trojan://pw@h.example:443?flow=xtls-rprx-vision",
         "暂不支持流控: xtls-rprx-vision"},
        {"post-quantum encryption",
         "vless://" + u + "@h.example:443?encryption=mlkem768x25519plus.native.0rtt.Zm9v",
         "暂不支持加密方式: mlkem768x25519plus"},
        {"unknown security", "vless://" + u + "@h.example:443?security=xtls", "暂不支持安全类型: xtls"},
        {"reality without key", "vless://" + u + "@h.example:443?security=reality",
         "REALITY 链接缺少公钥 (pbk)"},
        {"reality key of the wrong size", "vless://" + u + "@h.example:443?security=reality&pbk=abc",
         "REALITY 公钥 (pbk) 格式无效"},
        {"reality short id not hex",
         "vless://" + u + "@h.example:443?security=reality&pbk=" + kRealityKey + "&sid=xyz",
         "REALITY short id (sid) 格式无效"},
        {"reality spider path",
         "vless://" + u + "@h.example:443?security=reality&pbk=" + kRealityKey + "&spx=%2Fcrawl",
         "暂不支持 REALITY 参数 spx: /crawl"},
        {"unknown fingerprint", "trojan://pw@h.example:443?fp=netscape", "暂不支持 TLS 指纹: netscape"},
        {"unknown fingerprint on anytls", "anytls://pw@h.example:443?fp=h2", "暂不支持 TLS 指纹: h2"},
        {"tuic congestion control", "tuic://" + u + ":pw@h.example:443?congestion_control=vegas",
         "暂不支持拥塞控制: vegas"},
        {"tuic relay mode", "tuic://" + u + ":pw@h.example:443?udp_relay_mode=tcp",
         "暂不支持 UDP 转发模式: tcp"},
        {"tuic v4 token", "tuic://0123456789abcdef@h.example:443",
         "暂不支持 TUIC v4 令牌链接，请使用 UUID:密码 形式的 v5 链接"},
        {"tuic without password", "tuic://" + u + ":@h.example:443", "链接缺少密码"},
        {"tuic uuid not a uuid", "tuic://not-a-uuid:pw@h.example:443", "UUID 格式无效"},
        {"vless uuid not a uuid", "vless://1234@h.example:443", "UUID 格式无效"},
        {"vless without uuid", "vless://h.example:443", "链接缺少 UUID"},
        {"trojan without password", "trojan://@h.example:443", "链接缺少密码"},
        {"hysteria2 without password", "hy2://h.example:443", "链接缺少密码"},
        {"port zero", "trojan://pw@h.example:0", "端口无效: 0（应为 1–65535）"},
        {"port range out of bounds", "hy2://pw@h.example:443,70000", "端口无效: 70000（应为 1–65535）"},
        {"mport out of bounds", "hy2://pw@h.example:443?mport=0-100", "端口无效: 0-100（应为 1–65535）"},
        {"reversed port range", "hy2://pw@h.example:500-400", "端口无效: 500-400（应为 1–65535）"},
        {"port list outside hysteria2", "trojan://pw@h.example:443,8443", "端口无效: 443,8443"},
        {"repeated parameter", "trojan://pw@h.example:443?sni=a.example&sni=b.example", "链接参数重复: sni"},
        {"vmess", "vmess://eyJhZGQiOiJoLmV4YW1wbGUiLCJwb3J0IjoiNDQzIn0=", "暂不支持协议: vmess"},
        {"shadowsocks", "ss://YWVzLTI1Ni1nY206cHc=@h.example:8388#SS", "暂不支持协议: ss"},
        {"hysteria v1", "hysteria://h.example:443?auth=x", "暂不支持协议: hysteria"},
    };
}

} // namespace link_shapes
