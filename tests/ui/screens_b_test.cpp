// Qt Quick tests of the rules, bridge, account and TV screens, each loaded with a real controller.

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtQuickTest>

#include <memory>

#include "../integration/test_servers.h"
#include "controller_test_access.h"
#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "dev_server.h"
#include "main/app_module.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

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

// Any QML value (object, list, number, text) in its JSON form.
ordered_json toOrderedJson(const QVariant& value)
{
    const QByteArray wrapped = QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact);
    return ordered_json::parse(wrapped.toStdString()).at(0);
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

    // A controller signed out, whose backend is a local development backend with its demo data.
    Q_INVOKABLE void resetWithBackend()
    {
        if (!m_backend) {
            m_backend = std::make_unique<devserver::DevServer>();
            const QString error = m_backend->loadDataFile(QStringLiteral(DEVSERVER_DATA));
            if (!error.isEmpty())
                qFatal("backend data: %s", qPrintable(error));
            // The update check offers only packages that exist; a stand-in file for every platform.
            for (const char* name :
                 {"Tarnvale-Windows-x64.zip", "Tarnvale-Linux-x64.tar.gz", "Tarnvale-macOS-arm64.zip",
                  "Tarnvale-Android.apk", "Tarnvale-AndroidTV.apk", "Tarnvale-iOS-unsigned.ipa"}) {
                QFile file(m_packagesDir.filePath(QString::fromLatin1(name)));
                if (!file.open(QIODevice::WriteOnly) || file.write("stand-in package") < 0)
                    qFatal("cannot write a stand-in package");
            }
            m_backend->setPackagesDir(m_packagesDir.path());
            m_backendPort = m_backend->start(QHostAddress::LocalHost, 0);
            if (m_backendPort == 0)
                qFatal("the backend could not listen");
        }
        m_backend->reset();
        // The controller takes its backend address from the settings when it is made.
        const DeploymentSettings saved = DeploymentSettings::current();
        DeploymentSettings settings = saved;
        settings.apiBase = QStringLiteral("http://127.0.0.1:%1").arg(m_backendPort);
        DeploymentSettings::setCurrent(settings);
        replaceController(m_emptyDir.path());
        DeploymentSettings::setCurrent(saved);
    }

    void setReply(const QString& path, const QVariantMap& body)
    {
        devserver::Fault fault;
        fault.mode = devserver::FaultMode::Body;
        fault.status = 200;
        fault.hasBody = true;
        fault.body = QJsonDocument::fromVariant(body).toJson(QJsonDocument::Compact);
        m_backend->setFault(path, fault);
    }

    // The backend's next answers to "/api/tv/pair/start" are this object.
    Q_INVOKABLE void setPairStartReply(const QVariantMap& body)
    {
        setReply(QStringLiteral("/api/tv/pair/start"), body);
    }

    // The backend's next answers to "/api/client/bootstrap" are this object.
    Q_INVOKABLE void setBootstrapReply(const QVariantMap& body)
    {
        setReply(QStringLiteral("/api/client/bootstrap"), body);
    }

    // Changes fields of the demo account as the backend reports it ("usedGb", "quotaGb", ...).
    Q_INVOKABLE void setBackendUser(const QVariantMap& fields)
    {
        devserver::Account* account = m_backend->store().account(m_backendEmail);
        if (!account)
            qFatal("no demo account in the backend data");
        for (auto it = fields.begin(); it != fields.end(); ++it)
            account->user[it.key().toStdString()] = toOrderedJson(it.value());
    }

    // Approves a pairing code on the backend's /pair page, as a phone would; returns the HTTP status.
    Q_INVOKABLE int approvePairing(const QString& code)
    {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("code"), code);
        form.addQueryItem(QStringLiteral("email"), m_backendEmail);
        form.addQueryItem(QStringLiteral("password"), DeploymentSettings::current().defaultSignInPassword);
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/pair").arg(m_backendPort)));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        if (!m_network)
            m_network = std::make_unique<QNetworkAccessManager>();
        QNetworkReply* reply = m_network->post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status =
            reply->isFinished() ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        reply->abort();
        reply->deleteLater();
        return status;
    }

    // stage: a name of UpdateStage ("downloading", "idle", ...).
    Q_INVOKABLE void setUpdate(const QString& stage, double progress, const QString& message)
    {
        static const QHash<QString, UpdateStage> stages{
            {"idle", UpdateStage::idle},
            {"checking", UpdateStage::checking},
            {"downloading", UpdateStage::downloading},
            {"verifying", UpdateStage::verifying},
            {"installing", UpdateStage::installing},
        };
        TarnControllerTestAccess access(*m_controller);
        access.setUpdate(stages.value(stage, UpdateStage::idle), progress, message);
        access.notify();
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
    std::unique_ptr<devserver::DevServer> m_backend;
    QTemporaryDir m_packagesDir;
    quint16 m_backendPort = 0;
    const QString m_backendEmail = QStringLiteral("demo@tarnvale.net");
    // Made on first use: this object exists before the application does.
    std::unique_ptr<QNetworkAccessManager> m_network;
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
