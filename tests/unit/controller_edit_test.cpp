// Editing commands, the connect refusals and the keep-alive switch, all without a running tunnel: what
// each command changes, what it refuses, and that refused input leaves the state as it was.

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/protocol_engine.h"
#include "core/routing_rules_engine.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

// Drives TarnController through its commands and checks the resulting state, the last message and
// how often the changed signal fires. Most cases make a fresh controller, attach a spy, run the
// command and compare; refused commands are also held against a Snapshot taken beforehand.
// initTestCase must come first, because it redirects the home folder and replaces the process-wide
// deployment settings. Coroutine commands are run to their end with QCoro::waitFor, and the
// connect attempts stop at the missing credentials, so no tunnel comes up.
QStringList lineIds(const TarnController& c)
{
    QStringList out;
    for (const VpnLine& l : c.lines())
        out << l.id;
    return out;
}

QStringList ruleIds(const TarnController& c)
{
    QStringList out;
    for (const CustomRuleItem& r : c.customRules())
        out << r.id;
    return out;
}

// Builds a line with a loopback address and a fixed port, so tests vary only the parts they look
// at. The secret matters most, since connect refuses a line whose secret is blank.
VpnLine line(const char* id, const char* name, const char* secret, int pingMs = 50)
{
    VpnLine l;
    l.id = QString::fromUtf8(id);
    l.name = QString::fromUtf8(name);
    l.scheme = QStringLiteral("trojan");
    l.protocol = QStringLiteral("Trojan");
    l.host = QStringLiteral("127.0.0.1");
    l.port = 9;
    l.secret = QString::fromUtf8(secret);
    l.pingMs = pingMs;
    return l;
}

// Everything a command could touch, to compare before and after a refused command.
struct Snapshot
{
    // Only the ids are kept, in list order: an added, removed or moved line shows up, a name or
    // note edited in place does not.
    QStringList lines;
    QStringList rules;
    QString activeLineId;
    bool bridgeEnabled;
    QString entryId;
    QString exitId;
    int lanPort;
    // Kept beside lanPort because setLanPort moves both values; a refused port must leave both
    // alone.
    int localPort;
    QString routeMode;
    QString finalAction;

    // The values are matched to the members by position, so a new member needs its value at the
    // same place in this list.
    static Snapshot of(const TarnController& c)
    {
        return {lineIds(c),         ruleIds(c),        c.activeLineId(),   c.bridge().enabled,
                c.bridge().entryId, c.bridge().exitId, c.bridge().lanPort, c.localPort(),
                c.routeMode(),      c.finalAction()};
    }
    // The default comparison covers each member, so one added later is compared without further
    // work here.
    bool operator==(const Snapshot&) const = default;
};

} // namespace

class ControllerEditTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, because HOME points into it for all the tests.
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // setKeepAliveEnabled writes the preferences file under the home folder.
        qputenv("HOME", m_home.path().toUtf8());
        // The settings come from a file beside the test binary; if it can't be read, the error
        // text is shown and no test runs.
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings settings = loaded.settings;
        // Heartbeats after a disconnect must not reach a backend that happens to run on this machine.
        settings.apiBase = QStringLiteral("http://127.0.0.1:9");
        DeploymentSettings::setCurrent(settings);
    }

    // An empty error column marks text that must be accepted; otherwise it holds the exact message
    // expected, and newName is not looked at.
    void importLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("newName");
        QTest::addRow("trojan link") << "trojan://pw@127.0.0.1:8443#Home"
                                     << ""
                                     << ""
                                     << "Home";
        QTest::addRow("given name wins") << "hy2://pw@127.0.0.1:8443#Fast"
                                         << "Mine"
                                         << ""
                                         << "Mine";
        // A profile carries no display name, so one is made from the host in its remote line plus
        // ".ovpn".
        QTest::addRow("openvpn profile") << "client\nremote vpn.example.org 1194\n<ca>\n</ca>"
                                         << ""
                                         << ""
                                         << "vpn.example.org.ovpn";
        QTest::addRow("empty") << ""
                               << ""
                               << "请输入线路链接或选择 .ovpn 证书文件"
                               << "";
        // Text made only of white space counts as empty, even though a name is given.
        QTest::addRow("blanks only") << "  \n\t "
                                     << "x"
                                     << "请输入线路链接或选择 .ovpn 证书文件"
                                     << "";
        QTest::addRow("no host") << "just some words"
                                 << ""
                                 << "无法识别链接格式，请检查协议头与服务器地址"
                                 << "";
        // The scheme is matched and reported in lower case, so FTP comes back as ftp.
        QTest::addRow("unknown scheme") << "FTP://user@host.example:21"
                                        << ""
                                        << "暂不支持协议: ftp"
                                        << "";
        // The text is still recognised as a profile, so the message names the missing remote line
        // instead of calling it an unreadable link.
        QTest::addRow("profile without remote") << "client\ndev tun\n"
                                                << ""
                                                << ".ovpn 证书缺少 remote <服务器> <端口> 配置"
                                                << "";
    }
    void importLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QFETCH(QString, newName);
        TarnController c;
        const Snapshot before = Snapshot::of(c);
        // The exit line in effect is kept separately, because Snapshot holds the configured ids
        // and not the line they resolve to.
        const VpnLine exitBefore = c.activeExitLine();
        QSignalSpy changed(&c, &TarnController::changed);

        const std::optional<QString> result = c.importLine(text, name);
        if (!error.isEmpty()) {
            QCOMPARE(result.value_or(QString()), error);
            // The same text goes in again through the QML variant, which must give the same
            // message; the checks below then cover both calls.
            QCOMPARE(c.importLineQml(text, name), error);
            QVERIFY(Snapshot::of(c) == before);
            QCOMPARE(changed.count(), 0);
            return;
        }
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.lines().size(), before.lines.size() + 1);
        // New lines go to the front. The next check drops that first id and expects the earlier
        // lines unchanged and in their old order.
        QCOMPARE(c.lines().first().name, newName);
        QCOMPARE(lineIds(c).mid(1), before.lines);
        // The new line does not become the active one.
        QCOMPARE(c.activeLineId(), before.activeLineId);
        QCOMPARE(c.activeExitLine().id, exitBefore.id);
        QCOMPARE(c.state(), TunnelState::disconnected);
    }

    // Imports the same link twice in a row: an id built only from the link text, or only from a
    // coarse clock, could come out equal, and commands that look lines up by id would then hit the
    // wrong one.
    void importedLinesGetDistinctIds()
    {
        TarnController c;
        QVERIFY(!c.importLine("trojan://pw@127.0.0.1:1#a", {}));
        QVERIFY(!c.importLine("trojan://pw@127.0.0.1:1#a", {}));
        QVERIFY(c.lines().at(0).id != c.lines().at(1).id);
    }

    void updateLineMeta()
    {
        TarnController c;
        // Two lines share the id b and the first of them is disabled, so one call shows both that
        // disabled lines are found and that the search stops at the first match.
        QList<VpnLine> lines{line("a", "A", "s"), line("b", "B", "s"), line("b", "B2", "s")};
        lines[1].enabled = false;
        c.setLines(lines);
        QSignalSpy changed(&c, &TarnController::changed);

        // Disabled lines are edited too; the texts are stored as given; only the first match changes.
        c.updateLineMeta("b", "  New name ", "");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.lines().at(1).name, QStringLiteral("  New name "));
        QCOMPARE(c.lines().at(1).note, QString());
        QCOMPARE(c.lines().at(2).name, QStringLiteral("B2"));

        // An unknown id changes nothing and sends no notification, so the count stays at 1.
        // Removing an unknown rule behaves differently and does notify.
        c.updateLineMeta("missing", "x", "y");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(lineIds(c), (QStringList{"a", "b", "b"}));
    }

    void addCustomRule_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("storedPattern");
        QTest::addColumn<QString>("storedNote");
        QTest::addRow("plain") << "example.org"
                               << "n"
                               << ""
                               << "example.org"
                               << "n";
        QTest::addRow("trimmed") << "  example.org \t"
                                 << "  note  "
                                 << ""
                                 << "example.org"
                                 << "note";
        // An empty pattern is refused; the row below shows that trimming comes first, so blanks,
        // tabs and line breaks count as empty too.
        QTest::addRow("empty") << ""
                               << "n"
                               << "请输入域名、关键字、IP 网段或端口"
                               << ""
                               << "";
        QTest::addRow("blanks only") << " \t\n "
                                     << "n"
                                     << "请输入域名、关键字、IP 网段或端口"
                                     << ""
                                     << "";
    }
    void addCustomRule()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, note);
        QFETCH(QString, error);
        QFETCH(QString, storedPattern);
        QFETCH(QString, storedNote);
        TarnController c;
        const Snapshot before = Snapshot::of(c);
        QSignalSpy changed(&c, &TarnController::changed);

        const std::optional<QString> result = c.addCustomRule("DOMAIN-SUFFIX", pattern, "weird-action", note);
        // As in importLine, a filled error column means the command must refuse and leave state
        // and signal count untouched.
        if (!error.isEmpty()) {
            QCOMPARE(result.value_or(QString()), error);
            QVERIFY(Snapshot::of(c) == before);
            QCOMPARE(changed.count(), 0);
            return;
        }
        QVERIFY(!result);
        QCOMPARE(changed.count(), 1);
        // A new rule goes to the front of the list, ahead of those the controller already had.
        const CustomRuleItem& rule = c.customRules().first();
        QCOMPARE(c.customRules().size(), before.rules.size() + 1);
        QCOMPARE(rule.pattern, storedPattern);
        QCOMPARE(rule.note, storedNote);
        // Type and action are stored without validation.
        QCOMPARE(rule.action, QStringLiteral("weird-action"));
        QVERIFY(rule.id.startsWith("cr_"));
        bool numeric = false;
        // The id is "cr_" followed by a time in milliseconds; skipping three characters leaves the
        // number. The minute of tolerance below allows for a slow run.
        const qint64 stamp = rule.id.mid(3).toLongLong(&numeric);
        QVERIFY(numeric);
        QVERIFY(qAbs(stamp - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }

    // Adds rules faster than a millisecond clock is sure to advance, so their ids must differ by
    // more than the time alone. Equal ids would make one removal take several rules.
    void rulesAddedTogetherAreRemovedOneByOne()
    {
        TarnController c;
        // The rules a new controller starts with; they have to come through unchanged behind the
        // added ones.
        const QStringList demo = ruleIds(c);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!c.addCustomRule("DOMAIN", QStringLiteral("r%1.example").arg(i), "proxy", {}));
        const QStringList ids = ruleIds(c);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        QCOMPARE(c.customRules().first().pattern, QStringLiteral("r4.example"));

        QSignalSpy changed(&c, &TarnController::changed);
        // The newest rule is first, so the order is r4, r3, r2, r1, r0 and index 2 is r2.example.
        c.removeCustomRule(ids.at(2));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.customRules().size(), ids.size() - 1);
        QVERIFY(!ruleIds(c).contains(ids.at(2)));

        // An unknown id still notifies and removes nothing.
        c.removeCustomRule("cr_none");
        QCOMPARE(changed.count(), 2);
        QCOMPARE(c.customRules().size(), ids.size() - 1);
        // Five rules were added and one removed, so the original ones begin at index 4.
        QCOMPARE(ruleIds(c).mid(4), demo);
    }

    // Removal takes out all rules with the given id, not just the first. The duplicates are loaded
    // as a finished state, since addCustomRule gives each rule its own id.
    void removeCustomRuleTakesEveryMatch()
    {
        TarnController c;
        SingBoxConfigInputs state;
        // Copies the controller's lines, bridge and groups so that loading the state leaves these
        // as they were and puts in the new rule list.
        state.lines = c.lines();
        state.activeLineId = c.activeLineId();
        state.bridge = c.bridge();
        state.groups = c.groups();
        CustomRuleItem twin;
        twin.id = QStringLiteral("cr_7");
        twin.pattern = QStringLiteral("a.example");
        // The twins sit on both sides of an existing rule, so a removal that stops at the first
        // match leaves two rules instead of one.
        state.customRules = {twin, c.customRules().first(), twin};
        c.loadConfigState(state);
        c.removeCustomRule("cr_7");
        QCOMPARE(c.customRules().size(), 1);
    }

    void routingSetters()
    {
        TarnController c;
        QVERIFY(!c.groups().isEmpty());
        QSignalSpy changed(&c, &TarnController::changed);
        const QString groupId = c.groups().at(1).id;

        c.setRuleGroupAction(groupId, "reject");
        QCOMPARE(c.groups().at(1).action, QStringLiteral("reject"));
        QCOMPARE(changed.count(), 1);
        // An unknown group id still notifies, just as an unknown rule id does in removeCustomRule.
        c.setRuleGroupAction("no_such_group", "direct");
        QCOMPARE(changed.count(), 2);

        // The same fallback action still notifies; the same route mode does not.
        c.setFinalFallbackAction(c.finalAction());
        QCOMPARE(changed.count(), 3);
        c.setFinalFallbackAction("direct");
        QCOMPARE(c.finalAction(), QStringLiteral("direct"));
        QCOMPARE(changed.count(), 4);
        c.setRouteMode(c.routeMode());
        QCOMPARE(changed.count(), 4);
        // Relies on "global" not being the starting mode, because setting the current mode again
        // sends no signal.
        c.setRouteMode("global");
        QCOMPARE(c.routeMode(), QStringLiteral("global"));
        QCOMPARE(changed.count(), 5);
    }

    void routingTesterSeesCurrentRules()
    {
        TarnController c;
        const QString target = QStringLiteral("www.tester-only.example");
        // Read before the rule exists, so that the check further down can show that "reject" comes
        // from the new rule and not from the defaults.
        const QString before = c.testRoutingTarget(target).action;
        QVERIFY(!c.addCustomRule("DOMAIN-SUFFIX", "tester-only.example", "reject", {}));
        // The suffix rule for tester-only.example also matches the www host below it, and it
        // applies to the next test call without a reconnect.
        QCOMPARE(c.testRoutingTarget(target).action, QStringLiteral("reject"));
        QVERIFY(before != QStringLiteral("reject"));
        // The QML variant packs the same answer into a map, with a reason that must not be empty.
        const QVariantMap qml = c.testRoutingTargetQml(target);
        QCOMPARE(qml.value("action").toString(), QStringLiteral("reject"));
        QVERIFY(!qml.value("reason").toString().isEmpty());
    }

    // The accepted range is 1024 to 65535 with both ends included, so each limit is tried along
    // with its neighbour outside: 1023 and 65536 are refused.
    void setLanPort_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("1023") << 1023 << false;
        QTest::addRow("1024") << 1024 << true;
        QTest::addRow("20000") << 20000 << true;
        QTest::addRow("65535") << 65535 << true;
        QTest::addRow("65536") << 65536 << false;
        QTest::addRow("0") << 0 << false;
        QTest::addRow("negative") << -7890 << false;
    }
    void setLanPort()
    {
        QFETCH(int, port);
        QFETCH(bool, accepted);
        TarnController c;
        const Snapshot before = Snapshot::of(c);
        QSignalSpy changed(&c, &TarnController::changed);
        c.setLanPort(port);
        if (!accepted) {
            QVERIFY(Snapshot::of(c) == before);
            QCOMPARE(changed.count(), 0);
            return;
        }
        QCOMPARE(c.bridge().lanPort, port);
        // The controller's local port follows the bridge's LAN port, and both move with a single
        // notification.
        QCOMPARE(c.localPort(), port);
        QCOMPARE(changed.count(), 1);
    }

    void bridgeAndLanFlags()
    {
        TarnController c;
        QSignalSpy changed(&c, &TarnController::changed);
        c.setBridgeEnabled(false);
        QVERIFY(!c.bridge().enabled);
        c.setLanShare(false);
        QVERIFY(!c.bridge().lanShare);
        c.setLanGateway(false);
        QVERIFY(!c.bridge().lanGateway);
        // Three setters, three notifications; the state check below shows that none of them starts
        // a connection.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(c.state(), TunnelState::disconnected);
    }

    // The entry and exit of a bridge must differ. The check comes before anything is stored, so a
    // refusal keeps the earlier pair.
    void applyBridgeSameLineRefused()
    {
        TarnController c;
        const Snapshot before = Snapshot::of(c);
        const auto result = QCoro::waitFor(c.applyBridge("builtin_7", "builtin_7"));
        QCOMPARE(result.value_or(QString()), QStringLiteral("中转线路和出口线路不能选同一条"));
        QVERIFY(Snapshot::of(c) == before);
    }

    void applyBridgeReturnsTheConnectReason()
    {
        // The built-in lines carry no credentials, so the connect that applyBridge runs refuses.
        TarnController c;
        // Switched off first, so that finding the bridge enabled at the end proves that
        // applyBridge turned it on.
        c.setBridgeEnabled(false);
        const auto result = QCoro::waitFor(c.applyBridge("builtin_4", "builtin_7"));
        QCOMPARE(result.value_or(QString()),
                 QStringLiteral("连接失败：BWH-DC9-AnyTLS 缺少节点凭据，请同步后台或导入新线路"));
        // The reason is both returned to the caller and kept as the last message, in the same
        // words.
        QCOMPARE(result.value_or(QString()), c.lastMessage());
        // Unlike the same-line refusal, a failed connect does not undo the choice: the bridge
        // stays on with the new pair.
        QVERIFY(c.bridge().enabled);
        QCOMPARE(c.bridge().entryId, QStringLiteral("builtin_4"));
        QCOMPARE(c.bridge().exitId, QStringLiteral("builtin_7"));
    }

    void connectRefusals_data()
    {
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<QString>("exitSecret");
        QTest::addColumn<QString>("entrySecret");
        QTest::addColumn<QString>("message");
        QTest::addRow("exit without secret") << false << ""
                                             << "s"
                                             << "连接失败：Exit 缺少节点凭据，请同步后台或导入新线路";
        // A secret made of blanks counts as missing.
        QTest::addRow("exit secret of blanks") << false << "  \t"
                                               << "s"
                                               << "连接失败：Exit 缺少节点凭据，请同步后台或导入新线路";
        // The exit is checked before the entry, so only the exit is named when both lack a secret.
        QTest::addRow("bridge, both missing: exit named")
            << true << ""
            << ""
            << "连接失败：Exit 缺少节点凭据，请同步后台或导入新线路";
        QTest::addRow("bridge, entry missing") << true << "s"
                                               << " "
                                               << "连接失败：中转节点 Entry 缺少凭据";
    }
    void connectRefusals()
    {
        QFETCH(bool, bridge);
        QFETCH(QString, exitSecret);
        QFETCH(QString, entrySecret);
        QFETCH(QString, message);
        TarnController c;
        SingBoxConfigInputs state;
        VpnLine exitLine = line("x", "Exit", "");
        exitLine.secret = exitSecret;
        VpnLine entryLine = line("e", "Entry", "");
        entryLine.secret = entrySecret;
        // The exit line is placed second, so a lookup that simply fell back to the first line
        // would name Entry and fail the message check.
        state.lines = {entryLine, exitLine};
        // The same line is both the active line and the bridge's exit, so the rows expect the same
        // exit name with the bridge on or off.
        state.activeLineId = QStringLiteral("x");
        state.bridge.enabled = bridge;
        state.bridge.entryId = QStringLiteral("e");
        state.bridge.exitId = QStringLiteral("x");
        state.groups = c.groups();
        c.loadConfigState(state);
        QSignalSpy changed(&c, &TarnController::changed);

        QCOMPARE(QCoro::waitFor(c.connect()), false);
        QCOMPARE(c.lastMessage(), message);
        QCOMPARE(c.state(), TunnelState::disconnected);
        QCOMPARE(changed.count(), 1);
        // A refused attempt must leave nothing running: no attempt in flight, no clock or watchdog
        // timer, and no wish to stay connected.
        QVERIFY(!c.connectInFlight());
        QVERIFY(!c.clockTimer());
        QVERIFY(!c.watchdogTimer());
        QVERIFY(!c.stayConnected());
        // The one-button toggle takes the same path.
        QCOMPARE(QCoro::waitFor(c.toggleTunnel()), false);
        QCOMPARE(c.lastMessage(), message);
    }

    // Walks through the three ways a picked line is applied. The steps build on one another in one
    // controller, and each connect fails for lack of credentials, so only the stored choice is
    // compared.
    void connectToLineChoosesTheLine()
    {
        TarnController c;
        QVERIFY(c.bridge().enabled);
        const QString entry = c.bridge().entryId;

        // Another line with the bridge on becomes the new exit.
        QVERIFY(!QCoro::waitFor(c.connectToLine("builtin_5")));
        QVERIFY(c.bridge().enabled);
        QCOMPARE(c.bridge().exitId, QStringLiteral("builtin_5"));
        QCOMPARE(c.activeExitLine().id, QStringLiteral("builtin_5"));

        // The entry line itself switches the bridge off and is used directly.
        QVERIFY(!QCoro::waitFor(c.connectToLine(entry)));
        QVERIFY(!c.bridge().enabled);
        QCOMPARE(c.activeLineId(), entry);
        QCOMPARE(c.activeExitLine().id, entry);

        // With the bridge off the line becomes the active line.
        QVERIFY(!QCoro::waitFor(c.connectToLine("builtin_2")));
        QCOMPARE(c.activeLineId(), QStringLiteral("builtin_2"));
        // The exit chosen in the first step is kept while the bridge is off; only the active line
        // changes.
        QCOMPARE(c.bridge().exitId, QStringLiteral("builtin_5"));
    }

    // selectLine applies a choice by the same rules as connectToLine but stops there. The empty
    // last message shows that no connect was tried, since a refused one would have left its
    // reason.
    void selectLineNotifiesAndConnectsNothing()
    {
        TarnController c;
        QVERIFY(c.bridge().enabled);
        QSignalSpy changed(&c, &TarnController::changed);
        c.selectLine("builtin_5");
        QCOMPARE(c.bridge().exitId, QStringLiteral("builtin_5"));
        c.selectLine(c.bridge().entryId);
        QVERIFY(!c.bridge().enabled);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(c.state(), TunnelState::disconnected);
        QVERIFY(c.lastMessage().isEmpty());
    }

    // Disconnecting with no tunnel up is not an error: it sets the usual message and notifies
    // once.
    void disconnectWhileIdle()
    {
        TarnController c;
        QSignalSpy changed(&c, &TarnController::changed);
        QCoro::waitFor(c.disconnect());
        QCOMPARE(c.lastMessage(), QStringLiteral("已断开连接，系统网络已恢复"));
        QCOMPARE(c.state(), TunnelState::disconnected);
        QCOMPARE(changed.count(), 1);
        // The tray text includes the version, so this literal has to change along with it.
        QCOMPARE(c.traySummary(), QStringLiteral("Tarnvale v1.4.0 · 未连接（点击可一键开启）"));
    }

    void keepAliveSwitchWhileDisconnected()
    {
        TarnController c;
        QSignalSpy changed(&c, &TarnController::changed);
        c.setKeepAliveEnabled(false);
        QVERIFY(!c.keepAliveEnabled());
        QVERIFY(!c.watchdogTimer());
        QCOMPARE(changed.count(), 1);
        // The switch is stored: a fresh controller reads it back.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(TarnController::prefsFile()), 2000);
        TarnController fresh;
        // Loading the preferences is a coroutine, so it must finish before the switch is read.
        QCoro::waitFor(fresh.loadLocalPrefs());
        QVERIFY(!fresh.keepAliveEnabled());

        // Switching on while disconnected starts no watchdog, and no pass runs.
        c.setKeepAliveEnabled(true);
        QVERIFY(!c.watchdogTimer());
        // Calls the pass directly instead of waiting for a timer; while disconnected it must
        // return without touching any counter.
        QCoro::waitFor(c.runKeepAlivePatrolOnce());
        QCOMPARE(c.keepAliveCount(), 0);
        QCOMPARE(c.failStreak(), 0);
        QCOMPARE(c.healCount(), 0);
    }

    void tvMode()
    {
        TarnController c;
        QSignalSpy changed(&c, &TarnController::changed);
        c.setTvMode(true);
        QVERIFY(c.tvMode());
        c.setTvMode(false);
        QVERIFY(!c.tvMode());
        // After TV mode is left, no pairing poll timer may remain.
        QVERIFY(!c.pairPollTimer());
        QCOMPARE(changed.count(), 2);
    }

    // With no window host attached, both calls must still finish. The single notification and the
    // remaining message belong to hiding; minimising adds neither.
    void hideToStatusBarWithoutHost()
    {
        TarnController c;
        QSignalSpy changed(&c, &TarnController::changed);
        QCoro::waitFor(c.hideToStatusBar());
        QCoro::waitFor(c.minimizeWindow());
        QCOMPARE(c.lastMessage(), QStringLiteral("已收起到系统状态栏，隧道后台持续运行"));
        QCOMPARE(changed.count(), 1);
    }

    void readOvpnFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("office.ovpn");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("client\nremote vpn.example.org 1194\n");
        // Closing writes out the buffered text, so the controller reads the complete file.
        file.close();
        TarnController c;
        // The name is the file name without its folder, and the content comes back unchanged.
        const QVariantMap choice = c.readOvpnFileQml(path).toMap();
        QCOMPARE(choice.value("name").toString(), QStringLiteral("office.ovpn"));
        QCOMPARE(choice.value("content").toString(), QStringLiteral("client\nremote vpn.example.org 1194\n"));
        // A file that can't be read gives an invalid QVariant, which QML sees as undefined, rather
        // than a map with empty fields.
        QVERIFY(!c.readOvpnFileQml(dir.filePath("missing.ovpn")).isValid());
    }
};

QTEST_GUILESS_MAIN(ControllerEditTest)
#include "controller_edit_test.moc"
