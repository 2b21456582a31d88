pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// A remote-control tile of the TV shell: focusable, with focus, hover and selected looks and an accent glow
// while focused. OK (Select, Enter, keypad Enter) or a tap activates it; the arrow keys are left to the
// screen, which moves the focus to the nearest tile in that direction.
Item {
    id: tile

    property bool selected: false
    property bool autofocus: false
    property real insets: 16
    // Names the tile across rebuilds, so a tile made again after a list change gets the focus back.
    property string focusKey
    default property alias content: body.data
    readonly property bool focused: activeFocus
    readonly property bool hovered: hover.hovered
    signal activated()

    readonly property color accent: "#FF2DD4BF"

    activeFocusOnTab: true
    implicitWidth: body.childrenRect.width + 2 * insets
    implicitHeight: body.childrenRect.height + 2 * insets

    Accessible.role: Accessible.Button
    Accessible.focusable: true
    Accessible.onPressAction: tile.activated()

    // The screen that owns the traversal registers every tile it contains.
    property Item navigator: null
    Component.onCompleted: {
        for (let p = parent; p; p = p.parent) {
            if (typeof p.registerTvTile === "function") {
                navigator = p;
                break;
            }
        }
        if (navigator)
            navigator.registerTvTile(tile);
        if (autofocus || (navigator && navigator.shouldRestoreFocus(tile)))
            tile.forceActiveFocus();
    }
    Component.onDestruction: {
        if (navigator)
            navigator.unregisterTvTile(tile);
    }
    onActiveFocusChanged: {
        if (activeFocus && navigator)
            navigator.tileFocused(tile);
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Select || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true;
            if (!event.isAutoRepeat)
                tile.activated();
        }
    }

    // Glow: a few widening translucent rings stand in for a blurred shadow.
    Repeater {
        model: 4
        delegate: Rectangle {
            required property int index
            visible: tile.focused
            anchors.fill: parent
            anchors.margins: -(index + 1) * 4 + 0.5
            radius: 12 + (index + 1) * 4
            color: "transparent"
            border.width: 4
            border.color: Qt.rgba(0x2D / 255, 0xD4 / 255, 0xBF / 255, (0x38 / 255) * (1 - index / 4) * 0.6)
        }
    }

    Rectangle {
        objectName: "tileBackground"
        anchors.fill: parent
        radius: 12
        color: tile.selected ? "#FF14343B" : (tile.focused || tile.hovered) ? "#FF1B2942" : "#FF131C2E"
        border.width: 2.2
        border.color: tile.focused ? tile.accent : "transparent"
        Behavior on color { ColorAnimation { duration: 140 } }
        Behavior on border.color { ColorAnimation { duration: 140 } }
    }

    Item {
        id: body
        x: tile.insets
        y: tile.insets
        width: tile.width - 2 * tile.insets
        height: tile.height - 2 * tile.insets
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: tile.activated()
    }
}
