#include "core/terminal_text.h"

#include <QRegularExpression>

namespace tarnvale {

QString stripTerminalEscapes(const QString& text)
{
    // CSI sequences (ESC [ ... final byte), OSC strings (ESC ] ... BEL or ESC \), then any other
    // two-character escape; a lone ESC at the end goes too.
    static const QRegularExpression escapes(QStringLiteral(
        "\\x1B\\[[0-?]*[ -/]*[@-~]|\\x1B\\][^\\x07\\x1B]*(?:\\x07|\\x1B\\\\)?|\\x1B[@-Z\\\\-_]?|\\x9B[0-?]*[ "
        "-/]*[@-~]"));
    if (!text.contains(QChar(0x1B)) && !text.contains(QChar(0x9B)))
        return text;
    QString plain = text;
    plain.remove(escapes);
    return plain;
}

} // namespace tarnvale
