#pragma once
// Text printed by outside programs for a terminal, made fit for a message to the user.

#include <QString>

namespace tarnvale {

// Removes terminal escape sequences (colours, cursor moves, window titles): the core colours its FATAL
// line, and the user must see plain text.
[[nodiscard]] QString stripTerminalEscapes(const QString& text);

} // namespace tarnvale
