#include "main/app_module.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqml.h>

#include "main/app_foreground.h"
#include "main/tarn_font_setup.h"
#include "services/app_entry.h"
#include "services/controller/tarn_controller.h"
#include "services/desktop_channel.h"
#include "settings/deployment_settings.h"

// Generated with the QML module; registers its C++ types.
void qml_register_types_Tarnvale();

namespace tarnvale {

Q_LOGGING_CATEGORY(lcApp, "tarnvale.app")

namespace {
// How long the background services wait for a first frame that does not come.
constexpr int firstFrameBoundMs = 2000;
} // namespace

namespace {
void registerCoreNamespaces()
{
    qmlRegisterUncreatableMetaObject(TunnelStates::staticMetaObject, "Tarnvale", 1, 0, "TunnelStates",
                                     QStringLiteral("TunnelStates holds enumerations only"));
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(registerCoreNamespaces)

QUrl shellUrl()
{
    return QUrl(QStringLiteral("qrc:/Tarnvale/TarnvaleApp.qml"));
}

QUrl screenUrl(const QString& name)
{
    // Names come from the shell's own table; anything else is refused rather than turned into a path.
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Za-z0-9]*$"));
    if (!plainName.match(name).hasMatch())
        return {};
    const QString path = QStringLiteral(":/Tarnvale/") + name + QStringLiteral(".qml");
    if (!QFile::exists(path))
        return {};
    return QUrl(QStringLiteral("qrc") + path);
}

AppModulePreparation::AppModulePreparation()
    // Reading the system's fonts (the font configuration's set-up above all) is the longest single step
    // before the first text can be laid out. It runs while the window and the QML types load; the font
    // database holds its lock meanwhile, so the first text waits only for what is left of it.
    : m_fonts([] { QFontDatabase::families(); })
{
    // A frame follows the change that asked for it in the same turn of the event loop, not after the
    // platform's default idle pause of 5 ms: while connected the screen changes once a second, and that
    // pause cost a second wake-up for every change. Qt reads the value at a window's first update request,
    // which comes after this; a value the user set stays.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // The software renderer splits a fill of many lines (the whole window, in the first frame) across
    // Qt's shared thread pool, which starts one thread per processor for it, each with an event dispatcher
    // of its own, and ends them 30 s later. A window this size fills in well under a millisecond on one
    // thread; nothing of this program runs on that pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

AppModulePreparation::~AppModulePreparation()
{
    if (m_fonts.joinable())
        m_fonts.join();
}

void initialiseAppModule(QQmlEngine& engine)
{
    // This Qt version registers a module's C++ types lazily and misses them for a module without a
    // plugin, so register them once here; the files live in the library's resources, which it does not
    // search by default either.
    static const bool registered = [] {
        qml_register_types_Tarnvale();
        return true;
    }();
    Q_UNUSED(registered);
    engine.addImportPath(QStringLiteral("qrc:/"));
}

std::unique_ptr<TarnController> tarnvale_app_main(QQuickView& view, const AppLaunch& launch)
{
    initialiseAppModule(*view.engine());
    // The shell's types load on the QML engine's own thread (the first import of the Quick module alone
    // takes milliseconds), and the shell is made only once they are there. Their load starts here; this
    // thread makes the controller and opens the faces of the first texts meanwhile, work that the shell's
    // texts would otherwise do. The shell's own load below finds the types loading and waits for the rest.
    auto* shellTypes = new QQmlComponent(view.engine(), shellUrl(), QQmlComponent::Asynchronous, &view);
    DeploymentSettings::initialise(launch.arguments, QCoreApplication::applicationDirPath());

    StartupOptions options;
    options.userStore = std::make_shared<UserStore>();
    options.configure = [&launch](TarnController& controller) {
        if (launch.channel) {
            controller.supervisor().setDesktopLink(std::make_shared<DesktopChannelLink>(launch.channel));
            // The tray's commands (quit above all) work from the start, before the services do.
            controller.bindDesktopLifecycleHandlers();
        }
    };
    // The services start with the first frame, or after a short bound for a window that shows none
    // (started hidden); whichever comes first, once.
    options.deferServices = [&view](std::function<void()> startServices) {
        auto once = std::make_shared<std::function<void()>>(std::move(startServices));
        auto link = std::make_shared<QMetaObject::Connection>();
        auto run = [once, link] {
            QObject::disconnect(*link);
            if (auto start = std::exchange(*once, nullptr))
                start();
        };
        *link = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, run, Qt::QueuedConnection);
        QTimer::singleShot(firstFrameBoundMs, &view, run);
    };
    // A return to the foreground lets the controller check the tunnel and the account again; the first
    // activation is the start itself, whose checks have just been made (and must not wait for a frame).
    auto* foreground = new ForegroundWatch(&view);
    auto controller = startClient(
        [&view](TarnController& controller) {
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            QQmlEngine::setObjectOwnership(&controller, QQmlEngine::CppOwnership);
            controller.setRetranslateHook([engine = QPointer<QQmlEngine>(view.engine())] {
                if (engine)
                    engine->retranslate();
            });
            // Created at the window's size: made at no size, the shell would first build the narrow layout
            // and lay all its texts out, then throw that away for the wide one when the view sizes it.
            QVariantMap initial{{QStringLiteral("controller"), QVariant::fromValue(&controller)}};
            if (!view.size().isEmpty()) {
                initial.insert(QStringLiteral("width"), view.width());
                initial.insert(QStringLiteral("height"), view.height());
            }
            view.setInitialProperties(initial);
            // By now the font list, read on a thread of its own, is there, and the shell's types are still
            // loading: the faces open in time that would otherwise be spent waiting for either.
            TarnFontSetup::openFirstFaces();
            view.setSource(shellUrl());
            if (view.status() == QQuickView::Error) {
                for (const auto& error : view.errors())
                    qCCritical(lcApp).noquote() << error.toString();
            }
        },
        std::move(options));
    shellTypes->deleteLater();
    if (controller) {
        QObject::connect(foreground, &ForegroundWatch::returned, controller.get(),
                         [c = controller.get()] { c->onAppResumed(); });
    }
    return controller;
}

} // namespace tarnvale
