// The real core accepts every configuration the builder writes: each protocol, bridges, OpenVPN, rule and
// global mode, LAN sharing, and custom rules of every type. `sing-box check` builds every component
// without starting it; tag references it does not check are verified here. One configuration is also run,
// to show that its statistics controller answers only with the per-start secret.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "core/protocol_engine.h"
#include "core/routing_rules_engine.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

const QString kUuid = QStringLiteral("5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d");

QList<VpnLine> importedLines()
{
    const QStringList links{
        "anytls://any-pass@any.example.net:8443?sni=any.example.net&fp=chrome&alpn=h2,http/1.1#AnyTLS",
        "hy2://hy-pass@hy.example.net:28443?sni=hy.example.net&insecure=1&alpn=h3#Hy2",
        "tuic://" + kUuid +
            ":tu%3Apass@tu.example.net:29443?congestion_control=cubic&udp_relay_mode=quic&alpn=h3#TUIC",
        "vless://" + kUuid +
            "@vl.example.net:2053?security=tls&flow=xtls-rprx-vision&fp=firefox&sni=cdn.example.net#VLESS",
        "trojan://tr-pass@tr.example.net?peer=tr.example.net&allowInsecure=1#Trojan",
        "openvpn://user@ovpn-link.example.net#OVPN-link",
    };
    QList<VpnLine> lines;
    for (const QString& link : links)
        lines << ProtocolEngine::parseInput(link, {});
    lines << ProtocolEngine::parseInput(
        QStringLiteral("client\ndev tun\nproto udp\nremote ovpn.example.net 1194\n<ca>\nMIIB\n</ca>\n"), {});
    return lines;
}

QList<CustomRuleItem> everyRuleType()
{
    const auto rule = [](const char* type, const char* pattern, const char* action) {
        CustomRuleItem r;
        r.type = QString::fromLatin1(type);
        r.pattern = QString::fromLatin1(pattern);
        r.action = QString::fromLatin1(action);
        return r;
    };
    return {rule("DOMAIN-SUFFIX", ".suffix.example", "proxy"),
            rule("DOMAIN-KEYWORD", "tracker", "reject"),
            rule("DOMAIN", "exact.example", "direct"),
            rule("IP-CIDR", "203.0.113.7", "proxy"),
            rule("IP-CIDR", "198.51.100.0/24", "reject"),
            rule("PORT", "853", "direct"),
            rule("PORT", "0", "proxy"),
            rule("domain", "ignored.example", "proxy")};
}

// Names every outbound, rule, final and detour refers to that the document does not define.
QStringList danglingTags(const ordered_json& doc)
{
    QSet<QString> tags;
    for (const auto& outbound : doc.at("outbounds"))
        tags.insert(QString::fromStdString(outbound.at("tag").get<std::string>()));
    QStringList missing;
    const auto need = [&](const ordered_json& value) {
        const QString tag = QString::fromStdString(value.get<std::string>());
        if (!tags.contains(tag))
            missing << tag;
    };
    for (const auto& outbound : doc.at("outbounds")) {
        if (outbound.contains("detour"))
            need(outbound.at("detour"));
    }
    for (const auto& rule : doc.at("route").at("rules")) {
        if (rule.contains("outbound"))
            need(rule.at("outbound"));
    }
    need(doc.at("route").at("final"));
    return missing;
}

// A loopback port that was free a moment ago.
int freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// Status of a GET on the statistics controller, with an optional bearer; -1 when no answer came in time.
int controllerStatus(QNetworkAccessManager& network, int port, const QByteArray& bearer)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/version").arg(port)));
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer);
    request.setTransferTimeout(5000);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(6000))
        return -1;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

class EnginesCoreTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_count = 0;

private slots:
    void initTestCase()
    {
        const QFileInfo core(QStringLiteral(TARN_SING_BOX));
        QVERIFY2(core.isExecutable(),
                 qPrintable(QStringLiteral("the tunnel core is missing at %1; scripts/setup builds it")
                                .arg(core.filePath())));
        QVERIFY(m_dir.isValid());
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings::setCurrent(loaded.settings);
    }

    void coreAcceptsConfig_data()
    {
        QTest::addColumn<SingBoxConfigInputs>("inputs");
        QTest::addColumn<QString>("expectTypes");

        const TarnController controller;
        SingBoxConfigInputs base;
        base.bridge.enabled = false;
        base.bridge.lanShare = false;
        base.customRules = controller.customRules();
        base.groups = controller.groups();
        base.finalAction = QStringLiteral("proxy");
        base.routeMode = QStringLiteral("rule");
        base.lines = importedLines();
        base.mixedPort = 17890;
        base.controllerPort = 19090;
        base.controllerSecret = ProtocolEngine::newControllerSecret();

        // One single-line configuration per imported line (every protocol and both OpenVPN forms).
        const QStringList types{"anytls", "hysteria2", "tuic", "vless", "trojan", "direct", "direct"};
        for (qsizetype i = 0; i < base.lines.size(); ++i) {
            SingBoxConfigInputs in = base;
            in.activeLineId = base.lines.at(i).id;
            QTest::addRow("single %s", qPrintable(base.lines.at(i).name)) << in << types.at(i) + ",direct";
        }

        const auto bridge = [&](qsizetype entry, qsizetype exit) {
            SingBoxConfigInputs in = base;
            in.bridge.enabled = true;
            in.bridge.entryId = base.lines.at(entry).id;
            in.bridge.exitId = base.lines.at(exit).id;
            return in;
        };
        QTest::addRow("bridge anytls to vless") << bridge(0, 3) << "anytls,vless,direct";
        QTest::addRow("bridge hysteria2 to trojan") << bridge(1, 4) << "hysteria2,trojan,direct";
        QTest::addRow("bridge tuic to anytls") << bridge(2, 0) << "tuic,anytls,direct";
        QTest::addRow("bridge through openvpn entry") << bridge(6, 4) << "direct,trojan,direct";

        SingBoxConfigInputs global = base;
        global.routeMode = QStringLiteral("global");
        QTest::addRow("global mode") << global << "anytls,direct";
        SingBoxConfigInputs lan = base;
        lan.bridge.lanShare = true;
        QTest::addRow("lan sharing on") << lan << "anytls,direct";
        SingBoxConfigInputs lanGlobal = global;
        lanGlobal.bridge.lanShare = true;
        lanGlobal.autoDetectInterface = false;
        QTest::addRow("lan sharing, global, no interface detection") << lanGlobal << "anytls,direct";
        SingBoxConfigInputs custom = base;
        custom.customRules = everyRuleType();
        custom.finalAction = QStringLiteral("direct");
        QTest::addRow("custom rules of every type, final direct") << custom << "anytls,direct";
        SingBoxConfigInputs rejectGroups = custom;
        for (RuleGroupConfig& g : rejectGroups.groups)
            g.action = QStringLiteral("reject");
        rejectGroups.finalAction = QStringLiteral("reject");
        QTest::addRow("every group rejecting, final reject") << rejectGroups << "anytls,direct";
        SingBoxConfigInputs noStats = base;
        noStats.controllerPort = 0;
        QTest::addRow("without statistics controller") << noStats << "anytls,direct";
        SingBoxConfigInputs tun = base;
        tun.tun = true;
        QTest::addRow("tun mode") << tun << "anytls,direct";
        SingBoxConfigInputs tunBridge = bridge(1, 4);
        tunBridge.tun = true;
        QTest::addRow("tun mode with bridge") << tunBridge << "hysteria2,trojan,direct";
        SingBoxConfigInputs builtin = base;
        builtin.lines = controller.lines();
        builtin.bridge = controller.bridge();
        builtin.activeLineId = controller.activeLineId();
        QTest::addRow("built-in state") << builtin << "hysteria2,anytls,direct";
    }
    void coreAcceptsConfig()
    {
        QFETCH(SingBoxConfigInputs, inputs);
        QFETCH(QString, expectTypes);
        const QString text = ProtocolEngine::buildSingBoxConfigJson(inputs);
        const ordered_json doc = ordered_json::parse(text.toStdString());
        QStringList types;
        for (const auto& outbound : doc.at("outbounds"))
            types << QString::fromStdString(outbound.at("type").get<std::string>());
        QCOMPARE(types.join(u','), expectTypes);
        const QStringList dangling = danglingTags(doc);
        QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join(u' ')));

        const QString path = m_dir.filePath(QStringLiteral("config_%1.json").arg(++m_count));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();

        QProcess check;
        check.start(QStringLiteral(TARN_SING_BOX), {QStringLiteral("check"), QStringLiteral("-c"), path});
        QVERIFY2(check.waitForFinished(30000), "sing-box check did not finish within 30 s");
        const QString output =
            QString::fromUtf8(check.readAllStandardError() + check.readAllStandardOutput());
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
                 qPrintable(output + QStringLiteral("\n") + text));
    }

    // The running core refuses its statistics controller to anyone without the per-start secret.
    void controllerNeedsTheSecret()
    {
        SingBoxConfigInputs in;
        in.bridge.enabled = false;
        in.bridge.lanShare = false;
        in.lines = {ProtocolEngine::parseInput(QStringLiteral("trojan://pw@127.0.0.1:9?insecure=1"), {})};
        in.mixedPort = freePort();
        in.controllerPort = freePort();
        in.controllerSecret = ProtocolEngine::newControllerSecret();
        QVERIFY(in.mixedPort > 0 && in.controllerPort > 0 && in.mixedPort != in.controllerPort);
        const QString path = m_dir.filePath(QStringLiteral("run.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ProtocolEngine::buildSingBoxConfigJson(in).toUtf8());
        file.close();

        QProcess core;
        core.setProcessChannelMode(QProcess::MergedChannels);
        core.start(QStringLiteral(TARN_SING_BOX), {QStringLiteral("run"), QStringLiteral("-c"), path});
        QVERIFY(core.waitForStarted(10000));
        const auto stop = qScopeGuard([&core] {
            core.kill();
            core.waitForFinished(5000);
        });
        // The core reports its start on its log; wait for that line, bounded.
        QByteArray log;
        QElapsedTimer clock;
        clock.start();
        while (!log.contains("sing-box started") && clock.elapsed() < 15000 &&
               core.state() == QProcess::Running) {
            if (core.waitForReadyRead(500))
                log += core.readAll();
        }
        QVERIFY2(log.contains("sing-box started"), log.constData());

        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        QCOMPARE(controllerStatus(network, in.controllerPort, {}), 401);
        QCOMPARE(controllerStatus(network, in.controllerPort, "not-the-secret"), 401);
        QCOMPARE(controllerStatus(network, in.controllerPort, in.controllerSecret.toUtf8()), 200);
    }
};

QTEST_GUILESS_MAIN(EnginesCoreTest)
#include "engines_core_test.moc"
