// Qt Quick tests of the Connect and Lines screens and their dialogs, each screen bound to a real
// controller. The fixture below hands the QML tests fresh controllers and puts them into the states a
// test needs.

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

#include <memory>
#include <vector>

#include "../integration/test_servers.h"
#include "controller_test_access.h"
#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "main/app_module.h"
#include "services/controller/tarn_controller.h"
#include "services/updater/tarn_updater.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

ordered_json toOrderedJson(const QVariant& value)
{
    const QByteArray bytes = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
    return ordered_json::parse(bytes.toStdString());
}

// The screens never reach the system proxy; a connect attempt in these tests must not either.
class UntouchedSystemProxy final : public SystemProxy
{
public:
    QCoro::Task<> apply(int) override { co_return; }
    QCoro::Task<> restore(AliveTest) override { co_return; }
    [[nodiscard]] bool applied() const override { return false; }
    [[nodiscard]] QString backendName() const override { return QStringLiteral("untouched"); }
};

TarnController* asController(QObject* object)
{
    auto* controller = qobject_cast<TarnController*>(object);
    if (!controller)
        qFatal("the fixture was handed something that is not a controller");
    return controller;
}

} // namespace

// Test helpers reachable from QML as `fixture`.
class ScreenFixture : public QObject
{
    Q_OBJECT

public:
    // A controller with the built-in data, owned by the fixture for the rest of the run. Its supervisor
    // finds no tunnel core (so a connect fails at once) and never touches the system proxy.
    Q_INVOKABLE QObject* newController()
    {
        TunnelSeams seams;
        seams.executableDir = m_emptyDir.path();
        seams.searchPath = QStringList{};
        seams.openVpnCandidates = QStringList{};
        seams.systemProxy = std::make_shared<UntouchedSystemProxy>();
        auto supervisor = std::make_unique<TunnelSupervisor>(seams);
        return keep(std::make_unique<TarnController>(ControllerTimings{}, std::move(supervisor)));
    }
    // The same, but its supervisor runs the stand-in core; probes go to a loopback endpoint.
    Q_INVOKABLE QObject* newControllerWithCore()
    {
        if (!QFileInfo::exists(m_coreDir.filePath(QStringLiteral("sing-box"))))
            QFile::link(QStringLiteral(FAKE_SING_BOX), m_coreDir.filePath(QStringLiteral("sing-box")));
        TunnelSeams seams;
        seams.executableDir = m_coreDir.path();
        seams.searchPath = QStringList{};
        seams.openVpnCandidates = QStringList{};
        seams.systemProxy = std::make_shared<UntouchedSystemProxy>();
        auto supervisor = std::make_unique<TunnelSupervisor>(seams);
        return keep(std::make_unique<TarnController>(ControllerTimings{}, std::move(supervisor)));
    }

    // Replaces the lines with records given as plain objects (the JSON form of a line).
    Q_INVOKABLE void setLines(QObject* controller, const QVariantList& lines)
    {
        QList<VpnLine> records;
        for (const QVariant& line : lines)
            records.append(VpnLine::fromJson(toOrderedJson(line)));
        TarnControllerTestAccess access(*asController(controller));
        access.setLines(records);
        access.notify();
    }
    Q_INVOKABLE void setPing(QObject* controller, const QString& id, int pingMs)
    {
        TarnControllerTestAccess access(*asController(controller));
        for (VpnLine& line : access.lines()) {
            if (line.id == id)
                line.pingMs = pingMs;
        }
        access.notify();
    }
    // No notification: only the line's latency figure moves, as after a keep-alive pass.
    Q_INVOKABLE void lineAnswered(QObject* controller, const QString& id, int ms)
    {
        TarnControllerTestAccess(*asController(controller)).lineAnswered(id, ms);
    }
    // "disconnected", "connecting" or "connected".
    Q_INVOKABLE void setState(QObject* controller, const QString& state)
    {
        TarnControllerTestAccess access(*asController(controller));
        access.setState(state == QLatin1String("connected")    ? TunnelState::connected
                        : state == QLatin1String("connecting") ? TunnelState::connecting
                                                               : TunnelState::disconnected);
        access.notify();
    }
    Q_INVOKABLE void setClock(QObject* controller, int seconds)
    {
        TarnControllerTestAccess access(*asController(controller));
        access.setConnectedSeconds(seconds);
        access.notify();
    }
    Q_INVOKABLE void setRates(QObject* controller, double down, double up)
    {
        TarnControllerTestAccess access(*asController(controller));
        access.setRates(qint64(down), qint64(up));
        access.notify();
    }
    Q_INVOKABLE void trafficSample(QObject* controller, double down, double up)
    {
        TarnControllerTestAccess(*asController(controller)).traffic(qint64(down), qint64(up));
    }
    Q_INVOKABLE void setKeepAlive(QObject* controller, bool enabled, int count, int heals)
    {
        TarnControllerTestAccess access(*asController(controller));
        access.setKeepAlive(enabled, count, heals);
        access.notify();
    }
    // Bridge on or off with its entry and exit; off uses `exitId` as the active line.
    Q_INVOKABLE void setBridge(QObject* controller, bool enabled, const QString& entryId,
                               const QString& exitId, bool lanShare)
    {
        TarnControllerTestAccess access(*asController(controller));
        BridgeSettings bridge;
        bridge.enabled = enabled;
        bridge.entryId = entryId;
        bridge.exitId = exitId;
        bridge.lanShare = lanShare;
        access.setBridge(bridge);
        access.setActiveLineId(exitId);
        access.notify();
    }
    Q_INVOKABLE void setLocalPort(QObject* controller, int port)
    {
        TarnControllerTestAccess access(*asController(controller));
        access.setLocalPort(port);
        access.notify();
    }
    // stage: a name of UpdateStage ("downloading", "idle", ...).
    Q_INVOKABLE void setUpdate(QObject* controller, const QString& stage, double progress,
                               const QString& message)
    {
        static const QHash<QString, UpdateStage> stages{
            {"idle", UpdateStage::idle},
            {"checking", UpdateStage::checking},
            {"available", UpdateStage::available},
            {"upToDate", UpdateStage::upToDate},
            {"downloading", UpdateStage::downloading},
            {"verifying", UpdateStage::verifying},
            {"installing", UpdateStage::installing},
            {"error", UpdateStage::error},
        };
        TarnControllerTestAccess access(*asController(controller));
        access.setUpdate(stages.value(stage, UpdateStage::idle), progress, message);
        access.notify();
    }

    // The release a check found; an empty version forgets it. Without download addresses an upgrade
    // fails before anything is fetched.
    Q_INVOKABLE void setUpdateInfo(QObject* controller, const QString& latestVersion, bool hasUpdate,
                                   const QString& notes, double sizeBytes)
    {
        TarnControllerTestAccess access(*asController(controller));
        if (latestVersion.isEmpty()) {
            access.setUpdateInfo(std::nullopt);
        } else {
            TarnUpdateInfo info;
            info.latestVersion = latestVersion;
            info.hasUpdate = hasUpdate;
            info.notes = notes;
            info.sizeBytes = qint64(sizeBytes);
            access.setUpdateInfo(info);
        }
        access.notify();
    }

    // A file under the test data folder, as the file dialog would hand it over.
    Q_INVOKABLE QUrl dataFile(const QString& name) const
    {
        return QUrl::fromLocalFile(QStringLiteral(UI_DATA_DIR "/") + name);
    }
    Q_INVOKABLE QString readDataFile(const QString& name) const
    {
        QFile file(QStringLiteral(UI_DATA_DIR "/") + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Where the screenshot cases write their files; empty: they are skipped.
    Q_INVOKABLE QString screenshotDir() const { return qEnvironmentVariable("TARN_SCREENSHOT_DIR"); }

    // A loopback port that accepts connections, for latency measurements that must succeed.
    Q_INVOKABLE int openListeningPort()
    {
        m_servers.push_back(std::make_unique<QTcpServer>());
        if (!m_servers.back()->listen(QHostAddress::LocalHost, 0))
            return 0;
        return m_servers.back()->serverPort();
    }
    // A loopback port that refuses connections for the whole run.
    Q_INVOKABLE int closedPort() const { return heldDeadPort(); }

private:
    QObject* keep(std::unique_ptr<TarnController> controller)
    {
        QQmlEngine::setObjectOwnership(controller.get(), QQmlEngine::CppOwnership);
        m_controllers.push_back(std::move(controller));
        return m_controllers.back().get();
    }

    QTemporaryDir m_emptyDir;
    QTemporaryDir m_coreDir;
    std::vector<std::unique_ptr<TarnController>> m_controllers;
    std::vector<std::unique_ptr<QTcpServer>> m_servers;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // The shipped settings are copied beside every program of the build.
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        if (!loaded.error.isEmpty())
            qFatal("deployment settings: %s", qPrintable(loaded.error));
        // Whatever an update attempt leaves in the temporary folder goes with this run's own.
        m_tmp = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", m_tmp->path().toUtf8());
        // Connectivity probes stay on this machine. (Sockets need the application, so the endpoint is
        // made here rather than with this object.)
        m_probe = std::make_unique<StatusServer>(204);
        DeploymentSettings settings = loaded.settings;
        settings.probeHttpsUrl = m_probe->url();
        settings.probeHttpUrl = m_probe->url();
        // So do the backend (a port nobody listens on, whatever runs on this machine) and the release
        // feed (an endpoint without a release, so a check ends at once).
        settings.apiBase = QStringLiteral("http://127.0.0.1:%1").arg(heldDeadPort());
        settings.releaseFeedUrl = m_probe->url();
        DeploymentSettings::setCurrent(settings);
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        initialiseAppModule(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &m_fixture);
    }

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<StatusServer> m_probe;
    ScreenFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(connect_lines_test, Setup)

#include "connect_lines_test.moc"
