// Qt Quick tests of the rules, bridge, account and TV screens, each loaded with a real controller.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

#include "../integration/test_servers.h"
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

ordered_json toOrderedJson(const QVariant& value)
{
    return ordered_json::parse(
        QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact).toStdString());
}

} // namespace

// What the QML tests reach as `fixture`: a fresh controller for every test function, with or without the
// stand-in tunnel core. Either way its supervisor never touches this desktop's proxy settings.
class ScreenFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(tarnvale::TarnController* controller READ controller NOTIFY controllerChanged)

public:
    [[nodiscard]] TarnController* controller() const { return m_controller.get(); }

    // A controller whose supervisor finds no core: a connect fails at once.
    Q_INVOKABLE void reset() { replaceController(m_emptyDir.path()); }

    // A controller whose supervisor runs the stand-in core (probes answer on loopback).
    Q_INVOKABLE void resetWithCore()
    {
        const QString core = m_coreDir.filePath(QStringLiteral("sing-box"));
        if (!QFileInfo::exists(core))
            QFile::link(QStringLiteral(FAKE_SING_BOX), core);
        replaceController(m_coreDir.path());
    }

    // Replaces the controller's lines with records given in their JSON form.
    Q_INVOKABLE void setLines(const QVariantList& lines)
    {
        QList<VpnLine> records;
        for (const QVariant& line : lines)
            records.append(VpnLine::fromJson(toOrderedJson(line)));
        m_controller->setLines(records);
    }

signals:
    void controllerChanged();

private:
    void replaceController(const QString& coreDir)
    {
        m_controller.reset();
        TunnelSeams seams;
        seams.executableDir = coreDir;
        seams.searchPath = QStringList();
        seams.openVpnCandidates = QStringList();
        seams.systemProxy = std::make_shared<InertSystemProxy>();
        m_controller =
            std::make_unique<TarnController>(ControllerTimings{}, std::make_unique<TunnelSupervisor>(seams));
        QQmlEngine::setObjectOwnership(m_controller.get(), QQmlEngine::CppOwnership);
        emit controllerChanged();
    }

    QTemporaryDir m_emptyDir;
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
        // Connectivity probes stay on this machine.
        m_probe = std::make_unique<StatusServer>(204);
        DeploymentSettings settings = loaded.settings;
        settings.probeHttpsUrl = m_probe->url();
        settings.probeHttpUrl = m_probe->url();
        DeploymentSettings::setCurrent(settings);
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        initialiseAppModule(*engine);
        m_fixture.reset();
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &m_fixture);
    }

    void cleanupTestCase() { m_fixture.reset(); }

private:
    QTemporaryDir m_home;
    std::unique_ptr<StatusServer> m_probe;
    ScreenFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(screens_b, Setup)

#include "screens_b_test.moc"
