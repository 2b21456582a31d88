pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnvale

// The rules tab: route mode, the rule tester, the built-in groups with their actions, the fallback action
// and the custom rules. The tester runs when the screen opens and after every change made here.
Item {
    id: screen
    objectName: "rulesScreen"

    required property var controller
    required property var showToast

    readonly property bool compact: width < 680
    readonly property var examples: TarnSettings.rulesExampleDomains

    readonly property string modeDescription: controller.routeMode === "rule"
        ? qsTr("国内网站与局域网直连满速，海外 / AI / 4K 流媒体走代理，追踪广告直接拦截")
        : qsTr("除局域网私有地址保留互通外，本机全部流量 100% 走当前代理或桥接出口")
    property var expandedGroupIds: ({})
    // The last test's verdict; its text is a binding, so it follows a change of language.
    property string testAction: "proxy"
    property string testReason: ""
    property bool tested: false
    readonly property string testResult: tested ? qsTr("%1 · 命中 %2").arg(testActionLabel(testAction)).arg(testReason)
                                                : ""

    function testActionLabel(action: string): string {
        return action === "direct" ? qsTr("本地直连") : action === "reject" ? qsTr("直接拦截") : qsTr("走代理 / 桥接出口");
    }

    function runTest() {
        const verdict = controller.testRoutingTargetQml(testField.text);
        testAction = String(verdict.action);
        testReason = String(verdict.reason);
        tested = true;
    }

    function pickMode(mode) {
        controller.setRouteMode(mode);
        runTest();
        showToast(mode === "rule" ? qsTr("已切换为：规则模式") : qsTr("已切换为：全局模式"));
    }

    function toggleFallback() {
        const next = controller.finalAction === "proxy" ? "direct" : "proxy";
        controller.setFinalFallbackAction(next);
        runTest();
        showToast(next === "proxy" ? qsTr("兜底策略：走代理出口") : qsTr("兜底策略：白名单本地直连"));
    }

    // The group comes from a row that the change rebuilds: read it before changing anything.
    function pickGroupAction(group, action) {
        const id = group.id;
        const name = group.name;
        controller.setRuleGroupAction(id, action);
        runTest();
        const label = action === "direct" ? qsTr("直连") : action === "reject" ? qsTr("拦截") : qsTr("代理");
        showToast(TarnTokens.fillIn(qsTr("%1 已设为：%2"), [name, label]));
    }

    function toggleGroup(groupId) {
        const next = Object.assign({}, expandedGroupIds);
        if (next[groupId])
            delete next[groupId];
        else
            next[groupId] = true;
        expandedGroupIds = next;
    }

    function removeRule(rule) {
        const id = rule.id;
        const pattern = rule.pattern;
        controller.removeCustomRule(id);
        runTest();
        showToast(qsTr("已删除规则 %1").arg(pattern));
    }

    function openAddRule() {
        addDialog.open();
    }

    Component.onCompleted: runTest()

    RulesAddDialog {
        id: addDialog
        objectName: "addRuleDialog"
        controller: screen.controller
        patternExample: screen.examples.patternLabel ?? ""
        onAdded: {
            screen.runTest();
            screen.showToast(qsTr("自定义规则已添加"));
        }
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + column.y + (screen.compact ? 24 : 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: screen.compact ? 16 : 36
            y: screen.compact ? 14 : 28
            width: page.width - (screen.compact ? 32 : 72)
            spacing: 0

            // Header.
            RowLayout {
                Layout.fillWidth: true
                TarnText {
                    Layout.fillWidth: true
                    text: qsTr("分流规则")
                    font: TarnTokens.font(20, 600)
                    color: TarnTokens.text
                    elide: Text.ElideRight
                }
                TarnButton {
                    objectName: "addRuleHeader"
                    label: qsTr("新增规则")
                    variant: "primary"
                    implicitHeight: 36
                    icon: "add"
                    onTap: () => screen.openAddRule()
                }
            }

            // Mode switch and what the mode does.
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 14
                spacing: 14
                TarnSegmentedMode {
                    objectName: "modeSwitch"
                    value: screen.controller.routeMode
                    onChanged: value => screen.pickMode(value)
                }
                TarnText {
                    objectName: "modeDescription"
                    width: Math.min(modeMetrics.advanceWidth + 1, parent.width)
                    height: Math.max(implicitHeight, 36)
                    TextMetrics {
                        id: modeMetrics
                        font: TarnTokens.font(12.5, 400)
                        text: screen.modeDescription
                    }
                    verticalAlignment: Text.AlignVCenter
                    text: screen.modeDescription
                    font: TarnTokens.font(12.5, 400)
                    color: TarnTokens.textSecondary
                    wrapMode: Text.Wrap
                }
            }

            // Tester.
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 14
                spacing: 10
                TarnTextField {
                    id: testField
                    objectName: "testInput"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 38
                    topPadding: 0
                    bottomPadding: 0
                    leftPadding: 36
                    monospace: true
                    font: TarnTokens.mono(13, 400)
                    text: screen.examples.testerStart ?? ""
                    placeholderText: TarnTokens.fillIn(qsTr("输入网址或 IP 测去向，如 %1 / %2"),
                                                       [screen.examples.hintOverseas ?? "", screen.examples.hintDomestic ?? ""])
                    onAccepted: screen.runTest()
                    TarnIcon {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "travel_explore"
                        size: 17
                        color: TarnTokens.textMuted
                    }
                }
                TarnButton {
                    objectName: "runTest"
                    label: qsTr("测试去向")
                    variant: "secondary"
                    implicitHeight: 38
                    onTap: () => screen.runTest()
                }
            }
            TarnText {
                objectName: "testVerdict"
                Layout.fillWidth: true
                Layout.topMargin: 7
                text: screen.testResult
                font: TarnTokens.font(12, 500)
                color: screen.testAction === "reject" ? "#FFB45309"
                     : screen.testAction === "direct" ? TarnTokens.textSecondary : TarnTokens.text
                wrapMode: Text.Wrap
            }

            // Rule groups.
            GridLayout {
                id: groupHeader
                Layout.fillWidth: true
                Layout.topMargin: 22
                columns: groupTitle.implicitWidth + fallbackRow.implicitWidth + 12 <= width ? 2 : 1
                columnSpacing: 12
                rowSpacing: 4
                TarnText {
                    id: groupTitle
                    objectName: "groupSectionTitle"
                    Layout.fillWidth: true
                    text: screen.controller.routeMode === "rule" ? qsTr("8 大精细场景规则组")
                                                                 : qsTr("8 大精细场景规则组（切回规则模式即生效）")
                    font: TarnTokens.font(15, 600)
                    color: TarnTokens.text
                    wrapMode: Text.Wrap
                }
                Row {
                    id: fallbackRow
                    Layout.alignment: groupHeader.columns === 2 ? Qt.AlignRight | Qt.AlignVCenter : Qt.AlignLeft
                    TarnText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("未命中默认：")
                        font: TarnTokens.font(12.5, 400)
                        color: TarnTokens.textSecondary
                    }
                    TapLink {
                        objectName: "fallbackLink"
                        anchors.verticalCenter: parent.verticalCenter
                        text: screen.controller.finalAction === "proxy" ? qsTr("走代理出口 ▾") : qsTr("走本地直连 ▾")
                        font: TarnTokens.font(12.5, 500)
                        color: TarnTokens.accent
                        radius: 5
                        onTapped: screen.toggleFallback()
                    }
                }
            }
            ListView {
                id: groupRows
                objectName: "groupRows"
                Layout.fillWidth: true
                Layout.topMargin: 6
                implicitHeight: contentHeight
                interactive: false
                model: TarnListModel {
                    controller: screen.controller
                    source: "groups"
                }
                delegate: RulesGroupRow {
                    required property var row
                    objectName: "groupRow_" + row.id
                    width: groupRows.width
                    group: row
                    compact: screen.compact
                    expanded: screen.expandedGroupIds[row.id] === true
                    onToggleDetails: screen.toggleGroup(row.id)
                    onActionPicked: action => screen.pickGroupAction(row, action)
                }
            }

            // Custom rules.
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                Flow {
                    Layout.fillWidth: true
                    TarnText {
                        //: Heading before the number of custom rules (drawn in figures), continued by " 条 · 最高优先级）".
                        text: qsTr("自定义精确规则（")
                        font: TarnTokens.font(15, 600)
                        color: TarnTokens.text
                    }
                    TarnText {
                        objectName: "customRuleCount"
                        text: String(screen.controller.customRules.length)
                        font: TarnTokens.mono(14.5, 600)
                        color: TarnTokens.text
                        height: parent.children[0].height
                        verticalAlignment: Text.AlignVCenter
                    }
                    TarnText {
                        //: Heading after the number of custom rules (drawn in figures).
                        text: qsTr(" 条 · 最高优先级）", "", screen.controller.customRules.length)
                        font: TarnTokens.font(15, 600)
                        color: TarnTokens.text
                    }
                }
                TapLink {
                    objectName: "addRuleLink"
                    text: qsTr("+ 新增规则")
                    font: TarnTokens.font(13, 500)
                    color: TarnTokens.textSecondary
                    onTapped: screen.openAddRule()
                }
            }
            ListView {
                id: customRows
                objectName: "customRows"
                Layout.fillWidth: true
                Layout.topMargin: 6
                implicitHeight: contentHeight
                interactive: false
                model: TarnListModel {
                    controller: screen.controller
                    source: "customRules"
                }
                delegate: RulesCustomRow {
                    required property var row
                    required property int index
                    objectName: "customRow_" + index
                    width: customRows.width
                    rule: row
                    compact: screen.compact
                    onRemoveRequested: screen.removeRule(row)
                }
            }
        }
    }
}
