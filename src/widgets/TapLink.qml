pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// A tappable text of the rules, bridge and account screens: a label with a hand pointer and a small
// touch area around it.
Item {
    id: link

    property alias text: label.text
    property alias font: label.font
    property alias color: label.color
    property real padding: 4
    property real radius: 5
    signal tapped()

    activeFocusOnTab: visible && enabled
    Keys.onReturnPressed: link.tapped()
    Keys.onEnterPressed: link.tapped()
    Keys.onSpacePressed: link.tapped()
    Accessible.role: Accessible.Link
    Accessible.name: label.text
    Accessible.onPressAction: link.tapped()

    implicitWidth: label.implicitWidth + 2 * padding
    implicitHeight: label.implicitHeight + 2 * padding

    Rectangle {
        // Only under the pointer: a transparent rectangle draws nothing, yet would be walked every frame.
        visible: hover.hovered
        anchors.fill: parent
        radius: link.radius
        color: hover.hovered ? TarnTokens.hoverTint : "transparent"
    }
    TarnText {
        id: label
        anchors.centerIn: parent
        font: TarnTokens.font(12.5, 500)
        color: TarnTokens.text
    }
    FocusRing {
        gap: 0
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: link.tapped()
    }
}
