import QtQuick
import QtTest
import Tarnvale

TestCase {
    id: testCase
    name: "Controls"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component { id: buttonComponent; TarnButton { width: 140; height: 36; label: "连接" } }
    Component { id: segmentedComponent; TarnSegmentedMode {} }
    Component { id: pillComponent; TarnRuleActionPill {} }
    Component { id: cardComponent; TarnPathStepCard { width: 240 } }
    Component { id: chartComponent; TarnSinglePeakChart { width: 420 } }

    function same(a, b) {
        return Qt.colorEqual(a, b);
    }

    function test_buttonDisabledAndEnabled() {
        const button = createTemporaryObject(buttonComponent, testCase, { variant: "primary" });
        const mouse = findChild(button, "buttonMouse");
        compare(button.opacity, 0.55);
        compare(mouse.cursorShape, Qt.ArrowCursor);
        mouseMove(button, 20, 18);
        tryVerify(() => mouse.containsMouse);
        verify(!button.hovered);
        verify(same(button.color, "#FF0F766E"), "disabled keeps the normal background under the pointer");

        let taps = 0;
        button.onTap = () => { taps++; };
        compare(button.opacity, 1.0);
        compare(mouse.cursorShape, Qt.PointingHandCursor);
        verify(button.hovered);
        tryVerify(() => same(button.color, "#FF115E59"), 1000, "hover background of primary");
        mouseClick(button);
        compare(taps, 1);

        button.onTap = null;
        mouseClick(button);
        compare(taps, 1, "a disabled button ignores taps");
    }

    function test_buttonVariants_data() {
        return [
            { tag: "primary", variant: "primary", bg: "#FF0F766E", hover: "#FF115E59", text: "#FFFFFFFF" },
            { tag: "secondary", variant: "secondary", bg: "#FFF0F3F2", hover: "#FFE5E9E8", text: "#FF111827" },
            { tag: "ghost", variant: "ghost", bg: "#00000000", hover: "#160F766E", text: "#FF0F766E" }
        ];
    }
    function test_buttonVariants(data) {
        const button = createTemporaryObject(buttonComponent, testCase, { variant: data.variant, onTap: () => {} });
        mouseMove(button, 1, 1);
        mouseMove(testCase, 590, 390);
        tryVerify(() => same(button.color, data.bg));
        verify(same(findChild(button, "buttonLabel").color, data.text));
        mouseMove(button, 30, 18);
        tryVerify(() => same(button.color, data.hover));
    }

    function test_buttonIconGap() {
        const plain = createTemporaryObject(buttonComponent, testCase, { onTap: () => {} });
        const label = findChild(plain, "buttonLabel");
        verify(!findChild(plain, "buttonIcon").visible);
        compare(label.parent.implicitWidth, label.implicitWidth, "no gap without an icon");

        const withIcon = createTemporaryObject(buttonComponent, testCase, { onTap: () => {}, icon: "bolt" });
        const icon = findChild(withIcon, "buttonIcon");
        const label2 = findChild(withIcon, "buttonLabel");
        verify(icon.visible);
        compare(label2.x - (icon.x + icon.width), 6);
    }

    function test_segmentedModeRepeatsSelected() {
        const got = [];
        const mode = createTemporaryObject(segmentedComponent, testCase, { value: "rule", onChanged: v => got.push(v) });
        const rule = findChild(mode, "segment_rule");
        const global = findChild(mode, "segment_global");
        verify(rule.selected && !global.selected);
        mouseClick(rule);
        mouseClick(global);
        compare(got, ["rule", "global"]);
        compare(mode.value, "rule", "the control does not change its own value");

        mode.value = "direct";
        verify(!rule.selected && !global.selected, "an unknown value selects neither segment");
    }

    function test_rulePill_data() {
        return [
            { tag: "proxy", value: "proxy", bg: "#FFFFFFFF", text: "#FF111827", border: "#16111827" },
            { tag: "direct", value: "direct", bg: "#FFFFFFFF", text: "#FF111827", border: "#16111827" },
            { tag: "reject", value: "reject", bg: "#16B45309", text: "#FFB45309", border: "#00000000" }
        ];
    }
    function test_rulePill(data) {
        const got = [];
        const pill = createTemporaryObject(pillComponent, testCase, { value: data.value, onChanged: v => got.push(v) });
        const selected = findChild(pill, "pill_" + data.value);
        tryVerify(() => same(selected.color, data.bg));
        verify(same(findChild(selected, "pillText").color, data.text));
        verify(same(selected.border.color, data.border));
        for (const other of ["proxy", "direct", "reject"].filter(v => v !== data.value)) {
            const segment = findChild(pill, "pill_" + other);
            verify(same(segment.color, "transparent"));
            verify(same(findChild(segment, "pillText").color, "#FF4B5563"));
        }
        mouseClick(selected);
        compare(got, [data.value]);
    }

    function test_pathStepCard() {
        const card = createTemporaryObject(cardComponent, testCase, {
            stepLabel: "入口", title: "香港 A", subtitle: "relay", metric: "", active: false });
        const step = findChild(card, "stepLabel");
        verify(!findChild(card, "metric").visible);
        compare(step.width, card.width - 28, "no figure, no gap");
        verify(same(step.color, "#FF6B7280"));
        verify(same(card.border.color, "#0D111827"));

        card.metric = "42 ms";
        card.active = true;
        const metric = findChild(card, "metric");
        verify(metric.visible);
        compare(step.width, card.width - 28 - metric.implicitWidth - 6);
        verify(same(step.color, "#FF0F766E"));
        verify(same(card.border.color, "#4D0F766E"));

        card.title = "一个非常非常非常非常非常非常非常非常非常非常长的线路名称用来测试省略";
        const title = findChild(card, "title");
        verify(title.truncated, "long titles are cut with an ellipsis");
        compare(title.lineCount, 1);
    }

    function test_chart_data() {
        const account = [8.2, 10.4, 9.1, 13.5, 11.8, 15.2, 12.6, 16.4, 14.1, 17.8, 15.9, 24.6, 18.2, 16.0];
        return [
            { tag: "account values", values: account, peak: 11, heights: { 0: 88 * 8.2 / 24.6, 11: 88 } },
            { tag: "low value clamped", values: [1, 100, 50], peak: 1, heights: { 0: 88 * 0.12, 1: 88, 2: 44 } },
            { tag: "equal maxima", values: [3, 7, 7, 2], peak: 1, heights: { 1: 88, 2: 88 } },
            { tag: "all zero", values: [0, 0, 0], peak: 0, heights: { 0: 8.8, 1: 8.8, 2: 8.8 } },
            { tag: "negative peak", values: [-2, -1], peak: 1, heights: { 0: 8.8, 1: 8.8 } }
        ];
    }
    function test_chart(data) {
        const chart = createTemporaryObject(chartComponent, testCase, { values: data.values });
        compare(chart.peakIndex, data.peak);
        for (const key of Object.keys(data.heights)) {
            const bar = findChild(chart, "bar_" + key);
            fuzzyCompare(bar.height, data.heights[key], 1e-9, "bar " + key);
        }
        for (let i = 0; i < data.values.length; ++i) {
            const bar = findChild(chart, "bar_" + i);
            verify(same(bar.children[0].color, i === data.peak ? "#FF0F766E" : "#FFD6DCDA"), "bar colour " + i);
            compare(bar.y + bar.height, 92, "bars stand on the same line");
        }
    }

    function test_chartEmpty() {
        const chart = createTemporaryObject(chartComponent, testCase, { values: [] });
        verify(chart !== null);
        compare(chart.count, 0);
        verify(findChild(chart, "bar_0") === null);
    }
}
