// The tunnel supervisor's hold on the system proxy: apply, restore, and the crash journal.
#include "core/tunnel_supervisor.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>

#include "core/system_proxy.h"
#include "core/tunnel_supervisor_detail.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

QCoro::Task<> TunnelSupervisor::ensureDesktopSystemProxy()
{
    if (m_activePort > 0)
        co_await applyDesktopSystemProxy(m_activePort);
}

QCoro::Task<> TunnelSupervisor::ensureSystemProxyBackend()
{
    if (!m_systemProxy)
        m_systemProxy = co_await SystemProxy::forThisDesktop();
}

QCoro::Task<> TunnelSupervisor::applyDesktopSystemProxy(int port)
{
    try {
        co_await ensureSystemProxyBackend();
        co_await m_systemProxy->apply(port);
        if (m_systemProxy->applied())
            writeProxyJournal(port);
    } catch (const std::exception& e) {
        qCWarning(lcTunnel) << "system proxy not applied:" << e.what();
    }
}

QString TunnelSupervisor::defaultProxyJournalPath()
{
    QString base = qEnvironmentVariable("HOME");
    if (!qEnvironmentVariableIsSet("HOME"))
        base =
            qEnvironmentVariableIsSet("USERPROFILE") ? qEnvironmentVariable("USERPROFILE") : QDir::tempPath();
    return base + u"/.tarnvale/proxy_journal.json"_s;
}

QString TunnelSupervisor::proxyJournalPath() const
{
    return m_seams.proxyJournalPath.isEmpty() ? defaultProxyJournalPath() : m_seams.proxyJournalPath;
}

// The snapshot from before the first change and the port now written, replaced atomically, so a crash at
// any moment leaves either the old journal or the new one.
void TunnelSupervisor::writeProxyJournal(int port)
{
    const nlohmann::ordered_json snapshot = m_systemProxy->snapshotJson();
    if (snapshot.is_null())
        return;
    const nlohmann::ordered_json journal = {
        {"backend", m_systemProxy->backendName().toStdString()}, {"port", port}, {"snapshot", snapshot}};
    const QString path = proxyJournalPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The snapshot describes the user's own proxy: readable by the user alone.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QByteArray::fromStdString(journal.dump(2) + "\n")) < 0 || !file.commit())
        qCWarning(lcTunnel) << "proxy journal not written:" << file.errorString();
}

void TunnelSupervisor::removeProxyJournal()
{
    QFile::remove(proxyJournalPath());
}

QCoro::Task<> TunnelSupervisor::recoverSystemProxy()
{
    if (m_recovery == Recovery::done)
        co_return;
    if (m_recovery == Recovery::running) {
        co_await qCoro(this, &TunnelSupervisor::proxyRecoveryFinished, std::chrono::seconds(20));
        co_return;
    }
    m_recovery = Recovery::running;
    try {
        QFile file(proxyJournalPath());
        if (file.exists() && file.open(QIODevice::ReadOnly)) {
            const auto journal = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
            file.close();
            co_await ensureSystemProxyBackend();
            const bool readable = journal.is_object() &&
                                  journal.value("port", nlohmann::ordered_json()).is_number_integer() &&
                                  journal.value("backend", nlohmann::ordered_json()).is_string();
            const int port = readable ? journal["port"].get<int>() : 0;
            if (!readable || port <= 0 || port > 65535) {
                removeProxyJournal(); // unreadable: nothing can be done with it
            } else if (journal["backend"].get<std::string>() != m_systemProxy->backendName().toStdString()) {
                // Written through another backend: not this one's to act on.
            } else if (!co_await m_systemProxy->pointsAt(port)) {
                removeProxyJournal(); // someone has set the proxy since; leave it as it is
            } else if (!co_await detail::connectWithin(u"127.0.0.1"_s, port,
                                                       m_seams.timings.aliveConnectMs)) {
                // A snapshot that cannot be read still leaves the desktop on a dead port: off is the
                // safe way back. The dead port must not count as a live previous proxy either.
                if (!m_systemProxy->adoptSnapshot(journal.value("snapshot", nlohmann::ordered_json())))
                    m_systemProxy->adoptNoSnapshot();
                co_await m_systemProxy->restore(
                    [this, port](QString host, int candidate) -> QCoro::Task<bool> {
                        if ((host == u"127.0.0.1"_s || host == u"localhost"_s) && candidate == port)
                            co_return false;
                        co_return co_await isProxyEndpointAlive(std::move(host), candidate);
                    });
                removeProxyJournal();
            }
            // Something listens on the port (another running client): its journal stays.
        }
    } catch (const std::exception& e) {
        qCWarning(lcTunnel) << "proxy journal not recovered:" << e.what();
    }
    m_recovery = Recovery::done;
    emit proxyRecoveryFinished();
}

QCoro::Task<> TunnelSupervisor::restoreDesktopSystemProxy()
{
    if (!m_systemProxy || !m_systemProxy->applied())
        co_return;
    try {
        co_await m_systemProxy->restore(
            [this](QString host, int port) { return isProxyEndpointAlive(std::move(host), port); });
        removeProxyJournal();
    } catch (const std::exception& e) {
        qCWarning(lcTunnel) << "system proxy not restored:" << e.what();
    }
}

} // namespace tarnvale
