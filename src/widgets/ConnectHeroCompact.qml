pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The Connect screen's narrow hero: status, clock and main button, the path as step rows, the rates.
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

    spacing: 0

    Row {
        width: hero.width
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
            font: TarnTokens.font(13, 500)
            color: hero.stateColor
            elide: Text.ElideRight
        }
    }

    Item { width: 1; height: 10 }

    Item {
        width: hero.width
        height: Math.max(clock.implicitHeight, mainButton.height)

        ConnectClockText {
            id: clock
            objectName: "clockText"
            anchors.verticalCenter: parent.verticalCenter
            live: hero.live
            font: TarnTokens.mono(32, 500)
            color: TarnTokens.text
        }
        TarnButton {
            id: mainButton
            objectName: "mainButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            label: hero.connected ? qsTr("断开连接") : hero.connecting ? qsTr("握手探活...") : qsTr("一键连接")
            icon: hero.connected ? "power_settings_new" : "bolt"
            variant: "primary"
            height: 42
            insets: 18
            onTap: hero.connecting ? null : function () { hero.mainTapped(); }
        }
    }

    Item { width: 1; height: 14 }

    Rectangle {
        width: hero.width
        height: steps.height + 24
        color: TarnTokens.white
        radius: 10
        border.width: 1
        border.color: TarnTokens.faintBorder

        Column {
            id: steps
            objectName: "stepRows"
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 9

            ConnectStepRow {
                objectName: "originStep"
                width: steps.width
                tag: qsTr("起点")
                active: hero.connected
                name: hero.lanShare ? qsTr("本机 + 局域网共享") : qsTr("本机系统隧道")
                detail: hero.globalMode ? qsTr("全局模式") : qsTr("规则模式 (%1 组)").arg(hero.groupCount)
            }
            ConnectStepRow {
                objectName: "relayStep"
                visible: hero.bridgeOn
                width: steps.width
                tag: qsTr("中转")
                active: hero.connected
                name: hero.entryLine ? hero.entryLine.name : ""
                detail: hero.entryLine ? hero.entryLine.protocol + " · " + hero.entryPing : ""
            }
            ConnectStepRow {
                objectName: "exitStep"
                width: steps.width
                tag: qsTr("出口")
                active: hero.connected
                name: hero.exitLine ? hero.exitLine.name : qsTr("暂无可用线路")
                detail: hero.exitLine ? (hero.exitLine.note !== "" ? hero.exitLine.note : hero.exitLine.protocol)
                                        + " · " + hero.exitPing
                                      : ""
            }
        }
    }

    Item { width: 1; height: 12 }

    Row {
        width: hero.width
        readonly property real half: (width - 1 - 14) / 2
        ConnectRateFigure {
            objectName: "downFigure"
            width: parent.half
            compact: true
            label: qsTr("下行")
            rateText: hero.live.downText
        }
        Rectangle {
            width: 1
            height: 18
            color: TarnTokens.divider
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: 14; height: 1 }
        ConnectRateFigure {
            objectName: "upFigure"
            width: parent.half
            compact: true
            label: qsTr("上行")
            rateText: hero.live.upText
        }
    }
}
