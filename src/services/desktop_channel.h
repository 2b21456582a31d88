#pragma once
// The desktop lifecycle channel: named method calls between the app module and the desktop host, each a
// method name plus one argument (a QVariantMap or nothing). The host owns the channel; the app module gets
// a shared handle to it and talks through DesktopChannelLink.
//
//   app -> host: updateTrayState {connected, summary, keepAlive}, hideToTray, minimizeWindow
//   host -> app: menuToggleTunnel, menuCheckUpdate, menuCleanQuit
//
// Both directions are fire-and-forget for the caller's logic. Sending never throws: with no handler on the
// other side (the app running without a host, or after the host went away) the call completes with
// Status::missingHandler, and a handler that throws yields Status::error.

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/tunnel_supervisor.h"

namespace tarnvale {

struct ChannelReply
{
    enum class Status { success, error, notImplemented, missingHandler };
    Status status = Status::missingHandler;
    QVariant value; // only meaningful with success

    static ChannelReply success(QVariant value = {}) { return {Status::success, std::move(value)}; }
    static ChannelReply notImplemented() { return {Status::notImplemented, {}}; }
};

class DesktopChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* channelName = "io.tarnvale/desktop_lifecycle";

    // Answers app calls synchronously, before returning (the host side).
    using HostHandler = std::function<ChannelReply(const QString& method, const QVariant& argument)>;
    // Handles host calls; may wait (the app side). Takes its arguments by value: they must outlive the
    // first suspension.
    using AppHandler = std::function<QCoro::Task<ChannelReply>(QString method, QVariant argument)>;

    explicit DesktopChannel(QObject* parent = nullptr);
    ~DesktopChannel() override;

    // Installing a handler replaces the previous one; an empty function removes it.
    void setHostHandler(HostHandler handler);
    void setAppHandler(AppHandler handler);
    [[nodiscard]] bool hasHostHandler() const { return static_cast<bool>(m_hostHandler); }
    [[nodiscard]] bool hasAppHandler() const { return static_cast<bool>(m_appHandler); }

    // App -> host. Completes at once with the host's reply.
    QCoro::Task<ChannelReply> invokeOnHost(QString method, QVariant argument = {});

    // Host -> app, without a reply handler: starts the app's handler and does not wait for it.
    void invokeOnApp(const QString& method, const QVariant& argument = {});

signals:
    // Every call that reached a handler, for logging and tests: the direction is "host" or "app".
    void delivered(const QString& direction, const QString& method);
    // The app's handler finished a host call (menuCleanQuit never gets here: it ends the process).
    void appReplied(const QString& method, const tarnvale::ChannelReply& reply);

private:
    HostHandler m_hostHandler;
    AppHandler m_appHandler;
};

// The app module's end of the channel, as the tunnel supervisor uses it.
class DesktopChannelLink : public DesktopLink
{
public:
    explicit DesktopChannelLink(std::shared_ptr<DesktopChannel> channel);

    QCoro::Task<> updateTrayState(bool connected, bool keepAlive, QString summary) override;
    QCoro::Task<> hideToTray() override;
    QCoro::Task<> minimizeWindow() override;
    void bindHandlers(Action checkUpdate, Action cleanQuit, Action toggle) override;

    [[nodiscard]] const std::shared_ptr<DesktopChannel>& channel() const { return m_channel; }

private:
    QCoro::Task<> send(QString method, QVariant argument);

    std::shared_ptr<DesktopChannel> m_channel;
};

} // namespace tarnvale
