import QtQuick
import Tarnvale

// The keyboard focus mark: an accent outline just outside its parent while the parent has the active
// focus (or while `shown` says so, for rows that a list view marks as current).
Rectangle {
    property bool shown: parent ? parent.activeFocus : false
    property real gap: 2

    objectName: "focusRing"
    visible: shown
    anchors.fill: parent
    anchors.margins: -gap
    radius: 7
    color: "transparent"
    border.width: 2
    border.color: TarnTokens.accent
}
