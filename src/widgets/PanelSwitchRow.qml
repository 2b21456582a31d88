pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnvale

// A setting line: a title with a secondary line under it, and a switch at the right end.
RowLayout {
    id: row

    property string title
    property string subtitle
    property bool checked
    // Shown under the title instead of `subtitle` when set (for mixed fonts).
    default property alias extra: extraSlot.data
    signal toggled(bool value)

    spacing: 12

    Column {
        Layout.fillWidth: true
        spacing: 3
        TarnText {
            width: parent.width
            text: row.title
            font: TarnTokens.font(13.5, 500)
            color: TarnTokens.text
            wrapMode: Text.Wrap
        }
        TarnText {
            visible: row.subtitle.length > 0
            width: parent.width
            text: row.subtitle
            font: TarnTokens.font(12, 400)
            color: TarnTokens.textSecondary
            wrapMode: Text.Wrap
        }
        Item {
            id: extraSlot
            width: parent.width
            implicitHeight: childrenRect.height
            visible: children.length > 0
        }
    }
    PanelSwitch {
        objectName: row.objectName.length > 0 ? row.objectName + "Switch" : ""
        Layout.alignment: Qt.AlignVCenter
        checked: row.checked
        onToggled: value => row.toggled(value)
    }
}
