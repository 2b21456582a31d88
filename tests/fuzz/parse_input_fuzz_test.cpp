// Bounded random-input test of the import: mutated share links and profiles never crash the parser, every
// failure carries one of the import's own messages, and every accepted line builds a valid configuration.

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include "core/protocol_engine.h"
#include "core/routing_rules_engine.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

constexpr int kIterations = 20000;
constexpr qint64 kTimeBudgetMs = 20000;
constexpr quint32 kSeed = 0x7a4e5u;

const QStringList kSeeds{
    "anytls://pw@a.example.net:8443?sni=s.example&fp=chrome&alpn=h2,http/1.1#AnyTLS",
    "HY2://p%40ss@[2001:db8::1]:443?insecure=1&peer=p.example#%E7%BE%8E%E5%9B%BD",
    "tuic://uuid:pass:x@t.example.net:29443?congestion_control=bbr&udp_relay_mode=native",
    "vless://uuid@v.example.net:2053?flow=xtls-rprx-vision&allowInsecure=1#ISP-AI",
    "trojan://pw@t.example.net#dc9",
    "openvpn://alice@o.example.net",
    "client\ndev tun\nproto tcp\nremote vpn.example.net 1195\n<ca>\nMIIB\n</ca>\n",
    "REMOTE h 99999999999999",
    "ss://abc@h.example:1",
};

// Characters that mean something to a URL, a profile rule or a text conversion.
const QString kAlphabet =
    QStringLiteral(":/@?#&=%[]+-._~ \t\n\r\\\"'<>,;0129aZ\u00e9\u7f8e\u2022\uffff\U0001F600");

QString mutate(QRandomGenerator& rng, QString text)
{
    const int edits = 1 + int(rng.bounded(6));
    for (int e = 0; e < edits; ++e) {
        const qsizetype at = text.isEmpty() ? 0 : qsizetype(rng.bounded(int(text.size()) + 1));
        switch (rng.bounded(7)) {
        case 0: // insert an interesting character
            text.insert(at, kAlphabet.at(rng.bounded(int(kAlphabet.size()))));
            break;
        case 1: // delete a span
            text.remove(at, 1 + rng.bounded(8));
            break;
        case 2: // replace with a random code unit, lone surrogates included
            if (at < text.size())
                text[at] = QChar(char16_t(rng.bounded(0x10000)));
            break;
        case 3: // truncate
            text.truncate(at);
            break;
        case 4: // splice in part of another seed
        {
            const QString& other = kSeeds.at(rng.bounded(int(kSeeds.size())));
            const qsizetype from = rng.bounded(int(other.size()));
            text.insert(at, other.mid(from, 1 + rng.bounded(20)));
            break;
        }
        case 5: // a stray percent escape
            text.insert(at, QStringLiteral("%%1").arg(rng.bounded(256), 2, 16, QLatin1Char('0')));
            break;
        default: // duplicate a span
            text.insert(at, text.mid(at, rng.bounded(12)));
            break;
        }
    }
    return text;
}

bool isTableMessage(const QString& message)
{
    static const QSet<QString> fixed{QStringLiteral("请输入线路链接或选择 .ovpn 证书文件"),
                                     QStringLiteral(".ovpn 证书缺少 remote <服务器> <端口> 配置"),
                                     QStringLiteral("无法识别链接格式，请检查协议头与服务器地址")};
    return fixed.contains(message) || message.startsWith(QStringLiteral("暂不支持协议: "));
}

} // namespace

class ParseInputFuzzTest : public QObject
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

    void randomInputs()
    {
        static const QSet<QString> coreTypes{"anytls", "hysteria2", "tuic", "vless", "trojan", "openvpn"};
        QRandomGenerator rng(kSeed);
        QElapsedTimer clock;
        clock.start();
        QSet<QString> ids;
        int accepted = 0;
        int rejected = 0;
        int i = 0;
        for (; i < kIterations && clock.elapsed() < kTimeBudgetMs; ++i) {
            const QString input = mutate(rng, kSeeds.at(rng.bounded(int(kSeeds.size()))));
            const auto context = [&] { return QStringLiteral("input #%1: %2").arg(i).arg(input); };
            try {
                const VpnLine line = ProtocolEngine::parseInput(input, {});
                ++accepted;
                QVERIFY2(coreTypes.contains(line.scheme), qPrintable(context()));
                QVERIFY2(!line.host.isEmpty(), qPrintable(context()));
                QVERIFY2(line.port >= 0, qPrintable(context()));
                QVERIFY2(!ids.contains(line.id), qPrintable(context()));
                ids.insert(line.id);
                // Whatever was accepted must become a document the core can read as JSON.
                SingBoxConfigInputs in;
                in.lines = {line};
                in.mixedPort = 7890;
                const std::string text = ProtocolEngine::buildSingBoxConfigJson(in).toStdString();
                QVERIFY2(ordered_json::accept(text), qPrintable(context()));
            } catch (const FormatError& e) {
                ++rejected;
                QVERIFY2(isTableMessage(e.message()), qPrintable(e.message() + u' ' + context()));
            } catch (const std::exception& e) {
                QFAIL(qPrintable(QStringLiteral("%1 threw %2").arg(context(), QString::fromUtf8(e.what()))));
            }
        }
        qInfo("%d inputs: %d accepted, %d rejected", i, accepted, rejected);
        // Both outcomes must actually be exercised, or the mutations are not reaching the parser.
        QVERIFY(accepted > 100);
        QVERIFY(rejected > 100);
    }

    void randomTargets()
    {
        const QList<RuleGroupConfig> groups = RoutingRulesEngine::defaultGroups();
        CustomRuleItem cidr;
        cidr.type = QStringLiteral("IP-CIDR");
        cidr.pattern = QStringLiteral("10.0.0.0/8");
        QRandomGenerator rng(kSeed + 1);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kIterations / 4 && clock.elapsed() < kTimeBudgetMs / 4; ++i) {
            const QString target = mutate(rng, kSeeds.at(rng.bounded(int(kSeeds.size()))));
            const RouteTestResult r = RoutingRulesEngine::evaluateTarget(
                {cidr}, QStringLiteral("proxy"), groups, target, QStringLiteral("rule"));
            QVERIFY2(!r.action.isEmpty() && !r.reason.isEmpty(), qPrintable(target));
        }
    }
};

QTEST_GUILESS_MAIN(ParseInputFuzzTest)
#include "parse_input_fuzz_test.moc"
