#pragma once
// SIGTERM, SIGINT and SIGHUP become an orderly quit on the event loop (the tunnel is taken down and the
// system proxy restored), instead of a process that dies with the proxy pointing at its dead port.

#include <QObject>

class QSocketNotifier;

namespace tarnvale {

class QuitSignals : public QObject
{
    Q_OBJECT

public:
    // Catches the signals from here on; call first thing in main. A signal that arrives before the
    // QuitSignals object exists waits for it.
    static void catchSignals();

    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    // The first signal; a second one while the quit runs ends the process at once.
    void quitRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};

} // namespace tarnvale
