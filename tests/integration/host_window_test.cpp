// The desktop host window: the channel's host side, the tray menu and its commands, closing to the tray,
// and the whole path from the app module's controller to the tray and back.

#include <QCoro/QCoroTask>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "controller_test_access.h"
#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "host_window.h"
#include "main/app_module.h"
#include "services/controller/tarn_controller.h"

using namespace tarnvale;

namespace {

// A notification area that may or may not exist.
class FakeTray : public TrayIcon
{
public:
    // With false the fake behaves like a desktop that has no notification area, and add() fails.
    explicit FakeTray(bool available) : m_available(available) {}
    // When it fails, add() leaves both the tooltip and the shown flag as they were.
    // tooltipNotSentWithoutIcon() relies on this to find an empty tooltip.
    bool add(const QString& tooltip) override
    {
        if (!m_available)
            return false;
        shown = true;
        this->tooltip = tooltip;
        return true;
    }
    // Records the text even if no icon was added, so a call the window should not have made
    // becomes visible to the test.
    void setTooltip(const QString& text) override { tooltip = text; }
    void remove() override { shown = false; }
    // Title and text are stored as one string with "|" between them, which lets a test compare a
    // whole message at once.
    bool showMessage(const QString& title, const QString& text) override
    {
        messages << title + u'|' + text;
        return true;
    }

    bool shown = false;
    QString tooltip;
    QStringList messages;

private:
    bool m_available;
};

// Starts a bare QML root instead of the app module.
std::unique_ptr<TarnController> bareStarter(QQuickView& view, const AppLaunch&)
{
    // Static, so the folder and its file last until the program ends and serve each window that
    // the tests create.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Root.qml"));
    QFile file(path);
    // The first call writes the file and later calls find it in place. It must be closed before
    // setSource(), or the view could load a file whose text is still in the buffer.
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("import QtQuick\nItem { width: 100; height: 100 }\n");
    file.close();
    view.setSource(QUrl::fromLocalFile(path));
    // A null controller is a valid result: the window then works with its channel alone. Tests
    // that need a controller use controllerStarter() instead.
    return nullptr;
}

// The tests never change this desktop's proxy settings.
class InertSystemProxy final : public SystemProxy
{
public:
    // Both coroutines finish without doing anything, and applied() stays false, so the supervisor
    // never sees a proxy that it would have to give back.
    QCoro::Task<> apply(int) override { co_return; }
    QCoro::Task<> restore(AliveTest) override { co_return; }
    [[nodiscard]] bool applied() const override { return false; }
    [[nodiscard]] QString backendName() const override { return QStringLiteral("inert"); }
};

// A bare QML root with a controller behind it whose supervisor finds no core and leaves the proxy alone;
// tests put it into the states they need.
std::unique_ptr<TarnController> controllerStarter(QQuickView& view, const AppLaunch& launch)
{
    // Loads the bare root into the view; the null controller it returns is dropped in favour of
    // the one built below.
    bareStarter(view, launch);
    // An empty folder together with empty lists for the other search places leaves the supervisor
    // no program to find, whatever is installed on the machine that runs the tests.
    static QTemporaryDir empty;
    TunnelSeams seams;
    seams.executableDir = empty.path();
    seams.searchPath = QStringList();
    seams.openVpnCandidates = QStringList();
    seams.systemProxy = std::make_shared<InertSystemProxy>();
    auto controller =
        std::make_unique<TarnController>(ControllerTimings{}, std::make_unique<TunnelSupervisor>(seams));
    VpnLine a;
    a.id = QStringLiteral("a");
    // The markup in this name is deliberate test data: trayMessagesOnDropAndFailover() expects it
    // unchanged in the message text.
    a.name = QStringLiteral("东京 <b>A</b>");
    a.secret = QStringLiteral("s");
    // The copy takes over the secret too, so the two lines differ only in id and name.
    VpnLine b = a;
    b.id = QStringLiteral("b");
    b.name = QStringLiteral("香港 B");
    TarnControllerTestAccess access(*controller);
    access.setLines({a, b});
    access.setActiveLineId(QStringLiteral("a"));
    // Starts from the controller's present bridge settings and changes the one switch, so the
    // other fields keep their values.
    BridgeSettings bridge = controller->bridge();
    bridge.enabled = false;
    access.setBridge(bridge);
    return controller;
}

// The window takes over the tray object and the pointer here only looks at it, so it must not be
// used once the window has been destroyed.
struct Host
{
    FakeTray* tray = nullptr;
    std::unique_ptr<HostWindow> window;
};

// Builds a window around a fake tray and creates it at the fixed place and size that
// createsTheWindowAndTheTray() checks. The starter decides what runs inside and whether there is a
// controller.
Host makeHost(bool trayAvailable = true, HostWindow::AppStarter starter = bareStarter)
{
    Host host;
    auto tray = std::make_unique<FakeTray>(trayAvailable);
    // The pointer has to be taken before the next line moves the tray away and leaves the local
    // one null.
    host.tray = tray.get();
    host.window = std::make_unique<HostWindow>(QStringList{}, std::move(tray), std::move(starter));
    // A failure is only logged, because the check macros of Qt Test return from a void function
    // and cannot be used here. The test that called this then fails on its own checks.
    if (!host.window->createWindow(QStringLiteral("Tarnvale"), QPoint(80, 60), QSize(1180, 760)))
        qWarning("window not created");
    return host;
}

// Values are QVariant so that a row can pass a number or a text where a bool is expected.
QVariantMap map(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    QVariantMap result;
    for (const auto& [key, value] : entries)
        result.insert(QString::fromLatin1(key), value);
    return result;
}

} // namespace

// Each test builds its own window, so no tray state or quit request carries over from one to the
// next.
class HostWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void createsTheWindowAndTheTray()
    {
        Host host = makeHost();
        QQuickView* view = host.window->view();
        QVERIFY(view);
        QCOMPARE(view->title(), QStringLiteral("Tarnvale"));
        QCOMPARE(view->position(), QPoint(80, 60));
        QCOMPARE(view->size(), QSize(1180, 760));
        QVERIFY(view->isVisible());
        QVERIFY(host.window->trayIconAdded());
        // The tooltip of a window whose app has not yet reported any state.
        QCOMPARE(host.tray->tooltip, QStringLiteral("Tarnvale v1.4.0 · 状态栏常驻已就绪"));
        QVERIFY(host.window->channel());
        QVERIFY(host.window->channel()->hasHostHandler());

        // The extra shared pointer keeps the channel alive beyond the window. This is the case in
        // which the app module still holds it and calls: the window must have taken its handler
        // out by then.
        const std::shared_ptr<DesktopChannel> channel = host.window->channel();
        host.window.reset();
        QVERIFY2(!channel->hasHostHandler(), "app calls after the window is gone reach nobody");
    }

    void failsWithoutAnAppRoot()
    {
        auto failing = [](QQuickView& view, const AppLaunch&) -> std::unique_ptr<TarnController> {
            // No such resource exists, so the view ends up without a root object, and
            // createWindow() has to report that instead of leaving an empty window.
            view.setSource(QUrl(QStringLiteral("qrc:/no/such/Root.qml")));
            return nullptr;
        };
        HostWindow window({}, std::make_unique<FakeTray>(true), failing);
        QVERIFY(!window.createWindow(QStringLiteral("Tarnvale"), QPoint(80, 60), QSize(1180, 760)));
        // A window that could not start must not leave an icon behind in the tray.
        QVERIFY(!window.trayIconAdded());
    }

    // A row gives the argument and the state after it. Starting from not connected, keep-alive on
    // and the initial tooltip, a key that is missing or has the wrong type must leave its value at
    // that start.
    void updateTrayState_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("keepAlive");
        QTest::addColumn<QString>("tooltip");
        const QString initial = HostWindow::initialTooltip();
        const QString summary = QStringLiteral("Tarnvale v1.4.0 · 已连接 香港 A");

        QTest::addRow("all keys") << QVariant(map(
                                         {{"connected", true}, {"summary", summary}, {"keepAlive", false}}))
                                  << true << false << QStringLiteral("Tarnvale · ") + summary;
        QTest::addRow("only summary") << QVariant(map({{"summary", summary}})) << false << true
                                      << QStringLiteral("Tarnvale · ") + summary;
        // The values are close to valid ones: 1 is not taken for true, nor the text "false" for
        // false. Neither may be converted.
        QTest::addRow("wrong types") << QVariant(
                                            map({{"connected", 1}, {"summary", 42}, {"keepAlive", "false"}}))
                                     << false << true << initial;
        QTest::addRow("not a map") << QVariant(QVariantList{true, summary}) << false << true << initial;
        QTest::addRow("no argument") << QVariant() << false << true << initial;
        // An empty summary counts as given, so the tooltip becomes the bare prefix and does not
        // stay at the initial text.
        QTest::addRow("empty summary")
            << QVariant(map({{"summary", QString()}})) << false << true << QStringLiteral("Tarnvale · ");
        // The prefix has 11 units, and with 200 more the text has 211. It is cut to 127, which
        // leaves 116 of the "x".
        const QString longSummary(200, QLatin1Char('x'));
        QTest::addRow("long summary") << QVariant(map({{"summary", longSummary}})) << false << true
                                      << (QStringLiteral("Tarnvale · ") + longSummary).left(127);
        // "Tarnvale · " is 11 units; a pair starting at unit 126 would be cut in half.
        const QString pairAtEdge =
            QString(115, QLatin1Char('y')) + QString::fromUtf8("😀") + QStringLiteral("z");
        // The prefix and 115 letters fill units 0 to 125, and the emoji takes 126 and 127. Cutting
        // at 127 would keep just its first half, so the whole pair is dropped and the result has
        // 126 units.
        QTest::addRow("surrogate pair at the edge")
            << QVariant(map({{"summary", pairAtEdge}})) << false << true
            << QStringLiteral("Tarnvale · ") + QString(115, QLatin1Char('y'));
    }

    void updateTrayState()
    {
        QFETCH(QVariant, argument);
        QFETCH(bool, connected);
        QFETCH(bool, keepAlive);
        QFETCH(QString, tooltip);
        Host host = makeHost();
        const ChannelReply reply = host.window->handleAppCall(QStringLiteral("updateTrayState"), argument);
        // The call succeeds for each row, even for a wrong type or no argument: bad values are
        // ignored and not reported to the app.
        QCOMPARE(reply.status, ChannelReply::Status::success);
        QCOMPARE(reply.value, QVariant(true));
        QCOMPARE(host.window->trayConnected(), connected);
        QCOMPARE(host.window->trayKeepAlive(), keepAlive);
        QCOMPARE(host.tray->tooltip, tooltip);
        QVERIFY(host.tray->tooltip.size() <= 127);
    }

    // Without an icon the reported state is still taken over, since the menu and the close button
    // depend on it, but the tooltip is not sent to the tray.
    void tooltipNotSentWithoutIcon()
    {
        Host host = makeHost(false);
        QVERIFY(!host.window->trayIconAdded());
        host.window->handleAppCall(QStringLiteral("updateTrayState"),
                                   map({{"connected", true}, {"summary", QStringLiteral("s")}}));
        QVERIFY(host.window->trayConnected());
        QCOMPARE(host.tray->tooltip, QString());
    }

    void otherMethods()
    {
        Host host = makeHost();
        QQuickView* view = host.window->view();
        // The reply comes at once, while the window system may change the state later. Hence the
        // waiting check for minimising and restoring, and a direct one for visibility.
        QCOMPARE(host.window->handleAppCall(QStringLiteral("minimizeWindow"), {}).value, QVariant(true));
        QTRY_VERIFY(view->windowState() & Qt::WindowMinimized);
        QCOMPARE(host.window->handleAppCall(QStringLiteral("showMainWindow"), {}).value, QVariant(true));
        QTRY_VERIFY(!(view->windowState() & Qt::WindowMinimized));
        QVERIFY(view->isVisible());
        QCOMPARE(host.window->handleAppCall(QStringLiteral("hideToTray"), {}).value, QVariant(true));
        QVERIFY(!view->isVisible());
        // This name is a command that the window sends to the app, not one it accepts. Coming the
        // other way it is answered as not implemented and must not start a quit.
        QCOMPARE(host.window->handleAppCall(QStringLiteral("menuCleanQuit"), {}).status,
                 ChannelReply::Status::notImplemented);
        QVERIFY(!host.window->quitRequested());
    }

    void menuFollowsConnected()
    {
        Host host = makeHost();
        const auto menu = host.window->trayMenu();
        QCOMPARE(menu.size(), 8);
        // Id 0 marks the entries at positions 3 and 6, which carry no command; onTrayCommand()
        // gets the same 0 when the menu is dismissed.
        const QList<int> ids{1001, 1003, 1004, 0, 1005, 1006, 0, 1002};
        for (int i = 0; i < menu.size(); ++i)
            QCOMPARE(menu[i].id, ids[i]);
        QCOMPARE(menu[0].text, QStringLiteral("显示主界面"));
        QCOMPARE(menu[1].text, QStringLiteral("最小化到任务栏"));
        QCOMPARE(menu[2].text, QStringLiteral("收起到状态栏（隐藏窗口）"));
        QCOMPARE(menu[5].text, QStringLiteral("检查自动更新..."));
        QCOMPARE(menu[7].text, QStringLiteral("断开并退出 Tarnvale"));
        QCOMPARE(menu[4].text, QStringLiteral("一键连接"));
        // trayMenu() builds its list from the present state, so it has to be called again after
        // the change; the list taken above keeps the old text.
        host.window->handleAppCall(QStringLiteral("updateTrayState"), map({{"connected", true}}));
        QCOMPARE(host.window->trayMenu()[4].text, QStringLiteral("断开连接"));
        host.window->handleAppCall(QStringLiteral("updateTrayState"), map({{"connected", false}}));
        QCOMPARE(host.window->trayMenu()[4].text, QStringLiteral("一键连接"));
    }

    // Hiding needs both keep-alive and an icon to come back from. Without the icon the window is
    // minimised, so the user can still reach it, and a requested quit closes it whatever the
    // keep-alive setting says.
    void closeRequest_data()
    {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("keepAlive");
        QTest::addColumn<bool>("quit");
        QTest::addColumn<QString>("outcome");
        QTest::addRow("keep-alive with tray") << true << true << false << "hidden";
        QTest::addRow("keep-alive without tray") << false << true << false << "minimised";
        QTest::addRow("keep-alive off") << true << false << false << "closed";
        QTest::addRow("quit requested") << true << true << true << "closed";
    }

    void closeRequest()
    {
        QFETCH(bool, trayAvailable);
        QFETCH(bool, keepAlive);
        QFETCH(bool, quit);
        QFETCH(QString, outcome);
        Host host = makeHost(trayAvailable);
        host.window->releaseChannel(); // quit without a channel closes the window directly
        // Has to be connected before the close, or an early signal would be lost.
        QSignalSpy closed(host.window.get(), &HostWindow::closed);
        host.window->handleAppCall(QStringLiteral("updateTrayState"), map({{"keepAlive", keepAlive}}));
        QQuickView* view = host.window->view();
        // With no channel the quit command closes the window itself, so this branch does not call
        // close() as well.
        if (quit) {
            host.window->onTrayCommand(HostWindow::cleanQuitCommand);
            QVERIFY(host.window->quitRequested());
        } else {
            // close() returns false when the window refuses the event, which is what happens when
            // it is hidden or minimised instead.
            QCOMPARE(view->close(), outcome == QLatin1String("closed"));
        }
        if (outcome == QLatin1String("hidden")) {
            QVERIFY(!view->isVisible());
            QVERIFY(host.tray->shown);
        } else if (outcome == QLatin1String("minimised")) {
            QTRY_VERIFY(view->windowState() & Qt::WindowMinimized);
        }
        if (outcome == QLatin1String("closed")) {
            // wait() returns true for a signal that arrives after it was called, so closed() has
            // to come from the event loop once the close request has been handled.
            QVERIFY(closed.wait(2000));
            QVERIFY(!view->isVisible());
        } else {
            // A signal that should not come can only be watched for a limited time, here 50 ms.
            QVERIFY(!closed.wait(50));
        }
    }

    void commandsReachTheApp()
    {
        Host host = makeHost();
        QQuickView* view = host.window->view();
        QStringList received;
        bool visibleOnCheck = false;
        // Stands in for the app module: it notes the commands in the order they arrive and answers
        // each with success.
        host.window->channel()->setAppHandler([&](QString method, QVariant) -> QCoro::Task<ChannelReply> {
            received << method;
            // The visibility is read while the command is being handled, not afterwards. The
            // window must be shown before the app gets the update check, so that its result
            // appears in front of the user.
            if (method == QLatin1String("menuCheckUpdate"))
                visibleOnCheck = view->isVisible();
            co_return ChannelReply::success(true);
        });
        view->hide();
        host.window->onTrayCommand(HostWindow::toggleTunnelCommand);
        QVERIFY2(!view->isVisible(), "toggling leaves the window alone");
        host.window->onTrayCommand(HostWindow::checkUpdateCommand);
        QVERIFY(visibleOnCheck);
        host.window->onTrayCommand(HostWindow::cleanQuitCommand);
        host.window->onTrayCommand(0); // a dismissed menu
        // Three commands were sent and the dismissed menu adds none.
        QCOMPARE(received, (QStringList{"menuToggleTunnel", "menuCheckUpdate", "menuCleanQuit"}));
        QVERIFY(host.window->quitRequested());
        QVERIFY2(view->isVisible(), "with a channel the app module ends the program");
        // Once quit was asked for, the close button closes.
        QVERIFY(view->close());
    }

    // With keep-alive off the close button ends the program, but through the app module's quit, which
    // takes the tunnel down and gives the user's proxy back first.
    void closeWithKeepAliveOffQuitsThroughTheApp()
    {
        Host host = makeHost();
        QStringList received;
        host.window->channel()->setAppHandler([&](QString method, QVariant) -> QCoro::Task<ChannelReply> {
            received << method;
            co_return ChannelReply::success(true);
        });
        QSignalSpy closed(host.window.get(), &HostWindow::closed);
        host.window->handleAppCall(QStringLiteral("updateTrayState"), map({{"keepAlive", false}}));
        QQuickView* view = host.window->view();
        // The close is refused although keep-alive is off, because the program has to end through
        // the app. The quit command arrives at the handler before close() returns.
        QVERIFY(!view->close());
        QCOMPARE(received, QStringList{QStringLiteral("menuCleanQuit")});
        QVERIFY(host.window->quitRequested());
        // This handler answers without ending the program, so the window must stay open: the app
        // decides when it goes.
        QVERIFY(!closed.wait(50));
        QVERIFY(view->isVisible());
        // A second press while the quit runs asks nothing more of the app.
        QVERIFY(view->close());
        QCOMPARE(received.size(), 1);
    }

    // Covers both ways back: a double click restores a minimised window, and a single click shows
    // a hidden one.
    void trayClickRestores()
    {
        Host host = makeHost();
        QQuickView* view = host.window->view();
        host.window->onTrayCommand(HostWindow::minimizeCommand);
        QTRY_VERIFY(view->windowState() & Qt::WindowMinimized);
        host.window->onTrayActivated(TrayIcon::Activation::doubleClick);
        QTRY_VERIFY(!(view->windowState() & Qt::WindowMinimized));
        host.window->onTrayCommand(HostWindow::hideCommand);
        QVERIFY(!view->isVisible());
        host.window->onTrayActivated(TrayIcon::Activation::click);
        QVERIFY(view->isVisible());
    }

    // The tray speaks up when the tunnel drops while meant to stay up and when the keep-alive moves it to
    // another exit; a disconnect the user asked for and a line switch say nothing.
    void trayMessagesOnDropAndFailover()
    {
        Host host = makeHost(true, controllerStarter);
        TarnController* c = host.window->controller();
        QVERIFY(c);
        TarnControllerTestAccess access(*c);
        // Sets all the values first and notifies once at the end, so the window compares complete
        // states. Notifying after each setter would show it mixtures that could look like a drop.
        // The last argument is the number of recoveries so far, which goes up when the keep-alive
        // steps in.
        auto step = [&](TunnelState state, bool stay, const QString& line, int heals) {
            access.setState(state);
            access.setStayConnected(stay);
            access.setActiveLineId(line);
            access.setKeepAlive(true, 0, heals);
            access.notify();
        };
        // The first connection is no event to report, as nothing had been up before.
        step(TunnelState::connected, true, QStringLiteral("a"), 0);
        QCOMPARE(host.tray->messages, QStringList());
        // A line switch by hand: through connecting to another line, no recovery.
        step(TunnelState::connecting, true, QStringLiteral("b"), 0);
        // The line changed from "a" to "b" but the recovery count stayed at 0, which is what tells
        // a switch by hand from a failover.
        step(TunnelState::connected, true, QStringLiteral("b"), 0);
        QCOMPARE(host.tray->messages, QStringList());
        // The core died; the keep-alive restarts it on the same line.
        c->setLastMessage(QStringLiteral("后台保活：核心进程异常退出，正在毫秒级自动拉起..."));
        step(TunnelState::connecting, true, QStringLiteral("b"), 1);
        // The count went from 0 to 1 but the line is still "b", so coming back up adds no second
        // message.
        step(TunnelState::connected, true, QStringLiteral("b"), 1);
        QCOMPARE(host.tray->messages,
                 QStringList{QStringLiteral(
                     "Tarnvale 隧道已断开|后台保活：核心进程异常退出，正在毫秒级自动拉起...")});
        // The exit stopped answering; the keep-alive fails over to another line.
        host.tray->messages.clear();
        step(TunnelState::connecting, true, QStringLiteral("a"), 2);
        // Now the count rises to 2 and the line changes from "b" to "a" as well. That gives two
        // messages, one for the drop and one for the new line once it is connected.
        step(TunnelState::connected, true, QStringLiteral("a"), 2);
        QCOMPARE(host.tray->messages.size(), 2);
        QCOMPARE(host.tray->messages.last(),
                 QStringLiteral("Tarnvale 已切换线路|原出口无响应，已自动切换至 东京 <b>A</b>"));
        // The user disconnects.
        host.tray->messages.clear();
        // The stay-connected flag is false here, which marks the disconnect as intended; the same
        // state with the flag set would count as a drop.
        step(TunnelState::disconnected, false, QStringLiteral("a"), 2);
        QCOMPARE(host.tray->messages, QStringList());
    }

    // With keep-alive off, closing the window stops the tunnel it owns first: the window stays on screen
    // saying so, and closes once the tunnel is down.
    void closeWithKeepAliveOffStopsTheTunnel()
    {
        Host host = makeHost(true, controllerStarter);
        TarnController* c = host.window->controller();
        QVERIFY(c);
        TarnControllerTestAccess access(*c);
        // Puts the controller into the connected state without a real core. notify() is needed for
        // the window to learn of it.
        access.setState(TunnelState::connected);
        access.setStayConnected(true);
        access.notify();
        host.window->handleAppCall(QStringLiteral("updateTrayState"), map({{"keepAlive", false}}));
        QSignalSpy closed(host.window.get(), &HostWindow::closed);
        QQuickView* view = host.window->view();
        bool visibleWhileStopping = false;
        // Takes the picture at the moment the tunnel is reported down. Looking after closed()
        // would be too late, because the window is hidden by then.
        QObject::connect(c, &TarnController::changed, c, [&] {
            if (c->state() == TunnelState::disconnected)
                visibleWhileStopping = view->isVisible() && host.window->stoppingTunnel();
        });

        // The close is refused for now and repeated by the window itself when the tunnel is down;
        // the user does not press again.
        QVERIFY(!view->close());
        QVERIFY(host.window->stoppingTunnel());
        QVERIFY(view->title().contains(HostWindow::stoppingText()));
        QVERIFY(host.tray->tooltip.contains(HostWindow::stoppingText()));
        // The wait is five seconds longer than the window's own limit for stopping, so a stop that
        // runs into that limit still ends inside the test.
        QVERIFY(closed.wait(HostWindow::closeStopLimitMs + 5000));
        QVERIFY2(visibleWhileStopping, "the window was on screen until the tunnel was down");
        QCOMPARE(c->state(), TunnelState::disconnected);
        // The flag must be cleared as well, or the keep-alive would take the disconnect for a drop
        // and bring the tunnel up again.
        QVERIFY(!c->stayConnected());
        QVERIFY(!view->isVisible());
    }

    // The real app module in the window: its first tray state reaches the tray, and the tray's quit
    // takes the tunnel down before the program ends.
    void appModuleRoundTrip()
    {
        // Declared first, so the folder outlives the window that uses it. HOME is set before the
        // window exists, so what the app looks up there goes to this folder and not to the user's
        // own. The variable stays changed for the rest of the program.
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        QFile settings(home.filePath(QStringLiteral("tarnvale.json")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // A backend address nothing answers on: the background sign-in fails quietly.
        settings.write("{\"apiBase\": \"http://127.0.0.1:9\"}");
        // Closed before the window is created, because the app module reads the file while it
        // starts.
        settings.close();

        auto tray = std::make_unique<FakeTray>(true);
        FakeTray* fake = tray.get();
        // No starter is given, so the window uses its default one, which runs the real app module.
        // The two arguments point it to the settings file written above.
        HostWindow window({QStringLiteral("--deployment"), settings.fileName()}, std::move(tray));
        QVERIFY(window.createWindow(QStringLiteral("Tarnvale"), QPoint(80, 60), QSize(1180, 760)));
        QVERIFY(window.controller());
        // The name appears twice because the window puts its prefix in front of a summary that
        // already begins with it. The state comes from the running app module, so the check waits
        // for it.
        QTRY_COMPARE(fake->tooltip, QStringLiteral("Tarnvale · Tarnvale v1.4.0 · 未连接（点击可一键开启）"));
        QVERIFY(!window.trayConnected());
        // Compared with the controller instead of a fixed value, so the test holds whichever
        // default the app has.
        QCOMPARE(window.trayKeepAlive(), window.controller()->keepAliveEnabled());

        // The rail's two window buttons reach the window through the channel.
        QCoro::waitFor(window.controller()->minimizeWindow());
        QTRY_VERIFY(window.view()->windowState() & Qt::WindowMinimized);
        QCoro::waitFor(window.controller()->hideToStatusBar());
        QVERIFY(!window.view()->isVisible());
        QCOMPARE(window.controller()->lastMessage(), QStringLiteral("已收起到系统状态栏，隧道后台持续运行"));

        // Starts at -1, so the 0 expected below can only come from the exit function having been
        // called.
        int exitCode = -1;
        // Must be set before the quit command: the controller's own exit would end the test
        // program before it could report a result.
        window.controller()->setProcessExit([&exitCode](int code) { exitCode = code; });
        window.onTrayCommand(HostWindow::cleanQuitCommand);
        // The quit runs through the channel into the controller and takes the tunnel down on the
        // way, so the exit comes some time after the command. The state checked next shows that
        // the tunnel was down by then.
        QTRY_COMPARE(exitCode, 0);
        QCOMPARE(window.controller()->state(), TunnelState::disconnected);
    }
};

// Creates an application object with window support, which the views need; a build machine must
// therefore offer a display or a Qt platform plugin that does without one.
QTEST_MAIN(HostWindowTest)

#include "host_window_test.moc"
