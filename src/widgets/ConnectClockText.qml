import QtQuick
import Tarnvale

// The running clock, "HH:MM:SS" in the monospaced face, drawn as two texts: the seconds, which change
// every tick, and the rest, which change once a minute. Each tick then lays out and paints two glyphs
// rather than eight; in a monospaced face the two texts stand exactly where one would.
Row {
    id: clock

    property string text
    property font font
    property color color

    readonly property int split: Math.max(0, text.length - 2)

    TarnText {
        objectName: "clockLead"
        text: clock.text.slice(0, clock.split)
        font: clock.font
        color: clock.color
    }
    TarnText {
        objectName: "clockSeconds"
        text: clock.text.slice(clock.split)
        font: clock.font
        color: clock.color
    }
}
