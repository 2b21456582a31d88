#pragma once
// Everything that lives outside the client while a tunnel is up: the core process (and OpenVPN for
// OpenVPN lines), the private run folder, the proofs that traffic passes, the traffic-rate stream and the
// system proxy.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/openvpn_process.h"
#include "core/system_proxy.h"
#include "models/tunnel_types.h"

class QLockFile;
class QProcess;
class QTemporaryDir;

namespace tarnvale {

class HttpClient;
class HttpSession;
class LoopbackStream;
class SystemProxy;

// Outcome of one probe round through a local proxy port; never an error.
struct ProxyVerification
{
    QString error;     // "" on success
    int latencyMs = 0; // 0 on failure
    bool ok = false;
};

// A profile file the user chose: its whole text and its file name (no folders).
struct OvpnFileChoice
{
    QString content;
    QString name;
};

// Every time value the supervisor waits with, in milliseconds. Tests shorten them; the defaults are the
// product's values.
struct TunnelTimings
{
    int portWaitMs = 1800;      // how long the core has to accept on its mixed port
    int portConnectMs = 120;    // one connect try during that wait
    int portRetryGapMs = 75;    // pause between tries
    int stopGraceMs = 400;      // terminate, then kill after this
    int checkLimitMs = 30000;   // bound on the core's configuration check
    int probeConnectMs = 5500;  // probe client: until the request is sent
    int probeIdleMs = 2000;     // probe client: longest silence while the body arrives
    int probeOpenMs = 6000;     // one probe: opening the request
    int probeResponseMs = 6000; // one probe: waiting for the response head
    int probeTotalMs = 14000;   // one probe from start to its last body byte, however steady the body
    int latencyConnectMs = 2200;
    int aliveConnectMs = 220;
};

// Where the outside world enters; the default value is the real one.
struct TunnelSeams
{
    QString executableDir;                        // "": the running program's folder
    std::optional<QStringList> searchPath;        // none: the PATH variable
    std::optional<QStringList> openVpnCandidates; // none: the usual install places, then the search path
    TunnelTimings timings;
    OpenVpnTimings openVpnTimings;
    std::shared_ptr<SystemProxy> systemProxy; // null: the backend that fits this desktop
    QString proxyJournalPath;                 // "": defaultProxyJournalPath()
};

// The desktop host's channel as the supervisor uses it. The channel implements it; without one every
// send completes at once (the module may run without a host).
class DesktopLink
{
public:
    using Action = std::function<QCoro::Task<>()>;
    virtual ~DesktopLink() = default;
    virtual QCoro::Task<> updateTrayState(bool connected, bool keepAlive, QString summary) = 0;
    virtual QCoro::Task<> hideToTray() = 0;
    virtual QCoro::Task<> minimizeWindow() = 0;
    // Installs the handler for the host's three menu commands.
    virtual void bindHandlers(Action checkUpdate, Action cleanQuit, Action toggle) = 0;
};

class TunnelSupervisor : public QObject
{
    Q_OBJECT

public:
    // Returns the core configuration text for the chosen loopback ports and the per-start secret of the
    // core's statistics API. The probe port is the loopback inbound the supervisor's own probes use; its
    // traffic must always go out through the proxy outbound, whatever the user's rules say. May throw
    // (for instance when no line can be used): start then ends with that error.
    using ConfigBuilder =
        std::function<QString(int mixedPort, int controllerPort, const QString& clashSecret, int probePort)>;
    using TrafficCallback = std::function<void(qint64 down, qint64 up)>; // bytes per second
    using CoreExitCallback = std::function<void()>;

    explicit TunnelSupervisor(QObject* parent = nullptr);
    explicit TunnelSupervisor(TunnelSeams seams, QObject* parent = nullptr);
    // Kills what still runs and deletes the run folder; the system proxy needs stop() beforehand.
    ~TunnelSupervisor() override;

    // Brings a tunnel up, replacing whatever ran before. Failures come back as a result with ok false and
    // nothing left running; only a throwing buildConfig and operating-system failures while writing the
    // run files or starting a process end with an exception. The user's system proxy is back before a
    // tunnel that is replaced stops listening, and before onCoreExit hears of a core that ended on its
    // own; the snapshot is kept for the next start until stop().
    QCoro::Task<TunnelStartResult> start(ConfigBuilder buildConfig, bool isOvpn, QString host,
                                         TrafficCallback onTraffic, CoreExitCallback onCoreExit,
                                         QString ovpnContent, int preferredPort);
    // Puts the system proxy back (the snapshot is used up), stops the processes and forgets the tunnel
    // port. The way down for good, also after a core death that is not to be recovered.
    QCoro::Task<> stop();

    // Two probes through 127.0.0.1:port (HTTPS through CONNECT, then plain HTTP); the first success wins.
    QCoro::Task<ProxyVerification> verifyProxyTunnel(int port);
    // Time of one TCP connect, 8 to 999 ms; 999 when it fails.
    QCoro::Task<int> measureTcpLatency(QString host, int port);
    // Points the system proxy at the tunnel again while a verified one still listens (someone may have
    // changed the setting).
    QCoro::Task<> ensureDesktopSystemProxy();
    // The keep-alive's turn at the same. With a backend that reports changes it reads the desktop only after
    // a change notice, and on every proxyBackstopPasses-th pass in case one was lost; a desktop that refused
    // the last apply is asked again on that backstop too.
    QCoro::Task<> patrolDesktopSystemProxy();
    static constexpr int proxyBackstopPasses = 15;
    // Undoes what a client that died while connected left behind: when the proxy journal exists and the
    // system proxy still names its port with nothing listening there, the journal's snapshot is restored
    // by the usual rule. Runs once; start() waits for it. Never fails.
    QCoro::Task<> recoverSystemProxy();
    // "~/.tarnvale/proxy_journal.json", beside the preferences file.
    [[nodiscard]] static QString defaultProxyJournalPath();

    // False: no television check is possible here.
    QCoro::Task<bool> detectAndroidTv();
    // Reads a profile file the user chose (text as UTF-8, name = last path segment); none on any failure.
    static std::optional<OvpnFileChoice> readOvpnFile(const QString& path);
    // One line of the core's traffic stream as (down, up) bytes per second; none for a line to ignore
    // (blank, not a JSON object, or "up"/"down" present but not numbers; an absent one counts as 0).
    static std::optional<std::pair<qint64, qint64>> parseTrafficLine(const QByteArray& line);

    // User and password for the next start of an OpenVPN line whose profile asks for them.
    void setOpenVpnCredentials(OpenVpnCredentials credentials)
    {
        m_openVpnCredentials = std::move(credentials);
    }
    // TUN mode for the next starts: the core's tun inbound takes the machine's traffic (the controller
    // puts it into the configuration; the supervisor checks the privilege and keeps the routing journal).
    void setTunMode(bool on) { m_tunMode = on; }
    [[nodiscard]] bool tunMode() const { return m_tunMode; }
    // "tun_journal.json" beside the proxy journal: routing rules and routes from before the core's start.
    [[nodiscard]] QString tunJournalPath() const;
    // "openvpn_journal.json" beside the proxy journal: the OpenVPN process of the running tunnel.
    [[nodiscard]] QString openVpnJournalPath() const;

    // Desktop host channel, forwarded to the link when there is one.
    void setDesktopLink(std::shared_ptr<DesktopLink> link);
    QCoro::Task<> syncDesktopTrayState(bool connected, bool keepAlive, QString summary);
    QCoro::Task<> hideDesktopToStatusBar();
    QCoro::Task<> minimizeDesktopWindow();
    void bindDesktopLifecycleHandlers(DesktopLink::Action checkUpdate, DesktopLink::Action cleanQuit,
                                      DesktopLink::Action toggle);

    // Local proxy port of the verified tunnel; 0 when there is none.
    [[nodiscard]] int activePort() const { return m_activePort; }
    // The probe inbound of the verified tunnel (what verifyProxyTunnel is given); 0 when there is none.
    [[nodiscard]] int probePort() const { return m_probePort; }
    // The core's statistics API of the verified tunnel (loopback port and bearer secret); 0 and "" when
    // there is none.
    [[nodiscard]] int controllerPort() const { return m_controllerPort; }
    [[nodiscard]] QString clashSecret() const { return m_clashSecret; }
    // Why the core ended on its own (its fatal line, else how the process ended); "" while it runs.
    [[nodiscard]] QString coreExitReason() const { return m_coreExitReason; }
    // Removes the run folders of this user's clients that ended without cleaning up (their lock is no
    // longer held by a live process); folders of running clients stay. Returns how many were removed.
    static int removeStaleRunFolders(const QString& tempFolder = {});
    [[nodiscard]] bool proxyApplied() const;
    // Why the last change of the system proxy did not take ("" when it did, or nothing was changed).
    [[nodiscard]] QString proxyProblem() const { return m_proxyProblem; }
    // The run folder of the current start ("" when none); its files hold credentials.
    [[nodiscard]] QString runDir() const;
    [[nodiscard]] const TunnelSeams& seams() const { return m_seams; }
    // The core program that start() would run; none when it is not installed.
    [[nodiscard]] std::optional<QString> singBoxPath() const { return locateSingBox(); }

signals:
    void proxyRecoveryFinished();
    void proxyTurnFree();

private:
    QCoro::Task<> stopProcessesOnly();
    // A pause of a few tens of milliseconds on a timer of its own.
    static QCoro::Task<> pauseBriefly();
    void removeRunDir();
    struct CoreRun;
    void attachCoreHandlers(QProcess* process, std::shared_ptr<CoreRun> run, CoreExitCallback onCoreExit);
    // Steps of start() from the port choice on; any exception leaves cleaning up to start().
    QCoro::Task<TunnelStartResult> startCore(QString core, ConfigBuilder buildConfig,
                                             TrafficCallback onTraffic, CoreExitCallback onCoreExit,
                                             bool isOvpn, int preferredPort);
    // Starts OpenVPN for the pending profile; "" once its device is up, else the user's message.
    QCoro::Task<QString> startOpenVpn();
    // TUN: none when the core may start (the routing journal is written), else the user's message.
    QCoro::Task<std::optional<QString>> prepareTun(QString core);
    QCoro::Task<> repairTun();
    // "" when a plain request (no proxy) to the HTTP probe passes, else the reason.
    QCoro::Task<QString> verifyTunPath();
    [[nodiscard]] std::optional<QString> locateSingBox() const;
    [[nodiscard]] std::optional<QString> locateBinary(const QStringList& candidates) const;
    [[nodiscard]] static int allocatePort(int wishedPort);
    // Tries the port until it accepts, the core exits or the wait is over; a try after a pause, or as soon
    // as the core writes a diagnostic line (when given).
    // Plain pointers: no temporary with a destructor in the awaiting expression (GCC 12 destroys such a
    // temporary twice).
    QCoro::Task<bool> waitForLocalPort(int port, const CoreRun* run, QProcess* process);
    QCoro::Task<bool> isProxyEndpointAlive(QString host, int port);
    void startClashTrafficStream(int controllerPort, QString secret, TrafficCallback onTraffic);
    void stopTrafficStreams();
    // unlessRestoredSince: the restore count seen by a re-apply; a restore since then cancels it.
    QCoro::Task<ProxyChange> applyDesktopSystemProxy(int port,
                                                     std::optional<quint64> unlessRestoredSince = {});
    // keepSnapshot: the tunnel only goes down for a restart, so the next apply reuses the snapshot.
    QCoro::Task<> restoreDesktopSystemProxy(bool keepSnapshot);
    // Proxy changes one at a time: a core that dies restores while a stop or start may also want to.
    QCoro::Task<> takeProxyTurn();
    void releaseProxyTurn();
    // The core ended on its own: the user's proxy comes back before anyone hears of it.
    QCoro::Task<> onCoreDied(CoreExitCallback onCoreExit);
    QCoro::Task<> ensureSystemProxyBackend();
    void writeProxyJournal(int port);
    void removeProxyJournal();
    [[nodiscard]] QString proxyJournalPath() const;
    QCoro::Task<> runTrafficStream(std::shared_ptr<LoopbackStream> client, int controllerPort, QString secret,
                                   TrafficCallback onTraffic);

    TunnelSeams m_seams;
    std::shared_ptr<SystemProxy> m_systemProxy;
    std::shared_ptr<DesktopLink> m_desktopLink;
    struct PendingHandlers;
    std::shared_ptr<PendingHandlers> m_pendingHandlers;

    QPointer<QProcess> m_coreProcess;
    QPointer<OpenVpnProcess> m_openVpn;
    QString m_pendingProfile;
    OpenVpnCredentials m_openVpnCredentials;
    bool m_tunMode = false;
    std::unique_ptr<QTemporaryDir> m_runDir;
    // Held while the run folder exists: how a later client tells a live folder from one left behind.
    std::unique_ptr<QLockFile> m_runLock;
    std::shared_ptr<LoopbackStream> m_trafficClient;
    // The probes' network managers: a patrol probe every few seconds starts no thread of its own.
    std::shared_ptr<HttpSession> m_probeSession;
    bool m_stopping = false;
    enum class Recovery { pending, running, done };
    Recovery m_recovery = Recovery::pending;
    int m_activePort = 0;
    int m_probePort = 0;
    int m_controllerPort = 0;
    QString m_clashSecret;
    QString m_coreExitReason;
    bool m_proxyBusy = false;
    QString m_proxyProblem;
    // A change notice of the desktop's proxy came since the last keep-alive read.
    bool m_proxyChangedElsewhere = false;
    int m_patrolsSinceProxyRead = 0;
    quint64 m_proxyRestores = 0;
    void watchDesktopSystemProxy();
};

} // namespace tarnvale
