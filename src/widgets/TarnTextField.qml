pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tarnvale

// The text field of the theme: dense and filled, no border until focused, then a thin accent border.
TextField {
    id: field

    // Optional floating label: sits inside the field at the leading edge while it is empty and unfocused,
    // and moves above the text otherwise.
    property string label
    // The hint shown while the field is empty (instead of placeholderText, which the label hides).
    property string hint
    property bool monospace: false

    readonly property bool labelFloats: label.length > 0 && (activeFocus || text.length > 0)

    font: monospace ? TarnTokens.mono(TarnTokens.field.textSize, 400)
                    : TarnTokens.font(TarnTokens.field.textSize, 400)
    color: TarnTokens.text
    placeholderText: label.length > 0 && !labelFloats ? "" : hint
    placeholderTextColor: TarnTokens.field.hintColor
    selectByMouse: true
    leftPadding: TarnTokens.field.paddingH
    rightPadding: TarnTokens.field.paddingH
    topPadding: TarnTokens.field.paddingV + (label.length > 0 ? 8 : 0)
    bottomPadding: TarnTokens.field.paddingV
    selectionColor: TarnTokens.accentSoft
    selectedTextColor: TarnTokens.text

    background: Rectangle {
        objectName: "fieldBackground"
        implicitHeight: 40
        radius: TarnTokens.field.radius
        color: TarnTokens.field.fill
        border.width: field.activeFocus ? TarnTokens.field.focusBorderWidth : 0
        border.color: TarnTokens.accent

        TarnText {
            visible: field.label.length > 0
            x: TarnTokens.field.paddingH
            y: field.labelFloats ? 4 : (parent.height - height) / 2
            text: field.label
            font: TarnTokens.font(field.labelFloats ? 11 : TarnTokens.field.labelSize, 400)
            color: TarnTokens.field.labelColor
            Behavior on y { NumberAnimation { duration: 120 } }
        }
    }
}
