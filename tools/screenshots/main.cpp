// tarnvale-screenshots OUTPUT_DIR [app arguments...]: renders every screen of this build to PNG files
// named <Screen>-<size>.png, offscreen with the software renderer, each with a fresh controller holding the
// built-in demo state: the shell itself (TarnvaleApp, on its first tab), the five tabs inside the shell
// (rail or tab bar included), and the login screen and the TV shell filling the window on their own, as
// the shell shows them. The TV shell is also drawn at the two TV sizes, once with the focus where it opens
// and twice after remote-control keys moved it (<Screen>-<size>-<focus>.png).

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>

#include "core/connections_model.h"
#include "core/connections_monitor.h"
#include "main/app_module.h"
#include "services/controller/tarn_controller.h"

namespace {

struct Size
{
    const char* name;
    QSize pixels;
};

const QList<Size> sizes{
    {"desktop", {1180, 760}}, {"compact", {400, 820}}, {"tv", {1280, 720}}, {"tv1080", {1920, 1080}}};

// Where the TV shell's focus is moved before a shot, by arrow keys from the tile that has it on opening.
struct FocusShot
{
    const char* name;
    QList<int> keys;
};
const QList<FocusShot> tvFocusShots{{"connection", {}},
                                    {"pairing", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}},
                                    {"lines", {Qt::Key_Right, Qt::Key_Down}}};

bool isTvSize(const Size& size)
{
    return QLatin1String(size.name).startsWith(QLatin1String("tv"));
}
const QStringList tabScreens{"ConnectScreen", "LinesScreen", "RulesScreen",      "BridgeScreen",
                             "AccountScreen", "LogScreen",   "ConnectionsScreen"};
const QStringList wholeWindowScreens{"LoginScreen", "TvShellScreen"};

// Lets the scene settle: a few frames, and long enough for the controls' colour transitions (a few hundred
// milliseconds at most) to end, bounded in time.
void settle(QQuickView& view)
{
    int frames = 0;
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    const QDeadlineTimer transitions(500);
    const QDeadlineTimer deadline(3000);
    while ((frames < 3 || !transitions.hasExpired()) && !deadline.hasExpired()) {
        view.update();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QObject::disconnect(connection);
}

void showSampleConnections(tarnvale::ConnectionsModel& model)
{
    const QDateTime now = QDateTime::currentDateTime();
    auto row = [&now](const char* id, const char* host, const char* rule, const char* outbound, qint64 up,
                      qint64 down, int ageSeconds) {
        return tarnvale::ConnectionInfo{QString::fromLatin1(id),
                                        QString::fromLatin1(host),
                                        QStringLiteral("tcp"),
                                        QString::fromLatin1(rule),
                                        QString::fromLatin1(outbound),
                                        up,
                                        down,
                                        now.addSecs(-ageSeconds)};
    };
    model.update(
        {row("1", "www.example.com:443", "final", "proxy", 48200, 3250000, 312),
         row("2", "cdn.example.net:443", "domain_suffix (example.net)", "proxy", 9100, 18400000, 95),
         row("3", "intranet.example.org:80", "domain_suffix (example.org)", "direct", 1200, 5400, 12),
         row("4", "203.0.113.7:8443", "ip_cidr (203.0.113.0/24)", "proxy", 600, 0, 3)},
        now);
}

bool shoot(const QString& screen, const Size& size, const QStringList& arguments, const QDir& out,
           const FocusShot* focus = nullptr)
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
    if (screen == QLatin1String("ConnectionsScreen")) {
        // No core runs here: the view gets rows shaped like the core's answers, held still.
        controller->setConnectionsWatched(false);
        showSampleConnections(*controller->connectionsMonitor().model());
        settle(view);
    }
    QString name = screen + QLatin1Char('-') + QLatin1String(size.name);
    if (focus) {
        view.requestActivate();
        for (const int key : focus->keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &press);
            QCoreApplication::sendEvent(&view, &release);
        }
        settle(view);
        name += QLatin1Char('-') + QLatin1String(focus->name);
    }
    const QString file = out.filePath(name + QStringLiteral(".png"));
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
            if (isTvSize(size) && !(hasTv && screen == QLatin1String("TvShellScreen")))
                continue;
            if (!isTvSize(size)) {
                if (shoot(screen, size, appArguments, out))
                    ++written;
                else
                    failed = true;
                continue;
            }
            for (const FocusShot& focus : tvFocusShots) {
                if (shoot(screen, size, appArguments, out, &focus))
                    ++written;
                else
                    failed = true;
            }
        }
    }
    std::printf("screenshots: %d files in %s\n", written, qPrintable(out.path()));
    return failed ? 1 : 0;
}
