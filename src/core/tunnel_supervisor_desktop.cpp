// The supervisor's side of the desktop host channel: every send goes to the link when there is one and
// completes normally without it; nothing the channel does can fail the caller.

#include "core/tunnel_supervisor.h"

#include <QLoggingCategory>

namespace tarnvale {

Q_LOGGING_CATEGORY(lcDesktop, "tarnvale.desktop")

// Handlers bound before the link arrives are kept and handed over when it does.
struct TunnelSupervisor::PendingHandlers
{
    DesktopLink::Action checkUpdate;
    DesktopLink::Action cleanQuit;
    DesktopLink::Action toggle;
};

void TunnelSupervisor::setDesktopLink(std::shared_ptr<DesktopLink> link)
{
    m_desktopLink = std::move(link);
    if (m_desktopLink && m_pendingHandlers)
        m_desktopLink->bindHandlers(m_pendingHandlers->checkUpdate, m_pendingHandlers->cleanQuit,
                                    m_pendingHandlers->toggle);
}

QCoro::Task<> TunnelSupervisor::syncDesktopTrayState(bool connected, bool keepAlive, QString summary)
{
    // Hold the link for the whole send: the host may replace it meanwhile.
    const std::shared_ptr<DesktopLink> link = m_desktopLink;
    if (!link)
        co_return;
    try {
        co_await link->updateTrayState(connected, keepAlive, summary);
    } catch (...) {
        qCDebug(lcDesktop) << "tray state not delivered";
    }
}

QCoro::Task<> TunnelSupervisor::hideDesktopToStatusBar()
{
    const std::shared_ptr<DesktopLink> link = m_desktopLink;
    if (!link)
        co_return;
    try {
        co_await link->hideToTray();
    } catch (...) {
        qCDebug(lcDesktop) << "hide request not delivered";
    }
}

QCoro::Task<> TunnelSupervisor::minimizeDesktopWindow()
{
    const std::shared_ptr<DesktopLink> link = m_desktopLink;
    if (!link)
        co_return;
    try {
        co_await link->minimizeWindow();
    } catch (...) {
        qCDebug(lcDesktop) << "minimise request not delivered";
    }
}

void TunnelSupervisor::bindDesktopLifecycleHandlers(DesktopLink::Action checkUpdate,
                                                    DesktopLink::Action cleanQuit, DesktopLink::Action toggle)
{
    m_pendingHandlers = std::make_shared<PendingHandlers>(
        PendingHandlers{std::move(checkUpdate), std::move(cleanQuit), std::move(toggle)});
    if (m_desktopLink)
        m_desktopLink->bindHandlers(m_pendingHandlers->checkUpdate, m_pendingHandlers->cleanQuit,
                                    m_pendingHandlers->toggle);
}

} // namespace tarnvale
