import QtQuick
import Tarnvale

// Makes the item it fills reachable by Tab and pressable by Enter, Return and Space, with the focus ring,
// for touch areas that are not a control of their own (a tappable row, a tab label, a toggle text).
//
//   TarnText { text: "..."; TapHandler { onTapped: toggle() } KeyTarget { onActivated: toggle() } }
Item {
    id: target

    property string name
    signal activated()

    anchors.fill: parent
    activeFocusOnTab: true
    Keys.onReturnPressed: target.activated()
    Keys.onEnterPressed: target.activated()
    Keys.onSpacePressed: target.activated()
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: target.activated()

    FocusRing {}
}
