import QtQuick
import QtQuick.Controls.Basic

// The control-style label (palette colours and font) with the same rule as TarnText: always plain text.
Label {
    textFormat: Text.PlainText
}
