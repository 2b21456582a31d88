#pragma once
// The theme's font families, each the first family of its list that the system has (QML names one family
// per font), and the icon font's characters.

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
    // The families the theme sets its texts and its figures in: the first installed family of each list.
    Q_PROPERTY(QString textFamily READ textFamily CONSTANT FINAL)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT FINAL)

public:
    using QObject::QObject;

    // The theme's lists, in order of preference, Simplified-Chinese fonts first. Characters the chosen
    // family lacks (flags and other emoji in line names) come from the platform's fallback fonts.
    static const QStringList& textFamilies();
    static const QStringList& monoFamilies();
    // The first family of `families` that this system has (the last, generic family when it has none). Asked
    // for a family it does not have, Qt asks the platform for a sorted list of fallbacks first: a text
    // set in an installed family is matched at once.
    static QString firstInstalled(const QStringList& families);
    // Looked up once; the same family for the whole run.
    static QString textFamily();
    static QString monoFamily();
    // Adds the icon font, makes the text family the application's font (so that nothing is laid out in a
    // face the screens never use) and opens its regular and bold faces, for the thread that lays the
    // shell's texts out. A face stays open for the whole run, whatever size a text asks of it; call it
    // while the thread would otherwise wait.
    static void openFirstFaces();

    // Adds the embedded icon font on the first call; every later call returns the same family.
    static QString embeddedIconFamily();
    QString iconFamily() const { return embeddedIconFamily(); }

    // The character that draws the icon `name` in the embedded icon font. Drawing the character skips the
    // font's ligature step, which is by far the dearer part of drawing an icon by its name. A name the
    // font does not know comes back as it is.
    Q_INVOKABLE static QString iconText(const QString& name);
};

} // namespace tarnvale
