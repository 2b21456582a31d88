import QtQuick

// The text item of every screen. Texts here come from share links, the backend, deployment values and
// update notes as often as from this program, and Text would take anything that looks like markup for
// rich text (fetching the images it names), so every text is plain. Screens use TarnText, never Text or Label;
// the build's plain-text check refuses a bare Text or Label and any other text format.
Text {
    textFormat: Text.PlainText
}
