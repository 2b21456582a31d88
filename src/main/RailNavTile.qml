pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// One tab entry of the desktop rail.
Rectangle {
    id: tile

    property string icon
    property string label
    property bool selected: false
    property bool badge: false
    property var onTap: null
    readonly property bool hovered: mouse.containsMouse

    function activate() {
        if (typeof onTap === "function")
            onTap();
    }
    activeFocusOnTab: true
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: activate()
    // Up and Down walk the rail.
    Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()
    Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus()
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.onPressAction: activate()

    implicitHeight: 40
    radius: 8
    color: selected ? TarnTokens.white : hovered ? TarnTokens.railHover : "transparent"
    border.width: 1
    border.color: selected ? TarnTokens.divider : "transparent"
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutCubic } }
    Behavior on border.color { ColorAnimation { duration: 140 } }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        TarnIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: tile.icon
            size: 17
            color: tile.selected ? TarnTokens.accent : TarnTokens.textSecondary
        }
        TarnText {
            anchors.verticalCenter: parent.verticalCenter
            text: tile.label
            font: TarnTokens.font(13.5, tile.selected ? 500 : 400)
            color: tile.selected ? TarnTokens.text : TarnTokens.textSecondary
        }
        Rectangle {
            objectName: "tileBadge"
            visible: tile.badge
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: TarnTokens.accent
        }
    }
    Rectangle {
        objectName: "tileSelectedDot"
        visible: tile.selected
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 5
        height: 5
        radius: 2.5
        color: TarnTokens.accent
    }
    FocusRing {}
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.activate()
    }
}
