pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// An on/off switch that only shows `checked` and reports a flip: the owner decides what the flip does and
// the switch follows the owner's value when it changes (it keeps no state of its own).
Item {
    id: control

    property bool checked: false
    signal toggled(bool value)

    implicitWidth: 40
    implicitHeight: 24
    activeFocusOnTab: true

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked

    function flip() {
        control.toggled(!control.checked);
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? TarnTokens.accent : TarnTokens.idleGrey
        border.width: control.activeFocus ? 2 : 0
        border.color: TarnTokens.accentHover
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            width: parent.height - 6
            height: width
            radius: width / 2
            y: 3
            x: control.checked ? parent.width - width - 3 : 3
            color: TarnTokens.white
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
    }

    TapHandler {
        cursorShape: Qt.PointingHandCursor
        onTapped: control.flip()
    }
    Keys.onSpacePressed: control.flip()
    Keys.onReturnPressed: control.flip()
    Keys.onEnterPressed: control.flip()
    FocusRing {}
}
