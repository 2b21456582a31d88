#include "tunnel_watch.h"

#include <QCoreApplication>

#include "services/controller/tarn_controller.h"

namespace tarnvale {

TunnelWatch::TunnelWatch(TarnController& controller, Notify notify, QObject* parent)
    : QObject(parent), m_controller(&controller), m_notify(std::move(notify))
{
    QObject::connect(&controller, &TarnController::changed, this, &TunnelWatch::onChanged);
    onChanged();
}

void TunnelWatch::onChanged()
{
    if (!m_controller)
        return;
    const TarnController& c = *m_controller;
    const bool connected = c.state() == TunnelState::connected;
    if (connected) {
        const VpnLine exit = c.activeExitLine();
        // Up again on another exit after a recovery: the keep-alive failed over.
        if (!m_exitId.isEmpty() && exit.id != m_exitId && c.healCount() > m_heals && m_notify)
            m_notify(
                QCoreApplication::translate("TunnelWatch", "Tarnvale 已切换线路"),
                QCoreApplication::translate("TunnelWatch", "原出口无响应，已自动切换至 %1").arg(exit.name));
        m_exitId = exit.id;
        m_heals = c.healCount();
    } else if (m_wasConnected && c.stayConnected() &&
               (c.healCount() > m_heals || c.state() == TunnelState::disconnected) && m_notify) {
        // Down while it is meant to be up: the keep-alive started a recovery, or the tunnel is simply
        // gone. A disconnect the user asked for clears stayConnected first; a line switch or a settings
        // reload passes through connecting without a recovery.
        const QString reason = c.lastMessage();
        m_notify(QCoreApplication::translate("TunnelWatch", "Tarnvale 隧道已断开"),
                 reason.isEmpty() ? QCoreApplication::translate("TunnelWatch", "正在自动恢复连接...")
                                  : reason);
    }
    if (!connected && !c.stayConnected())
        m_exitId.clear();
    m_wasConnected = connected;
}

} // namespace tarnvale
