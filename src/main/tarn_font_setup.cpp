#include "main/tarn_font_setup.h"

#include <QFont>

namespace tarnvale {

void TarnFontSetup::setFallbacks(const QString& family, const QStringList& fallbacks)
{
    // Replace rather than append, so that calling this twice does not double the list.
    QFont::removeSubstitutions(family);
    QFont::insertSubstitutions(family, fallbacks);
}

} // namespace tarnvale
