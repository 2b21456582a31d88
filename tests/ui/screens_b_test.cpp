// Qt Quick tests of the rules, bridge, account and TV screens, each loaded with a real controller.

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "main/app_module.h"
#include "services/deployment_settings.h"
#include "services/tarn_controller.h"

using namespace tarnvale;

namespace {

// The tests never change this desktop's proxy settings.
class InertSystemProxy final : public SystemProxy
{
public:
    QCoro::Task<> apply(int) override { co_return; }
    QCoro::Task<> restore(AliveTest) override { co_return; }
    [[nodiscard]] bool applied() const override { return false; }
    [[nodiscard]] QString backendName() const override { return QStringLiteral("inert"); }
};

} // namespace

// What the QML tests reach as `fixture`: a fresh controller for every test function. The controller's
// supervisor never touches this desktop's proxy settings and finds no core on the search path.
class ScreenFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(tarnvale::TarnController* controller READ controller NOTIFY controllerChanged)

public:
    [[nodiscard]] TarnController* controller() const { return m_controller.get(); }

    Q_INVOKABLE void reset()
    {
        m_controller.reset();
        TunnelSeams seams;
        seams.executableDir = m_coreDir.path();
        seams.searchPath = QStringList();
        seams.systemProxy = std::make_shared<InertSystemProxy>();
        m_controller =
            std::make_unique<TarnController>(ControllerTimings{}, std::make_unique<TunnelSupervisor>(seams));
        QQmlEngine::setObjectOwnership(m_controller.get(), QQmlEngine::CppOwnership);
        emit controllerChanged();
    }

signals:
    void controllerChanged();

private:
    QTemporaryDir m_coreDir;
    std::unique_ptr<TarnController> m_controller;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // Preferences written by commands land in a throw-away home folder.
        qputenv("HOME", m_home.path().toLocal8Bit());
        const auto loaded =
            DeploymentSettings::loadFile(QStringLiteral(DATA_DIR "/screens_b/deployment.json"));
        if (!loaded.error.isEmpty())
            qFatal("%s", qPrintable(loaded.error));
        DeploymentSettings::setCurrent(loaded.settings);
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        initialiseAppModule(*engine);
        m_fixture.reset();
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &m_fixture);
    }

private:
    QTemporaryDir m_home;
    ScreenFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(screens_b, Setup)

#include "screens_b_test.moc"
