#include "host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QTimer>

#include "services/controller/tarn_controller.h"
#include "tunnel_watch.h"

#if defined(Q_OS_WIN)
#include "win/win_title_bar.h"
#endif

namespace tarnvale {

Q_LOGGING_CATEGORY(lcHost, "tarnvale.host")

HostWindow::HostWindow(QStringList arguments, std::unique_ptr<TrayIcon> tray, AppStarter startApp,
                       QObject* parent)
    : QObject(parent), m_arguments(std::move(arguments)), m_tray(std::move(tray)),
      m_startApp(startApp ? std::move(startApp) : AppStarter(tarnvale_app_main))
{
}

HostWindow::~HostWindow()
{
    m_tunnelWatch.reset();
    if (m_trayIconAdded && m_tray)
        m_tray->remove();
    m_trayIconAdded = false;
    releaseChannel();
    // The QML engine goes before the controller its screens point at.
    m_view.reset();
    m_controller.reset();
}

bool HostWindow::createWindow(const QString& title, QPoint origin, QSize size)
{
    m_view = std::make_unique<QQuickView>();
    m_view->setTitle(title);
    // Logical pixels: the toolkit scales them by the monitor's DPI.
    m_view->setPosition(origin);
    m_view->resize(size);
    m_view->setColor(QColor(QStringLiteral("#FFFAFAFA")));
    m_view->installEventFilter(this);

    // The icon comes first: the app module pushes its first tray state while it starts.
    if (m_tray && !m_trayIconAdded) {
        m_tray->onActivated = [this](TrayIcon::Activation activation) { onTrayActivated(activation); };
        m_tray->menuItems = [this] { return trayMenu(); };
        m_tray->onCommand = [this](int id) { onTrayCommand(id); };
        m_trayIconAdded = m_tray->add(m_tooltip);
        if (!m_trayIconAdded)
            qCInfo(lcHost) << "no notification area: closing the window minimises it while keep-alive is on";
    }

    m_channel = std::make_shared<DesktopChannel>();
    m_channel->setHostHandler(
        [this](const QString& method, const QVariant& argument) { return handleAppCall(method, argument); });

    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_controller = m_startApp(*m_view, AppLaunch{m_arguments, m_channel});
    if (m_view->status() != QQuickView::Ready || !m_view->rootObject()) {
        std::fputs("Failed to create view controller.\n", stderr);
        if (m_trayIconAdded)
            m_tray->remove();
        m_trayIconAdded = false;
        releaseChannel();
        return false;
    }
    m_view->resize(size);
    if (m_controller)
        m_tunnelWatch =
            std::make_unique<TunnelWatch>(*m_controller, [this](const QString& title, const QString& text) {
                showTrayMessage(title, text);
            });

#if defined(Q_OS_WIN)
    tarnApplyTitleBarTheme(reinterpret_cast<void*>(m_view->winId()));
#endif

    // The shell has been built (the first screen exists), so there is something to show.
    m_view->show();
    return true;
}

ChannelReply HostWindow::handleAppCall(const QString& method, const QVariant& argument)
{
    if (method == QLatin1String("updateTrayState")) {
        if (argument.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = argument.toMap();
            const QVariant connected = map.value(QStringLiteral("connected"));
            if (connected.typeId() == QMetaType::Bool)
                m_trayConnected = connected.toBool();
            const QVariant keepAlive = map.value(QStringLiteral("keepAlive"));
            if (keepAlive.typeId() == QMetaType::Bool)
                m_trayKeepAlive = keepAlive.toBool();
            const QVariant summary = map.value(QStringLiteral("summary"));
            if (summary.typeId() == QMetaType::QString && m_trayIconAdded) {
                m_tooltip = tooltipFor(summary.toString());
                m_tray->setTooltip(m_tooltip);
            }
        }
        return ChannelReply::success(true);
    }
    if (method == QLatin1String("hideToTray")) {
        hideWindow();
        return ChannelReply::success(true);
    }
    if (method == QLatin1String("minimizeWindow")) {
        minimizeWindow();
        return ChannelReply::success(true);
    }
    if (method == QLatin1String("showMainWindow")) {
        showMainWindow();
        return ChannelReply::success(true);
    }
    return ChannelReply::notImplemented();
}

QString HostWindow::tooltipFor(const QString& summary)
{
    QString text = QStringLiteral("Tarnvale · ") + summary;
    if (text.size() > tooltipLimit) {
        text.truncate(tooltipLimit);
        // A cut between the halves of a surrogate pair would leave half a character on screen.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

void HostWindow::onTrayActivated(TrayIcon::Activation)
{
    showMainWindow();
}

QList<TrayIcon::MenuItem> HostWindow::trayMenu() const
{
    return {
        {showWindowCommand, QCoreApplication::translate("HostWindow", "显示主界面")},
        {minimizeCommand, QCoreApplication::translate("HostWindow", "最小化到任务栏")},
        {hideCommand, QCoreApplication::translate("HostWindow", "收起到状态栏（隐藏窗口）")},
        {0, {}},
        {toggleTunnelCommand, m_trayConnected ? QCoreApplication::translate("HostWindow", "断开连接")
                                              : QCoreApplication::translate("HostWindow", "一键连接")},
        {checkUpdateCommand, QCoreApplication::translate("HostWindow", "检查自动更新...")},
        {0, {}},
        {cleanQuitCommand, QCoreApplication::translate("HostWindow", "断开并退出 Tarnvale")},
    };
}

void HostWindow::onTrayCommand(int id)
{
    switch (id) {
    case showWindowCommand:
        showMainWindow();
        break;
    case minimizeCommand:
        minimizeWindow();
        break;
    case hideCommand:
        hideWindow();
        break;
    case toggleTunnelCommand:
        sendToApp("menuToggleTunnel");
        break;
    case checkUpdateCommand:
        showMainWindow();
        sendToApp("menuCheckUpdate");
        break;
    case cleanQuitCommand:
        if (m_quitRequested)
            break;
        m_quitRequested = true;
        if (m_channel) {
            sendToApp("menuCleanQuit"); // the app module ends the process once the tunnel is down
            // Its stop is bounded by its own waits; should it never answer, the program ends anyway.
            QTimer::singleShot(cleanQuitLimitMs, this, [this] { emit closed(); });
        } else if (m_view)
            m_view->close();
        break;
    default:
        break;
    }
}

void HostWindow::sendToApp(const char* method)
{
    if (m_channel)
        m_channel->invokeOnApp(QString::fromLatin1(method));
}

void HostWindow::showMainWindow()
{
    if (!m_view)
        return;
    if (m_view->windowState() & Qt::WindowMinimized)
        m_view->showNormal();
    else
        m_view->show();
    m_view->raise();
    m_view->requestActivate();
}

void HostWindow::hideWindow()
{
    if (!m_view)
        return;
    // Without a tray icon nothing could bring a hidden window back.
    if (m_trayIconAdded)
        m_view->hide();
    else
        m_view->showMinimized();
}

void HostWindow::minimizeWindow()
{
    if (m_view)
        m_view->showMinimized();
}

void HostWindow::releaseChannel()
{
    if (m_channel) {
        m_channel->setHostHandler({});
        m_channel.reset();
    }
}

void HostWindow::showTrayMessage(const QString& title, const QString& text)
{
    if (m_trayIconAdded)
        m_tray->showMessage(title, text);
}

bool HostWindow::ownsTunnel() const
{
    return m_controller && (m_controller->stayConnected() || m_controller->connectInFlight() ||
                            m_controller->state() != TunnelState::disconnected);
}

void HostWindow::stopTunnelThenClose()
{
    if (m_stoppingTunnel)
        return;
    m_stoppingTunnel = true;
    // Said where the user looks: in the window (which stays up) and on the tray icon.
    if (QObject* root = m_view->rootObject())
        QMetaObject::invokeMethod(root, "showToast", Q_ARG(QVariant, stoppingText()));
    m_view->setTitle(QStringLiteral("Tarnvale · ") + stoppingText());
    if (m_trayIconAdded)
        m_tray->setTooltip(tooltipFor(stoppingText()));
    QPointer<HostWindow> self(this);
    // Queued: the stop may end while the close that started it is still being handled.
    auto finish = [self] {
        if (!self || self->m_tunnelStopped)
            return;
        self->m_tunnelStopped = true;
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self && self->m_view)
                    self->m_view->close();
            },
            Qt::QueuedConnection);
    };
    // A stop that hangs must not keep the window for ever.
    QTimer::singleShot(closeStopLimitMs, this, finish);
    [](QPointer<TarnController> controller, std::function<void()> done) -> QCoro::Task<> {
        if (controller)
            co_await controller->disconnect();
        done();
    }(QPointer<TarnController>(m_controller.get()), finish);
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.get() && event->type() == QEvent::Close) {
        if (!m_quitRequested && m_trayKeepAlive) {
            hideWindow();
            event->ignore();
            return true;
        }
        // With keep-alive off the window does not outlive the tunnel it started: it stops it first, in
        // view, and closes once the tunnel is down and the system proxy is back.
        if (!m_quitRequested && !m_tunnelStopped && ownsTunnel()) {
            stopTunnelThenClose();
            event->ignore();
            return true;
        }
        if (!m_quitRequested && !m_tunnelStopped && m_channel) {
            // The window closing ends the program: the same way out as the tray's quit, so the tunnel
            // goes down and the system proxy is the user's again before the process ends. After the stop
            // in view above, both are so already and the close goes through.
            onTrayCommand(cleanQuitCommand);
            event->ignore();
            return true;
        }
        // Let the close go through, then end the program.
        QMetaObject::invokeMethod(this, &HostWindow::closed, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarnvale
