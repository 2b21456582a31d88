pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnvale

// The open connections of the running core: where each goes, which rule sent it which way, how much it
// moved and for how long; one or all can be closed. Rows are updated in place while the screen is shown.
Item {
    id: screen
    objectName: "connectionsScreen"

    required property var controller
    required property var showToast

    readonly property var connections: controller.connectionsModel
    readonly property bool compact: width < 680

    // Texts from the core (host names, rule payloads, tags) are shown as they are, never as markup.
    component Cell: TarnText {
        Layout.fillWidth: true
        elide: Text.ElideRight
        font.family: TarnTokens.monoFamily
        font.pixelSize: 12
        color: TarnTokens.text
    }

    Component.onCompleted: controller.setConnectionsWatched(true)
    Component.onDestruction: controller.setConnectionsWatched(false)

    function closeOne(id) {
        controller.closeConnectionQml(id).then(ok => {
            if (!ok)
                screen.showToast(qsTr("关闭连接失败"));
        });
    }

    function closeAll() {
        controller.closeAllConnectionsQml().then(ok => {
            screen.showToast(ok ? qsTr("已关闭全部连接") : qsTr("关闭连接失败"));
        });
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            TarnText {
                Layout.fillWidth: true
                text: qsTr("连接列表") + "  ·  " + screen.connections.count
                font.family: TarnTokens.fontFamily
                font.pixelSize: 22
                font.bold: true
                color: TarnTokens.text
            }
            Button {
                objectName: "closeAllConnectionsButton"
                text: qsTr("全部关闭")
                enabled: screen.connections.count > 0
                onClicked: screen.closeAll()
            }
        }

        RowLayout {
            objectName: "connectionsHeader"
            visible: !screen.compact
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 8
            Repeater {
                model: [
                    { title: qsTr("主机"), stretch: 3 },
                    { title: qsTr("规则"), stretch: 2 },
                    { title: qsTr("出站"), stretch: 2 },
                    { title: qsTr("上传"), stretch: 1 },
                    { title: qsTr("下载"), stretch: 1 },
                    { title: qsTr("时长"), stretch: 1 }
                ]
                TarnText {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: modelData.stretch
                    text: modelData.title
                    color: TarnTokens.textMuted
                    font.family: TarnTokens.fontFamily
                    font.pixelSize: 12
                }
            }
            Item { Layout.preferredWidth: 56 }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: TarnTokens.white
            border.color: TarnTokens.divider
            radius: 8

            ListView {
                id: list
                objectName: "connectionsList"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                model: screen.connections
                spacing: 4
                ScrollBar.vertical: ScrollBar {}

                delegate: RowLayout {
                    id: row
                    required property string connectionId
                    required property string host
                    required property string rule
                    required property string outbound
                    required property string uploadText
                    required property string downloadText
                    required property string durationText
                    width: ListView.view.width
                    spacing: 8

                    Cell { Layout.preferredWidth: 3; text: screen.compact ? row.host + "  ·  " + row.outbound + "  ·  " + row.downloadText : row.host }
                    Cell { visible: !screen.compact; Layout.preferredWidth: 2; text: row.rule }
                    Cell { visible: !screen.compact; Layout.preferredWidth: 2; text: row.outbound }
                    Cell { visible: !screen.compact; Layout.preferredWidth: 1; text: row.uploadText }
                    Cell { visible: !screen.compact; Layout.preferredWidth: 1; text: row.downloadText }
                    Cell { Layout.preferredWidth: 1; text: row.durationText }
                    Button {
                        Layout.preferredWidth: 56
                        text: qsTr("关闭")
                        onClicked: screen.closeOne(row.connectionId)
                    }
                }
            }

            TarnText {
                anchors.centerIn: parent
                visible: list.count === 0
                text: screen.controller.state === TunnelStates.TunnelState.connected ? qsTr("暂无连接") : qsTr("未连接")
                color: TarnTokens.textMuted
                font.family: TarnTokens.fontFamily
                font.pixelSize: 14
            }
        }
    }
}
