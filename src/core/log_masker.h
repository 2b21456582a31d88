#pragma once
// Hides credentials in a log text before it is kept anywhere: by their shape and by the secrets known
// to be in use (the lines' credentials, the per-start API secret, the sign-in token).

#include <QString>
#include <QStringList>

namespace tarnvale {

// What a hidden value becomes.
inline constexpr char16_t logMaskText[] = u"***";

// The text with every value that looks like a credential, and every occurrence of a known secret,
// replaced by logMaskText. Known secrets shorter than four characters are ignored (they would hide
// ordinary words).
[[nodiscard]] QString maskLogSecrets(const QString& text, const QStringList& knownSecrets);

} // namespace tarnvale
