pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The Connect screen's wide hero: status and clock, the two live rates, the main button, and below them
// the path that traffic takes (device, optional relay, exit) with the mode explanation.
Column {
    id: hero

    required property bool connected
    required property bool connecting
    required property string statusText
    required property color stateColor
    required property color dotColor
    // The clock and the two rates.
    required property LiveFigures live
    required property bool bridgeOn
    required property bool lanShare
    required property bool globalMode
    required property int groupCount
    required property var entryLine
    // Null when there is no line at all.
    required property var exitLine
    // The two lines' latest figures, "N ms" ("" without the line).
    required property string entryPing
    required property string exitPing

    signal mainTapped()
    signal navigate(int index)

    spacing: 0

    Item {
        id: topRow
        width: hero.width
        height: Math.max(leftBlock.height, rates.height, mainButton.height)

        Column {
            id: leftBlock
            width: topRow.width - ratesBox.width - mainButton.width - 22
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Row {
                width: parent.width
                spacing: 8
                Rectangle {
                    objectName: "statusDot"
                    width: 8
                    height: 8
                    radius: 4
                    color: hero.dotColor
                    anchors.verticalCenter: parent.verticalCenter
                }
                TarnText {
                    objectName: "statusText"
                    width: parent.width - 16
                    text: hero.statusText
                    font: TarnTokens.font(13.5, 500)
                    color: hero.stateColor
                    elide: Text.ElideRight
                }
            }
            ConnectClockText {
                objectName: "clockText"
                live: hero.live
                font: TarnTokens.mono(36, 500)
                color: TarnTokens.text
            }
        }

        // The rates between two vertical dividers, 22 of inset on each side.
        Item {
            id: ratesBox
            x: leftBlock.width
            width: rates.width + 44 + 2
            height: topRow.height

            Rectangle { width: 1; height: parent.height; color: TarnTokens.divider }
            Row {
                id: rates
                x: 23
                anchors.verticalCenter: parent.verticalCenter
                spacing: 24
                ConnectRateFigure {
                    objectName: "downFigure"
                    label: qsTr("实时下行")
                    rateText: hero.live.downText
                }
                ConnectRateFigure {
                    objectName: "upFigure"
                    label: qsTr("实时上行")
                    rateText: hero.live.upText
                }
            }
            Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: TarnTokens.divider }
        }

        TarnButton {
            id: mainButton
            objectName: "mainButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            label: hero.connected ? qsTr("断开连接") : hero.connecting ? qsTr("正在握手...") : qsTr("一键连接")
            icon: hero.connected ? "power_settings_new" : "bolt"
            variant: "primary"
            height: 44
            insets: 22
            onTap: hero.connecting ? null : function () { hero.mainTapped(); }
        }
    }

    Item { width: 1; height: 16 }
    Rectangle { width: hero.width; height: 1; color: TarnTokens.divider }
    Item { width: 1; height: 16 }

    // Path cards share the width 10 : 11 (: 11), joined by arrows.
    Row {
        id: cards
        objectName: "pathCards"
        width: hero.width
        spacing: 0

        readonly property int arrowCount: hero.bridgeOn ? 2 : 1
        readonly property real arrowWidth: 28
        readonly property real unit: (width - arrowCount * arrowWidth) / (hero.bridgeOn ? 32 : 21)
        readonly property color arrowColor: hero.connected ? TarnTokens.accent : TarnTokens.textMuted

        TarnPathStepCard {
            objectName: "originCard"
            width: cards.unit * 10
            stepLabel: qsTr("起点 · 我的设备")
            title: hero.lanShare ? qsTr("本机 + 局域网共享") : qsTr("本机系统代理")
            subtitle: hero.globalMode ? qsTr("全局模式 · 全流量代理") : qsTr("规则模式 · %1 组精细分流").arg(hero.groupCount)
            metric: ""
            active: hero.connected
        }
        TarnIcon {
            width: cards.arrowWidth
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_forward"
            size: 16
            color: cards.arrowColor
        }
        TarnPathStepCard {
            objectName: "relayCard"
            visible: hero.bridgeOn
            width: visible ? cards.unit * 11 : 0
            stepLabel: qsTr("第一步 · 中转加速")
            title: hero.entryLine ? hero.entryLine.name : ""
            subtitle: hero.entryLine ? hero.entryLine.note + " · " + hero.entryLine.protocol : ""
            metric: hero.entryPing
            active: hero.connected
        }
        TarnIcon {
            visible: hero.bridgeOn
            width: visible ? cards.arrowWidth : 0
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_forward"
            size: 16
            color: cards.arrowColor
        }
        TarnPathStepCard {
            objectName: "exitCard"
            width: cards.unit * 11
            stepLabel: hero.bridgeOn ? qsTr("第二步 · 最终出口") : qsTr("直连出口节点")
            title: hero.exitLine ? hero.exitLine.name : qsTr("暂无可用线路")
            subtitle: hero.exitLine ? (hero.exitLine.note !== "" ? hero.exitLine.note : hero.exitLine.protocol)
                                      + " · " + hero.exitLine.protocol
                                    : ""
            metric: hero.exitPing
            active: hero.connected
        }
    }

    Item { width: 1; height: 10 }

    Item {
        width: hero.width
        height: Math.max(modeText.implicitHeight, links.height)

        TarnText {
            id: modeText
            objectName: "modeExplanation"
            width: parent.width - links.width - 16
            anchors.verticalCenter: parent.verticalCenter
            text: hero.globalMode ? qsTr("全局模式：所有国内外网页与应用流量均经加密出口转发（局域网除外）")
                                  : qsTr("规则模式：国内网站与局域网直连满速，海外、流媒体与 AI 自动走加密出口")
            font: TarnTokens.font(12.5, 400)
            color: TarnTokens.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            id: links
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16
            PlainLink {
                objectName: "rulesLink"
                text: qsTr("分流规则 →")
                onTapped: hero.navigate(2)
            }
            PlainLink {
                objectName: "bridgeLink"
                text: qsTr("调整桥接 →")
                onTapped: hero.navigate(3)
            }
        }
    }
}
