pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// One step of the compact path: a tag chip, the name and a detail on the right.
Item {
    id: step

    property string tag
    property string name
    property string detail
    property bool active: false

    implicitHeight: Math.max(chip.height, nameText.implicitHeight)

    Rectangle {
        id: chip
        anchors.verticalCenter: parent.verticalCenter
        width: chipText.implicitWidth + 12
        height: chipText.implicitHeight + 4
        radius: 4
        color: step.active ? "#160F766E" : TarnTokens.track

        TarnText {
            id: chipText
            anchors.centerIn: parent
            text: step.tag
            font: TarnTokens.font(11, 600)
            color: step.active ? TarnTokens.accent : TarnTokens.textSecondary
        }
    }
    TarnText {
        id: nameText
        objectName: "stepName"
        x: chip.width + 8
        width: step.width - x - detailText.width - 8
        anchors.verticalCenter: parent.verticalCenter
        text: step.name
        font: TarnTokens.font(12.5, 500)
        color: TarnTokens.text
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    TarnText {
        id: detailText
        objectName: "stepDetail"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, step.width * 0.5)
        text: step.detail
        font: TarnTokens.font(11, 400)
        color: TarnTokens.textSecondary
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignRight
    }
}
