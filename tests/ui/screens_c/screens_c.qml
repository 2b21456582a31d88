import QtQuick

// Entry of the screen tests that go through every screen: plain text and keyboard reach.
Item {
    width: 1200
    height: 900

    PlainTextCases {}
    KeyboardCases {}
    FontCases {}
    LayoutCases {}
}
