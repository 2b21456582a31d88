#pragma once
// The language of the user interface: Chinese is the source text, English the translation shipped with
// the app module (":/i18n/tarnvale_en.qm").

#include <QLocale>
#include <QString>

namespace tarnvale {

// The language to show for a setting of "system", "zh" or "en" (anything else counts as "system"):
// the first of the system's message languages that is Chinese or English, else "en".
[[nodiscard]] QString resolveUiLanguage(const QString& setting, const QLocale& system = QLocale::system());
// Installs the translation of `language` into the application (none for "zh"), replacing the one
// installed before. False when the translation could not be loaded; the source texts show then.
bool installUiTranslation(const QString& language);

} // namespace tarnvale
