import QtQuick
import Tarnvale

// The running clock, "HH:MM:SS" in the monospaced face, drawn as three texts: the hours and minutes,
// which change once a minute, and each digit of the seconds. A tick then lays out and paints one glyph
// nine times in ten, not the whole clock; in a monospaced face the texts stand exactly where one would.
Row {
    id: clock

    property string text
    property font font
    property color color

    readonly property int split: Math.max(0, text.length - 2)

    TarnText {
        text: clock.text.slice(0, clock.split)
        font: clock.font
        color: clock.color
    }
    TarnText {
        text: clock.text.charAt(clock.split)
        font: clock.font
        color: clock.color
    }
    TarnText {
        text: clock.text.charAt(clock.split + 1)
        font: clock.font
        color: clock.color
    }
}
