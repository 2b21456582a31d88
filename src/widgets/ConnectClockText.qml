pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The running clock, "HH:MM:SS" in the monospaced face. The hours and minutes change once a minute and
// the tens of seconds every ten seconds; each is a text that follows its own part of the live figures.
// The last digit changes with every tick, so it is ten texts laid out once, of which the one matching the
// figure is shown: a tick then swaps which of two finished texts is drawn instead of shaping and building a
// glyph anew. In a monospaced face every text stands exactly where one clock text would.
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
    Repeater {
        model: ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9"]
        TarnText {
            required property string modelData
            text: modelData
            visible: modelData === clock.live.clockOnes
            font: clock.font
            color: clock.color
        }
    }
}
