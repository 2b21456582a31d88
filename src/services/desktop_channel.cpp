#include "services/desktop_channel.h"

#include <QLoggingCategory>
#include <QVariantMap>

namespace tarnvale {

Q_LOGGING_CATEGORY(lcChannel, "tarnvale.channel")

namespace {

// Runs the app's handler to its end; nobody awaits this task, so nothing may escape it.
QCoro::Task<> runAppCall(QPointer<DesktopChannel> channel, DesktopChannel::AppHandler handler, QString method,
                         QVariant argument)
{
    ChannelReply reply{ChannelReply::Status::error, {}};
    try {
        reply = co_await handler(method, argument);
    } catch (const std::exception& e) {
        qCWarning(lcChannel) << "host call" << method << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcChannel) << "host call" << method << "failed";
    }
    if (channel)
        emit channel->appReplied(method, reply);
}

// The app side of the three tray commands; the host passes no reply handler, so the reply only serves
// logging and tests.
QCoro::Task<ChannelReply> handleHostCall(DesktopLink::Action checkUpdate, DesktopLink::Action cleanQuit,
                                         DesktopLink::Action toggle, QString method)
{
    const DesktopLink::Action* action = nullptr;
    if (method == QLatin1String("menuToggleTunnel"))
        action = &toggle;
    else if (method == QLatin1String("menuCheckUpdate"))
        action = &checkUpdate;
    else if (method == QLatin1String("menuCleanQuit"))
        action = &cleanQuit;
    if (!action)
        co_return ChannelReply::success();
    if (*action)
        co_await (*action)();
    co_return ChannelReply::success(true);
}

} // namespace

DesktopChannel::DesktopChannel(QObject* parent) : QObject(parent) {}

DesktopChannel::~DesktopChannel() = default;

void DesktopChannel::setHostHandler(HostHandler handler)
{
    m_hostHandler = std::move(handler);
}

void DesktopChannel::setAppHandler(AppHandler handler)
{
    m_appHandler = std::move(handler);
}

QCoro::Task<ChannelReply> DesktopChannel::invokeOnHost(QString method, QVariant argument)
{
    if (!m_hostHandler)
        co_return ChannelReply{};
    // The handler may drop itself (the host going away); call a copy.
    const HostHandler handler = m_hostHandler;
    ChannelReply reply;
    try {
        reply = handler(method, argument);
    } catch (...) {
        qCWarning(lcChannel) << "app call" << method << "failed in the host";
        reply = ChannelReply{ChannelReply::Status::error, {}};
    }
    emit delivered(QStringLiteral("host"), method);
    co_return reply;
}

void DesktopChannel::invokeOnApp(const QString& method, const QVariant& argument)
{
    if (!m_appHandler)
        return;
    emit delivered(QStringLiteral("app"), method);
    runAppCall(this, m_appHandler, method, argument);
}

DesktopChannelLink::DesktopChannelLink(std::shared_ptr<DesktopChannel> channel)
    : m_channel(std::move(channel))
{
}

QCoro::Task<> DesktopChannelLink::send(QString method, QVariant argument)
{
    if (!m_channel)
        co_return;
    try {
        const ChannelReply reply = co_await m_channel->invokeOnHost(method, argument);
        // Replies carry nothing the app acts on; a missing host is the normal case without a desktop host.
        if (reply.status == ChannelReply::Status::error)
            qCDebug(lcChannel) << method << "answered with an error";
    } catch (...) {
        qCDebug(lcChannel) << method << "could not be sent";
    }
}

QCoro::Task<> DesktopChannelLink::updateTrayState(bool connected, bool keepAlive, QString summary)
{
    QVariantMap argument;
    argument.insert(QStringLiteral("connected"), connected);
    argument.insert(QStringLiteral("summary"), summary);
    argument.insert(QStringLiteral("keepAlive"), keepAlive);
    co_await send(QStringLiteral("updateTrayState"), argument);
}

QCoro::Task<> DesktopChannelLink::hideToTray()
{
    co_await send(QStringLiteral("hideToTray"), {});
}

QCoro::Task<> DesktopChannelLink::minimizeWindow()
{
    co_await send(QStringLiteral("minimizeWindow"), {});
}

void DesktopChannelLink::bindHandlers(Action checkUpdate, Action cleanQuit, Action toggle)
{
    if (!m_channel)
        return;
    m_channel->setAppHandler([checkUpdate, cleanQuit, toggle](QString method, QVariant) {
        return handleHostCall(checkUpdate, cleanQuit, toggle, std::move(method));
    });
}

} // namespace tarnvale
