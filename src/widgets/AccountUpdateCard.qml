pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarnvale

// The client version with the automatic-update controls: the switch, the check, the upgrade, the progress
// of a running upgrade and the release notes of an available one.
Rectangle {
    id: card

    required property var controller
    required property var showToast

    readonly property var info: controller.updateInfo
    readonly property bool available: !!info && info.hasUpdate === true
    readonly property bool busy: controller.updateStage === TunnelStates.UpdateStage.downloading
                                 || controller.updateStage === TunnelStates.UpdateStage.verifying
                                 || controller.updateStage === TunnelStates.UpdateStage.installing
    readonly property bool checking: controller.updateStage === TunnelStates.UpdateStage.checking

    function checkForUpdate() {
        controller.checkForUpdateQml(true).then(() => card.showToast(card.controller.lastMessage));
    }
    function upgrade() {
        controller.performSelfUpdateQml().then(ok => {
            if (!ok)
                card.showToast(card.controller.lastMessage);
        });
    }

    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: TarnTokens.white
    border.width: 1
    border.color: available ? "#660F766E" : TarnTokens.divider

    ColumnLayout {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 0

        Row {
            spacing: 8
            TarnText {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("客户端版本与自动更新")
                font: TarnTokens.font(14, 600)
                color: TarnTokens.text
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: versionBadge.implicitWidth + 12
                height: versionBadge.implicitHeight + 4
                radius: 5
                color: TarnTokens.track
                TarnText {
                    id: versionBadge
                    anchors.centerIn: parent
                    text: "v" + card.controller.version
                    font: TarnTokens.mono(11.5, 500)
                    color: TarnTokens.textSecondary
                }
            }
        }
        TarnText {
            objectName: "updateMessage"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: card.controller.updateMessage
            font: TarnTokens.font(12.5, 400)
            color: card.available ? TarnTokens.accent : TarnTokens.textSecondary
            wrapMode: Text.Wrap
        }

        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 12

            Row {
                height: 36
                spacing: 8
                TarnText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("自动检测更新")
                    font: TarnTokens.font(13, 400)
                    color: TarnTokens.text
                }
                PanelSwitch {
                    objectName: "autoUpdateSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: card.controller.autoUpdateEnabled
                    onToggled: value => {
                        card.controller.setAutoUpdateEnabled(value);
                        card.showToast(value ? qsTr("已开启后台自动更新检测") : qsTr("已关闭后台自动更新检测"));
                    }
                }
            }
            TarnButton {
                objectName: "checkUpdate"
                label: card.checking ? qsTr("检测中...") : qsTr("检查更新")
                variant: "secondary"
                implicitHeight: 36
                icon: "refresh"
                onTap: card.busy || card.checking ? null : () => card.checkForUpdate()
            }
            TarnButton {
                objectName: "upgrade"
                visible: card.available || card.busy
                label: card.busy ? qsTr("正在升级...") : qsTr("一键升级至 v%1").arg(card.info ? card.info.latestVersion : "")
                variant: "primary"
                implicitHeight: 36
                icon: "system_update"
                onTap: card.busy ? null : () => card.upgrade()
            }
        }

        ProgressBar {
            id: progress
            objectName: "updateProgress"
            visible: card.busy
            Layout.fillWidth: true
            Layout.topMargin: 12
            from: 0
            to: 1
            value: card.controller.updateProgress
            background: Rectangle {
                implicitHeight: 4
                radius: 2
                color: TarnTokens.track
            }
            contentItem: Item {
                implicitHeight: 4
                Rectangle {
                    width: progress.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: TarnTokens.accent
                }
            }
        }

        TarnText {
            objectName: "updateNotes"
            visible: card.available && !card.busy && card.info.notes.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 10
            text: card.info ? card.info.notes : ""
            font: TarnTokens.font(12.5, 400)
            color: TarnTokens.textSecondary
            wrapMode: Text.Wrap
        }
    }
}
