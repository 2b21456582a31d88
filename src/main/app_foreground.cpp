#include "main/app_foreground.h"

#include <QGuiApplication>

namespace tarnvale {

ForegroundWatch::ForegroundWatch(QObject* parent) : QObject(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_wasActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this, &ForegroundWatch::take);
    }
}

void ForegroundWatch::take(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive) {
        m_away = m_wasActive;
        return;
    }
    const bool returning = m_away;
    m_wasActive = true;
    m_away = false;
    if (returning)
        emit returned();
}

} // namespace tarnvale
