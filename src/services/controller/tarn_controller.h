#pragma once
// TarnController: the one holder of the client's state and the only command surface of the screens.
//
// Every state change ends with one changed() signal; every property the screens read notifies through it,
// except the values that move by themselves while connected: the rates (ratesChanged) and the clock
// (clockChanged) every second, the keep-alive figures (patrolChanged) with every answered patrol pass.
// They have signals of their own so that a traffic sample, a tick or a patrol re-evaluates only the texts
// that show them, never a list or a screen. changed() also refreshes all three, so a binding on any of
// them stays right across connects and disconnects.
// The class is split by concern over tarn_controller*.cpp; each section below names its file.
//
// Commands whose C++ form is a coroutine or returns an optional text have a QML twin with the suffix
// "Qml": coroutines become QCoro::QmlTask (the screen continues in .then(...)), optional texts become a
// QString that is empty on success.
//
// Note: the member connect() hides QObject::connect inside this class; write QObject::connect there.

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "models/bridge_settings.h"
#include "models/custom_rule_item.h"
#include "models/device_session.h"
#include "models/rule_group_config.h"
#include "models/tunnel_types.h"
#include "models/user_account.h"
#include "models/vpn_line.h"
#include "services/store/subscription.h"
#include "services/store/subscription_book.h"
#include "services/updater/tarn_updater.h"

namespace tarnvale {

class TunnelSupervisor;
class HttpClient;
class HttpSession;
class UserStore;
struct UserData;
class LogListModel;
class ConnectionsMonitor;
struct RouteTestResult;
struct SingBoxConfigInputs;
namespace detail {
class ConnectFlight;
}

// Intervals of the controller's timers. Production uses the defaults; tests shorten them.
struct ControllerTimings
{
    int heartbeatMs = 25000;
    int clockMs = 1000;
    int watchdogMs = 20000;
    int pairPollMs = 2000;
    int updateKickoffMs = 3000;
    int updatePatrolMs = 14400 * 1000;
    // Pause between a core that ended on its own and its restart.
    int coreRestartDelayMs = 500;
    // Bound on a backend answer once the request is sent: until its head and between body chunks. A whole
    // exchange is cut off after its connection limit plus twice this.
    int backendReplyMs = 10000;
    // How often subscriptions are looked at for an automatic refresh (each has its own interval).
    int subscriptionCheckMs = 60000;
    // Bound on one line's real-delay measurement.
    int latencyTimeoutMs = 6000;
};

class TarnController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The client creates its one controller at start-up")

    // --- state read by the screens ---
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY changed FINAL)
    Q_PROPERTY(bool tvMode READ tvMode NOTIFY changed FINAL)
    Q_PROPERTY(QString apiBase READ apiBase NOTIFY changed FINAL)
    Q_PROPERTY(QString lastMessage READ lastMessage NOTIFY changed FINAL)
    Q_PROPERTY(QString pairCode READ pairCode NOTIFY changed FINAL)
    Q_PROPERTY(tarnvale::TunnelStates::TunnelState state READ state NOTIFY changed FINAL)
    Q_PROPERTY(bool stayConnected READ stayConnected NOTIFY changed FINAL)
    Q_PROPERTY(bool tunMode READ tunMode WRITE setTunMode NOTIFY changed FINAL)
    Q_PROPERTY(int connectedSeconds READ connectedSeconds NOTIFY clockChanged FINAL)
    // The clock as shown, "HH:MM:SS"; the hours are not cut at 24 and may take three digits.
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged FINAL)
    Q_PROPERTY(int localPort READ localPort NOTIFY changed FINAL)
    Q_PROPERTY(int connectLatencyMs READ connectLatencyMs NOTIFY patrolChanged FINAL)
    Q_PROPERTY(bool keepAliveEnabled READ keepAliveEnabled NOTIFY changed FINAL)
    Q_PROPERTY(int keepAliveCount READ keepAliveCount NOTIFY patrolChanged FINAL)
    Q_PROPERTY(int healCount READ healCount NOTIFY changed FINAL)
    Q_PROPERTY(int failStreak READ failStreak NOTIFY changed FINAL)
    Q_PROPERTY(bool autoUpdateEnabled READ autoUpdateEnabled NOTIFY changed FINAL)
    Q_PROPERTY(tarnvale::TunnelStates::UpdateStage updateStage READ updateStage NOTIFY changed FINAL)
    Q_PROPERTY(double updateProgress READ updateProgress NOTIFY changed FINAL)
    Q_PROPERTY(QString updateMessage READ updateMessage NOTIFY changed FINAL)
    Q_PROPERTY(QString routeMode READ routeMode NOTIFY changed FINAL)
    Q_PROPERTY(QString finalAction READ finalAction NOTIFY changed FINAL)
    Q_PROPERTY(QString activeLineId READ activeLineId NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList groups READ groupsVariant NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList customRules READ customRulesVariant NOTIFY changed FINAL)
    Q_PROPERTY(qint64 downRate READ downRate NOTIFY ratesChanged FINAL)
    Q_PROPERTY(qint64 upRate READ upRate NOTIFY ratesChanged FINAL)
    // The two rates as shown (formatRate).
    Q_PROPERTY(QString downRateText READ downRateText NOTIFY ratesChanged FINAL)
    Q_PROPERTY(QString upRateText READ upRateText NOTIFY ratesChanged FINAL)
    Q_PROPERTY(tarnvale::UserAccount user READ user NOTIFY changed FINAL)
    Q_PROPERTY(tarnvale::BridgeSettings bridge READ bridge NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList devices READ devicesVariant NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList lines READ linesVariant NOTIFY changed FINAL)
    // Derived selections.
    Q_PROPERTY(QVariantList enabledLines READ enabledLinesVariant NOTIFY changed FINAL)
    Q_PROPERTY(tarnvale::VpnLine activeExitLine READ activeExitLine NOTIFY changed FINAL)
    Q_PROPERTY(tarnvale::VpnLine activeEntryLine READ activeEntryLine NOTIFY changed FINAL)
    Q_PROPERTY(QVariant primaryOvpnLine READ primaryOvpnLineVariant NOTIFY changed FINAL)
    Q_PROPERTY(QString version READ version CONSTANT FINAL)
    // The user's subscriptions (Subscription values).
    Q_PROPERTY(QVariantList subscriptions READ subscriptionsVariant NOTIFY changed FINAL)
    // Latest real-delay outcome per line id: {"ms": N} or {"error": text, "kind": name}. Notified on its
    // own signal, since results stream in one by one while a pass runs.
    Q_PROPERTY(QVariantMap lineLatency READ lineLatency NOTIFY latencyChanged FINAL)
    Q_PROPERTY(bool latencyRunning READ latencyRunning NOTIFY latencyChanged FINAL)
    // The connection doctor's steps of the last run (maps: number, name, title, status, evidence, advice,
    // ms), growing while it runs.
    Q_PROPERTY(QVariantList doctorSteps READ doctorSteps NOTIFY doctorChanged FINAL)
    Q_PROPERTY(bool doctorRunning READ doctorRunning NOTIFY doctorChanged FINAL)
    Q_PROPERTY(QString doctorLineId READ doctorLineId NOTIFY doctorChanged FINAL)
    // The last connect attempt failed, refused or after starting (cleared by a successful connect or a
    // disconnect); the screens offer the doctor then.
    Q_PROPERTY(bool lastConnectFailed READ lastConnectFailed NOTIFY changed FINAL)
    // The last update found (a TarnUpdateInfo), or null before the first successful check.
    Q_PROPERTY(QVariant updateInfo READ updateInfoVariant NOTIFY changed FINAL)
    // The log screen's rows (a LogListModel); it notifies on its own, never through changed().
    Q_PROPERTY(QObject* logModel READ logModel CONSTANT FINAL)
    // The open connections of the running core (a ConnectionsModel), refreshed while watched.
    Q_PROPERTY(QObject* connectionsModel READ connectionsModel CONSTANT FINAL)
    // Start with the session (an autostart entry for this program), and connect once started.
    Q_PROPERTY(bool autostartEnabled READ autostartEnabled NOTIFY changed FINAL)
    Q_PROPERTY(bool connectAtStart READ connectAtStart NOTIFY changed FINAL)
    // "system", "zh" or "en": the language setting; uiLanguage is what shows ("zh" or "en").
    Q_PROPERTY(QString languageSetting READ languageSetting NOTIFY changed FINAL)
    Q_PROPERTY(QString uiLanguage READ uiLanguage NOTIFY changed FINAL)

public:
    static constexpr const char* clientVersion = "1.4.0";

    explicit TarnController(ControllerTimings timings = {}, QObject* parent = nullptr);
    // Takes a supervisor wired to other programs or timings (tests, tools); null makes the default one.
    TarnController(ControllerTimings timings, std::unique_ptr<TunnelSupervisor> supervisor,
                   QObject* parent = nullptr);
    ~TarnController() override;

    // ===== State, start-up and preferences (tarn_controller.cpp) =====
    [[nodiscard]] bool loggedIn() const { return m_loggedIn; }
    [[nodiscard]] bool tvMode() const { return m_tvMode; }
    [[nodiscard]] QString apiBase() const { return m_apiBase; }
    [[nodiscard]] QString token() const { return m_token; }
    [[nodiscard]] QString lastMessage() const { return m_lastMessage; }
    [[nodiscard]] QString pairCode() const { return m_pairCode; }
    [[nodiscard]] TunnelState state() const { return m_state; }
    [[nodiscard]] bool stayConnected() const { return m_stayConnected; }
    [[nodiscard]] bool reconnectQueued() const { return m_reconnectQueued; }
    [[nodiscard]] bool patrolBusy() const { return m_patrolBusy; }
    [[nodiscard]] int connectedSeconds() const { return m_connectedSeconds; }
    [[nodiscard]] QString clockText() const { return formatClock(m_connectedSeconds); }
    [[nodiscard]] static QString formatClock(int seconds);
    [[nodiscard]] int localPort() const { return m_localPort; }
    [[nodiscard]] int connectLatencyMs() const { return m_connectLatencyMs; }
    [[nodiscard]] bool keepAliveEnabled() const { return m_keepAliveEnabled; }
    [[nodiscard]] int keepAliveCount() const { return m_keepAliveCount; }
    [[nodiscard]] int healCount() const { return m_healCount; }
    [[nodiscard]] int failStreak() const { return m_failStreak; }
    [[nodiscard]] qint64 downloadBytes() const { return m_downloadBytes; }
    [[nodiscard]] qint64 uploadBytes() const { return m_uploadBytes; }
    [[nodiscard]] bool autoUpdateEnabled() const { return m_autoUpdateEnabled; }
    [[nodiscard]] UpdateStage updateStage() const { return m_updateStage; }
    [[nodiscard]] double updateProgress() const { return m_updateProgress; }
    [[nodiscard]] QString updateMessage() const { return m_updateMessage; }
    [[nodiscard]] QString routeMode() const { return m_routeMode; }
    [[nodiscard]] QString finalAction() const { return m_finalAction; }
    [[nodiscard]] QString activeLineId() const { return m_activeLineId; }
    [[nodiscard]] const QList<RuleGroupConfig>& groups() const { return m_groups; }
    [[nodiscard]] const QList<CustomRuleItem>& customRules() const { return m_customRules; }
    [[nodiscard]] qint64 downRate() const { return m_downRate; }
    [[nodiscard]] qint64 upRate() const { return m_upRate; }
    [[nodiscard]] QString downRateText() const { return formatRate(m_downRate); }
    [[nodiscard]] QString upRateText() const { return formatRate(m_upRate); }
    [[nodiscard]] const UserAccount& user() const { return m_user; }
    [[nodiscard]] const BridgeSettings& bridge() const { return m_bridge; }
    [[nodiscard]] const QList<DeviceSession>& devices() const { return m_devices; }
    [[nodiscard]] const QList<VpnLine>& lines() const { return m_lines; }
    [[nodiscard]] QString version() const { return QString::fromLatin1(clientVersion); }
    [[nodiscard]] TunnelSupervisor& supervisor() const { return *m_supervisor; }
    [[nodiscard]] const ControllerTimings& timings() const { return m_timings; }
    // Timers, exposed read-only so tests can see which ones run.
    [[nodiscard]] const QTimer* backgroundTimer() const { return m_backgroundTimer.get(); }
    [[nodiscard]] const QTimer* clockTimer() const { return m_clockTimer.get(); }
    [[nodiscard]] const QTimer* watchdogTimer() const { return m_watchdogTimer.get(); }
    [[nodiscard]] const QTimer* pairPollTimer() const { return m_pairPollTimer.get(); }
    [[nodiscard]] const QTimer* updateKickoffTimer() const { return m_updateKickoffTimer.get(); }
    [[nodiscard]] const QTimer* updatePatrolTimer() const { return m_updatePatrolTimer.get(); }

    // Selection getters.
    [[nodiscard]] QList<VpnLine> enabledLines() const;
    [[nodiscard]] VpnLine findLine(const QString& id) const;
    [[nodiscard]] VpnLine activeExitLine() const;
    [[nodiscard]] VpnLine activeEntryLine() const;
    [[nodiscard]] std::optional<VpnLine> primaryOvpnLine() const;
    Q_INVOKABLE tarnvale::VpnLine findLineQml(const QString& id) const { return findLine(id); }

    Q_INVOKABLE static QString formatRate(qint64 bytesPerSecond);

    QCoro::Task<> initPlatformMode();
    void startBackgroundServices();
    QCoro::Task<> onAppResumed();

    // The preferences file: $HOME, else $USERPROFILE, else the temp folder, + "/.tarnvale/client_prefs.json".
    [[nodiscard]] static QString prefsFile();
    QCoro::Task<> loadLocalPrefs();
    QCoro::Task<> saveLocalPrefs();

    // The built-in catalogue shown before the backend answers.
    [[nodiscard]] static QList<VpnLine> fallbackMetadataLines();
    [[nodiscard]] static QList<VpnLine> loadInitialLines();

    // ===== Connection orchestration (tarn_controller_connect.cpp) =====
    QCoro::Task<bool> connect();
    QCoro::Task<> disconnect();
    QCoro::Task<bool> toggleTunnel();
    QCoro::Task<bool> connectToLine(QString id);
    Q_INVOKABLE QCoro::QmlTask connectQml();
    Q_INVOKABLE QCoro::QmlTask disconnectQml();
    Q_INVOKABLE QCoro::QmlTask toggleTunnelQml();
    Q_INVOKABLE QCoro::QmlTask connectToLineQml(const QString& id);
    // A connect attempt is running (every connect() call meanwhile shares its result).
    [[nodiscard]] bool connectInFlight() const { return m_connectInFlight != nullptr; }
    // The tray text for the current state, as syncTray() sends it.
    [[nodiscard]] QString traySummary() const;

    // ===== Keep-alive watchdog and patrol (tarn_controller_keepalive.cpp) =====
    Q_INVOKABLE void setKeepAliveEnabled(bool enabled);
    QCoro::Task<> runKeepAlivePatrolOnce();

    // ===== Backend API client (tarn_controller_backend.cpp; devices and TV pairing in
    // tarn_controller_pairing.cpp) =====
    struct SignIn
    {
        std::optional<QString> email;
        std::optional<QString> password;
    };
    QCoro::Task<> trySyncFromServer(SignIn credentials = {});
    // The account screen's sync: signs in with this e-mail and the default password, then bootstraps.
    // Resolves to an empty text when both were done, else the failure text to show.
    Q_INVOKABLE QCoro::QmlTask trySyncFromServerQml(const QString& email);
    // None on success, else the message to show.
    QCoro::Task<std::optional<QString>> login(QString email, QString password, QString backendAddress);
    // Resolves to an empty text on success, else the message to show.
    Q_INVOKABLE QCoro::QmlTask loginQml(const QString& email, const QString& password,
                                        const QString& backendAddress);
    Q_INVOKABLE void logout();
    QCoro::Task<> sendBackendHeartbeat();
    // Adds to the byte counters the next heartbeat reports (the traffic stream feeds them while connected).
    void addTrafficBytes(qint64 download, qint64 upload);
    // Drops the device from the local list only; the backend is not told.
    Q_INVOKABLE void removeDevice(const QString& id);
    // True when the backend registered the code; false when only a local code could be shown.
    QCoro::Task<bool> startTvPairing();
    // Resolves to an empty text when the backend registered the code, else the failure text to show.
    Q_INVOKABLE QCoro::QmlTask startTvPairingQml();
    // True when a bootstrap was fetched and applied in full.
    QCoro::Task<bool> fetchBootstrapWithToken();
    // Applies a decoded bootstrap object step by step. Returns true when every step was applied and the
    // change notified; false when "ok" is not true or a step failed (earlier steps then stay applied).
    bool applyBootstrapPayload(const ordered_json& payload);

    // Device identity sent with sign-in and heartbeat, and the name that marks this device in lists.
    [[nodiscard]] QString deviceName() const;
    [[nodiscard]] QString osName() const;
    [[nodiscard]] static QString currentDeviceName();
    // "windows", "linux", "macos", "android", "ios", or the kernel's name elsewhere.
    [[nodiscard]] static QString osIdentifier();
    // The pairing code shown when the backend gives none: 100000 + (milliseconds × 819) mod 899999.
    [[nodiscard]] static QString localPairCode(const QTime& localTime);

    // ===== Editing commands (tarn_controller_edit.cpp) =====
    // Lines: import, rename, measure, pick. A text of several links (or a base64 blob of them) adds one
    // line per link, all or none; the message of a refusal names each refused link.
    std::optional<QString> importLine(QString text, QString name);
    Q_INVOKABLE QString importLineQml(const QString& text, const QString& name);
    Q_INVOKABLE void updateLineMeta(const QString& id, const QString& name, const QString& note);
    // Real delay of every line through the core (tarn_controller_latency.cpp); results stream in through
    // latencyChanged(), changed() follows once at the end.
    QCoro::Task<> pingAllLines();
    Q_INVOKABLE QCoro::QmlTask pingAllLinesQml();
    [[nodiscard]] QVariantMap lineLatency() const { return m_lineLatency; }
    [[nodiscard]] bool latencyRunning() const { return m_latencyPasses > 0; }
    // The failure text of the line's last measurement; "" when it answered or was not measured.
    [[nodiscard]] QString latencyError(const QString& id) const;

    // ===== Connection doctor (tarn_controller_doctor.cpp) =====
    // Runs the doctor for the line; true when every step passed. A new run replaces a running one's
    // steps; the older run's later steps are dropped.
    QCoro::Task<bool> diagnoseLine(QString id);
    Q_INVOKABLE QCoro::QmlTask diagnoseLineQml(const QString& id);
    [[nodiscard]] QVariantList doctorSteps() const { return m_doctorSteps; }
    [[nodiscard]] bool doctorRunning() const { return m_doctorRunning; }
    [[nodiscard]] QString doctorLineId() const { return m_doctorLineId; }
    [[nodiscard]] bool lastConnectFailed() const { return m_lastConnectFailed; }
    // Replaces the whole line list (a loaded state); the active line and the bridge keep their ids.
    void setLines(QList<VpnLine> lines);
    // Replaces everything a core configuration is built from (lines, active line, bridge, route mode,
    // groups, custom rules, final action) with a saved or scripted state; the ports are not used.
    void loadConfigState(const SingBoxConfigInputs& state);
    // Makes a line the one to use without connecting (the choice connectToLine makes before it connects).
    Q_INVOKABLE void selectLine(const QString& id);
    // TUN mode: the whole machine's traffic through the tunnel (the proxy port stays); a running tunnel
    // restarts with it. Not kept in the preferences file, whose keys are fixed: each run starts without.
    [[nodiscard]] bool tunMode() const { return m_tunMode; }
    void setTunMode(bool on);
    // The core logs its debug lines too (for a run that prints them).
    void setCoreDebugLog(bool on) { m_coreDebugLog = on; }
    // User and password an OpenVPN line hands to its program ("auth-user-pass"); false for no such line.
    Q_INVOKABLE bool setOvpnCredentials(const QString& lineId, const QString& user, const QString& password);
    // Whether that line's profile asks for a user and password.
    Q_INVOKABLE bool lineNeedsOvpnCredentials(const QString& lineId) const;
    // Reads a profile file the user chose: {content, name}, or an invalid value when it cannot be read.
    Q_INVOKABLE QVariant readOvpnFileQml(const QString& path) const;

    // Routing.
    std::optional<QString> addCustomRule(QString type, QString pattern, QString action, QString note);
    Q_INVOKABLE QString addCustomRuleQml(const QString& type, const QString& pattern, const QString& action,
                                         const QString& note);
    Q_INVOKABLE void removeCustomRule(const QString& id);
    Q_INVOKABLE void setRuleGroupAction(const QString& groupId, const QString& action);
    Q_INVOKABLE void setFinalFallbackAction(const QString& action);
    Q_INVOKABLE void setRouteMode(const QString& mode);
    [[nodiscard]] RouteTestResult testRoutingTarget(const QString& target) const;
    // {action, reason}.
    Q_INVOKABLE QVariantMap testRoutingTargetQml(const QString& target) const;

    // Bridge and LAN sharing.
    QCoro::Task<std::optional<QString>> applyBridge(QString entryId, QString exitId);
    // Resolves to "" on success, else the message to show.
    Q_INVOKABLE QCoro::QmlTask applyBridgeQml(const QString& entryId, const QString& exitId);
    Q_INVOKABLE void setBridgeEnabled(bool enabled);
    Q_INVOKABLE void setLanShare(bool enabled);
    Q_INVOKABLE void setLanPort(int port);
    Q_INVOKABLE void setLanGateway(bool enabled);

    // Modes and the window.
    Q_INVOKABLE void setTvMode(bool enabled);
    QCoro::Task<> hideToStatusBar();
    Q_INVOKABLE QCoro::QmlTask hideToStatusBarQml();
    QCoro::Task<> minimizeWindow();
    Q_INVOKABLE QCoro::QmlTask minimizeWindowQml();

    // ===== Updates (tarn_controller_update.cpp) =====
    [[nodiscard]] const std::optional<TarnUpdateInfo>& updateInfo() const { return m_updateInfo; }
    // userAsked: started by the user (screens, tray) rather than by the background patrol.
    QCoro::Task<std::optional<TarnUpdateInfo>> checkForUpdate(bool userAsked);
    // Downloads, verifies and installs the known (or freshly checked) update and ends the process; returns
    // false whenever it returns at all.
    QCoro::Task<bool> performSelfUpdate();
    Q_INVOKABLE void setAutoUpdateEnabled(bool enabled);
    void scheduleAutoUpdatePatrol();
    // QML twins: the check resolves to the TarnUpdateInfo or null, the install to false.
    Q_INVOKABLE QCoro::QmlTask checkForUpdateQml(bool userAsked = true);
    Q_INVOKABLE QCoro::QmlTask performSelfUpdateQml();
    // What installs a verified package (stage folder, package file) before the process ends; by default
    // the platform's self-update of the running program. Tests install into a folder of their own.
    using UpdateInstaller = std::function<QCoro::Task<>(QString stageFolder, QString packageFile)>;
    void setUpdateInstaller(UpdateInstaller installer);
    // The installation an update replaces (by default the running program's folder): checks hold its
    // lock while they run, and the checks before a download look at it.
    void setUpdateInstallFolder(const QString& folder);
    [[nodiscard]] QString updateInstallFolder() const;
    // What may refuse an install before anything is downloaded (message, empty to go ahead); by default
    // TarnUpdater::installRefusal for the installation above.
    using UpdatePreflight = std::function<QString(const TarnUpdateInfo& info)>;
    void setUpdatePreflight(UpdatePreflight preflight);
    // A client started by a self-update tells the updater that it is up, once its event loop runs.
    void confirmUpdatedStart();

    // ===== Desktop channel, app side (syncTray: tarn_controller_connect.cpp; the rest:
    // tarn_controller_desktop.cpp) =====
    void syncTray();
    // Installs the host-to-app handlers of the desktop channel (tray commands).
    void bindDesktopLifecycleHandlers();
    // How the tray's clean-quit command ends the process once the tunnel is down; by default the event
    // loop ends with the code, so the host tears its window and tray icon down.
    void setProcessExit(std::function<void(int exitCode)> exitProcess);

    // ===== Log (tarn_controller_log.cpp) =====
    [[nodiscard]] QObject* logModel() const;

    // ===== Open connections (tarn_controller_connections.cpp) =====
    [[nodiscard]] QObject* connectionsModel() const;
    [[nodiscard]] ConnectionsMonitor& connectionsMonitor() const { return *m_connections; }
    // The connections screen watches while it is shown; nobody asks the core otherwise.
    Q_INVOKABLE void setConnectionsWatched(bool watched);
    // Resolve to true when the core closed the connection(s).
    Q_INVOKABLE QCoro::QmlTask closeConnectionQml(const QString& id);
    Q_INVOKABLE QCoro::QmlTask closeAllConnectionsQml();

    // ===== Start with the session (tarn_controller_startup.cpp) =====
    [[nodiscard]] bool autostartEnabled() const { return m_autostartEnabled; }
    [[nodiscard]] bool connectAtStart() const { return m_connectAtStart; }
    // Writes or removes the autostart entry; "" on success, else the failure text (nothing changed).
    Q_INVOKABLE QString setAutostartEnabled(bool enabled);
    Q_INVOKABLE void setConnectAtStart(bool enabled);
    [[nodiscard]] QString languageSetting() const { return m_languageSetting; }
    [[nodiscard]] QString uiLanguage() const { return m_uiLanguage; }
    // Saves the setting and switches the translation; the hook (the app's engine) redraws the texts.
    Q_INVOKABLE void setLanguageSetting(const QString& setting);
    void setRetranslateHook(std::function<void()> retranslate);
    // "~/.tarnvale/startup_prefs.json", beside the preferences file.
    [[nodiscard]] static QString startupPrefsFile();
    // Reads the start-up preferences and the autostart entry's state; connects without waiting when the
    // user asked to connect at start.
    void applyStartupPrefs();
    // Connects when the user asked for it at start; called once the services run and the user's data is
    // read (the system proxy left by a crash is back by then, and the chosen line is known).
    void connectAtStartIfAsked();

    // Sets lastMessage and notifies.
    void setLastMessage(const QString& message);

    // ===== The user's stored data and subscriptions (tarn_controller_store.cpp) =====
    // From now on the user's lines, rules, bridge, subscriptions and choice are read from and written to
    // this store; a change of its file by another process is read back.
    void useUserStore(std::shared_ptr<UserStore> store);
    // The sign-in kept in the store's keychain is checked with the backend once the store was first read;
    // until then the default account's background sign-in waits, so that it cannot take the place of the
    // user's own. useUserStore calls it; the start-up calls it before the services start when a store will
    // be used.
    void expectStoredSignIn();
    // True while that check is still running.
    [[nodiscard]] bool storedSignInPending() const { return m_storedSignInPending; }
    QCoro::Task<> loadUserData();
    // What the store holds of the current state.
    [[nodiscard]] UserData userData() const;
    // Lines the user brought (imported or from a subscription), as opposed to built-in or backend lines.
    [[nodiscard]] static bool isUserLine(const VpnLine& line);
    [[nodiscard]] const QList<Subscription>& subscriptions() const { return m_subscriptions; }
    // None on success, else the message; a failed refresh keeps the previous lines.
    QCoro::Task<std::optional<QString>> addSubscription(QString name, QString url);
    QCoro::Task<std::optional<QString>> refreshSubscription(QString name);
    Q_INVOKABLE QCoro::QmlTask addSubscriptionQml(const QString& name, const QString& url);
    Q_INVOKABLE QCoro::QmlTask refreshSubscriptionQml(const QString& name);
    Q_INVOKABLE void removeSubscription(const QString& name);
    // 0 minutes: refreshed only when asked.
    Q_INVOKABLE void setSubscriptionInterval(const QString& name, int minutes);
    void setSubscriptionFetchLimits(SubscriptionFetchLimits limits) { m_subscriptionLimits = limits; }

signals:
    void changed();
    void latencyChanged();
    void doctorChanged();
    // A traffic sample arrived (downRate, upRate).
    void ratesChanged();
    // The connection clock ticked (connectedSeconds).
    void clockChanged();
    // A keep-alive pass answered (connectLatencyMs, keepAliveCount; the exit line's figure in lineLatency).
    void patrolChanged();

private:
    // The update card's text before any check: made again when the language changes, since the
    // constructor makes it before the translator is installed.
    [[nodiscard]] static QString updateGreeting();
    // Resolves the language from the setting and installs its translation.
    void installLanguage();

    QVariantList groupsVariant() const;
    QVariantList customRulesVariant() const;
    QVariantList devicesVariant() const;
    QVariantList linesVariant() const;
    QVariantList enabledLinesVariant() const;
    QVariant primaryOvpnLineVariant() const;
    QVariant updateInfoVariant() const;
    void notify()
    {
        emit changed();
        emit ratesChanged();
        emit clockChanged();
        emit patrolChanged();
    }
    // Cancels a timer and makes a new one; at most one timer of each kind runs.
    static void replaceTimer(std::unique_ptr<QTimer>& slot, QObject* owner, int intervalMs, bool singleShot,
                             std::function<void()> onTick);

    // Tests put the controller into the states the screens draw.
    friend class TarnControllerTestAccess;

    ControllerTimings m_timings;

    // Fields in the order of the state table.
    std::unique_ptr<TunnelSupervisor> m_supervisor;
    bool m_loggedIn = true;
    bool m_tvMode = false;
    QString m_apiBase;
    QString m_token;
    QString m_lastMessage;
    QString m_pairCode;
    std::unique_ptr<QTimer> m_pairPollTimer;
    TunnelState m_state = TunnelState::disconnected;
    bool m_stayConnected = false;
    bool m_tunMode = false;
    bool m_coreDebugLog = false;
    bool m_reconnectQueued = false;
    bool m_patrolBusy = false;
    // connectInFlight: the pending connect shared by every caller (tarn_controller_connect.cpp).
    int m_connectedSeconds = 0;
    int m_localPort = 7890;
    int m_connectLatencyMs = 0;
    bool m_keepAliveEnabled = true;
    int m_keepAliveCount = 0;
    int m_healCount = 0;
    int m_failStreak = 0;
    qint64 m_downloadBytes = 0;
    qint64 m_uploadBytes = 0;
    std::unique_ptr<QTimer> m_watchdogTimer;
    std::unique_ptr<QTimer> m_backgroundTimer;
    bool m_autoUpdateEnabled = true;
    // updateInfo: the last update found (tarn_controller_update.cpp).
    UpdateStage m_updateStage = UpdateStage::idle;
    double m_updateProgress = 0.0;
    QString m_updateMessage;
    std::unique_ptr<QTimer> m_updatePatrolTimer;
    std::unique_ptr<QTimer> m_updateKickoffTimer;
    QString m_routeMode = QStringLiteral("rule");
    QString m_finalAction = QStringLiteral("proxy");
    QString m_activeLineId = QStringLiteral("builtin_6");
    QList<RuleGroupConfig> m_groups;
    QList<CustomRuleItem> m_customRules;
    qint64 m_downRate = 0;
    qint64 m_upRate = 0;
    std::unique_ptr<QTimer> m_clockTimer;
    QElapsedTimer m_clockTick; // since the clock's last tick
    UserAccount m_user;
    BridgeSettings m_bridge;
    QList<DeviceSession> m_devices;
    QList<VpnLine> m_lines;

    // ----- connection orchestration members -----
    QCoro::Task<> runConnectFlight(std::shared_ptr<detail::ConnectFlight> flight);
    QCoro::Task<bool> connectInternal();
    QCoro::Task<> hotReloadIfConnected();
    // Starts hotReloadIfConnected() without waiting for it.
    void startHotReload();
    void startHeartbeat();
    void onTraffic(qint64 down, qint64 up);
    void onCoreExit();
    void stopTunnelTimers();
    std::shared_ptr<detail::ConnectFlight> m_connectInFlight;
    // Counts completed disconnects, so an attempt that was running meanwhile knows it was overtaken.
    quint64 m_disconnectCount = 0;

    // ----- keep-alive members -----
    void startKeepAliveWatchdog();
    QCoro::Task<> patrolPass();
    // A core that ended on its own with keep-alive off: down as by disconnect(), with the reason shown.
    QCoro::Task<> endAfterCoreExit();

    // ----- backend client members -----
    struct BackendAnswer
    {
        int status = 0;
        QByteArray body;
    };
    // One request to apiBase + pathAndQuery, never through a proxy, with the connection limit given and
    // the reply bounded in time and size. Throws on any failure.
    QCoro::Task<BackendAnswer> backendCall(QByteArray method, QString pathAndQuery,
                                           std::optional<ordered_json> body, bool withToken,
                                           int connectTimeoutMs);
    // The sign-in of trySyncFromServer: none when accepted, else the failure text. `bootstrapped`, when
    // given, tells whether the bootstrap after an accepted sign-in was applied in full.
    QCoro::Task<std::optional<QString>> signIn(QString email, QString password, bool* bootstrapped = nullptr);
    // The account's sign-in kept in the keychain (one entry: token, backend address and e-mail): written
    // after a login, restored once the store was first read, removed on logout.
    static constexpr const char* storedSignInKey = "account-token";
    QCoro::Task<> rememberSignIn(QString email);
    QCoro::Task<> restoreStoredSignIn();
    bool m_storedSignInPending = false;
    // The default account's sync was asked for while the stored sign-in was checked; it runs after it.
    bool m_syncAfterStoredSignIn = false;
    // Counts logins and logouts: a check that finishes after one of them leaves the state to it.
    quint64 m_signInGeneration = 0;
    QCoro::Task<> pollTvPairOnce();
    void cancelPairPolling();
    [[nodiscard]] std::unique_ptr<HttpClient> directHttpClient(int timeoutMs = 1800) const;
    // Tasks still running when the controller goes away see this expire and touch nothing.
    std::shared_ptr<int> m_backendLife = std::make_shared<int>(0);

    // ----- editing members -----
    // The line choice of connectToLine and selectLine, without a notification.
    void chooseLine(const QString& id);

    // ----- latency members -----
    // The line answered through the tunnel (connect, patrol): an older failure no longer holds.
    void noteLineAnswered(const QString& id, int ms);
    QVariantMap m_lineLatency;
    int m_latencyPasses = 0;

    // ----- doctor members -----
    QVariantList m_doctorSteps;
    bool m_doctorRunning = false;
    QString m_doctorLineId;
    quint64 m_doctorRun = 0;
    bool m_lastConnectFailed = false;

    // ----- update members -----
    std::optional<int> updateProxyPort() const;
    QCoro::Task<bool> performSelfUpdateSteps(TarnUpdateInfo info);
    void setUpdateStage(UpdateStage stage, const QString& message);
    std::optional<TarnUpdateInfo> m_updateInfo;
    UpdateInstaller m_installUpdate;
    UpdatePreflight m_updatePreflight;
    std::optional<QString> m_updateInstallFolder;

    // ----- stored data members -----
    void applyUserData(const UserData& data);
    QCoro::Task<> saveUserData();
    QCoro::Task<std::optional<QString>> runSubscriptionCommand(QString name, QString url, bool adding);
    QCoro::Task<> refreshDueSubscriptions();
    QVariantList subscriptionsVariant() const;
    std::shared_ptr<UserStore> m_store;
    QList<Subscription> m_subscriptions;
    SubscriptionFetchLimits m_subscriptionLimits;
    std::unique_ptr<QTimer> m_storeSaveTimer;
    std::unique_ptr<QTimer> m_subscriptionTimer;
    std::unique_ptr<QFileSystemWatcher> m_storeWatcher;
    bool m_storeLoading = false;
    bool m_storeRead = false;
    bool m_storeSaving = false;
    bool m_storeSaveAgain = false;

    // ----- log members -----
    void setUpLog();
    // Hands the secrets of the current lines and the sign-in token to the log ring, to be masked.
    void refreshLogSecrets();
    std::unique_ptr<LogListModel> m_logModel;
    QStringList m_loggedSecrets;
    void setUpConnections();
    std::unique_ptr<ConnectionsMonitor> m_connections;
    // The backend calls' network managers (and kept-alive connections): a heartbeat every few seconds
    // starts no thread of its own.
    std::shared_ptr<HttpSession> m_backendSession;

    // ----- start-up members -----
    void saveStartupPrefs() const;
    bool m_autostartEnabled = false;
    bool m_connectAtStart = false;
    QString m_languageSetting = QStringLiteral("system");
    QString m_uiLanguage = QStringLiteral("zh");
    std::function<void()> m_retranslate;

    // ----- desktop channel members -----
    std::function<void(int)> m_exitProcess;
};

} // namespace tarnvale
