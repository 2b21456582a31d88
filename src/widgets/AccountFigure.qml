pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// One account figure: a caption, a large value with an optional unit, and one secondary line.
Column {
    id: figure

    property string caption
    property string value
    property string unit
    property string secondary

    spacing: 4

    TarnText {
        width: parent.width
        text: figure.caption
        font: TarnTokens.font(12.5, 400)
        color: TarnTokens.textSecondary
        elide: Text.ElideRight
    }
    Row {
        width: parent.width
        TarnText {
            id: valueText
            objectName: "figureValue"
            text: figure.value
            font: TarnTokens.mono(24, 600)
            color: TarnTokens.text
            elide: Text.ElideRight
            width: Math.min(implicitWidth, parent.width - (unitText.visible ? unitText.implicitWidth : 0))
        }
        TarnText {
            id: unitText
            objectName: "figureUnit"
            visible: figure.unit.length > 0
            anchors.baseline: valueText.baseline
            text: figure.unit
            font: TarnTokens.font(13, 500)
            color: TarnTokens.textSecondary
        }
    }
    TarnText {
        objectName: "figureSecondary"
        width: parent.width
        text: figure.secondary
        font: TarnTokens.font(12, 400)
        color: TarnTokens.textMuted
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
