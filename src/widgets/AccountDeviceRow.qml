pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnvale

// One signed-in device: name, system, last seen, and the two-step sign-out of a device that is not this one.
Item {
    id: row

    required property var device
    required property bool compact
    // This row is the one asking "确认退出".
    required property bool pending
    signal askRemove()
    signal confirmRemove()
    signal cancelRemove()

    readonly property color seenColor: device.isCurrent ? TarnTokens.accent : TarnTokens.textSecondary

    implicitHeight: (compact ? compactInfo.implicitHeight : 20) + 24 + 1

    // The row's action (inline components cannot see this file's ids, so it gets what it shows).
    component Action: Row {
        id: action
        required property bool current
        required property bool pending
        signal ask()
        signal confirm()
        signal cancel()
        spacing: 12
        TarnText {
            objectName: "currentDevice"
            visible: action.current
            text: qsTr("本机在线")
            font: TarnTokens.font(12.5, 500)
            color: TarnTokens.accent
        }
        TapLink {
            objectName: "confirmRemove"
            visible: !action.current && action.pending
            text: qsTr("确认退出")
            font: TarnTokens.font(12.5, 500)
            color: TarnTokens.error
            onTapped: action.confirm()
        }
        TapLink {
            objectName: "cancelRemove"
            visible: !action.current && action.pending
            text: qsTr("取消")
            font: TarnTokens.font(12.5, 400)
            color: TarnTokens.textSecondary
            onTapped: action.cancel()
        }
        TapLink {
            objectName: "askRemove"
            visible: !action.current && !action.pending
            text: qsTr("退出设备")
            font: TarnTokens.font(12.5, 400)
            color: TarnTokens.textSecondary
            onTapped: action.ask()
        }
    }

    RowLayout {
        id: wide
        // Name, system and last seen share the room left of the action as 3 : 2 : 2.
        readonly property real share: Math.max(0, width - wideAction.implicitWidth - 3 * spacing) / 7
        visible: !row.compact
        anchors.fill: parent
        anchors.bottomMargin: 1
        spacing: 12
        TarnText {
            Layout.preferredWidth: 3 * wide.share
            text: row.device.name
            font: TarnTokens.font(13.5, 500)
            color: TarnTokens.text
            elide: Text.ElideRight
        }
        TarnText {
            Layout.preferredWidth: 2 * wide.share
            text: row.device.os
            font: TarnTokens.font(12.5, 400)
            color: TarnTokens.textSecondary
            elide: Text.ElideRight
        }
        TarnText {
            objectName: "lastSeen"
            Layout.preferredWidth: 2 * wide.share
            text: row.device.lastSeen
            font: TarnTokens.font(12.5, 400)
            color: row.seenColor
            elide: Text.ElideRight
        }
        Action {
            id: wideAction
            current: row.device.isCurrent
            pending: row.pending
            onAsk: row.askRemove()
            onConfirm: row.confirmRemove()
            onCancel: row.cancelRemove()
        }
    }

    RowLayout {
        visible: row.compact
        anchors.fill: parent
        anchors.bottomMargin: 1
        spacing: 12
        Column {
            id: compactInfo
            Layout.fillWidth: true
            spacing: 3
            TarnText {
                width: parent.width
                text: row.device.name
                font: TarnTokens.font(13.5, 500)
                color: TarnTokens.text
                elide: Text.ElideRight
            }
            // Long system names give way (cut with an ellipsis) so the last-seen text stays in view.
            Row {
                width: parent.width
                TarnText {
                    objectName: "compactOs"
                    width: Math.min(implicitWidth, parent.width - compactSeen.width)
                    text: row.device.os + " · "
                    font: TarnTokens.font(12, 400)
                    color: TarnTokens.textSecondary
                    elide: Text.ElideRight
                }
                TarnText {
                    id: compactSeen
                    objectName: "compactSeen"
                    width: Math.min(implicitWidth, parent.width * 0.6)
                    text: row.device.lastSeen
                    font: TarnTokens.font(12, 400)
                    color: row.seenColor
                    elide: Text.ElideRight
                }
            }
        }
        Action {
            current: row.device.isCurrent
            pending: row.pending
            onAsk: row.askRemove()
            onConfirm: row.confirmRemove()
            onCancel: row.cancelRemove()
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TarnTokens.faintBorder
    }
}
