pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnvale

// One custom rule on the rules screen: type, pattern, note, where the traffic goes, and "删除".
Item {
    id: row

    required property var rule
    required property bool compact
    signal removeRequested()

    readonly property string actionLabel: rule.action === "direct" ? qsTr("本地直连")
                                        : rule.action === "reject" ? qsTr("直接拦截") : qsTr("走代理出口")
    readonly property color actionColor: rule.action === "direct" ? TarnTokens.textSecondary
                                       : rule.action === "reject" ? TarnTokens.amber : TarnTokens.text

    implicitHeight: (compact ? compactRow.implicitHeight : wideRow.implicitHeight) + 20 + 1

    component RemoveLink: TapLink {
        objectName: "removeRule"
        text: qsTr("删除")
        font: TarnTokens.font(12.5, 400)
        color: TarnTokens.error
    }

    RowLayout {
        id: wideRow
        visible: !row.compact
        x: 6
        y: 10
        width: row.width - 12
        spacing: 0

        TarnText {
            Layout.preferredWidth: 148
            Layout.alignment: Qt.AlignVCenter
            text: row.rule.type
            font: TarnTokens.mono(12, 400)
            color: TarnTokens.textSecondary
            elide: Text.ElideRight
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            TarnText {
                objectName: "rulePattern"
                width: parent.width
                text: row.rule.pattern
                font: TarnTokens.mono(13, 500)
                color: TarnTokens.text
                wrapMode: Text.WrapAnywhere
            }
            TarnText {
                visible: row.rule.note.length > 0
                width: parent.width
                text: row.rule.note
                font: TarnTokens.font(12, 400)
                color: TarnTokens.textSecondary
                wrapMode: Text.Wrap
            }
        }
        TarnText {
            objectName: "ruleAction"
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: 8
            text: row.actionLabel
            font: TarnTokens.font(12.5, 500)
            color: row.actionColor
        }
        RemoveLink {
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: 14 - padding
            onTapped: row.removeRequested()
        }
    }

    RowLayout {
        id: compactRow
        visible: row.compact
        x: 6
        y: 10
        width: row.width - 12
        spacing: 8

        Column {
            Layout.fillWidth: true
            spacing: 2
            Row {
                spacing: 8
                TarnText {
                    text: row.rule.type
                    font: TarnTokens.mono(11, 400)
                    color: TarnTokens.textMuted
                }
                TarnText {
                    text: row.actionLabel
                    font: TarnTokens.font(11.5, 500)
                    color: row.actionColor
                }
            }
            TarnText {
                width: parent.width
                text: row.rule.pattern
                font: TarnTokens.mono(13, 500)
                color: TarnTokens.text
                wrapMode: Text.WrapAnywhere
            }
            TarnText {
                visible: row.rule.note.length > 0
                width: parent.width
                text: row.rule.note
                font: TarnTokens.font(12, 400)
                color: TarnTokens.textSecondary
                wrapMode: Text.Wrap
            }
        }
        RemoveLink {
            Layout.alignment: Qt.AlignVCenter
            onTapped: row.removeRequested()
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TarnTokens.faintBorder
    }
}
