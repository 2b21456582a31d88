import QtQuick
import Tarnvale

// A small icon button of the desktop rail's header, with its tip. Not a bound-components file: this Qt
// version refuses to build a bound component in a Loader, and the tip is built by one.
Rectangle {
    id: iconButton
    property string icon
    property string tip
    property var onTap: null
    width: 26
    height: 26
    radius: 6
    color: iconMouse.containsMouse ? TarnTokens.hoverTint : "transparent"
    TarnIcon {
        anchors.centerIn: parent
        name: iconButton.icon
        size: 16
        color: TarnTokens.textSecondary
    }
    MouseArea {
        id: iconMouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (typeof iconButton.onTap === "function")
                iconButton.onTap();
        }
    }
    KeyTarget {
        name: iconButton.tip
        onActivated: {
            if (typeof iconButton.onTap === "function")
                iconButton.onTap();
        }
    }
    // The tip under the pointer after a short rest. Drawn here rather than with the controls' ToolTip:
    // the shell is the first frame, and the controls module is not loaded until a screen needs it.
    Timer {
        id: tipDelay
        property bool elapsed: false
        interval: 500
        running: iconMouse.containsMouse
        onTriggered: elapsed = true
        onRunningChanged: {
            if (!running)
                elapsed = false;
        }
    }
    // Built when it is to show, so the tips cost the first frame nothing.
    Loader {
        active: tipDelay.elapsed && iconMouse.containsMouse
        x: Math.min(0, iconButton.Window.width - iconButton.mapToItem(null, 0, 0).x - width - 8)
        y: iconButton.height + 6
        z: 10
        sourceComponent: Component {
            Rectangle {
                objectName: "railTip"
                width: tipText.implicitWidth + 16
                height: tipText.implicitHeight + 10
                radius: 6
                color: TarnTokens.text
                TarnText {
                    id: tipText
                    anchors.centerIn: parent
                    text: iconButton.tip
                    font: TarnTokens.font(12, 400)
                    color: TarnTokens.white
                }
            }
        }
    }
}
