// Controller state, start-up, selection getters, the rate formatter and the local preferences file.

#include "services/controller/tarn_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include "core/connections_monitor.h"
#include "core/http_client.h"
#include "core/log_list_model.h"
#include "core/routing_rules_engine.h"
#include "core/tunnel_supervisor.h"
#include "services/store/user_store.h"
#include "settings/deployment_settings.h"

namespace tarnvale {

Q_LOGGING_CATEGORY(lcController, "tarnvale.controller")

namespace detail {
UserAccount demoAccount();
QList<DeviceSession> demoDevices();
QList<CustomRuleItem> demoCustomRules();
BridgeSettings demoBridge();
} // namespace detail

namespace {

// Removes every trailing slash, since request paths are appended straight to the base. A text of
// slashes alone ends up empty, which the constructor then replaces with the fallback address.
QString withoutTrailingSlash(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

template <typename T> QVariantList toVariantList(const QList<T>& items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const T& item : items)
        out.append(QVariant::fromValue(item));
    return out;
}

} // namespace

TarnController::TarnController(ControllerTimings timings, QObject* parent)
    : TarnController(timings, nullptr, parent)
{
}

TarnController::TarnController(ControllerTimings timings, std::unique_ptr<TunnelSupervisor> supervisor,
                               QObject* parent)
    : QObject(parent), m_timings(timings),
      m_supervisor(supervisor ? std::move(supervisor) : std::make_unique<TunnelSupervisor>()),
      m_backendSession(std::make_shared<HttpSession>())
{
    m_apiBase = withoutTrailingSlash(DeploymentSettings::current().apiBase);
    if (m_apiBase.isEmpty())
        m_apiBase = QString::fromLatin1(DeploymentSettings::fallbackApiBase);
    m_updateMessage = updateGreeting();
    m_groups = RoutingRulesEngine::defaultGroups();
    m_customRules = detail::demoCustomRules();
    m_user = detail::demoAccount();
    m_bridge = detail::demoBridge();
    m_devices = detail::demoDevices();
    m_lines = loadInitialLines();
    setUpLog();
    setUpConnections();
}

// Defined here because the header only forward-declares the supervisor, log model and connections
// monitor; destroying their unique_ptr members needs the complete types.
TarnController::~TarnController() = default;

void TarnController::setLastMessage(const QString& message)
{
    m_lastMessage = message;
    notify();
}

// The slot owns its timer, so the timer gets no parent. The owner is the connection's context:
// once it is destroyed, onTick is no longer called.
void TarnController::replaceTimer(std::unique_ptr<QTimer>& slot, QObject* owner, int intervalMs,
                                  bool singleShot, std::function<void()> onTick)
{
    if (slot)
        slot->stop();
    slot = std::make_unique<QTimer>();
    slot->setInterval(intervalMs);
    slot->setSingleShot(singleShot);
    QObject::connect(slot.get(), &QTimer::timeout, owner, std::move(onTick));
    slot->start();
}

// ----- selection getters -----

QList<VpnLine> TarnController::enabledLines() const
{
    QList<VpnLine> out;
    for (const VpnLine& line : m_lines) {
        if (line.enabled)
            out.append(line);
    }
    return out;
}

// Unknown and disabled ids do not fail: they give the first enabled line, or the first line of the
// list when none is enabled, or a default VpnLine when the list is empty. A caller that needs
// exactly this id must compare the id of the result.
VpnLine TarnController::findLine(const QString& id) const
{
    const QList<VpnLine> enabled = enabledLines();
    if (enabled.isEmpty())
        return m_lines.isEmpty() ? VpnLine{} : m_lines.first();
    for (const VpnLine& line : enabled) {
        if (line.id == id)
            return line;
    }
    return enabled.first();
}

// With the bridge on, the exit comes from the bridge settings and m_activeLineId has no influence.
VpnLine TarnController::activeExitLine() const
{
    return m_bridge.enabled ? findLine(m_bridge.exitId) : findLine(m_activeLineId);
}

VpnLine TarnController::activeEntryLine() const
{
    return findLine(m_bridge.entryId);
}

// List order decides when several enabled OpenVPN lines exist. Unlike findLine(), this has no
// fallback: a disabled line is not returned.
std::optional<VpnLine> TarnController::primaryOvpnLine() const
{
    for (const VpnLine& line : m_lines) {
        if (line.enabled && line.isOvpn())
            return line;
    }
    return std::nullopt;
}

QVariantList TarnController::groupsVariant() const
{
    return toVariantList(m_groups);
}
QVariantList TarnController::customRulesVariant() const
{
    return toVariantList(m_customRules);
}
QVariantList TarnController::devicesVariant() const
{
    return toVariantList(m_devices);
}
QVariantList TarnController::linesVariant() const
{
    return toVariantList(m_lines);
}
QVariantList TarnController::enabledLinesVariant() const
{
    return toVariantList(enabledLines());
}
QVariant TarnController::primaryOvpnLineVariant() const
{
    const auto line = primaryOvpnLine();
    // An invalid QVariant reaches QML as undefined, so a screen can test for the absence of such a
    // line.
    return line ? QVariant::fromValue(*line) : QVariant();
}

// ----- formatting -----

QString TarnController::formatClock(int seconds)
{
    // Negative input counts as 0. The width of 2 is a minimum: 3725 gives "01:02:05", and 360000
    // gives "100:00:00".
    const int clamped = std::max(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(clamped / 3600, 2, 10, QLatin1Char('0'))
        .arg(clamped / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(clamped % 60, 2, 10, QLatin1Char('0'));
}

QString TarnController::formatRate(qint64 bytesPerSecond)
{
    // Units are binary: 1536 gives "1.5 KB/s" and 1048576 gives "1.00 MB/s". The unit is chosen
    // before rounding, so 1048575 still shows as "1024.0 KB/s". Zero and negative rates share the
    // fixed text.
    if (bytesPerSecond < 1)
        return QStringLiteral("0.0 KB/s");
    if (bytesPerSecond >= 1048576)
        return QString::number(double(bytesPerSecond) / 1048576.0, 'f', 2) + QStringLiteral(" MB/s");
    return QString::number(double(bytesPerSecond) / 1024.0, 'f', 1) + QStringLiteral(" KB/s");
}

// ----- start-up -----

QCoro::Task<> TarnController::initPlatformMode()
{
    // Detection can only switch TV mode on. A mode that is already set is kept without asking the
    // supervisor.
    if (m_tvMode)
        co_return;
    bool isTv = false;
    try {
        isTv = co_await m_supervisor->detectAndroidTv();
    } catch (...) {
        // A failed detection counts as no TV, so start-up goes on in the normal mode.
        isTv = false;
    }
    if (isTv) {
        m_tvMode = true;
        notify();
    }
}

void TarnController::startBackgroundServices()
{
    // Before anything else may touch the system proxy: undo what a crashed earlier run left behind.
    m_supervisor->recoverSystemProxy();
    // A QCoro task starts running at the call, and this one never suspends, so the stored
    // preferences are in place before the tray and the update patrol are set up below.
    loadLocalPrefs();
    bindDesktopLifecycleHandlers();
    syncTray();
    // The timer repeats and first fires after a full interval, 25 seconds by default; nothing is
    // sent from here at once.
    replaceTimer(m_backgroundTimer, this, m_timings.heartbeatMs, false, [this] { sendBackendHeartbeat(); });
    scheduleAutoUpdatePatrol();
    confirmUpdatedStart();
}

QCoro::Task<> TarnController::onAppResumed()
{
    // The patrol is awaited before the heartbeat starts, and it runs only when the user wants to
    // stay connected and keep-alive is on.
    if (m_stayConnected && m_keepAliveEnabled)
        co_await runKeepAlivePatrolOnce();
    sendBackendHeartbeat();
}

// ----- local preferences -----

QString TarnController::prefsFile()
{
    QString base = qEnvironmentVariable("HOME");
    if (!qEnvironmentVariableIsSet("HOME"))
        base =
            qEnvironmentVariableIsSet("USERPROFILE") ? qEnvironmentVariable("USERPROFILE") : QDir::tempPath();
    return base + QStringLiteral("/.tarnvale/client_prefs.json");
}

QCoro::Task<> TarnController::loadLocalPrefs()
{
    try {
        QFile file(prefsFile());
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            co_return;
        const QByteArray bytes = file.readAll();
        const ordered_json document =
            ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
        // Valid JSON of another kind, such as an array, is ignored like a missing file: the
        // current values stay and nobody is notified.
        if (!document.is_object())
            co_return;
        // Each key is taken on its own: a missing one, or one that is not a boolean, leaves its
        // member as it was and does not stop the other from being read.
        if (auto it = document.find("autoUpdateEnabled"); it != document.end() && it->is_boolean())
            m_autoUpdateEnabled = it->get<bool>();
        if (auto it = document.find("keepAliveEnabled"); it != document.end() && it->is_boolean())
            m_keepAliveEnabled = it->get<bool>();
    } catch (const std::exception& e) {
        qCDebug(lcController) << "preferences not read:" << e.what();
        co_return;
    }
    syncTray();
    notify();
}

// Rewrites the whole file from the two members, so other keys found in it are not carried over.
// Failing to create the folder or open the file ends the save without a message.
QCoro::Task<> TarnController::saveLocalPrefs()
{
    const QString path = prefsFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        co_return;
    ordered_json document = ordered_json::object();
    document["autoUpdateEnabled"] = m_autoUpdateEnabled;
    document["keepAliveEnabled"] = m_keepAliveEnabled;
    const std::string text = document.dump();
    // QSaveFile writes to a temporary file and replaces the real one at commit(), so an
    // interrupted save leaves the previous preferences intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        co_return;
    file.write(text.data(), qint64(text.size()));
    file.commit();
    co_return;
}

namespace {

// Channel sends and heartbeats are background work: whatever fails there is dropped here.
QCoro::Task<> swallow(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qCDebug(lcController) << "background step failed:" << e.what();
    } catch (...) {
        qCDebug(lcController) << "background step failed";
    }
}

} // namespace

// ----- shared by the rooms -----
// The connect, keep-alive and backend files call these, and never each other: the tray, the heartbeat
// and the traffic count sit here so that no file of the controller reaches into a sibling.

void TarnController::logout()
{
    // This is the member coroutine, not QObject::disconnect. It is not awaited, so the lines below
    // may run before the tunnel is down.
    disconnect();
    // A stored sign-in check still under way compares this count and leaves the state alone once
    // it has moved.
    ++m_signInGeneration;
    m_loggedIn = false;
    // The next start asks again. The token stays for this run: the heartbeat still reports with it.
    if (m_store) {
        // The store is passed as a parameter, not captured: parameters live in the coroutine's
        // frame, while captures would die with the temporary lambda at the first suspension. The
        // shared pointer also keeps the store alive until the removal ends.
        swallow([](std::shared_ptr<UserStore> store) -> QCoro::Task<> {
            const QString key = QString::fromLatin1(storedSignInKey);
            co_await store->vault().remove(key);
        }(m_store));
    }
    notify();
}

void TarnController::addTrafficBytes(qint64 download, qint64 upload)
{
    // No signal goes out here, since these totals are not properties of the screens.
    m_downloadBytes += download;
    m_uploadBytes += upload;
}

void TarnController::startHeartbeat()
{
    swallow(sendBackendHeartbeat());
}

QString TarnController::updateGreeting()
{
    return tr("当前版本 v%1 · 自动更新已开启").arg(QLatin1String(clientVersion));
}

QString TarnController::traySummary() const
{
    const QString head = QStringLiteral("Tarnvale v") + QLatin1String(clientVersion);
    if (m_state != TunnelState::connected)
        return tr("%1 · 未连接（点击可一键开启）").arg(head);
    // With the bridge on, the text names the entry line and then the exit line. The arg() call
    // with several texts fills all places in one pass, so a line name containing "%1" is shown as
    // it is.
    if (m_bridge.enabled)
        return tr("%1 · 已连接 %2 → %3").arg(head, findLine(m_bridge.entryId).name, activeExitLine().name);
    return tr("%1 · 已连接 %2").arg(head, activeExitLine().name);
}

void TarnController::syncTray()
{
    // Sends a snapshot taken at the call, so it has to be called again after the state, keep-alive
    // or the shown line changes. Every state other than connected, including one in between, is
    // reported as not connected.
    swallow(m_supervisor->syncDesktopTrayState(m_state == TunnelState::connected, m_keepAliveEnabled,
                                               traySummary()));
}

} // namespace tarnvale
