import QtQuick
import QtTest
import Tarnvale

ScreenTestCase {
    id: test
    name: "RulesScreen"

    Component {
        id: rulesScreen
        RulesScreen {}
    }

    function open(width) {
        return createScreen(rulesScreen, width || 1000, 900);
    }

    function runTester(screen, target) {
        const field = item(screen, "testInput");
        typeInto(field, target);
        keyClick(Qt.Key_Return);
        return item(screen, "testVerdict");
    }

    function test_verdictOnFirstDisplay() {
        const screen = open();
        compare(item(screen, "testInput").text, "chatgpt.com");
        const verdict = item(screen, "testVerdict");
        verify(verdict.text.startsWith("走代理 / 桥接出口 · 命中 "), verdict.text);
        verify(verdict.text.indexOf("AI 与大模型服务") > 0, verdict.text);
        sameColor(verdict.color, "#FF111827", "proxy verdict colour");
    }

    function test_verdict_data() {
        return [
            { tag: "custom reject rule", target: "ads.doubleclick.net", label: "直接拦截", color: "#FFB45309" },
            { tag: "domestic group", target: "www.taobao.com", label: "本地直连", color: "#FF4B5563" },
            { tag: "overseas group", target: "  YouTube.com ", label: "走代理 / 桥接出口", color: "#FF111827" },
            { tag: "private address", target: "192.168.31.20", label: "本地直连", color: "#FF4B5563" }
        ];
    }
    function test_verdict(row) {
        const screen = open();
        const verdict = runTester(screen, row.target);
        verify(verdict.text.startsWith(row.label + " · 命中 "), verdict.text);
        verify(verdict.text.length > (row.label + " · 命中 ").length, "the verdict names its rule");
        sameColor(verdict.color, row.color, "verdict colour");
        // The button runs the same tester; an empty input has its own verdict.
        typeInto(item(screen, "testInput"), "");
        tap(item(screen, "runTest"));
        compare(verdict.text, "走代理 / 桥接出口 · 命中 请输入域名或 IP");
    }

    function test_modeSwitch() {
        const screen = open();
        runTester(screen, "taobao.com");
        const verdict = item(screen, "testVerdict");
        verify(verdict.text.startsWith("本地直连"), verdict.text);
        compare(item(screen, "groupSectionTitle").text, "8 大精细场景规则组");

        tap(item(screen, "segment_global"));
        compare(fixture.controller.routeMode, "global");
        compare(lastToast, "已切换为：全局模式");
        // The tester ran again with the new mode.
        verify(verdict.text.startsWith("走代理 / 桥接出口"), verdict.text);
        compare(item(screen, "groupSectionTitle").text, "8 大精细场景规则组（切回规则模式即生效）");
        compare(item(screen, "modeDescription").text,
                "除局域网私有地址保留互通外，本机全部流量 100% 走当前代理或桥接出口");

        // Tapping the selected mode again still answers with its toast.
        tap(item(screen, "segment_global"));
        compare(toasts, ["已切换为：全局模式", "已切换为：全局模式"]);

        // Group actions can still be changed in global mode.
        tap(shown(item(screen, "groupRow_cn_direct"), "pill_reject"));
        compare(lastToast, "国内网站、视频、网银与局域网 已设为：拦截");

        tap(item(screen, "segment_rule"));
        compare(lastToast, "已切换为：规则模式");
        compare(item(screen, "modeDescription").text,
                "国内网站与局域网直连满速，海外 / AI / 4K 流媒体走代理，追踪广告直接拦截");
        verify(verdict.text.startsWith("直接拦截"), verdict.text);
    }

    function test_fallbackLink() {
        const screen = open();
        const link = item(screen, "fallbackLink");
        compare(link.text, "走代理出口 ▾");
        tap(link);
        compare(fixture.controller.finalAction, "direct");
        compare(lastToast, "兜底策略：白名单本地直连");
        compare(link.text, "走本地直连 ▾");

        // Any value other than proxy reads as direct, and a tap goes back to proxy.
        fixture.controller.setFinalFallbackAction("mystery");
        compare(link.text, "走本地直连 ▾");
        tap(link);
        compare(fixture.controller.finalAction, "proxy");
        compare(lastToast, "兜底策略：走代理出口");
        compare(link.text, "走代理出口 ▾");
    }

    function test_groupCountAndDetail_data() {
        return [{ tag: "desktop", width: 1000 }, { tag: "compact", width: 420 }];
    }
    function test_groupCountAndDetail(row) {
        const screen = open(row.width);
        const group = item(screen, "groupRow_social_im");
        // Two suffixes from the test deployment, the built-in keyword and six address ranges.
        compare(shown(group, "groupCount").text, "9");
        compare(shown(group, "groupCountTail").text, " 条明细 ▾");
        verify(!item(group, "groupDetail").visible);

        const name = row.width >= 680 ? item(group, "groupName") : shown(group, "groupCount");
        tap(name);
        verify(item(group, "groupDetail").visible);
        compare(shown(group, "groupCountTail").text, " 条明细 ▴");
        compare(item(group, "groupDetailText").text,
                ".t.me   .telegram.org   关键字:telegram   91.108.4.0/22   91.108.8.0/22   91.108.12.0/22   "
                + "91.108.16.0/22   91.108.56.0/22   149.154.160.0/20");
        // Other groups stay closed.
        verify(!item(item(screen, "groupRow_ai_services"), "groupDetail").visible);

        tap(name);
        verify(!item(group, "groupDetail").visible);
    }

    function test_groupAction() {
        const screen = open();
        const verdict = item(screen, "testVerdict");
        // The row stays the same item across the change; its look follows with a short transition.
        const groupRow = item(screen, "groupRow_ai_services");
        const row = () => groupRow;
        tap(shown(row(), "pill_reject"));
        verify(item(screen, "groupRow_ai_services") === groupRow, "the row was updated in place");
        compare(fixture.controller.groups[0].action, "reject");
        compare(lastToast, "AI 与大模型服务 已设为：拦截");
        // The example target now hits the blocked group, in amber.
        verify(verdict.text.startsWith("直接拦截 · 命中 "), verdict.text);
        sameColor(verdict.color, "#FFB45309", "reject colour");
        const pill = shown(row(), "pill_reject");
        tryVerify(() => Qt.colorEqual(pill.color, "#16B45309"), 5000, "amber selected segment: " + pill.color);

        tap(shown(row(), "pill_direct"));
        compare(lastToast, "AI 与大模型服务 已设为：直连");
        tap(shown(row(), "pill_proxy"));
        compare(lastToast, "AI 与大模型服务 已设为：代理");
        // The selected segment again: still a toast.
        tap(shown(row(), "pill_proxy"));
        compare(toasts.length, 4);
    }

    // A pattern the core could not take is refused at entry with its reason; nothing is stored and what
    // was typed stays for correcting.
    function test_addRuleRefusesBadPattern_data() {
        return [
            { tag: "blank", downs: 0, pattern: "    ", reason: "请输入域名、关键字、IP 网段或端口" },
            { tag: "domain with a scheme", downs: 2, pattern: "https://example.org",
              reason: "只填写域名本身，不带 http:// 等前缀和路径" },
            { tag: "address range that is none", downs: 3, pattern: "10.20/16",
              reason: "IP 网段格式不正确，应类似 10.20.0.0/16 或 192.168.1.5" },
            { tag: "port out of range", downs: 4, pattern: "70000", reason: "端口应为 1 到 65535 之间的整数" }
        ];
    }
    function test_addRuleRefusesBadPattern(data) {
        const screen = open();
        const before = fixture.controller.customRules.length;
        tap(item(screen, "addRuleHeader"));
        const dialog = item(screen, "addRuleDialog");
        tryVerify(() => dialog.opened);
        const type = item(dialog.contentItem, "ruleTypeChoice");
        type.forceActiveFocus();
        for (let i = 0; i < data.downs; ++i)
            keyClick(Qt.Key_Down);
        typeInto(item(dialog.contentItem, "rulePatternField"), data.pattern);
        typeInto(item(dialog.contentItem, "ruleNoteField"), "kept");
        tap(item(dialog.contentItem, "saveRule"));
        const error = item(dialog.contentItem, "ruleError");
        verify(error.visible);
        compare(error.text, data.reason);
        compare(item(dialog.contentItem, "rulePatternField").text, data.pattern);
        compare(item(dialog.contentItem, "ruleNoteField").text, "kept");
        sameColor(error.color, "#FFB91C1C", "error colour");
        verify(dialog.opened);
        compare(fixture.controller.customRules.length, before);
        compare(toasts, []);

        tap(item(dialog.contentItem, "cancelRule"));
        tryVerify(() => !dialog.visible);
        // A new opening starts clean.
        tap(item(screen, "addRuleLink"));
        tryVerify(() => dialog.opened);
        verify(!item(dialog.contentItem, "ruleError").visible);
        compare(item(dialog.contentItem, "rulePatternField").text, "");
    }

    function test_addRuleFirstInList() {
        const screen = open();
        const before = fixture.controller.customRules.length;
        tap(item(screen, "addRuleHeader"));
        const dialog = item(screen, "addRuleDialog");
        tryVerify(() => dialog.opened);

        // Types and actions are chosen with the keyboard, as a user of the drop-down would.
        const type = item(dialog.contentItem, "ruleTypeChoice");
        type.forceActiveFocus();
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        compare(dialog.ruleType, "IP-CIDR");
        compare(type.displayText, "IP 网段 (IP-CIDR)");
        typeInto(item(dialog.contentItem, "rulePatternField"), " 10.20.0.0/16 ");
        const action = item(dialog.contentItem, "ruleActionChoice");
        action.forceActiveFocus();
        keyClick(Qt.Key_Down);
        compare(dialog.ruleAction, "direct");
        typeInto(item(dialog.contentItem, "ruleNoteField"), "lab");
        tap(item(dialog.contentItem, "saveRule"));

        tryVerify(() => !dialog.visible);
        compare(lastToast, "自定义规则已添加");
        compare(fixture.controller.customRules.length, before + 1);
        compare(item(screen, "customRuleCount").text, String(before + 1));
        const first = item(screen, "customRow_0");
        compare(shown(first, "rulePattern").text, "10.20.0.0/16");
        const label = shown(first, "ruleAction");
        compare(label.text, "本地直连");
        sameColor(label.color, "#FF4B5563", "direct label colour");

        // The tester follows the new rule (its prefix test covers the address).
        const verdict = runTester(screen, "10.20.0.9");
        verify(verdict.text.startsWith("本地直连 · 命中 "), verdict.text);
        verify(verdict.text.indexOf("10.20.0.0/16") > 0, verdict.text);
    }

    function test_removeRule() {
        const screen = open(420);
        const rules = fixture.controller.customRules.map(r => ({ id: r.id, pattern: r.pattern }));
        const pattern = rules[0].pattern;
        tap(shown(item(screen, "customRow_0"), "removeRule"));
        compare(lastToast, "已删除规则 " + pattern);
        compare(fixture.controller.customRules.length, rules.length - 1);
        verify(fixture.controller.customRules.every(r => r.id !== rules[0].id));
        compare(item(screen, "customRuleCount").text, String(rules.length - 1));
    }
}
