#pragma once
// Pasted or downloaded text into the separate share links (or the one profile) it holds.

#include <QString>
#include <QStringList>

namespace tarnvale {

// True for the text of an OpenVPN client profile: an active `remote` directive, a `<ca>` block, a
// `client` line, or a remote-with-port phrase anywhere. Tested before any URL parsing.
[[nodiscard]] bool looksLikeOpenVpnProfile(const QString& text);

// The items of a text: one share link per non-blank line (several links on one line, separated by blanks,
// count as several), or the same list encoded as one base64 blob
// (standard or URL-safe alphabet, padded or not, line breaks allowed inside). A profile stays one item.
// A text that is neither comes back as one trimmed item, so that the import says what is wrong with it.
// An empty or blank text gives an empty list.
[[nodiscard]] QStringList splitLinkText(const QString& text);

} // namespace tarnvale
