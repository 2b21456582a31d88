#include "main/tarn_font_setup.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QResource>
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
        // The resource is stored uncompressed (see the build), so its bytes are the font's and the font
        // database can use them where they are; a compressed one is unpacked into a copy.
        const QString path = QStringLiteral(":/Tarnvale/fonts/MaterialIcons-Regular.ttf");
        const QResource resource(path);
        const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                           ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                 reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())))
                           : QFontDatabase::addApplicationFont(path);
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

QString TarnFontSetup::firstInstalled(const QStringList& families)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return families.last();
}

QString TarnFontSetup::textFamily()
{
    static const QString family = firstInstalled(textFamilies());
    return family;
}

QString TarnFontSetup::monoFamily()
{
    static const QString family = firstInstalled(monoFamilies());
    return family;
}

void TarnFontSetup::openFirstFaces()
{
    embeddedIconFamily();
    // Texts laid out before their own font is set (Qt Quick measures some that way) use the application's
    // font; as the text family it opens no face of its own. One regular text then opens the family's face
    // and its Chinese characters', and a few Latin letters in the semi-bold weight of the shell's title
    // open the bold face; texts of other sizes use the same faces. Nothing more: Chinese characters in the
    // bold face, or faces of other weights, would be memory before the first frame for texts the shell may
    // not draw in them.
    QFont font = QGuiApplication::font();
    font.setFamily(textFamily());
    QGuiApplication::setFont(font);
    QFontMetricsF(font).horizontalAdvance(QStringLiteral("连接 Ag0"));
    font.setWeight(QFont::DemiBold);
    QFontMetricsF(font).horizontalAdvance(QStringLiteral("Ag"));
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
