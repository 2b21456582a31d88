pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// A bar chart with one highlighted bar, the first largest value. Bars are 88 × value/peak high, never
// less than 12 % of that; with no positive peak every bar is 10 %. The axis labels are fixed texts.
Item {
    id: chart

    property var values: []

    readonly property int count: values ? values.length : 0
    readonly property real peakValue: {
        if (count === 0)
            return 0;
        let peak = values[0];
        for (let i = 1; i < count; ++i)
            peak = peak > values[i] ? peak : values[i];
        return peak;
    }
    readonly property int peakIndex: {
        let index = 0;
        for (let i = 1; i < count; ++i) {
            if (values[i] > values[index])
                index = i;
        }
        return index;
    }

    function barHeight(i: int): real {
        if (!(peakValue > 0))
            return 88 * 0.1;
        return 88 * Math.min(1.0, Math.max(0.12, values[i] / peakValue));
    }

    implicitWidth: 320
    implicitHeight: bars.height + 7 + axis.height

    Item {
        id: bars
        width: parent.width
        height: 92

        Repeater {
            model: chart.count

            // Only the top corners are rounded: the rounded rectangle reaches below the clip.
            Item {
                id: slot
                required property int index
                readonly property real slotWidth: chart.width / chart.count

                objectName: "bar_" + index
                x: index * slotWidth + 3
                width: Math.max(0, slotWidth - 6)
                height: chart.barHeight(index)
                anchors.bottom: parent.bottom
                clip: true

                Rectangle {
                    width: parent.width
                    height: parent.height + radius
                    radius: 3.5
                    color: slot.index === chart.peakIndex ? TarnTokens.accent : TarnTokens.idleGrey
                }
            }
        }
    }

    Item {
        id: axis
        y: bars.height + 7
        width: parent.width
        height: first.implicitHeight

        TarnText {
            id: first
            text: "12/07"
            font: TarnTokens.mono(11, 400)
            color: TarnTokens.textMuted
        }
        TarnText {
            x: (axis.width - first.width - last.width - second.width - third.width) / 3 + first.width
            id: second
            text: "12/13"
            font: TarnTokens.mono(11, 400)
            color: TarnTokens.textMuted
        }
        Row {
            id: third
            x: second.x + second.width + (axis.width - first.width - last.width - second.width - width) / 3
            TarnText {
                text: "12/18"
                font: TarnTokens.mono(11, 400)
                color: TarnTokens.accent
            }
            TarnText {
                text: qsTr(" 最高")
                font: TarnTokens.font(11, 500)
                color: TarnTokens.accent
            }
        }
        TarnText {
            id: last
            anchors.right: parent.right
            text: qsTr("今天")
            font: TarnTokens.font(11, 400)
            color: TarnTokens.textMuted
        }
    }
}
