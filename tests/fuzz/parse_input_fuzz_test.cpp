// Bounded random-input test of the import: mutated share links, link lists and profiles never crash the
// splitter or the parser, every failure carries one of the import's own messages, and every accepted line
// builds a valid configuration.

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include "core/link_text.h"
#include "core/protocol_engine.h"
#include "core/routing_rules_engine.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

// Whichever limit is reached first ends the run, so a slow machine tries fewer inputs instead of
// taking longer. randomTargets uses a quarter of both: 5000 rounds or 5000 ms.
constexpr int kIterations = 20000;
constexpr qint64 kTimeBudgetMs = 20000;
// A fixed seed gives the same sequence of inputs in each run, so a reported input number can be
// reached again. The time budget cuts the sequence short but does not change it. randomTargets
// adds one to get a different sequence.
constexpr quint32 kSeed = 0x7a4e5u;

// The seeds mix links and profiles the import should take with ones it has to refuse, such as the
// ss scheme or a port of 99999999999999. No seed may be empty, because mutate draws a start
// position below the length of a seed.
const QStringList kSeeds{
    "anytls://pw@a.example.net:8443?sni=s.example&fp=chrome&alpn=h2,http/1.1#AnyTLS",
    "HY2://p%40ss@[2001:db8::1]:443?insecure=1&peer=p.example#%E7%BE%8E%E5%9B%BD",
    "tuic://"
    "5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d:pass:x@t.example.net:29443?congestion_control=BBR&udp_relay_mode="
    "native",
    "vless://"
    "5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d@v.example.net:2053?security=tls&flow=xtls-rprx-vision&"
    "allowInsecure=1#ISP-AI",
    "vless://"
    "5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d@r.example.net:443?security=reality&pbk=oOVaAAIXAtL9xA7BF0O053N9_"
    "VkRuMsH6kePUZn2k1M&sid=0a1b"
    "&fp=chrome&flow=xtls-rprx-vision&spx=%2F",
    "vless://"
    "5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d@w.example.net?type=ws&path=%2Fws%3Fed%3D2048&host=cdn.example&"
    "security=tls&sni=cdn.example",
    "trojan://pw@g.example.net:443?type=grpc&serviceName=svc&mode=multi",
    "hy2://pw@xn--fsq.example:443,20000-50000/?obfs=salamander&obfs-password=op&sni=xn--fsq.example",
    "trojan://pw@t.example.net#dc9",
    "openvpn://alice@o.example.net",
    "client\ndev tun\nproto tcp\nremote vpn.example.net 1195\n<ca>\nMIIB\n</ca>\n",
    "REMOTE h 99999999999999",
    "ss://abc@h.example:1",
    // Several links in one text, and the same as a base64 blob.
    "trojan://pw@a.example:443#A\nhy2://pw@b.example:8443#B\n",
    "dHJvamFuOi8vcHdAYS5leGFtcGxlOjQ0MyNBCmh5MjovL3B3QGIuZXhhbXBsZTo4NDQzI0IK",
};

// Characters that mean something to a URL, a profile rule or a text conversion.
const QString kAlphabet =
    QStringLiteral(":/@?#&=%[]+-._~ \t\n\r\\\"'<>,;0129aZ\u00e9\u7f8e\u2022\uffff\U0001F600");

// Applies one to six edits in a row, each on the result of the one before, so an input can drift
// far from its seed. The generator is passed by reference and moves on with each draw. Adding,
// removing or reordering a draw therefore changes all inputs that follow.
QString mutate(QRandomGenerator& rng, QString text)
{
    const int edits = 1 + int(rng.bounded(6));
    for (int e = 0; e < edits; ++e) {
        // The position may equal the length: for three characters it is 0 to 3. Inserts can
        // therefore append, while deleting or copying a span at the end does nothing.
        const qsizetype at = text.isEmpty() ? 0 : qsizetype(rng.bounded(int(text.size()) + 1));
        switch (rng.bounded(7)) {
        case 0: // insert an interesting character
            // This picks a single UTF-16 unit, so the emoji at the end of the alphabet, which
            // takes two, may go in as half a pair.
            text.insert(at, kAlphabet.at(rng.bounded(int(kAlphabet.size()))));
            break;
        case 1: // delete a span
            text.remove(at, 1 + rng.bounded(8));
            break;
        case 2: // replace with a random code unit, lone surrogates included
            // At the end of the text there is no unit to replace, and the edit is skipped.
            if (at < text.size())
                text[at] = QChar(char16_t(rng.bounded(0x10000)));
            break;
        case 3: // truncate
            // A position of 0 leaves an empty text, which later edits of the same call may fill
            // again.
            text.truncate(at);
            break;
        case 4: // splice in part of another seed
        {
            // The donor may be the seed that is being mutated. The start lies inside it and one to
            // twenty characters are asked for; mid stops at the end of the text.
            const QString& other = kSeeds.at(rng.bounded(int(kSeeds.size())));
            const qsizetype from = rng.bounded(int(other.size()));
            text.insert(at, other.mid(from, 1 + rng.bounded(20)));
            break;
        }
        case 5: // a stray percent escape
            // The first percent sign stays as it is and %1 becomes two hex digits, so 7 gives %07
            // and 255 gives %ff. Many such bytes are not valid UTF-8 on their own.
            text.insert(at, QStringLiteral("%%1").arg(rng.bounded(256), 2, 16, QLatin1Char('0')));
            break;
        default: // duplicate a span
            // The length is 0 to 11, so this edit sometimes leaves the text unchanged.
            text.insert(at, text.mid(at, rng.bounded(12)));
            break;
        }
    }
    return text;
}

// The import's own refusals: fixed texts, or a fixed lead naming what the core cannot honour.
bool isImportMessage(const QString& message)
{
    // These texts are compared whole, so they must match the parser's wording exactly. A new or
    // reworded refusal has to be entered here, or randomInputs fails when an input triggers it.
    static const QSet<QString> fixed{
        QStringLiteral("请输入线路链接或选择 .ovpn 证书文件"),
        QStringLiteral(".ovpn 证书缺少 remote <服务器> <端口> 配置"),
        QStringLiteral("无法识别链接格式，请检查协议头与服务器地址"),
        QStringLiteral("链接缺少密码"),
        QStringLiteral("链接缺少 UUID"),
        QStringLiteral("链接缺少 UUID 和密码"),
        QStringLiteral("UUID 格式无效"),
        QStringLiteral("REALITY 链接缺少公钥 (pbk)"),
        QStringLiteral("REALITY 公钥 (pbk) 格式无效"),
        QStringLiteral("REALITY short id (sid) 格式无效"),
        QStringLiteral("QUIC 传输需要 TLS"),
        QStringLiteral("混淆 salamander 缺少密码 (obfs-password)"),
        QStringLiteral("流控 xtls-rprx-vision 需要 TLS 或 REALITY"),
        QStringLiteral("流控 xtls-rprx-vision 只能用于 TCP 传输"),
        QStringLiteral("暂不支持 TUIC v4 令牌链接，请使用 UUID:密码 形式的 v5 链接"),
        QStringLiteral("暂不支持证书指纹固定 (pinSHA256)：内核只能固定公钥")};
    if (fixed.contains(message))
        return true;
    // These refusals end in a variable part, such as the port or the parameter name, so only the
    // lead is compared. The three leads stand for an unsupported feature, an invalid port and a
    // repeated parameter.
    for (const char* lead : {"暂不支持", "端口无效: ", "链接参数重复: "}) {
        if (message.startsWith(QString::fromUtf8(lead)))
            return true;
    }
    return false;
}

} // namespace

class ParseInputFuzzTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The settings are read from a file next to the test program and made current before
        // anything is parsed or built. A load error ends the test here, so the later tests do not
        // run on other settings.
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings::setCurrent(loaded.settings);
    }

    void randomInputs()
    {
        // Schemes as they must appear after the import. The seeds also use short and upper-case
        // forms such as HY2, which have to come out as hysteria2.
        static const QSet<QString> coreTypes{"anytls", "hysteria2", "tuic", "vless", "trojan", "openvpn"};
        QRandomGenerator rng(kSeed);
        QElapsedTimer clock;
        clock.start();
        // Ids must differ over the whole run, even when two inputs lead to the same server.
        QSet<QString> ids;
        int accepted = 0;
        int rejected = 0;
        int i = 0;
        for (; i < kIterations && clock.elapsed() < kTimeBudgetMs; ++i) {
            const QString text = mutate(rng, kSeeds.at(rng.bounded(int(kSeeds.size()))));
            const QStringList items = splitLinkText(text);
            // If the splitter finds nothing, the raw text goes to the parser, so the parser also
            // meets input the splitter gave up on. Otherwise one of the items is picked at random.
            const QString input = items.isEmpty() ? text : items.at(rng.bounded(int(items.size())));
            // The input is filled in last because a mutated text can itself contain something like
            // %1, which a later arg call would replace.
            const auto context = [&] { return QStringLiteral("input #%1: %2").arg(i).arg(input); };
            for (const QString& item : items) {
                QVERIFY2(!item.isEmpty() && item == item.trimmed(), qPrintable(context()));
                // A text that yields several items must be cut at the line breaks. A single item
                // may keep them, since an OpenVPN profile is one line entry written over many
                // lines of text.
                QVERIFY2(items.size() == 1 || !item.contains(u'\n'), qPrintable(context()));
            }
            try {
                const VpnLine line = ProtocolEngine::parseInput(input, {});
                ++accepted;
                QVERIFY2(coreTypes.contains(line.scheme), qPrintable(context()));
                QVERIFY2(!line.host.isEmpty(), qPrintable(context()));
                QVERIFY2(line.port >= 1 && line.port <= 65535, qPrintable(context()));
                QVERIFY2(!ids.contains(line.id), qPrintable(context()));
                ids.insert(line.id);
                // Whatever was accepted must become a document the core can read as JSON.
                SingBoxConfigInputs in;
                // Only the line and the proxy port are set. The other inputs keep their defaults,
                // so the builder must cope without a named active line.
                in.lines = {line};
                in.mixedPort = 7890;
                const std::string text = ProtocolEngine::buildSingBoxConfigJson(in).toStdString();
                // accept checks the syntax without building a document and reports a mistake as
                // false, not as an exception.
                QVERIFY2(ordered_json::accept(text), qPrintable(context()));
            } catch (const FormatError& e) {
                // A refusal is a normal outcome here, but it must carry a message from the known
                // set. Another standard exception means that something inside the import escaped,
                // and fails the test below.
                ++rejected;
                QVERIFY2(isImportMessage(e.message()), qPrintable(e.message() + u' ' + context()));
            } catch (const std::exception& e) {
                // Both texts are filled in by one call, so percent signs in the input cannot be
                // taken for a place marker.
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
        // Mutated links serve as routing targets here. Whatever the text, the evaluation has to
        // return an action and a reason. The one custom rule is an address range, so arbitrary
        // text is evaluated with an IP rule in place.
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
