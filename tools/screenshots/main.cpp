// tarnvale-screenshots OUTPUT_DIR [app arguments...]: renders every screen of this build to PNG files
// named <Screen>-<size>.png, offscreen with the software renderer, each with a fresh controller holding the
// built-in demo state: the shell itself (TarnvaleApp, on its first tab), the five tabs inside the shell
// (rail or tab bar included), and the login screen and the TV shell filling the window on their own, as
// the shell shows them. The TV size is used for the TV shell, once it exists.

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>

#include "main/app_module.h"
#include "services/tarn_controller.h"

namespace {

struct Size
{
    const char* name;
    QSize pixels;
};

const QList<Size> sizes{{"desktop", {1180, 760}}, {"compact", {400, 820}}, {"tv", {1280, 720}}};
const QStringList tabScreens{"ConnectScreen", "LinesScreen", "RulesScreen", "BridgeScreen", "AccountScreen"};
const QStringList wholeWindowScreens{"LoginScreen", "TvShellScreen"};

// Lets the scene settle: a few frames, bounded in time.
void settle(QQuickView& view)
{
    int frames = 0;
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    const QDeadlineTimer deadline(3000);
    while (frames < 3 && !deadline.hasExpired()) {
        view.update();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QObject::disconnect(connection);
}

bool shoot(const QString& screen, const Size& size, const QStringList& arguments, const QDir& out)
{
    // Declared before the view: the view and its QML go first, the controller they point at after.
    std::unique_ptr<tarnvale::TarnController> controller;
    QQuickView view;
    view.resize(size.pixels);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    controller = tarnvale::tarnvale_app_main(view, {arguments, nullptr});
    if (!view.rootObject())
        return false;
    if (tabScreens.contains(screen)) {
        view.rootObject()->setProperty("tabIndex", tabScreens.indexOf(screen));
    } else if (screen != QLatin1String("TarnvaleApp")) {
        // The screen alone on the page background, with the same two properties the shell passes.
        view.rootObject()->setVisible(false);
        QQmlComponent wrapper(view.engine());
        wrapper.setData(QStringLiteral("import QtQuick\nimport Tarnvale\n"
                                       "Rectangle {\n"
                                       "  required property var controller\n"
                                       "  color: TarnTokens.pageBackground\n"
                                       "  Loader { anchors.fill: parent; Component.onCompleted: setSource("
                                       "AppModule.screenUrl('%1'), { controller: parent.controller, "
                                       "showToast: text => {} }) }\n"
                                       "}\n")
                            .arg(screen)
                            .toUtf8(),
                        QUrl(QStringLiteral("qrc:/Tarnvale/ScreenshotWrapper.qml")));
        QObject* root = wrapper.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(controller.get())}});
        auto* item = qobject_cast<QQuickItem*>(root);
        if (!item) {
            std::fprintf(stderr, "screenshots: %s: %s\n", qPrintable(screen),
                         qPrintable(wrapper.errorString()));
            delete root;
            return false;
        }
        item->setParent(view.contentItem());
        item->setParentItem(view.contentItem());
        item->setSize(view.size());
    }
    view.show();
    settle(view);
    const QString file =
        out.filePath(screen + QLatin1Char('-') + QLatin1String(size.name) + QStringLiteral(".png"));
    const bool saved = view.grabWindow().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: tarnvale-screenshots OUTPUT_DIR [app arguments...]\n", stderr);
        return 2;
    }
    const QDir out(arguments.at(1));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    const QStringList appArguments = arguments.mid(2);
    const bool hasTv = !tarnvale::screenUrl(QStringLiteral("TvShellScreen")).isEmpty();

    int written = 0;
    bool failed = false;
    // The shell itself (on its first tab), then every screen this build has.
    for (const QString& screen :
         QStringList{QStringLiteral("TarnvaleApp")} + tabScreens + wholeWindowScreens) {
        if (screen != QLatin1String("TarnvaleApp") && tarnvale::screenUrl(screen).isEmpty())
            continue;
        for (const Size& size : sizes) {
            if (QLatin1String(size.name) == QLatin1String("tv") &&
                !(hasTv && screen == QLatin1String("TvShellScreen")))
                continue;
            if (shoot(screen, size, appArguments, out))
                ++written;
            else
                failed = true;
        }
    }
    std::printf("screenshots: %d files in %s\n", written, qPrintable(out.path()));
    return failed ? 1 : 0;
}
