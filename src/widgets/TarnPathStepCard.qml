pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// One step of a connection path (device, entry, exit...): a step label with an optional figure on the
// right, a title and a subtitle, each cut to one line.
Rectangle {
    id: card

    property string stepLabel
    property string title
    property string subtitle
    property string metric
    property bool active: false

    readonly property bool hasMetric: metric.length > 0

    implicitWidth: 220
    implicitHeight: column.implicitHeight + 22
    color: TarnTokens.white
    radius: 10
    border.width: 1
    border.color: active ? TarnTokens.activeCardBorder : TarnTokens.faintBorder

    Column {
        id: column
        x: 14
        y: 11
        width: card.width - 28

        Item {
            width: parent.width
            height: Math.max(stepText.implicitHeight, metricText.implicitHeight)

            TarnText {
                id: stepText
                objectName: "stepLabel"
                width: parent.width - (card.hasMetric ? metricText.implicitWidth + 6 : 0)
                text: card.stepLabel
                elide: Text.ElideRight
                maximumLineCount: 1
                font: TarnTokens.font(11.5, card.active ? 600 : 400)
                color: card.active ? TarnTokens.accent : TarnTokens.textMuted
            }
            TarnText {
                id: metricText
                objectName: "metric"
                visible: card.hasMetric
                anchors.right: parent.right
                text: card.metric
                font: TarnTokens.mono(11.5, 400)
                color: card.active ? TarnTokens.accent : TarnTokens.textSecondary
            }
        }
        Item { width: 1; height: 4 }
        TarnText {
            objectName: "title"
            width: parent.width
            text: card.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font: TarnTokens.font(13.5, 600)
            color: TarnTokens.text
        }
        Item { width: 1; height: 2 }
        TarnText {
            objectName: "subtitle"
            width: parent.width
            text: card.subtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font: TarnTokens.font(12, 400)
            color: TarnTokens.textSecondary
        }
    }
}
