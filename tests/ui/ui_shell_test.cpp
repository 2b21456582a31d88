// Qt Quick tests of the app shell, the shared controls and the login screen (tests/ui/tst_*.qml).

#include <QQmlEngine>
#include <QtQuickTest>

#include "main/app_module.h"

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) { tarnvale::initialiseAppModule(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(ui_shell, Setup)

#include "ui_shell_test.moc"
