// Qt Quick tests of every screen with a real controller: outside text (deployment values, backend answers,
// update notes) is drawn as its literal text and never fetched from, every control is reachable by
// keyboard, and the English interface leaves no Chinese text behind.
#include <QCoreApplication>
#include <QGlyphRun>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextLayout>
#include <QtQuickTest>

#include <memory>
#include <vector>

#include "controller_test_access.h"
#include "core/interface_language.h"
#include "main/app_module.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

// Records the path of every HTTP request that reaches it and answers 404.
class RequestRecorder : public QTcpServer
{
public:
    RequestRecorder()
    {
        QObject::connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    paths.append(QString::fromLatin1(head.split('\n').value(0).split(' ').value(1)));
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QStringList paths;
};

class ScreensFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString markup READ markup CONSTANT)

public:
    ScreensFixture()
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            qFatal("the request recorder cannot listen");
        // The shipped settings beside the test program, as the client reads them.
        DeploymentSettings::initialise({}, QCoreApplication::applicationDirPath());
        m_saved = DeploymentSettings::current();
    }
    ~ScreensFixture() override { DeploymentSettings::setCurrent(m_saved); }

    // Markup that a rich-text renderer would draw in bold and fetch an image for.
    [[nodiscard]] QString markup() const
    {
        return QStringLiteral("<b>粗</b><img src=\"http://127.0.0.1:%1/leak.png\">")
            .arg(m_server.serverPort());
    }
    Q_INVOKABLE QString canaryUrl(const QString& tag) const
    {
        return QStringLiteral("http://127.0.0.1:%1/canary/%2").arg(m_server.serverPort()).arg(tag);
    }
    Q_INVOKABLE QStringList requests() const { return m_server.paths; }

    // Glyphs of the text that no font of the family and its substitutes has (drawn as boxes).
    Q_INVOKABLE int missingGlyphs(const QString& family, const QString& text) const
    {
        QTextLayout layout(text, QFont(family));
        layout.beginLayout();
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        int missing = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (const quint32 glyph : run.glyphIndexes())
                missing += glyph == 0 ? 1 : 0;
        }
        return missing;
    }

    // origin "deployment": every deployment value the screens show holds markup (built-in line hosts,
    // demo rule patterns, rule-group suffixes, example values, the default e-mail).
    // origin "backend": a bootstrap answer with markup in every text of lines, account, devices, groups
    // and custom rules, an update whose notes hold markup, and a status message with markup.
    // origin "long": the same answer with a long unbroken text in every field instead of the markup.
    // origin "plain": the same answer with plain ASCII in every field, so that no outside text holds a
    // Chinese character; "plain-connected": that one connected, keep-alive on with checks and a recovery.
    // origin "percent": the same answer with "%1" and "%2" (as in a percent-encoded "/") in every field.
    // Any other origin: the built-in state.
    Q_INVOKABLE QObject* controllerFrom(const QString& origin)
    {
        const bool plain = origin.startsWith(QLatin1String("plain"));
        const bool percent = origin == QLatin1String("percent");
        const QString m = origin == QLatin1String("long")
                              ? QStringLiteral("很长的名字Very-Long-Name-").repeated(6) + QStringLiteral("🇯🇵")
                          : plain   ? QStringLiteral("Plain-Outside-Text")
                          : percent ? QStringLiteral("Line-%1-%2F")
                                    : markup();
        DeploymentSettings settings = m_saved;
        if (origin == QLatin1String("deployment")) {
            for (auto it = settings.lineHosts.begin(); it != settings.lineHosts.end(); ++it)
                it.value() = it.key() + m;
            for (auto it = settings.demoRuleDomains.begin(); it != settings.demoRuleDomains.end(); ++it)
                it.value() = it.key() + m;
            for (auto it = settings.ruleGroupSuffixes.begin(); it != settings.ruleGroupSuffixes.end(); ++it)
                it.value() = QStringList{it.key() + m};
            for (auto it = settings.rulesExampleDomains.begin(); it != settings.rulesExampleDomains.end();
                 ++it)
                it.value() = it.key() + m;
            settings.importExampleHost = m;
            settings.sampleTemplateHost = m;
            settings.defaultSignInEmail = m;
        }
        DeploymentSettings::setCurrent(settings);
        auto controller = std::make_unique<TarnController>();
        DeploymentSettings::setCurrent(m_saved);
        if (origin == QLatin1String("backend") || origin == QLatin1String("long") || plain || percent) {
            const std::string t = m.toStdString();
            const ordered_json payload = {
                {"ok", true},
                {"user", {{"email", t}, {"plan", t}, {"expiresAt", t}}},
                {"lines",
                 {{{"id", "m1"},
                   {"name", t},
                   {"note", t},
                   {"protocol", "Trojan"},
                   {"scheme", "trojan"},
                   {"host", t},
                   {"port", 443},
                   {"secret", "s"},
                   {"warning", t},
                   {"credentialMask", t}},
                  {{"id", "m2"},
                   {"name", t},
                   {"note", t},
                   {"protocol", t},
                   {"scheme", "vless"},
                   {"host", t},
                   {"port", 443},
                   {"secret", "s"}}}},
                {"bridge", {{"enabled", true}, {"entryId", "m2"}, {"exitId", "m1"}}},
                {"routingRules",
                 {{"groups",
                   {{{"id", "g1"},
                     {"name", t},
                     {"description", t},
                     {"action", "proxy"},
                     {"domainSuffix", {t}},
                     {"domainKeyword", {t}},
                     {"ipCidr", {t}}}}},
                  {"customRules",
                   {{{"id", "c1"}, {"type", "DOMAIN"}, {"pattern", t}, {"action", "reject"}, {"note", t}}}}}},
                {"devices", {{{"id", "d1"}, {"name", t}, {"os", t}, {"lastSeen", t}}}},
            };
            if (!controller->applyBootstrapPayload(payload))
                qFatal("the bootstrap answer was not applied");
            TarnUpdateInfo info;
            info.latestVersion = QStringLiteral("9.9.9");
            info.hasUpdate = true;
            info.notes = m;
            TarnControllerTestAccess access(*controller);
            access.setUpdateInfo(info);
            controller->setLastMessage(m);
        }
        if (origin == QLatin1String("plain-connected")) {
            TarnControllerTestAccess access(*controller);
            access.setState(TunnelState::connected);
            access.setConnectedSeconds(75);
            access.setKeepAlive(true, 3, 1);
            access.notify();
        }
        QQmlEngine::setObjectOwnership(controller.get(), QQmlEngine::CppOwnership);
        m_controllers.push_back(std::move(controller));
        return m_controllers.back().get();
    }

    // Shows the interface in `language` ("zh" or "en") as the language setting does: the translation
    // installed, then every binding that uses a translated text evaluated again.
    Q_INVOKABLE bool setUiLanguage(const QString& language)
    {
        const bool installed = installUiTranslation(language);
        if (m_engine)
            m_engine->retranslate();
        return installed && m_engine;
    }
    void setEngine(QQmlEngine* engine) { m_engine = engine; }

    // Whether the item is a TarnText, or a type made from one.
    Q_INVOKABLE bool isTarnText(QObject* item) const
    {
        for (const QMetaObject* meta = item ? item->metaObject() : nullptr; meta; meta = meta->superClass()) {
            const QByteArrayView name(meta->className());
            if (name == "TarnText" || name.startsWith("TarnText_QML"))
                return true;
        }
        return false;
    }

private:
    QPointer<QQmlEngine> m_engine;
    RequestRecorder m_server;
    DeploymentSettings m_saved;
    std::vector<std::unique_ptr<TarnController>> m_controllers;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        initialiseAppModule(*engine);
        if (!m_fixture)
            m_fixture = std::make_unique<ScreensFixture>();
        m_fixture->setEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture.get());
    }

private:
    // Made once the application exists (the recorder needs its event loop).
    std::unique_ptr<ScreensFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(screens_c, Setup)

#include "screens_c_test.moc"
