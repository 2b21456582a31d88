#pragma once
// Watches the controller for the two tunnel events worth a tray message while the window may be hidden:
// the tunnel dropped while it was meant to stay up, and the keep-alive moved the tunnel to another exit
// line. A disconnect the user asked for, a line switch and a settings reload say nothing.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tarnvale {

class TarnController;

class TunnelWatch : public QObject
{
    Q_OBJECT

public:
    using Notify = std::function<void(const QString& title, const QString& text)>;

    TunnelWatch(TarnController& controller, Notify notify, QObject* parent = nullptr);

private:
    void onChanged();

    QPointer<TarnController> m_controller;
    Notify m_notify;
    bool m_wasConnected = false;
    // The exit line and the recovery count of the last time the tunnel was up.
    QString m_exitId;
    int m_heals = 0;
};

} // namespace tarnvale
