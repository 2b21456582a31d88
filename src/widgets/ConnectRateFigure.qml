pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// One live rate: its label and the rate text split into a figure and a smaller unit. On the desktop the
// label stands above the figure; compact rows put the label left and the figure right.
Item {
    id: figure

    property string label
    property string rateText
    property bool compact: false

    // The figure is the first piece of the text; the unit is the last piece, " KB/s" when there is none.
    readonly property var pieces: rateText.split(" ")
    readonly property string figureText: pieces[0]
    readonly property string unitText: pieces.length > 1 ? " " + pieces[pieces.length - 1] : " KB/s"

    implicitWidth: compact ? labelText.implicitWidth + 10 + valueRow.implicitWidth
                           : Math.max(labelText.implicitWidth, valueRow.implicitWidth)
    implicitHeight: compact ? Math.max(labelText.implicitHeight, valueRow.implicitHeight)
                            : labelText.implicitHeight + 4 + valueRow.implicitHeight

    TarnText {
        id: labelText
        objectName: "rateLabel"
        text: figure.label
        font: TarnTokens.font(12, 400)
        color: TarnTokens.textSecondary
        anchors.verticalCenter: figure.compact ? parent.verticalCenter : undefined
    }

    Row {
        id: valueRow
        x: figure.compact ? figure.width - width : 0
        y: figure.compact ? (figure.height - height) / 2 : labelText.height + 4

        TarnText {
            id: value
            objectName: "rateFigure"
            text: figure.figureText
            font: TarnTokens.mono(figure.compact ? 14.5 : 19, 500)
            color: TarnTokens.text
        }
        TarnText {
            objectName: "rateUnit"
            text: figure.unitText
            font: TarnTokens.font(figure.compact ? 11 : 11.5, 400)
            color: TarnTokens.textSecondary
            anchors.baseline: value.baseline
        }
    }
}
