#include "main/tarn_font_setup.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>

namespace tarnvale {

namespace {
struct IconCode
{
    QStringView name;
    char32_t code;
};
// Read from the embedded icon font's own ligatures at configure time, sorted by name.
constexpr IconCode iconCodes[] = {
#include "icon_font_codes.inc"
};
} // namespace

QString TarnFontSetup::embeddedIconFamily()
{
    static const QString family = [] {
        // Added without telling the windows: a window told of a new font lays every text it holds out again,
        // and no text can have asked for this family before it exists (its name comes from here).
        const QSignalBlocker quiet(QCoreApplication::instance());
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/Tarnvale/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qWarning("the embedded icon font could not be added; icons are not drawn");
            return QString();
        }
        return families.first();
    }();
    return family;
}

const QStringList& TarnFontSetup::textFamilies()
{
    static const QStringList families{QStringLiteral("PingFang SC"),
                                      QStringLiteral("Heiti SC"),
                                      QStringLiteral("STHeiti"),
                                      QStringLiteral(".AppleSystemUIFont"),
                                      QStringLiteral("Microsoft YaHei UI"),
                                      QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Roboto"),
                                      QStringLiteral("Noto Color Emoji"),
                                      QStringLiteral("sans-serif")};
    return families;
}

const QStringList& TarnFontSetup::monoFamilies()
{
    static const QStringList families{QStringLiteral("Menlo"),
                                      QStringLiteral("SF Mono"),
                                      QStringLiteral("JetBrains Mono"),
                                      QStringLiteral("Consolas"),
                                      QStringLiteral("PingFang SC"),
                                      QStringLiteral("Heiti SC"),
                                      QStringLiteral("STHeiti"),
                                      QStringLiteral("Microsoft YaHei UI"),
                                      QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Noto Color Emoji"),
                                      QStringLiteral("monospace")};
    return families;
}

void TarnFontSetup::installFamilies()
{
    static const bool installed = [] {
        for (const QStringList* list : {&textFamilies(), &monoFamilies()})
            setFallbacks(list->first(), list->mid(1));
        return true;
    }();
    Q_UNUSED(installed);
}

void TarnFontSetup::openFirstFaces()
{
    // The substitutes first: a font asked for before them would be matched, and kept, without them.
    installFamilies();
    embeddedIconFamily();
    // One regular text opens the text family's face and the Chinese fallback's; texts of other sizes use
    // the same faces. Nothing more: each size, and each weight with a face of its own, makes a font of its
    // own, which would be memory before the first frame for texts the shell may not draw in it.
    QFont font(textFamilies().first());
    font.setPointSizeF(9);
    QFontMetricsF(font).horizontalAdvance(QStringLiteral("连接 Ag0"));
}

void TarnFontSetup::setFallbacks(const QString& family, const QStringList& fallbacks)
{
    // Replace rather than append, so that calling this twice does not double the list.
    QFont::removeSubstitutions(family);
    QFont::insertSubstitutions(family, fallbacks);
}

QString TarnFontSetup::iconText(const QString& name)
{
    const auto* end = std::end(iconCodes);
    const auto* found =
        std::lower_bound(std::begin(iconCodes), end, QStringView(name),
                         [](const IconCode& entry, QStringView key) { return entry.name < key; });
    if (found == end || found->name != name)
        return name; // not an icon of this font: the ligature gets its chance, as it always had
    const char32_t code[] = {found->code};
    return QString::fromUcs4(code, 1);
}

} // namespace tarnvale
