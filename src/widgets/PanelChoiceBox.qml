pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tarnvale

// A drop-down in the look of the theme's text fields. `model` is a list of {text, value} entries;
// `currentValue` is the selected value, and choosing an entry reports its value without changing it.
ComboBox {
    id: box

    property bool monospace: false
    signal picked(var value)

    textRole: "text"
    valueRole: "value"
    implicitHeight: 40
    font: monospace ? TarnTokens.mono(13, 400) : TarnTokens.font(13.5, 400)
    leftPadding: 12
    rightPadding: 32

    onActivated: index => box.picked(box.model[index].value)

    contentItem: TarnText {
        leftPadding: 0
        text: box.displayText
        font: box.font
        color: TarnTokens.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: TarnText {
        x: box.width - width - 12
        anchors.verticalCenter: box.verticalCenter
        text: "▾"
        font: TarnTokens.font(12, 400)
        color: TarnTokens.textSecondary
    }
    background: Rectangle {
        radius: 8
        color: TarnTokens.fieldFill
        border.width: box.activeFocus || box.popup.visible ? 1.5 : 0
        border.color: TarnTokens.accent
    }
    delegate: ItemDelegate {
        id: entry
        required property var modelData
        required property int index
        width: ListView.view ? ListView.view.width : box.width
        highlighted: box.highlightedIndex === index
        contentItem: TarnText {
            text: entry.modelData.text
            font: box.font
            color: entry.modelData.value === box.currentValue ? TarnTokens.accent : TarnTokens.text
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: entry.highlighted ? TarnTokens.track : TarnTokens.white
        }
    }
    popup: Popup {
        y: box.height + 4
        width: box.width
        implicitHeight: Math.min(list.contentHeight + 8, 320)
        padding: 4
        contentItem: ListView {
            id: list
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
        }
        background: Rectangle {
            radius: 8
            color: TarnTokens.white
            border.width: 1
            border.color: TarnTokens.divider
        }
    }
}
