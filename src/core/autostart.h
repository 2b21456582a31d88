#pragma once
// Starting the client with the user's session: an XDG autostart entry on Linux desktops, the per-user
// Run entry on Windows (through the Windows platform layer).

#include <QString>

#include <optional>

namespace tarnvale {

class Autostart
{
public:
    // "$XDG_CONFIG_HOME/autostart/tarnvale.desktop"; ~/.config when the variable is unset, empty or not an
    // absolute path (the XDG rule).
    [[nodiscard]] static QString linuxEntryPath();
    // The entry's text for this program; the path is quoted and escaped as desktop entries require, so
    // spaces and shell characters in it stay part of the path.
    [[nodiscard]] static QString desktopEntry(const QString& program);
    // Writes or removes the entry for `program` (the running program when ""). None on success, else why
    // it failed; a failed write leaves no partial entry.
    static std::optional<QString> setEnabled(bool enabled, const QString& program = {});
    // Whether an entry starts exactly `program` (the running program when "").
    [[nodiscard]] static bool isEnabled(const QString& program = {});
};

} // namespace tarnvale
