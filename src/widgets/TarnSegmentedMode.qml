pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The two-way route-mode switch: "rule" (规则模式) and "global" (全局模式). A tap calls onChanged with the
// tapped segment's value, also when it is already selected.
Rectangle {
    id: track

    property string value
    property var onChanged: null

    readonly property var segments: [{ value: "rule", text: qsTr("规则模式") },
        { value: "global", text: qsTr("全局模式") }]

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    color: TarnTokens.track
    border.width: 1
    border.color: TarnTokens.faintBorder
    radius: 8

    Row {
        id: row
        x: 3
        y: 3
        spacing: 2

        Repeater {
            model: track.segments

            Rectangle {
                id: segment
                required property var modelData
                readonly property bool selected: modelData.value === track.value

                objectName: "segment_" + modelData.value
                implicitWidth: label.implicitWidth + 24
                implicitHeight: 30
                radius: 6
                color: selected ? TarnTokens.white : "transparent"
                border.width: 1
                border.color: selected ? TarnTokens.divider : "transparent"
                Behavior on color { ColorAnimation { duration: 140 } }
                activeFocusOnTab: true
                Keys.onReturnPressed: segment.pick()
                Keys.onEnterPressed: segment.pick()
                Keys.onSpacePressed: segment.pick()
                // Left and Right move between the segments, as in a tab strip.
                Keys.onLeftPressed: segment.nextItemInFocusChain(false).forceActiveFocus()
                Keys.onRightPressed: segment.nextItemInFocusChain(true).forceActiveFocus()
                Accessible.role: Accessible.RadioButton
                Accessible.checked: selected
                Accessible.name: modelData.text
                Accessible.onPressAction: segment.pick()
                function pick() {
                    if (typeof track.onChanged === "function")
                        track.onChanged(segment.modelData.value);
                }

                FocusRing {}

                TarnText {
                    id: label
                    anchors.centerIn: parent
                    text: segment.modelData.text
                    font: TarnTokens.font(12.5, segment.selected ? 600 : 400)
                    color: segment.selected ? TarnTokens.text : TarnTokens.textSecondary
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: segment.pick()
                }
            }
        }
    }
}
