pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The common button. `variant` is "primary", "secondary" or "ghost"; without `onTap` the button is
// disabled: drawn at 0.55 opacity with the arrow pointer and never tinted by hover.
//
//   TarnButton { label: "登录"; height: 42; onTap: () => doLogin() }
Rectangle {
    id: button

    property string label
    property var onTap: null
    property string variant: "primary"
    // Inner space on the left and the right.
    property real insets: 16
    // Icon font ligature ("bolt", "link", ...); empty for none.
    property string icon

    readonly property bool active: typeof onTap === "function"

    function activate() {
        if (active)
            onTap();
    }

    // Reached by Tab while it can act; Enter, Return and Space press it.
    activeFocusOnTab: active
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: activate()
    readonly property bool hovered: active && mouse.containsMouse
    readonly property var colors: TarnTokens.buttonVariants[variant] || TarnTokens.buttonVariants.primary

    implicitWidth: content.implicitWidth + 2 * insets
    implicitHeight: 36
    radius: 8
    opacity: active ? 1.0 : 0.55
    color: hovered ? colors.hover : colors.background
    border.width: 1
    border.color: colors.border

    Behavior on color { ColorAnimation { duration: 120 } }
    Behavior on border.color { ColorAnimation { duration: 120 } }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: iconGlyph.visible ? 6 : 0

        TarnIcon {
            id: iconGlyph
            objectName: "buttonIcon"
            visible: button.icon.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: button.icon
            size: 15
            color: button.colors.text
        }
        TarnText {
            objectName: "buttonLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            font: TarnTokens.font(13.5, 500)
            color: button.colors.text
        }
    }

    FocusRing {}

    MouseArea {
        id: mouse
        objectName: "buttonMouse"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.activate()
    }
}
