import QtQuick
import Tarnvale

// The running clock, "HH:MM:SS" in the monospaced face, drawn as three texts: the hours and minutes,
// which change once a minute, and each digit of the seconds. Each text follows its own part of the live
// figures, so a tick wakes one binding and lays out and paints one glyph nine times in ten, not the whole
// clock; in a monospaced face the texts stand exactly where one would.
Row {
    id: clock

    required property LiveFigures live
    property font font
    property color color

    TarnText {
        text: clock.live.clockLead
        font: clock.font
        color: clock.color
    }
    TarnText {
        text: clock.live.clockTens
        font: clock.font
        color: clock.color
    }
    TarnText {
        text: clock.live.clockOnes
        font: clock.font
        color: clock.color
    }
}
