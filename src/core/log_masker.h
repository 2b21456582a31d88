#pragma once
// Hides credentials in a log text before it is kept anywhere: by their shape and by the secrets known
// to be in use (the lines' credentials, the per-start API secret, the sign-in token).

#include <QString>
#include <QStringList>

namespace tarnvale {

// What a hidden value becomes.
inline constexpr char16_t logMaskText[] = u"***";

// The known secrets as maskLogSecretsPrepared replaces them: each secret of four characters or more, longest
// first, each followed by its percent-encoded form when that differs. Shorter secrets are ignored (they
// would hide ordinary words). A log masks every line it keeps, so it prepares its secrets once, when they
// change, rather than with every line.
[[nodiscard]] QStringList prepareLogSecrets(const QStringList& knownSecrets);
// The text with every value that looks like a credential, and every occurrence of a prepared secret,
// replaced by logMaskText.
[[nodiscard]] QString maskLogSecretsPrepared(const QString& text, const QStringList& preparedSecrets);

} // namespace tarnvale
