import QtQuick

// Entry of the screen tests that go through every screen: plain text, keyboard reach, fonts, layout and
// the English interface.
Item {
    width: 1200
    height: 900

    PlainTextCases {}
    KeyboardCases {}
    FontCases {}
    LayoutCases {}
    EnglishCases {}
}
