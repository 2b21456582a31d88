pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tarnvale

// The switch of the quick rail; its active track follows the tunnel (teal while connected).
Switch {
    id: control

    property color activeTrack: TarnTokens.accent

    padding: 0
    implicitWidth: 40
    implicitHeight: 22

    indicator: Rectangle {
        implicitWidth: 40
        implicitHeight: 22
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? control.activeTrack : TarnTokens.idleGrey
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            width: 18
            height: 18
            radius: 9
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: TarnTokens.white
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Item {}
    // A Switch takes Tab and Space already; Enter flips it too, and the ring shows where the focus is.
    Keys.onReturnPressed: toggle()
    Keys.onEnterPressed: toggle()
    FocusRing {
        shown: control.visualFocus
    }
}
