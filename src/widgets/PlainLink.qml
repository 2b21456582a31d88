pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// A text that acts as a link: hand pointer, a faint tint under the pointer, a small touch area.
Item {
    id: link

    property string text
    property color color: TarnTokens.accent
    property real size: 12.5
    property int weight: 500
    property real padH: 0
    property real padV: 0

    signal tapped()

    activeFocusOnTab: visible && enabled
    Keys.onReturnPressed: link.tapped()
    Keys.onEnterPressed: link.tapped()
    Keys.onSpacePressed: link.tapped()
    Accessible.role: Accessible.Link
    Accessible.name: link.text
    Accessible.onPressAction: link.tapped()

    implicitWidth: label.implicitWidth + 2 * padH
    implicitHeight: label.implicitHeight + 2 * padV

    Rectangle {
        // Only under the pointer: a transparent rectangle draws nothing, yet would be walked every frame.
        visible: area.containsMouse
        anchors.fill: parent
        radius: 5
        color: area.containsMouse ? TarnTokens.hoverTint : "transparent"
    }

    TarnText {
        id: label
        anchors.centerIn: parent
        text: link.text
        font: TarnTokens.font(link.size, link.weight)
        color: link.color
    }

    FocusRing {}

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.tapped()
    }
}
