pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// One glyph of the embedded icon font, named by its ligature ("bolt", "dns", ...) and drawn by its character.
TarnText {
    id: icon

    property string name
    property real size: 16

    text: TarnFontSetup.iconText(name)
    font: TarnTokens.iconFontAt(size)
    color: TarnTokens.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
