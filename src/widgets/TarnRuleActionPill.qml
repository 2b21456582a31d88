pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The three-way rule-action selector: "proxy" (代理), "direct" (直连), "reject" (拦截). The selected
// reject segment is amber and borderless. A tap calls onChanged with the tapped value, selected or not.
Rectangle {
    id: track

    property string value
    property var onChanged: null

    readonly property var segments: [{ value: "proxy", text: qsTr("代理") }, { value: "direct", text: qsTr("直连") },
        { value: "reject", text: qsTr("拦截") }]

    implicitWidth: row.implicitWidth + 5
    implicitHeight: row.implicitHeight + 5
    color: TarnTokens.track
    radius: 7

    Row {
        id: row
        x: 2.5
        y: 2.5
        spacing: 2

        Repeater {
            model: track.segments

            Rectangle {
                id: segment
                required property var modelData
                readonly property bool selected: modelData.value === track.value
                readonly property bool rejecting: selected && modelData.value === "reject"

                objectName: "pill_" + modelData.value
                implicitWidth: label.implicitWidth + 20
                implicitHeight: 26
                radius: 5
                color: !selected ? "transparent" : rejecting ? TarnTokens.rejectBackground : TarnTokens.white
                border.width: 1
                border.color: selected && !rejecting ? TarnTokens.divider : "transparent"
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
                    objectName: "pillText"
                    anchors.centerIn: parent
                    text: segment.modelData.text
                    font: TarnTokens.font(12, segment.selected ? 600 : 400)
                    color: !segment.selected ? TarnTokens.textSecondary
                                             : segment.rejecting ? TarnTokens.amber : TarnTokens.text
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
