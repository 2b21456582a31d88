// Returns to the foreground: which sequences of application states are a return, told through the
// application's own signal.

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include "main/app_foreground.h"

using namespace tarnvale;

// Replays hand-made sequences of application states into a ForegroundWatch and counts how often it
// reports a return. The data rows hold the sequences, and the test emits them through the
// application object's own signal, so no window or real focus change is needed.
class AppForegroundTest : public QObject
{
    Q_OBJECT

private slots:
    void returnsAfterEveryAbsenceButNotAtStart_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("returns");
        const int active = Qt::ApplicationActive;
        const int inactive = Qt::ApplicationInactive;
        const int hidden = Qt::ApplicationHidden;
        const int suspended = Qt::ApplicationSuspended;
        QTest::newRow("start") << QList<int>{active} << 0;
        QTest::newRow("start after an inactive window") << QList<int>{inactive, active} << 0;
        QTest::newRow("focus lost and back") << QList<int>{active, inactive, active} << 1;
        // Two absences, two returns: an active state straight after an away state counts once,
        // whatever kind of away state it was.
        QTest::newRow("suspended, then hidden") << QList<int>{active, suspended, active, hidden, active} << 2;
        // Inactive followed by hidden is still one absence, so going deeper into the background
        // adds no return.
        QTest::newRow("several away states, one return") << QList<int>{active, inactive, hidden, active} << 1;
        QTest::newRow("active twice") << QList<int>{active, active} << 0;
        QTest::newRow("away without coming back") << QList<int>{active, hidden} << 0;
    }
    void returnsAfterEveryAbsenceButNotAtStart()
    {
        QFETCH(QList<int>, states);
        QFETCH(int, returns);
        // The "start" rows expect the first active state not to count, which only makes sense if
        // the watch begins outside it.
        QCOMPARE_NE(QGuiApplication::applicationState(), Qt::ApplicationActive); // no window has shown
        ForegroundWatch watch;
        QSignalSpy spy(&watch, &ForegroundWatch::returned);
        for (const int state : states)
            emit qGuiApp->applicationStateChanged(Qt::ApplicationState(state));
        QCOMPARE(spy.count(), returns);
    }
};

QTEST_MAIN(AppForegroundTest)
#include "app_foreground_test.moc"
