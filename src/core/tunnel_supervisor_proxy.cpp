// The tunnel supervisor's hold on the system proxy: apply, restore, and the crash journal.
#include "core/tunnel_supervisor.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>

#include "core/system_proxy.h"
#include "core/tunnel_supervisor_detail.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

QCoro::Task<> TunnelSupervisor::ensureDesktopSystemProxy()
{
    // Only a tunnel that still listens may have the desktop pointed at it: after a core death or during
    // a restart the port is dead.
    const int port = m_activePort;
    const quint64 restores = m_proxyRestores;
    if (port <= 0 || !m_coreProcess || m_coreProcess->state() != QProcess::Running)
        co_return;
    if (!co_await detail::connectWithin(u"127.0.0.1"_s, port, m_seams.timings.portConnectMs))
        co_return;
    // A stop (or restart) that began meanwhile has the last word: its restore must not be undone.
    if (port == m_activePort)
        co_await applyDesktopSystemProxy(port, restores);
}

QCoro::Task<> TunnelSupervisor::patrolDesktopSystemProxy()
{
    // A desktop that refused the last apply (no session bus, say) does not change its mind from one pass to
    // the next either.
    const bool watched = m_systemProxy && m_systemProxy->watchingChanges();
    const bool refused = !m_proxyProblem.isEmpty();
    const bool noticed = std::exchange(m_proxyChangedElsewhere, false);
    if (!noticed && (watched || refused) && ++m_patrolsSinceProxyRead < proxyBackstopPasses)
        co_return;
    m_patrolsSinceProxyRead = 0;
    co_await ensureDesktopSystemProxy();
}

void TunnelSupervisor::watchDesktopSystemProxy()
{
    if (!m_systemProxy || m_systemProxy->watchingChanges())
        return;
    // A notice only marks the next keep-alive pass to read the desktop: a re-apply of its own would run
    // beside the stops and restarts, and could outlive this object (the backend is shared).
    QPointer<TunnelSupervisor> self(this);
    m_systemProxy->watchChanges([self] {
        if (self)
            self->m_proxyChangedElsewhere = true;
    });
}

QCoro::Task<> TunnelSupervisor::ensureSystemProxyBackend()
{
    if (!m_systemProxy)
        m_systemProxy = co_await SystemProxy::forThisDesktop();
}

QCoro::Task<> TunnelSupervisor::pauseBriefly()
{
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(20);
    co_await pause;
}

QCoro::Task<> TunnelSupervisor::takeProxyTurn()
{
    // Every holder is bounded by its commands' limits; the outer bound only keeps a stuck one from
    // blocking the others for ever. The turn is looked at on a short timer rather than awaited as a
    // signal with a timeout: in that form a signal queued just as the timeout fired resumed a waiter
    // that had already gone on (a crash seen when a stop met a keep-alive restart).
    QElapsedTimer waited;
    waited.start();
    while (m_proxyBusy && waited.elapsed() < 60000)
        co_await pauseBriefly();
    m_proxyBusy = true;
}

void TunnelSupervisor::releaseProxyTurn()
{
    m_proxyBusy = false;
    emit proxyTurnFree();
}

QCoro::Task<ProxyChange> TunnelSupervisor::applyDesktopSystemProxy(int port,
                                                                   std::optional<quint64> unlessRestoredSince)
{
    co_await takeProxyTurn();
    if (unlessRestoredSince && *unlessRestoredSince != m_proxyRestores) {
        releaseProxyTurn();
        co_return ProxyChange{false, QCoreApplication::translate("TunnelSupervisor", "隧道已停止")};
    }
    ProxyChange change;
    try {
        co_await ensureSystemProxyBackend();
        co_await m_systemProxy->apply(port);
        change = m_systemProxy->lastChange();
        // A stand-in that reports nothing is judged by whether it holds the change.
        if (change.ok && !m_systemProxy->applied())
            change = ProxyChange{false, QCoreApplication::translate("TunnelSupervisor", "系统代理未被设置")};
    } catch (const std::exception& e) {
        change = ProxyChange{false, QString::fromUtf8(e.what())};
    }
    m_proxyProblem = change.ok ? QString() : change.reason;
    if (!change.ok)
        qCWarning(lcTunnel) << "system proxy not applied:" << change.reason;
    if (m_systemProxy && m_systemProxy->applied()) {
        writeProxyJournal(port);
        watchDesktopSystemProxy();
    } else {
        removeProxyJournal();
    }
    releaseProxyTurn();
    co_return change;
}

QCoro::Task<> TunnelSupervisor::onCoreDied(CoreExitCallback onCoreExit)
{
    QPointer<TunnelSupervisor> self(this);
    co_await restoreDesktopSystemProxy(true);
    if (self && onCoreExit)
        onCoreExit();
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
        // Looked at on a short timer, for the reason given in takeProxyTurn().
        QElapsedTimer waited;
        waited.start();
        while (m_recovery == Recovery::running && waited.elapsed() < 20000)
            co_await pauseBriefly();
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

QCoro::Task<> TunnelSupervisor::restoreDesktopSystemProxy(bool keepSnapshot)
{
    if (!m_systemProxy)
        co_return;
    // What the restore writes is no change to undo, and no re-apply waiting for its turn may follow it.
    ++m_proxyRestores;
    co_await takeProxyTurn();
    m_systemProxy->stopWatchingChanges();
    m_proxyChangedElsewhere = false;
    const bool wasApplied = m_systemProxy->applied();
    // The port being given up never counts as a live previous proxy.
    const int ownPort = m_activePort;
    try {
        SystemProxy::AliveTest isAlive = [this, ownPort](QString host, int port) -> QCoro::Task<bool> {
            if ((host == u"127.0.0.1"_s || host == u"localhost"_s) && port == ownPort)
                co_return false;
            co_return co_await isProxyEndpointAlive(std::move(host), port);
        };
        if (keepSnapshot)
            co_await m_systemProxy->restoreForRestart(std::move(isAlive));
        else
            co_await m_systemProxy->restore(std::move(isAlive));
        const ProxyChange change = m_systemProxy->lastChange();
        m_proxyProblem = wasApplied && !change.ok ? change.reason : QString();
        if (wasApplied) {
            if (!change.ok)
                qCWarning(lcTunnel) << "system proxy not restored:" << change.reason;
            removeProxyJournal();
        }
    } catch (const std::exception& e) {
        qCWarning(lcTunnel) << "system proxy not restored:" << e.what();
    }
    releaseProxyTurn();
}

} // namespace tarnvale
