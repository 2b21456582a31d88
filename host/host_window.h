#pragma once
// The desktop host's one window: it starts the app module in a Quick view, owns the desktop channel's
// host side and the tray icon, and keeps the window alive in the tray while the app module's keep-alive
// is on.

#include <QCoreApplication>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

#include "main/app_module.h"
#include "services/desktop_channel.h"
#include "tray_icon.h"

class QQuickView;

namespace tarnvale {

class TarnController;

class HostWindow : public QObject
{
    Q_OBJECT

public:
    // Tray menu command ids.
    enum Command {
        showWindowCommand = 1001,
        cleanQuitCommand = 1002,
        minimizeCommand = 1003,
        hideCommand = 1004,
        toggleTunnelCommand = 1005,
        checkUpdateCommand = 1006,
    };

    static constexpr int tooltipLimit = 127; // UTF-16 code units, as the notification area allows
    // How long the app module has to take the tunnel down on a quit before the program ends regardless.
    static constexpr int cleanQuitLimitMs = 20000;
    static QString initialTooltip()
    {
        return QCoreApplication::translate("HostWindow", "Tarnvale v1.4.0 · 状态栏常驻已就绪");
    }

    using AppStarter = std::function<std::unique_ptr<TarnController>(QQuickView&, const AppLaunch&)>;

    // `startApp` runs the app module in the view (tarnvale_app_main unless a test says otherwise).
    HostWindow(QStringList arguments, std::unique_ptr<TrayIcon> tray, AppStarter startApp = {},
               QObject* parent = nullptr);
    ~HostWindow() override;

    // Creates the window (hidden), starts the app module in it and adds the tray icon; shows the window
    // once the shell is ready. False when the app module could not be started.
    bool createWindow(const QString& title, QPoint origin, QSize size);

    // The host side of the channel: answers the app module's calls.
    ChannelReply handleAppCall(const QString& method, const QVariant& argument);
    // Tray events.
    void onTrayActivated(TrayIcon::Activation activation);
    [[nodiscard]] QList<TrayIcon::MenuItem> trayMenu() const;
    void onTrayCommand(int id);

    void showMainWindow();
    void hideWindow();
    void minimizeWindow();

    // Drops the channel, as when the engine is gone: menu commands that need it then do nothing.
    void releaseChannel();

    [[nodiscard]] QQuickView* view() const { return m_view.get(); }
    [[nodiscard]] const std::shared_ptr<DesktopChannel>& channel() const { return m_channel; }
    [[nodiscard]] TarnController* controller() const { return m_controller.get(); }
    [[nodiscard]] bool trayIconAdded() const { return m_trayIconAdded; }
    [[nodiscard]] bool trayConnected() const { return m_trayConnected; }
    [[nodiscard]] bool trayKeepAlive() const { return m_trayKeepAlive; }
    [[nodiscard]] bool quitRequested() const { return m_quitRequested; }
    [[nodiscard]] QString tooltip() const { return m_tooltip; }
    // A close with keep-alive off is waiting for the tunnel it owns to stop.
    [[nodiscard]] bool stoppingTunnel() const { return m_stoppingTunnel; }

    // How long a close waits for the tunnel to stop before the window closes anyway.
    static constexpr int closeStopLimitMs = 15000;
    static QString stoppingText()
    {
        return QCoreApplication::translate("HostWindow", "正在断开连接并恢复系统网络，完成后关闭窗口...");
    }

    // "Tarnvale · " + summary, cut to the tooltip limit (never in the middle of a surrogate pair).
    [[nodiscard]] static QString tooltipFor(const QString& summary);

signals:
    // The window really closed (not hidden to the tray); the program ends.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendToApp(const char* method);
    // The tunnel is up, coming up or meant to be up.
    [[nodiscard]] bool ownsTunnel() const;
    // Keeps the window on screen saying so while the tunnel stops, then closes it.
    void stopTunnelThenClose();
    void showTrayMessage(const QString& title, const QString& text);

    QStringList m_arguments;
    std::unique_ptr<TrayIcon> m_tray;
    AppStarter m_startApp;
    std::shared_ptr<DesktopChannel> m_channel;
    // Declared before the view: the view (and its QML engine) goes first, the controller after it.
    std::unique_ptr<TarnController> m_controller;
    std::unique_ptr<QQuickView> m_view;
    QString m_tooltip = initialTooltip();
    bool m_trayIconAdded = false;
    bool m_trayConnected = false;
    bool m_trayKeepAlive = true;
    bool m_quitRequested = false;
    bool m_stoppingTunnel = false;
    bool m_tunnelStopped = false;
    std::unique_ptr<class TunnelWatch> m_tunnelWatch;
};

} // namespace tarnvale
