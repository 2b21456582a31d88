#pragma once
// Font fallback lists for QML, which names one family per font: the first family of a list stands for the
// whole list, and the other families become its substitutes in order; and the icon font's characters.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tarnvale {

class TarnFontSetup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The family of the embedded icon font; empty when the font could not be added.
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)

public:
    using QObject::QObject;

    // Adds the embedded icon font on the first call; every later call returns the same family.
    static QString embeddedIconFamily();
    QString iconFamily() const { return embeddedIconFamily(); }

    // Makes text set in `family` fall back to `fallbacks`, in order, when `family` is not installed.
    Q_INVOKABLE static void setFallbacks(const QString& family, const QStringList& fallbacks);
    // The character that draws the icon `name` in the embedded icon font. Drawing the character skips the
    // font's ligature step, which is by far the dearer part of drawing an icon by its name. A name the
    // font does not know comes back as it is.
    Q_INVOKABLE static QString iconText(const QString& name);
};

} // namespace tarnvale
