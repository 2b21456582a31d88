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
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT FINAL)
    // The families the theme sets its texts and its figures in: the first of each fallback list.
    Q_PROPERTY(QString textFamily READ textFamily CONSTANT FINAL)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT FINAL)

public:
    using QObject::QObject;

    // The theme's fallback lists, Simplified-Chinese fonts first. The colour emoji font comes before the
    // generic family, so flags and other emoji in line names are drawn rather than shown as boxes.
    static const QStringList& textFamilies();
    static const QStringList& monoFamilies();
    QString textFamily() const { return textFamilies().first(); }
    QString monoFamily() const { return monoFamilies().first(); }
    // Installs both lists as substitutes of their first family; later calls change nothing.
    Q_INVOKABLE static void installFamilies();
    // Installs the families, adds the icon font and opens the regular faces the shell's texts are set in
    // (the text family's and the Chinese fallback's), for the thread that lays those texts out. A face stays
    // open for the whole run, whatever size a text asks of it; call it while the thread would otherwise wait.
    static void openFirstFaces();

    // Adds the embedded icon font on the first call; every later call returns the same family.
    static QString embeddedIconFamily();
    QString iconFamily() const { return embeddedIconFamily(); }

    // Makes text set in `family` fall back to `fallbacks`, in order, when `family` is not installed.
    static void setFallbacks(const QString& family, const QStringList& fallbacks);
    // The character that draws the icon `name` in the embedded icon font. Drawing the character skips the
    // font's ligature step, which is by far the dearer part of drawing an icon by its name. A name the
    // font does not know comes back as it is.
    Q_INVOKABLE static QString iconText(const QString& name);
};

} // namespace tarnvale
