#include "core/interface_language.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarnvale {

QString resolveUiLanguage(const QString& setting, const QLocale& system)
{
    if (setting == u"zh" || setting == u"en")
        return setting;
    // The languages the user asked messages in, most wished first (LANGUAGE, then LC_MESSAGES or LANG on
    // Linux): the first one shipped decides.
    for (const QString& wished : system.uiLanguages()) {
        if (wished.startsWith(u"zh"))
            return u"zh"_s;
        if (wished.startsWith(u"en"))
            return u"en"_s;
    }
    return u"en"_s;
}

bool installUiTranslation(const QString& language)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (language == u"zh")
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(u":/i18n/tarnvale_%1.qm"_s.arg(language)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace tarnvale
