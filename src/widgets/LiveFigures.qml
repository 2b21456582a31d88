import QtQuick
import Tarnvale

// The figures a screen shows live while connected: the clock and the two rates, refreshed with the clock
// once a second (and with every other change, which notifies the clock too), so a traffic sample between
// two ticks costs no repaint of its own. While the window is hidden (in the tray) nothing is drawn, so
// nothing is refreshed either; showing it again brings the figures up to date.
QtObject {
    id: figures

    required property var controller
    // The screen's window; without one every tick refreshes.
    property var window: null

    property string clockText
    property string downText
    property string upText

    function refresh() {
        clockText = controller.clockText;
        downText = controller.downRateText;
        upText = controller.upRateText;
    }

    readonly property Connections clockWatch: Connections {
        target: figures.controller
        function onClockChanged() {
            if (!figures.window || figures.window.visible)
                figures.refresh();
        }
    }
    readonly property Connections windowWatch: Connections {
        target: figures.window
        function onVisibleChanged() { figures.refresh(); }
    }
    Component.onCompleted: refresh()
}
