#pragma once
// Font fallback lists for QML, which names one family per font: the first family of a list stands for the
// whole list, and the other families become its substitutes in order.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tarnvale {

class TarnFontSetup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Makes text set in `family` fall back to `fallbacks`, in order, when `family` is not installed.
    Q_INVOKABLE static void setFallbacks(const QString& family, const QStringList& fallbacks);
};

} // namespace tarnvale
