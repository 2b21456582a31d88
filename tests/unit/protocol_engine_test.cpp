// Share-link and profile import, credential masks, notes, and the core configuration builder.

#include <QRegularExpression>
#include <QTest>

#include "core/protocol_engine.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

QStringList textList(const ordered_json& array)
{
    QStringList out;
    for (const auto& element : array)
        out << QString::fromStdString(element.get<std::string>());
    return out;
}

QString text(const ordered_json& object, const char* key)
{
    return QString::fromStdString(object.at(key).get<std::string>());
}

VpnLine makeLine(const QString& id, const QString& scheme, const QString& secret = QStringLiteral("pw"),
                 ordered_json params = ordered_json::object())
{
    VpnLine line;
    line.id = id;
    line.scheme = scheme;
    line.host = id + QStringLiteral(".example.net");
    line.port = 8443;
    line.secret = secret;
    line.params = std::move(params);
    return line;
}

// Compact JSON with members in the document's order, for comparing whole objects.
QString compact(const ordered_json& json)
{
    return QString::fromStdString(json.dump());
}

QString compact(const char* text)
{
    return compact(ordered_json::parse(text));
}

SingBoxConfigInputs inputsFor(QList<VpnLine> lines, const QString& activeId = {})
{
    SingBoxConfigInputs in;
    in.bridge.enabled = false;
    in.bridge.lanShare = false;
    in.lines = std::move(lines);
    in.activeLineId = activeId;
    in.mixedPort = 7890;
    return in;
}

QStringList outboundTags(const ordered_json& document)
{
    QStringList tags;
    for (const auto& outbound : document.at("outbounds"))
        tags << text(outbound, "tag");
    return tags;
}

} // namespace

class ProtocolEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings::setCurrent(loaded.settings);
    }

    void parseLink_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("lineName");
        QTest::addColumn<QString>("note");

        QTest::addRow("hy2 in capitals") << "HY2://s3cret@edge.example.net:8443#Fast"
                                         << ""
                                         << "Hysteria2"
                                         << "hysteria2"
                                         << "edge.example.net" << 8443 << "s3cret"
                                         << "Fast"
                                         << "低延迟高速中转";
        QTest::addRow("hysteria2 scheme") << "hysteria2://s3cret@edge.example.net:8443#Fast"
                                          << ""
                                          << "Hysteria2"
                                          << "hysteria2"
                                          << "edge.example.net" << 8443 << "s3cret"
                                          << "Fast"
                                          << "低延迟高速中转";
        QTest::addRow("trojan without port") << "trojan://pw@t.example.net"
                                             << ""
                                             << "Trojan"
                                             << "trojan"
                                             << "t.example.net" << 443 << "pw"
                                             << "t.example.net:443"
                                             << "通用专线";
        QTest::addRow("openvpn link without port") << "openvpn://alice@v.example.net"
                                                   << ""
                                                   << "OpenVPN"
                                                   << "openvpn"
                                                   << "v.example.net" << 1194 << "alice"
                                                   << "v.example.net:1194"
                                                   << "OpenVPN 链接";
        QTest::addRow("anytls default note") << "anytls://pw@a.example.net:443"
                                             << ""
                                             << "AnyTLS"
                                             << "anytls"
                                             << "a.example.net" << 443 << "pw"
                                             << "a.example.net:443"
                                             << "AnyTLS 专线";
        QTest::addRow("vless default note")
            << "vless://5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d@v.example.net:2053"
            << ""
            << "VLESS"
            << "vless"
            << "v.example.net" << 2053 << "5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d"
            << "v.example.net:2053"
            << "高稳定直连";
        QTest::addRow("tuic keeps uuid and password as one secret")
            << "tuic://5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d:p%40ss:x@q.example.net:29443"
            << ""
            << "TUIC"
            << "tuic"
            << "q.example.net" << 29443 << "5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d:p@ss:x"
            << "q.example.net:29443"
            << "游戏/语音低延迟";
        QTest::addRow("name argument wins over fragment") << "trojan://pw@t.example.net:443#Frag"
                                                          << "Mine"
                                                          << "Trojan"
                                                          << "trojan"
                                                          << "t.example.net" << 443 << "pw"
                                                          << "Mine"
                                                          << "通用专线";
        QTest::addRow("fragment is percent-decoded")
            << "vless://5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d@v.example.net:443#%E7%BE%8E%E5%9B%BD%20A"
            << ""
            << "VLESS"
            << "vless"
            << "v.example.net" << 443 << "5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d"
            << "美国 A"
            << "高稳定直连";
        QTest::addRow("keyword in host beats scheme note")
            << "vless://5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d@hy2-relay.example.net:443"
            << ""
            << "VLESS"
            << "vless"
            << "hy2-relay.example.net" << 443 << "5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d"
            << "hy2-relay.example.net:443"
            << "低延迟高速中转";
        QTest::addRow("no user-info gives empty secret") << "openvpn://v.example.net:1194"
                                                         << ""
                                                         << "OpenVPN"
                                                         << "openvpn"
                                                         << "v.example.net" << 1194 << ""
                                                         << "v.example.net:1194"
                                                         << "OpenVPN 链接";
        QTest::addRow("surrounding blanks are trimmed") << "  \n trojan://pw@t.example.net:8443 \t"
                                                        << ""
                                                        << "Trojan"
                                                        << "trojan"
                                                        << "t.example.net" << 8443 << "pw"
                                                        << "t.example.net:8443"
                                                        << "通用专线";
    }
    void parseLink()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        const VpnLine line = ProtocolEngine::parseInput(input, name);
        QTEST(line.protocol, "protocol");
        QTEST(line.scheme, "scheme");
        QTEST(line.host, "host");
        QTEST(line.port, "port");
        QTEST(line.secret, "secret");
        QTEST(line.name, "lineName");
        QTEST(line.note, "note");
        QCOMPARE(line.credentialMask, ProtocolEngine::maskSecret(line.secret));
        QCOMPARE(line.ovpnContent, QString());
        QCOMPARE(line.pingMs, 42);
        QVERIFY(line.enabled);
        QCOMPARE(line.warning, QString());
        QVERIFY(line.id.startsWith(QStringLiteral("local_")));
    }

    void linkParams_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("sni");
        QTest::addColumn<QStringList>("alpn");
        QTest::addColumn<QString>("fp");
        QTest::addColumn<bool>("insecure");
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("congestion");
        QTest::addColumn<QString>("relay");

        const QString host = QStringLiteral("h.example.net");
        QTest::addRow("defaults") << "" << host << QStringList{} << "" << false << ""
                                  << "bbr"
                                  << "native";
        QTest::addRow("sni wins over peer") << "sni=s.example&peer=p.example"
                                            << "s.example" << QStringList{} << "" << false << ""
                                            << "bbr"
                                            << "native";
        QTest::addRow("peer without sni") << "peer=p.example"
                                          << "p.example" << QStringList{} << "" << false << ""
                                          << "bbr"
                                          << "native";
        QTest::addRow("alpn split, trimmed, blanks dropped")
            << "alpn=h2,%20,http/1.1" << host << QStringList{"h2", "http/1.1"} << "" << false << ""
            << "bbr"
            << "native";
        QTest::addRow("insecure=true does not count")
            << "insecure=true" << host << QStringList{} << "" << false << ""
            << "bbr"
            << "native";
        QTest::addRow("insecure=1") << "insecure=1" << host << QStringList{} << "" << true << ""
                                    << "bbr"
                                    << "native";
        QTest::addRow("allowInsecure=1") << "allowInsecure=1" << host << QStringList{} << "" << true << ""
                                         << "bbr"
                                         << "native";
        QTest::addRow("insecure=0 but allowInsecure=1")
            << "insecure=0&allowInsecure=1" << host << QStringList{} << "" << true << ""
            << "bbr"
            << "native";
        QTest::addRow("every carried key")
            << "fp=chrome&flow=xtls-rprx-vision&congestion_control=cubic&udp_relay_mode=quic&other=x" << host
            << QStringList{} << "chrome" << false << "xtls-rprx-vision"
            << "cubic"
            << "quic";
        QTest::addRow("values are percent-decoded")
            << "sni=%E4%BE%8B.example&alpn=h2%2Ch3"
            << "例.example" << QStringList{"h2", "h3"} << "" << false << ""
            << "bbr"
            << "native";
    }
    void linkParams()
    {
        QFETCH(QString, query);
        const VpnLine line = ProtocolEngine::parseInput(
            QStringLiteral("vless://5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d@h.example.net:443?security=tls&") +
                query,
            {});
        const ordered_json& p = line.params;
        // The seven common keys, in this order, then what VLESS adds.
        QStringList keys;
        for (auto it = p.begin(); it != p.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"sni", "alpn", "fp", "insecure", "flow", "congestionControl",
                                    "udpRelayMode", "security"}));
        QTEST(text(p, "sni"), "sni");
        QTEST(textList(p.at("alpn")), "alpn");
        QTEST(text(p, "fp"), "fp");
        QVERIFY(p.at("insecure").is_boolean());
        QTEST(p.at("insecure").get<bool>(), "insecure");
        QTEST(text(p, "flow"), "flow");
        QTEST(text(p, "congestionControl"), "congestion");
        QTEST(text(p, "udpRelayMode"), "relay");
    }

    void hy2AliasIsIndistinguishable()
    {
        VpnLine a = ProtocolEngine::parseInput(QStringLiteral("hy2://pw@h.example.net:443?sni=x#N"), {});
        VpnLine b =
            ProtocolEngine::parseInput(QStringLiteral("hysteria2://pw@h.example.net:443?sni=x#N"), {});
        a.id.clear();
        b.id.clear();
        QCOMPARE(compact(a.toJson()), compact(b.toJson()));
    }

    void profile_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("lineName");
        QTest::addColumn<QString>("proto");
        QTest::addColumn<bool>("hasCa");

        QTest::addRow("full profile")
            << "client\ndev tun\nproto tcp\nremote vpn.example.net 1195\n<ca>\nX\n</ca>"
            << ""
            << "vpn.example.net" << 1195 << "vpn.example.net.ovpn"
            << "tcp" << true;
        QTest::addRow("remote in capitals, no proto line")
            << "REMOTE Vpn.Example.NET 443"
            << ""
            << "Vpn.Example.NET" << 443 << "Vpn.Example.NET.ovpn"
            << "udp" << false;
        QTest::addRow("proto in capitals is lower-cased") << "remote h.example 1194\nPROTO TCP"
                                                          << "Office"
                                                          << "h.example" << 1194 << "Office"
                                                          << "tcp" << false;
        QTest::addRow("port wider than an integer") << "remote h.example 99999999999999"
                                                    << ""
                                                    << "h.example" << 1194 << "h.example.ovpn"
                                                    << "udp" << false;
        QTest::addRow("first remote wins") << "remote one.example 1001\nremote two.example 1002"
                                           << ""
                                           << "one.example" << 1001 << "one.example.ovpn"
                                           << "udp" << false;
        QTest::addRow("remote without port takes 1194") << "client\nremote vpn.example.net"
                                                        << ""
                                                        << "vpn.example.net" << 1194 << "vpn.example.net.ovpn"
                                                        << "udp" << false;
        QTest::addRow("commented lines never count")
            << "client\n# remote old.example 1111 tcp\n;proto tcp\n  ;remote older.example 2222\n"
               "remote live.example 3333 # remote trailing.example 4444\n"
            << ""
            << "live.example" << 3333 << "live.example.ovpn"
            << "udp" << false;
        QTest::addRow("remote's own proto beats the global one")
            << "proto udp\nremote h.example 443 tcp-client"
            << ""
            << "h.example" << 443 << "h.example.ovpn"
            << "tcp" << false;
        QTest::addRow("global proto and port after the remote")
            << "client\nremote h.example\nport 1200\nproto tcp6"
            << ""
            << "h.example" << 1200 << "h.example.ovpn"
            << "tcp" << false;
        QTest::addRow("first connection block decides")
            << "client\nproto udp\n<connection>\nremote a.example 1300\nproto tcp\n</connection>\n"
               "<connection>\nremote b.example 1400\n</connection>\nremote c.example 1500"
            << ""
            << "a.example" << 1300 << "a.example.ovpn"
            << "tcp" << false;
        QTest::addRow("connection block takes the global proto")
            << "proto tcp\n<connection>\nremote a.example\n</connection>"
            << ""
            << "a.example" << 1194 << "a.example.ovpn"
            << "tcp" << false;
        QTest::addRow("inline blocks are no directives")
            << "<tls-auth>\nremote inside.example 9\n</tls-auth>\nremote out.example 10\n<ca>\nX\n</ca>"
            << ""
            << "out.example" << 10 << "out.example.ovpn"
            << "udp" << true;
    }
    void profile()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        const VpnLine line =
            ProtocolEngine::parseInput(QStringLiteral("\n  ") + input + QStringLiteral("\n\n"), name);
        QTEST(line.host, "host");
        QTEST(line.port, "port");
        QTEST(line.name, "lineName");
        QCOMPARE(line.protocol, QStringLiteral("OpenVPN"));
        QCOMPARE(line.scheme, QStringLiteral("openvpn"));
        QCOMPARE(line.note, QStringLiteral("OpenVPN 证书"));
        QCOMPARE(line.secret, QStringLiteral("PEM-CERT"));
        QCOMPARE(line.credentialMask, QStringLiteral("PEM-CERT-4096"));
        QCOMPARE(line.ovpnContent, input.trimmed());
        QCOMPARE(line.pingMs, 58);
        QVERIFY(line.enabled);
        QVERIFY(line.isOvpn());
        QTEST(text(line.params, "transportProto"), "proto");
        QTEST(line.params.at("hasCa").get<bool>(), "hasCa");
        QCOMPARE(line.params.size(), std::size_t(2));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("请输入线路链接或选择 .ovpn 证书文件");
        const QString noRemote = QStringLiteral(".ovpn 证书缺少 remote <服务器> <端口> 配置");
        const QString notLink = QStringLiteral("无法识别链接格式，请检查协议头与服务器地址");
        QTest::addRow("empty") << "" << empty;
        QTest::addRow("only blanks") << " \n\t \r\n" << empty;
        QTest::addRow("client line without remote") << "dev tun\n  client  \nnobind" << noRemote;
        QTest::addRow("ca block without remote") << "<ca>\nMIIB\n</ca>" << noRemote;
        // A profile marker decides before any URL parsing, and a remote counts only as a directive.
        QTest::addRow("link text holding a remote phrase")
            << "vless://u@h.example:443?x=remote r.example 77" << noRemote;
        QTest::addRow("client as part of a word is no marker") << "clientele" << notLink;
        QTest::addRow("plain words") << "hello world" << notLink;
        QTest::addRow("scheme without host") << "vless://" << notLink;
        QTest::addRow("user-info without host") << "trojan://pw@:443" << notLink;
        QTest::addRow("port out of range") << "trojan://pw@h.example.net:70000"
                                           << "端口无效: 70000（应为 1–65535）";
        QTest::addRow("unknown scheme") << "ss://abc@h.example.net:8388"
                                        << "暂不支持协议: ss";
        QTest::addRow("unknown scheme is lower-cased") << "SOCKS5://h.example.net:1080"
                                                       << "暂不支持协议: socks5";
        // Texts of several links are split before they reach the parser; one that reaches it whole is no
        // link.
        QTest::addRow("two links in one text")
            << "trojan://pw@a.example:443\rtrojan://pw@b.example:443" << notLink;
        QTest::addRow("web address") << "https://example.com/path"
                                     << "暂不支持协议: https";
    }
    void failures()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        try {
            const VpnLine line = ProtocolEngine::parseInput(input, QStringLiteral("name"));
            QFAIL(qPrintable(QStringLiteral("accepted as %1 line %2").arg(line.scheme, line.host)));
        } catch (const FormatError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    void idsAreUniqueAcrossBothPaths()
    {
        static const QRegularExpression shape(QStringLiteral("^local_(\\d+)_(\\d+)$"));
        const QString first = ProtocolEngine::parseInput(QStringLiteral("trojan://p@h.example:1"), {}).id;
        const QString second = ProtocolEngine::parseInput(QStringLiteral("remote h.example 1"), {}).id;
        const QString third = ProtocolEngine::parseInput(QStringLiteral("trojan://p@h.example:1"), {}).id;
        const auto a = shape.match(first);
        const auto b = shape.match(second);
        const auto c = shape.match(third);
        QVERIFY2(a.hasMatch() && b.hasMatch() && c.hasMatch(),
                 qPrintable(first + " " + second + " " + third));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(qAbs(now - a.captured(1).toLongLong()) < 60000);
        // One shared counter, one step per line.
        QCOMPARE(b.captured(2).toLongLong(), a.captured(2).toLongLong() + 1);
        QCOMPARE(c.captured(2).toLongLong(), b.captured(2).toLongLong() + 1);
    }

    void maskSecret_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("mask");
        QTest::addRow("empty") << ""
                               << "••••";
        QTest::addRow("one character") << "x"
                                       << "x••••";
        QTest::addRow("three characters") << "abc"
                                          << "ab••••";
        QTest::addRow("eight characters") << "abcdefgh"
                                          << "ab••••";
        QTest::addRow("nine characters") << "abcdefghi"
                                         << "abcd••••fghi";
        QTest::addRow("uuid") << "123e4567-e89b-12d3-a456-426614174000"
                              << "123e••••4000";
        QTest::addRow("counts UTF-16 units") << "密码密码密码密码密"
                                             << "密码密码••••码密码密";
    }
    void maskSecret()
    {
        QFETCH(QString, secret);
        QTEST(ProtocolEngine::maskSecret(secret), "mask");
    }

    void inferNote_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("note");
        QTest::addRow("isp and ai") << "US-ISP-AI"
                                    << "h.example"
                                    << "美国原生住宅";
        QTest::addRow("isp and ai across fragment and host") << "isp line"
                                                             << "mail.example"
                                                             << "美国原生住宅";
        QTest::addRow("isp alone") << "ISP-Direct"
                                   << "h.example"
                                   << "美国静态住宅";
        QTest::addRow("dc9") << ""
                             << "dc9.example"
                             << "美西高速主线";
        QTest::addRow("bwh") << "BWH west"
                             << "h.example"
                             << "美西高速主线";
        QTest::addRow("hy2") << ""
                             << "hy2.example"
                             << "低延迟高速中转";
        QTest::addRow("tuic") << "TUIC game"
                              << "h.example"
                              << "游戏/语音低延迟";
        QTest::addRow("isp beats hy2") << "hy2"
                                       << "isp.example"
                                       << "美国静态住宅";
        QTest::addRow("default") << "plain"
                                 << "h.example"
                                 << "DEFAULT";
    }
    void inferNote()
    {
        QFETCH(QString, fragment);
        QFETCH(QString, host);
        QTEST(ProtocolEngine::inferNote(fragment, host, QStringLiteral("DEFAULT")), "note");
    }

    // ----- outbounds -----

    void outbound_data()
    {
        QTest::addColumn<VpnLine>("line");
        QTest::addColumn<QString>("detour");
        QTest::addColumn<QString>("expected");

        const ordered_json full{
            {"sni", "sni.example"},  {"alpn", {"h2", "http/1.1"}}, {"fp", "chrome"},
            {"insecure", true},      {"flow", "xtls-rprx-vision"}, {"congestionControl", "cubic"},
            {"udpRelayMode", "quic"}};
        QTest::addRow("anytls with every tls member")
            << makeLine("a", "anytls", "pw", full) << ""
            << compact(
                   R"({"type":"anytls","tag":"T","server":"a.example.net","server_port":8443,"password":"pw",
                "idle_session_check_interval":"25s","idle_session_timeout":"60s","min_idle_session":2,
                "tcp_keep_alive":"30s","tcp_keep_alive_interval":"15s",
                "tls":{"enabled":true,"server_name":"sni.example","insecure":true,"alpn":["h2","http/1.1"],
                       "utls":{"enabled":true,"fingerprint":"chrome"}}})");
        QTest::addRow("hysteria2 ignores fp")
            << makeLine("h", "hysteria2", "pw", full) << ""
            << compact(
                   R"({"type":"hysteria2","tag":"T","server":"h.example.net","server_port":8443,"password":"pw",
                "tls":{"enabled":true,"server_name":"sni.example","insecure":true,"alpn":["h2","http/1.1"]}})");
        QTest::addRow("tuic three-part secret, ignores fp")
            << makeLine("t", "tuic", "uuid:pa:ss", full) << ""
            << compact(R"({"type":"tuic","tag":"T","server":"t.example.net","server_port":8443,"uuid":"uuid",
                "password":"pa:ss","congestion_control":"cubic","udp_relay_mode":"quic","heartbeat":"10s",
                "tls":{"enabled":true,"server_name":"sni.example","insecure":true,"alpn":["h2","http/1.1"]}})");
        QTest::addRow("tuic without colon or params")
            << makeLine("t", "tuic", "onlyuuid") << ""
            << compact(
                   R"({"type":"tuic","tag":"T","server":"t.example.net","server_port":8443,"uuid":"onlyuuid",
                "password":"","congestion_control":"bbr","udp_relay_mode":"native","heartbeat":"10s",
                "tls":{"enabled":true,"server_name":"t.example.net","insecure":false}})");
        QTest::addRow("vless with flow and detour")
            << makeLine("v", "vless", "uuid", full) << "entry-x"
            << compact(R"({"type":"vless","tag":"T","server":"v.example.net","server_port":8443,"uuid":"uuid",
                "flow":"xtls-rprx-vision","tcp_keep_alive":"30s","tcp_keep_alive_interval":"15s",
                "tls":{"enabled":true,"server_name":"sni.example","insecure":true,"alpn":["h2","http/1.1"],
                       "utls":{"enabled":true,"fingerprint":"chrome"}},"detour":"entry-x"})");
        QTest::addRow("vless without flow")
            << makeLine("v", "vless", "uuid", {{"flow", ""}, {"fp", ""}, {"alpn", ordered_json::array()}})
            << ""
            << compact(R"({"type":"vless","tag":"T","server":"v.example.net","server_port":8443,"uuid":"uuid",
                "tcp_keep_alive":"30s","tcp_keep_alive_interval":"15s",
                "tls":{"enabled":true,"server_name":"v.example.net","insecure":false}})");
        QTest::addRow("trojan, insecure as text does not count")
            << makeLine("r", "trojan", "pw", {{"insecure", "1"}, {"alpn", {"h2"}}}) << ""
            << compact(
                   R"({"type":"trojan","tag":"T","server":"r.example.net","server_port":8443,"password":"pw",
                "tcp_keep_alive":"30s","tcp_keep_alive_interval":"15s",
                "tls":{"enabled":true,"server_name":"r.example.net","insecure":false,"alpn":["h2"]}})");
        QTest::addRow("alpn elements as text")
            << makeLine("r", "trojan", "pw", {{"alpn", {2, "h3"}}}) << ""
            << compact(R"({"type":"trojan","tag":"T","server":"r.example.net",
                "server_port":8443,"password":"pw","tcp_keep_alive":"30s","tcp_keep_alive_interval":"15s",
                "tls":{"enabled":true,"server_name":"r.example.net","insecure":false,"alpn":["2","h3"]}})");
        QTest::addRow("openvpn is a direct outbound bound to the tunnel device")
            << makeLine("o", "openvpn", "PEM-CERT", full) << ""
            << compact(R"({"type":"direct","tag":"T","bind_interface":"tarnvpn0"})");
    }
    void outbound()
    {
        QFETCH(VpnLine, line);
        QFETCH(QString, detour);
        QTEST(compact(ProtocolEngine::toSingBoxOutbound(line, QStringLiteral("T"), detour)), "expected");
    }

    void unknownSchemeIsUnsupported()
    {
        try {
            (void)ProtocolEngine::toSingBoxOutbound(makeLine("s", "shadowsocks"), QStringLiteral("T"));
            QFAIL("an outbound was built");
        } catch (const UnsupportedError& e) {
            QCOMPARE(e.message(), QStringLiteral("Unsupported scheme shadowsocks"));
        }
        // Only the chosen line needs a known scheme.
        SingBoxConfigInputs in = inputsFor({makeLine("s", "shadowsocks"), makeLine("a", "anytls")}, "a");
        QCOMPARE(outboundTags(ProtocolEngine::buildSingBoxConfig(in)), (QStringList{"proxy-a", "direct"}));
        in.activeLineId = QStringLiteral("s");
        QVERIFY_THROWS_EXCEPTION(UnsupportedError, ProtocolEngine::buildSingBoxConfig(in));
    }

    // ----- configuration document -----

    void noEnabledLine_data()
    {
        QTest::addColumn<QList<VpnLine>>("lines");
        VpnLine off = makeLine("a", "anytls");
        off.enabled = false;
        QTest::addRow("no lines") << QList<VpnLine>{};
        QTest::addRow("only disabled lines") << QList<VpnLine>{off, off};
    }
    void noEnabledLine()
    {
        QFETCH(QList<VpnLine>, lines);
        try {
            (void)ProtocolEngine::buildSingBoxConfigJson(inputsFor(lines));
            QFAIL("a configuration was built");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), QStringLiteral("暂无可用线路"));
        }
    }

    void documentShape()
    {
        SingBoxConfigInputs in = inputsFor({makeLine("a", "anytls")}, "a");
        in.controllerPort = 9090;
        in.controllerSecret = QStringLiteral("s3cr3t");
        const QString textForm = ProtocolEngine::buildSingBoxConfigJson(in);
        const ordered_json doc = ordered_json::parse(textForm.toStdString());
        QStringList keys;
        for (auto it = doc.begin(); it != doc.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"log", "inbounds", "outbounds", "route", "experimental"}));
        QCOMPARE(textForm, QString::fromStdString(doc.dump(2)));
        QVERIFY(textForm.startsWith(QStringLiteral("{\n  \"log\": {\n    \"level\": \"info\"\n  },\n")));
        QCOMPARE(compact(doc.at("inbounds")),
                 compact(R"([{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":7890}])"));
        QCOMPARE(compact(doc.at("outbounds").back()), compact(R"({"type":"direct","tag":"direct"})"));
        QCOMPARE(text(doc.at("route"), "final"), QStringLiteral("proxy-a"));
        QCOMPARE(compact(doc.at("experimental")),
                 compact(R"({"clash_api":{"external_controller":"127.0.0.1:9090","secret":"s3cr3t"}})"));
    }

    void controllerSection_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("present");
        QTest::addRow("zero") << 0 << false;
        QTest::addRow("negative") << -1 << false;
        QTest::addRow("positive") << 1 << true;
    }
    void controllerSection()
    {
        QFETCH(int, port);
        SingBoxConfigInputs in = inputsFor({makeLine("a", "anytls")});
        in.controllerPort = port;
        in.controllerSecret = QStringLiteral("k");
        QTEST(ProtocolEngine::buildSingBoxConfig(in).contains("experimental"), "present");
    }

    void lanShareListensEverywhereOnTheMixedPort()
    {
        SingBoxConfigInputs in = inputsFor({makeLine("a", "anytls")});
        in.bridge.lanShare = true;
        in.bridge.lanPort = 1234;
        in.mixedPort = 17890;
        const ordered_json inbound = ProtocolEngine::buildSingBoxConfig(in).at("inbounds").at(0);
        QCOMPARE(text(inbound, "listen"), QStringLiteral("0.0.0.0"));
        QCOMPARE(inbound.at("listen_port").get<int>(), 17890);
    }

    void lineChoice_data()
    {
        QTest::addColumn<bool>("bridgeOn");
        QTest::addColumn<QString>("entryId");
        QTest::addColumn<QString>("exitId");
        QTest::addColumn<QString>("activeId");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("finalTag");

        // Lines: a (disabled), b, c, o (OpenVPN).
        QTest::addRow("single line") << false << "b"
                                     << "c"
                                     << "c" << QStringList{"proxy-c", "direct"} << "proxy-c";
        QTest::addRow("bridge") << true << "b"
                                << "c"
                                << "b" << QStringList{"entry-b", "exit-c", "direct"} << "exit-c";
        QTest::addRow("bridge with entry equal to exit uses the active line")
            << true << "c"
            << "c"
            << "b" << QStringList{"proxy-b", "direct"} << "proxy-b";
        QTest::addRow("bridge with an empty end uses the active line")
            << true << ""
            << "c"
            << "b" << QStringList{"proxy-b", "direct"} << "proxy-b";
        QTest::addRow("active line disabled falls back to the first enabled")
            << false << ""
            << ""
            << "a" << QStringList{"proxy-b", "direct"} << "proxy-b";
        QTest::addRow("unknown active line falls back")
            << false << ""
            << ""
            << "zz" << QStringList{"proxy-b", "direct"} << "proxy-b";
        QTest::addRow("empty active line takes the bridge exit")
            << false << "b"
            << "c"
            << "" << QStringList{"proxy-c", "direct"} << "proxy-c";
        QTest::addRow("bridge ends fall back to the same line")
            << true << "a"
            << "zz"
            << "" << QStringList{"entry-b", "exit-b", "direct"} << "exit-b";
    }
    void lineChoice()
    {
        QFETCH(bool, bridgeOn);
        QFETCH(QString, entryId);
        QFETCH(QString, exitId);
        QFETCH(QString, activeId);
        VpnLine a = makeLine("a", "anytls");
        a.enabled = false;
        SingBoxConfigInputs in = inputsFor(
            {a, makeLine("b", "hysteria2"), makeLine("c", "trojan"), makeLine("o", "openvpn")}, activeId);
        in.bridge.enabled = bridgeOn;
        in.bridge.entryId = entryId;
        in.bridge.exitId = exitId;
        const ordered_json doc = ProtocolEngine::buildSingBoxConfig(in);
        QTEST(outboundTags(doc), "tags");
        QTEST(text(doc.at("route"), "final"), "finalTag");
        // Only the exit of a bridge dials through the entry.
        const ordered_json& outbounds = doc.at("outbounds");
        for (const auto& outbound : outbounds) {
            const QString tag = text(outbound, "tag");
            const bool wantsDetour = tag.startsWith(QStringLiteral("exit-"));
            QCOMPARE(outbound.contains("detour"), wantsDetour);
            if (wantsDetour)
                QCOMPARE(text(outbound, "detour"), text(outbounds.at(0), "tag"));
        }
    }

    void openvpnEntryGivesExitADetour()
    {
        SingBoxConfigInputs in = inputsFor({makeLine("o", "openvpn"), makeLine("c", "trojan")});
        in.bridge = BridgeSettings{};
        in.bridge.entryId = QStringLiteral("o");
        in.bridge.exitId = QStringLiteral("c");
        const ordered_json outbounds = ProtocolEngine::buildSingBoxConfig(in).at("outbounds");
        QCOMPARE(text(outbounds.at(0), "type"), QStringLiteral("direct"));
        QCOMPARE(text(outbounds.at(0), "bind_interface"), QStringLiteral("tarnvpn0"));
        QCOMPARE(text(outbounds.at(1), "detour"), QStringLiteral("entry-o"));

        // OpenVPN dials its server itself: as the exit it cannot go through the entry, and says so
        // instead of running single-hop.
        std::swap(in.bridge.entryId, in.bridge.exitId);
        try {
            (void)ProtocolEngine::buildSingBoxConfig(in);
            QFAIL("a bridge with an OpenVPN exit was built");
        } catch (const UnsupportedError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("不能作为中转出口")), qPrintable(e.message()));
        }
    }

    void newControllerSecretIsFreshEachTime()
    {
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
        const QString a = ProtocolEngine::newControllerSecret();
        const QString b = ProtocolEngine::newControllerSecret();
        QVERIFY2(hex.match(a).hasMatch(), qPrintable(a));
        QVERIFY(a != b);
    }
};

QTEST_GUILESS_MAIN(ProtocolEngineTest)
#include "protocol_engine_test.moc"
