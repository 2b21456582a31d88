// The tunnel supervisor's OpenVPN steps: ending what an earlier run left, finding the program and
// bringing its device up before the core starts.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "core/openvpn_process.h"
#include "core/tunnel_supervisor.h"
#include "core/tunnel_supervisor_detail.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

QString TunnelSupervisor::openVpnJournalPath() const
{
    return QFileInfo(proxyJournalPath()).absolutePath() + u"/openvpn_journal.json"_s;
}

QCoro::Task<QString> TunnelSupervisor::startOpenVpn()
{
    // A client that died with a tunnel up may have left its OpenVPN running (the kernel normally ends it
    // with the client; the journal covers the cases where it cannot).
    co_await OpenVpnProcess::endLeftover(openVpnJournalPath(), m_seams.openVpnTimings.stopGraceMs);

    const QStringList candidates = m_seams.openVpnCandidates.value_or(
        QStringList{u"/opt/homebrew/sbin/openvpn"_s, u"/usr/local/sbin/openvpn"_s,
#ifndef Q_OS_WIN
                    u"/usr/sbin/openvpn"_s,
#endif
                    u"C:\\Program Files\\OpenVPN\\bin\\openvpn.exe"_s, u"openvpn"_s});
    const std::optional<QString> program = locateBinary(candidates);
    // Without the program the line's outbound has no device to use: say so instead of failing a probe.
    if (!program)
        co_return QCoreApplication::translate("OpenVpn", "未找到 OpenVPN 程序，请先安装 OpenVPN");

    const QString profile = std::exchange(m_pendingProfile, QString());
    const OpenVpnCredentials credentials = m_openVpnCredentials;
    m_openVpn = new OpenVpnProcess(*program, runDir(), openVpnJournalPath(), m_seams.openVpnTimings, this);
    // Without OpenVPN the line's outbound leads nowhere: the core is ended too, which the usual exit
    // handling reports (keep-alive then restarts both).
    QObject::connect(m_openVpn, &OpenVpnProcess::ended, this, [this] {
        if (!m_stopping && m_coreProcess)
            m_coreProcess->terminate();
    });
    const QString failed = co_await m_openVpn->start(profile, credentials);
    co_return failed;
}

} // namespace tarnvale
