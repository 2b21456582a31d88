import QtQuick

// Entry of the screen tests: a window tall enough that every control of both screens can be clicked.
Item {
    width: 1200
    height: 1500

    ConnectScreenCases {}
    LinesScreenCases {}
    ScreenshotCases {}
}
