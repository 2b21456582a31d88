pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The banner that offers a found update, and shows the installation's progress while it runs.
Rectangle {
    id: banner

    required property bool busy
    required property string message
    required property string latestVersion
    required property string sizeLabel
    required property string notes
    required property real progress

    signal upgradeRequested()

    readonly property string firstNotesLine: notes.split(/\r\n|\n|\r/)[0]

    height: content.height + 24
    radius: 8
    color: "#160F766E"
    border.width: 1
    border.color: "#330F766E"

    Column {
        id: content
        x: 16
        y: 12
        width: banner.width - 32
        spacing: 10

        Item {
            width: content.width
            height: Math.max(icon.height, texts.height, upgradeButton.height)

            TarnIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                name: "system_update"
                size: 18
                color: TarnTokens.accent
            }
            Column {
                id: texts
                x: icon.width + 12
                width: content.width - x - upgradeButton.width - 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                TarnText {
                    objectName: "bannerTitle"
                    width: parent.width
                    text: banner.busy ? banner.message
                                      : qsTr("发现新版本 v%1").arg(banner.latestVersion) + " "
                                        + (banner.sizeLabel !== "" ? "· " + banner.sizeLabel : "")
                    font: TarnTokens.font(13.5, 600)
                    color: TarnTokens.text
                    elide: Text.ElideRight
                }
                TarnText {
                    objectName: "bannerNotes"
                    visible: !banner.busy && banner.notes !== ""
                    width: parent.width
                    text: banner.firstNotesLine
                    font: TarnTokens.font(12, 400)
                    color: TarnTokens.textSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            TarnButton {
                id: upgradeButton
                objectName: "upgradeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: banner.busy ? qsTr("升级中...") : qsTr("立即升级并重启")
                variant: "primary"
                height: 32
                insets: 14
                onTap: banner.busy ? null : function () { banner.upgradeRequested(); }
            }
        }

        Rectangle {
            objectName: "bannerProgress"
            visible: banner.busy
            width: content.width
            height: 4
            radius: 2
            color: TarnTokens.divider
            Rectangle {
                objectName: "bannerProgressFill"
                width: parent.width * Math.max(0, Math.min(1, banner.progress))
                height: parent.height
                radius: 2
                color: TarnTokens.accent
            }
        }
    }
}
