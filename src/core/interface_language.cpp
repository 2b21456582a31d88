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
    return system.language() == QLocale::Chinese ? u"zh"_s : u"en"_s;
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
