pragma ComponentBehavior: Bound
import QtQuick
import Tarnvale

// The shell's short message: shown for 2400 ms, a new one replaces it and restarts the time. It draws
// above the content and never takes pointer input (it has no input handler, so events pass through).
// Messages may carry outside text (line names, backend answers), so they are drawn as plain text: rich
// text would render markup and even fetch <img> sources from the network.
Item {
    id: toast

    // The text on screen, or "" when none.
    readonly property string text: shownText
    readonly property bool shown: shownText.length > 0
    property int durationMs: 2400
    property string shownText

    function show(message) {
        const text = message === undefined || message === null ? "" : String(message);
        if (text.trim().length === 0)
            return;
        timer.stop();
        shownText = text;
        timer.start();
    }

    visible: shown
    implicitHeight: box.height

    Timer {
        id: timer
        objectName: "toastTimer"
        interval: toast.durationMs
        repeat: false
        onTriggered: toast.shownText = ""
    }

    // Soft shadow.
    Rectangle {
        x: box.x
        y: box.y + 3
        width: box.width
        height: box.height
        radius: box.radius + 1
        color: "#14000000"
    }
    Rectangle {
        id: box
        objectName: "toastBox"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 480, label.implicitWidth + 40)
        height: label.height + 24
        radius: 10
        color: TarnTokens.white
        border.width: 1
        border.color: TarnTokens.faintBorder
        clip: true

        Rectangle {
            width: 3
            height: parent.height
            color: TarnTokens.accent
        }
        TarnText {
            id: label
            objectName: "toastText"
            x: 20
            y: 12
            width: box.width - 40
            text: toast.shownText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: TarnTokens.font(13, 500)
            color: TarnTokens.text
        }
    }
}
