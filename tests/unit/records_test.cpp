/*
 * Checks how the model records are built from JSON and what they compute from it. Qt Test calls
 * the private slots in turn; a slot whose name ends in _data first fills a table, and its namesake
 * then runs once per row, fetching the columns by name. The conversion tests wrap one JSON
 * fragment under one key, pass the object to a record's fromJson and compare the resulting field,
 * so the other keys stay missing. Later slots check defaults, derived values, rejected inputs and
 * a write-and-read cycle. The slots share no state, so their order does not matter.
 */
#include <QTest>

#include "models/bridge_settings.h"
#include "models/custom_rule_item.h"
#include "models/device_session.h"
#include "models/rule_group_config.h"
#include "models/user_account.h"
#include "models/vpn_line.h"

using namespace tarnvale;

namespace {

ordered_json parse(const char* text)
{
    // Malformed text throws here instead of yielding a value, so a typing slip in a literal
    // surfaces as an exception, not as a wrong comparison.
    return ordered_json::parse(text);
}

// `{"<key>": <value>}`, or `{}` when value is empty (the key is missing).
ordered_json withKey(const char* key, const QString& value)
{
    // The test is on the length of the JSON source text, not on the value it describes. A row
    // holding two quote characters is not empty, so it produces a key with an empty string; a row
    // with no characters produces no key at all.
    if (value.isEmpty())
        return ordered_json::object();
    // A braced pair whose first element is a string becomes an object member in this JSON library,
    // so the result is an object with one key, not an array.
    return ordered_json{{key, ordered_json::parse(value.toStdString())}};
}

} // namespace

class RecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void textKind_data()
    {
        // The first column holds JSON source text, which is why strings are written as raw
        // literals with their own quotes. Missing and null both lead to the default, while numbers
        // and booleans are turned into the text they have in JSON.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("missing") << ""
                                 << "AnyTLS";
        QTest::addRow("null") << "null"
                              << "AnyTLS";
        QTest::addRow("text") << R"("Trojan")"
                              << "Trojan";
        QTest::addRow("empty text is kept") << R"("")"
                                            << "";
        QTest::addRow("integer") << "8443"
                                 << "8443";
        QTest::addRow("negative") << "-7"
                                  << "-7";
        QTest::addRow("true") << "true"
                              << "true";
        QTest::addRow("false") << "false"
                               << "false";
        QTest::addRow("real") << "1.5"
                              << "1.5";
    }
    void textKind()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(VpnLine::fromJson(withKey("protocol", value)).protocol, expected);
    }

    void integerKind_data()
    {
        // A value counts as an integer when it is a JSON integer or a text made of digits with an
        // optional sign, and when it fits an int. Anything else silently gives the default: 2053.0
        // is a real number and falls back, although the text "2053" is accepted.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::addRow("missing") << "" << 443;
        QTest::addRow("null") << "null" << 443;
        QTest::addRow("integer") << "8443" << 8443;
        QTest::addRow("text digits") << R"("2053")" << 2053;
        QTest::addRow("text with sign") << R"("-3")" << -3;
        QTest::addRow("real with zero fraction") << "2053.0" << 443;
        QTest::addRow("real") << "8443.5" << 443;
        QTest::addRow("text with fraction") << R"("8443.0")" << 443;
        QTest::addRow("text with letters") << R"("84a43")" << 443;
        QTest::addRow("blank text") << R"("  ")" << 443;
        QTest::addRow("boolean") << "true" << 443;
        QTest::addRow("array") << "[8443]" << 443;
        // This number is 2^32 + 1. Cutting it down to 32 bits would give 1, so expecting 443
        // proves that the range is checked before narrowing.
        QTest::addRow("integer beyond int range") << "4294967297" << 443;
        QTest::addRow("text beyond int range") << R"("99999999999")" << 443;
    }
    void integerKind()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        QCOMPARE(VpnLine::fromJson(withKey("port", value)).port, expected);
        // The same table serves two records with different defaults. 443 doubles as the mark for
        // "fell back", so a blank text expects 443 for port and 7890 for lanPort, while 8443 is
        // expected in both. A row that supplies a real 443 would break this mapping.
        QCOMPARE(BridgeSettings::fromJson(withKey("lanPort", value)).lanPort,
                 expected == 443 ? 7890 : expected);
    }

    void flagKind_data()
    {
        // The default is true for the three fields tested, so the JSON literal false is the one
        // input here that changes the outcome. Zero and the text "false" are not converted; they
        // leave the flag on.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::addRow("missing") << "" << true;
        QTest::addRow("null") << "null" << true;
        QTest::addRow("false") << "false" << false;
        QTest::addRow("true") << "true" << true;
        QTest::addRow("zero") << "0" << true;
        QTest::addRow("text false") << R"("false")" << true;
        QTest::addRow("object") << "{}" << true;
    }
    void flagKind()
    {
        QFETCH(QString, value);
        QFETCH(bool, expected);
        QCOMPARE(VpnLine::fromJson(withKey("enabled", value)).enabled, expected);
        QCOMPARE(BridgeSettings::fromJson(withKey("lanShare", value)).lanShare, expected);
        QCOMPARE(RuleGroupConfig::fromJson(withKey("enabled", value)).enabled, expected);
    }

    void numberKinds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // When fails is true the expected column is not compared, and its 0.0 is just a filler to
        // complete the row.
        QTest::addColumn<bool>("fails");
        QTest::addColumn<double>("expected");
        QTest::addRow("usedGb missing") << "usedGb"
                                        << "" << false << 142.8;
        QTest::addRow("usedGb null") << "usedGb"
                                     << "null" << false << 142.8;
        QTest::addRow("usedGb integer") << "usedGb"
                                        << "12" << false << 12.0;
        QTest::addRow("usedGb real") << "usedGb"
                                     << "12.25" << false << 12.25;
        // Account numbers are stricter than ports: a missing or null value gives the default, but
        // a text or boolean throws, even if the text holds digits.
        QTest::addRow("usedGb text") << "usedGb"
                                     << R"("12")" << true << 0.0;
        QTest::addRow("usedGb boolean") << "usedGb"
                                        << "true" << true << 0.0;
        QTest::addRow("quotaGb text") << "quotaGb"
                                      << R"("500")" << true << 0.0;
        QTest::addRow("quotaGb missing") << "quotaGb"
                                         << "" << false << 500.0;
        // Fractions are cut toward zero, not rounded: 5.9 becomes 5 and -2.7 becomes -2, where
        // rounding would give 6 and -3.
        QTest::addRow("deviceLimit drops fraction") << "deviceLimit"
                                                    << "5.9" << false << 5.0;
        QTest::addRow("deviceLimit negative fraction") << "deviceLimit"
                                                       << "-2.7" << false << -2.0;
        QTest::addRow("deviceLimit null") << "deviceLimit"
                                          << "null" << false << 5.0;
        QTest::addRow("deviceLimit text") << "deviceLimit"
                                          << R"("3")" << true << 0.0;
        // 1e12 does not fit an int, so the conversion has to throw; it must not fall back to the
        // default of 5.
        QTest::addRow("deviceLimit beyond int range") << "deviceLimit"
                                                      << "1e12" << true << 0.0;
    }
    void numberKinds()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, fails);
        QFETCH(double, expected);
        // The temporary byte array lives until the end of this statement, which is long enough
        // because the JSON object keeps its own copy of the key.
        const ordered_json object = withKey(key.toUtf8().constData(), value);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserAccount::fromJson(object));
            return;
        }
        const UserAccount account = UserAccount::fromJson(object);
        // Any key other than the two named ones is read from deviceLimit. A row for a further
        // field needs its own branch here, or it would be compared with the wrong member.
        const double actual = key == u"usedGb"    ? account.usedGb
                              : key == u"quotaGb" ? account.quotaGb
                                                  : double(account.deviceLimit);
        QCOMPARE(actual, expected);
    }

    void mapKind_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // The order sni, alpn, insecure is not alphabetical, so a container that sorts its keys
        // would fail this row. The unquoted true also shows that the value stays a boolean.
        QTest::addRow("object keeps order and types") << R"({"sni":"a","alpn":["h2"],"insecure":true})"
                                                      << R"({"sni":"a","alpn":["h2"],"insecure":true})";
        QTest::addRow("missing") << ""
                                 << "{}";
        QTest::addRow("array") << "[1,2]"
                               << "{}";
        QTest::addRow("text") << R"("sni=a")"
                              << "{}";
        QTest::addRow("null") << "null"
                              << "{}";
    }
    void mapKind()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const VpnLine line = VpnLine::fromJson(withKey("params", value));
        QCOMPARE(QString::fromStdString(line.params.dump()), expected);
        // Input of the wrong kind has to end as an empty object, so code that looks up a parameter
        // can rely on params being one.
        QVERIFY(line.params.is_object());
    }

    void textListKind_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        // Entries are trimmed before the blank check, so three spaces are dropped as well as the
        // empty text. Five entries go in and three come out: "a.com", "3" and "b.net".
        QTest::addRow("trimmed, blanks dropped, numbers as digits")
            << R"(["  a.com ", "", "   ", 3, "b.net"])" << QStringList{"a.com", "3", "b.net"};
        QTest::addRow("plain text") << R"("a.com")" << QStringList{};
        QTest::addRow("object") << R"({"a":"b"})" << QStringList{};
        QTest::addRow("missing") << "" << QStringList{};
    }
    void textListKind()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        const RuleGroupConfig group = RuleGroupConfig::fromJson(withKey("domainSuffix", value));
        QCOMPARE(group.domainSuffix, expected);
        // The other lists of the group are empty because their keys are missing, so the total must
        // equal the length of this one list.
        QCOMPARE(group.totalRuleCount(), expected.size());
    }

    void emptyLineDefaults()
    {
        const VpnLine line = VpnLine::fromJson(ordered_json::object());
        QVERIFY(line.id.isEmpty() && line.name.isEmpty() && line.note.isEmpty() && line.host.isEmpty());
        QVERIFY(line.secret.isEmpty() && line.ovpnContent.isEmpty() && line.warning.isEmpty());
        QCOMPARE(line.protocol, "AnyTLS");
        QCOMPARE(line.scheme, "anytls");
        QCOMPARE(line.port, 443);
        // The default mask is four bullet characters, given by code point.
        QCOMPARE(line.credentialMask, QString(4, QChar(0x2022)));
        QCOMPARE(line.pingMs, 45);
        QVERIFY(line.enabled);
        QVERIFY(line.params.is_object() && line.params.empty());
        QVERIFY(!line.isOvpn());
    }

    void otherDefaults()
    {
        // The second argument supplies the email when the object has none.
        const UserAccount account = UserAccount::fromJson(ordered_json::object(), "someone@example.test");
        QCOMPARE(account.email, "someone@example.test");
        QCOMPARE(account.plan, "Pro 套餐");
        QCOMPARE(account.deviceLimit, 5);
        QCOMPARE(account.expiresAt, "2027-12-31");

        const BridgeSettings bridge = BridgeSettings::fromJson(ordered_json::object());
        QVERIFY(bridge.enabled && bridge.lanShare && bridge.lanGateway);
        QVERIFY(bridge.entryId.isEmpty() && bridge.exitId.isEmpty());

        // The type is stored in the case it was given, and the numeric pattern 7 becomes the text
        // "7".
        const CustomRuleItem rule = CustomRuleItem::fromJson(parse(R"({"type":"domain","pattern":7})"));
        QCOMPARE(rule.type, "domain");
        QCOMPARE(rule.pattern, "7");
        QCOMPARE(rule.action, "proxy");
        QCOMPARE(CustomRuleItem::fromJson(ordered_json::object()).type, "DOMAIN-SUFFIX");

        const RuleGroupConfig group = RuleGroupConfig::fromJson(ordered_json::object());
        QCOMPARE(group.action, "proxy");
        QCOMPARE(group.totalRuleCount(), 0);
        QCOMPARE(DeviceSession::fromJson(ordered_json::object(), {}).lastSeen, "当前在线");
    }

    void isOvpn_data()
    {
        // Either field is enough to make the line an OpenVPN one, but they are compared
        // differently: the protocol ignores case, while the scheme must be exactly lower-case
        // "openvpn".
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("expected");
        QTest::addRow("scheme openvpn") << "openvpn"
                                        << "Trojan" << true;
        QTest::addRow("protocol OpenVPN on anytls") << "anytls"
                                                    << "OpenVPN" << true;
        QTest::addRow("protocol in capitals") << "vless"
                                              << "OPENVPN" << true;
        QTest::addRow("scheme in capitals is not") << "OpenVPN"
                                                   << "VLESS" << false;
        QTest::addRow("neither") << "anytls"
                                 << "AnyTLS" << false;
    }
    void isOvpn()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, protocol);
        QFETCH(bool, expected);
        VpnLine line;
        line.scheme = scheme;
        line.protocol = protocol;
        QCOMPARE(line.isOvpn(), expected);
    }

    void accountDerived_data()
    {
        // What remains is quota minus use, held between 0 and 999999; the ratio is use divided by
        // quota, held between 0 and 1. With 600 used of 500, the difference -100 becomes 0 and the
        // ratio 1.2 becomes 1. A quota of zero or less gives 0 for both, which avoids a division
        // by zero.
        QTest::addColumn<double>("used");
        QTest::addColumn<double>("quota");
        QTest::addColumn<double>("remain");
        QTest::addColumn<double>("ratio");
        QTest::addRow("within quota") << 125.0 << 500.0 << 375.0 << 0.25;
        QTest::addRow("over quota") << 600.0 << 500.0 << 0.0 << 1.0;
        QTest::addRow("ratio clamps at one") << 750.0 << 500.0 << 0.0 << 1.0;
        QTest::addRow("zero quota") << 10.0 << 0.0 << 0.0 << 0.0;
        QTest::addRow("negative quota") << 0.0 << -5.0 << 0.0 << 0.0;
        QTest::addRow("negative use") << -50.0 << 100.0 << 150.0 << 0.0;
        QTest::addRow("remain clamps high") << 0.0 << 5e6 << 999999.0 << 0.0;
    }
    void accountDerived()
    {
        QFETCH(double, used);
        QFETCH(double, quota);
        QFETCH(double, remain);
        QFETCH(double, ratio);
        UserAccount account;
        account.usedGb = used;
        account.quotaGb = quota;
        QCOMPARE(account.remainGb(), remain);
        QCOMPARE(account.usageRatio(), ratio);
    }

    void deviceIsCurrent_data()
    {
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("currentName");
        QTest::addColumn<bool>("expected");
        QTest::addRow("same name") << "Desk"
                                   << "Desk" << true;
        QTest::addRow("different name") << "Desk"
                                        << "Laptop" << false;
        // Two empty names are equal, yet the result must be false: without a known current name, a
        // nameless device must not be marked as the current one.
        QTest::addRow("empty current name") << ""
                                            << "" << false;
        QTest::addRow("case differs") << "desk"
                                      << "Desk" << false;
    }
    void deviceIsCurrent()
    {
        QFETCH(QString, deviceName);
        QFETCH(QString, currentName);
        QFETCH(bool, expected);
        const ordered_json object{{"name", deviceName.toStdString()}, {"id", "d1"}};
        QCOMPARE(DeviceSession::fromJson(object, currentName).isCurrent, expected);
    }

    void nonObjectIsTypeError()
    {
        // A null at the top level is an error, unlike a null member, which gives the default in
        // the tests above. The empty array is listed because it could be mistaken for an empty
        // object.
        const ordered_json values[] = {parse("[]"), parse(R"("x")"), parse("null"), parse("3")};
        for (const auto& value : values) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, VpnLine::fromJson(value));
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserAccount::fromJson(value));
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, BridgeSettings::fromJson(value));
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, DeviceSession::fromJson(value, "a"));
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CustomRuleItem::fromJson(value));
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, RuleGroupConfig::fromJson(value));
        }
    }

    void lineJsonRoundTrip()
    {
        // The values differ from the defaults where the two could be confused, such as enabled
        // being false. The port is given as text on purpose, so that the output shows the
        // normalised form.
        const ordered_json source =
            parse(R"({"id":"l1","name":"N","note":"n","protocol":"TUIC","scheme":"tuic",
            "host":"h.example","port":"9443","secret":"u:p","ovpnContent":"","credentialMask":"u:••••",
            "pingMs":12,"enabled":false,"warning":"w","params":{"sni":"s","alpn":["h3"]}})");
        const VpnLine line = VpnLine::fromJson(source);
        const ordered_json out = line.toJson();
        QStringList keys;
        for (auto it = out.begin(); it != out.end(); ++it)
            keys << QString::fromStdString(it.key());
        // This comparison also guards the lookups below: it leaves the test on a mismatch, and
        // indexing a const JSON object by a key it lacks is undefined.
        QCOMPARE(keys,
                 QStringList({"id", "name", "note", "protocol", "scheme", "host", "port", "secret",
                              "ovpnContent", "credentialMask", "pingMs", "enabled", "warning", "params"}));
        QVERIFY(out["port"] == 9443);
        QVERIFY(out["enabled"] == false);
        QVERIFY(out["credentialMask"] == "u:••••");
        // The source is not compared with the output directly, because the port changes from text
        // to number. What must hold is that reading the output and writing it again changes
        // nothing.
        QCOMPARE(VpnLine::fromJson(out).toJson().dump(), out.dump());
        const QVariantMap params = line.paramsMap();
        QCOMPARE(params.value("sni").toString(), "s");
        QCOMPARE(params.value("alpn").toStringList(), QStringList{"h3"});
    }
};

// Provides a main function with a core application and no GUI. The moc file included after it is
// needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(RecordsTest)
#include "records_test.moc"
