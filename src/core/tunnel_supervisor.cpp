#include "core/tunnel_supervisor.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLockFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/child_process.h"
#include "core/command_runner.h"
#include "core/http_client.h"
#include "core/log_ring.h"
#include "core/openvpn_process.h"
#include "core/system_proxy.h"
#include "core/terminal_text.h"
#include "core/tunnel_supervisor_detail.h"
#include "settings/deployment_settings.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

Q_LOGGING_CATEGORY(lcTunnel, "tarnvale.tunnel")

namespace {

constexpr int recentLineCount = 12;
constexpr int processStartLimitMs = 5000;

// Functions, not constants: a constant would be translated before the translator is installed.
QString sampleTemplateMessage()
{
    return QCoreApplication::translate(
        "TunnelSupervisor", "当前为示例证书模板，请点击右上角「+ 导入线路 / 证书」导入您的真实 .ovpn 文件");
}

QString coreMissingMessage()
{
    return QCoreApplication::translate("TunnelSupervisor",
                                       "未找到内置 sing-box 隧道核心，请重新安装完整客户端安装包");
}

TunnelStartResult failure(const QString& message)
{
    return TunnelStartResult{false, 0, 0, message};
}

QString lastLine(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// Why a running core ended, in a few words: its fatal line when it wrote one (its other lines are
// ordinary traffic logs), else how the process ended.
QString exitReasonOf(const QProcess& process, const QStringList& recent)
{
    for (auto it = recent.crbegin(); it != recent.crend(); ++it) {
        if (it->contains(QLatin1String("FATAL")) || it->startsWith(QLatin1String("panic")))
            return *it;
    }
    if (process.exitStatus() == QProcess::CrashExit || process.error() == QProcess::Crashed)
        return QCoreApplication::translate("TunnelSupervisor", "进程被强制终止");
    return QCoreApplication::translate("TunnelSupervisor", "退出码 %1").arg(process.exitCode());
}

} // namespace

// What one run of the core has told so far: whether it ended, and its last diagnostics.
struct TunnelSupervisor::CoreRun
{
    bool exited = false;
    // The core's own word that every inbound listens: a port that accepts may belong to another program.
    bool started = false;
    QStringList recent;
    QByteArray partial;

    void take(const QByteArray& bytes, bool final)
    {
        partial += bytes;
        qsizetype start = 0;
        for (qsizetype end = partial.indexOf('\n'); end >= 0; end = partial.indexOf('\n', start)) {
            add(partial.mid(start, end - start));
            start = end + 1;
        }
        partial.remove(0, start);
        if (final && !partial.isEmpty()) {
            add(partial);
            partial.clear();
        }
    }
    void add(const QByteArray& line)
    {
        const QString text = stripTerminalEscapes(QString::fromUtf8(line)).trimmed();
        if (text.isEmpty())
            return;
        // These lines end up in failure messages on screen: masked like the log.
        const QString shown = LogRing::global().appendCoreLine(text);
        if (detail::coreSaysStarted(text))
            started = true;
        recent.append(shown);
        while (recent.size() > recentLineCount)
            recent.removeFirst();
    }
};

namespace {

// Ends a process object without blocking: deleted once it has exited.
void disposeOf(QProcess* process)
{
    if (!process)
        return;
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

QString randomSecret()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

namespace detail {

// One TCP connect with a bound; ends as soon as the attempt is decided (QCoro's waitForConnected would
// sit out the whole bound on a refused connection, which is the common case while the core starts).
QCoro::Task<bool> connectWithin(QString host, int port, int timeoutMs)
{
    QTcpSocket socket;
    QElapsedTimer stopwatch;
    stopwatch.start();
    socket.connectToHost(host, quint16(port));
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState) {
        const qint64 remaining = timeoutMs - stopwatch.elapsed();
        if (remaining <= 0)
            break;
        co_await qCoro(&socket, &QAbstractSocket::stateChanged, std::chrono::milliseconds(remaining));
    }
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    co_return connected;
}

} // namespace detail

TunnelSupervisor::TunnelSupervisor(QObject* parent) : TunnelSupervisor(TunnelSeams{}, parent) {}

TunnelSupervisor::TunnelSupervisor(TunnelSeams seams, QObject* parent)
    : QObject(parent), m_seams(std::move(seams)), m_systemProxy(m_seams.systemProxy)
{
}

TunnelSupervisor::~TunnelSupervisor()
{
    m_stopping = true;
    stopTrafficStreams();
    if (QProcess* process = m_coreProcess.data()) {
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        process->kill();
        process->waitForFinished(m_seams.timings.stopGraceMs);
    }
    delete m_openVpn.data(); // kills what runs, removes the credentials file and the journal
    removeRunDir();
}

QCoro::Task<TunnelStartResult> TunnelSupervisor::start(ConfigBuilder buildConfig, bool isOvpn, QString host,
                                                       TrafficCallback onTraffic, CoreExitCallback onCoreExit,
                                                       QString ovpnContent, int preferredPort)
{
    co_await recoverSystemProxy();
    // A tunnel that is replaced stops listening now: the user's proxy comes back before that, while
    // activePort still names the old port (which must not pass for a live previous proxy).
    co_await restoreDesktopSystemProxy(true);
    co_await stopProcessesOnly();
    m_stopping = false;
    m_coreExitReason.clear();
    removeStaleRunFolders();

    const DeploymentSettings& deployment = DeploymentSettings::current();
    if (isOvpn && ((!deployment.sampleTemplateHost.isEmpty() && host == deployment.sampleTemplateHost) ||
                   ovpnContent.trimmed().isEmpty())) {
        co_await restoreDesktopSystemProxy(true);
        co_return failure(sampleTemplateMessage());
    }

    // OpenVPN's own connection to its server would be captured by the tun device and sent back into
    // the OpenVPN device: refused rather than looping.
    if (isOvpn && m_tunMode) {
        co_await restoreDesktopSystemProxy(true);
        co_return failure(QCoreApplication::translate(
            "TunnelSupervisor", "TUN 模式暂不支持 OpenVPN 线路，请关闭 TUN 模式或选择其他线路"));
    }

    const std::optional<QString> core = locateSingBox();
    if (!core) {
        co_await restoreDesktopSystemProxy(true);
        co_return failure(coreMissingMessage());
    }

    // Whatever this start creates is removed again when it ends with an error, and the system proxy is
    // put back: an earlier tunnel's port is dead by now.
    // Kept for the OpenVPN step of startCore, which takes it (and clears it) when it starts the program.
    m_pendingProfile = isOvpn ? ovpnContent : QString();
    std::exception_ptr error;
    std::optional<TunnelStartResult> result;
    // A port found free a moment ago can be taken by another program before the core binds it; such a
    // start is made once more on fresh ports (an OpenVPN start is not: its program is already taken).
    for (int attempt = 0; attempt < 2 && !error; ++attempt) {
        ConfigBuilder config = buildConfig;
        TrafficCallback traffic = onTraffic;
        CoreExitCallback exit = onCoreExit;
        const int port = attempt == 0 ? preferredPort : 0;
        try {
            result = co_await startCore(*core, std::move(config), std::move(traffic), std::move(exit), isOvpn,
                                        port);
        } catch (...) {
            error = std::current_exception();
        }
        if (error || result->ok || isOvpn || !result->message.contains(u"address already in use"_s))
            break;
        qCWarning(lcTunnel)
            << "a port was taken before the core could bind it; starting again on fresh ports";
        co_await stopProcessesOnly();
    }
    if (error) {
        co_await stopProcessesOnly();
        co_await restoreDesktopSystemProxy(true);
        std::rethrow_exception(error);
    }
    co_return *result;
}

// Kept out of the coroutine: its frame holds no handler objects (GCC 12 mishandles lambda copies there).
void TunnelSupervisor::attachCoreHandlers(QProcess* process, std::shared_ptr<CoreRun> run,
                                          CoreExitCallback onCoreExit)
{
    QObject::connect(process, &QProcess::readyReadStandardError, this,
                     [process, run] { run->take(process->readAllStandardError(), false); });
    auto exited = [this, process, run, onCoreExit] {
        if (run->exited)
            return;
        run->take(process->readAllStandardError(), true);
        run->exited = true;
        if (!m_stopping && m_coreProcess == process) {
            m_coreExitReason = exitReasonOf(*process, run->recent);
            onCoreDied(onCoreExit);
        }
    };
    QObject::connect(process, &QProcess::finished, this, exited);
    QObject::connect(process, &QProcess::errorOccurred, this, [process, exited](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart || process->state() == QProcess::NotRunning)
            exited();
    });
}

QCoro::Task<TunnelStartResult> TunnelSupervisor::startCore(QString core, ConfigBuilder buildConfig,
                                                           TrafficCallback onTraffic,
                                                           CoreExitCallback onCoreExit, bool isOvpn,
                                                           int preferredPort)
{
    const TunnelTimings& timings = m_seams.timings;
    const int mixedPort = allocatePort(preferredPort);
    int controllerPort = allocatePort(0);
    for (int tries = 0; controllerPort == mixedPort && tries < 8; ++tries)
        controllerPort = allocatePort(0);
    int probePort = allocatePort(0);
    for (int tries = 0; (probePort == mixedPort || probePort == controllerPort) && tries < 8; ++tries)
        probePort = allocatePort(0);
    const QString secret = randomSecret();
    LogRing::global().setKnownSecrets(u"core"_s, {secret});

    const QString configText = buildConfig(mixedPort, controllerPort, secret, probePort);

    auto runDir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + u'/' + detail::runFolderPrefix + u"XXXXXX"_s);
    if (!runDir->isValid())
        throw std::runtime_error(runDir->errorString().toStdString());
    auto runLock = std::make_unique<QLockFile>(runDir->filePath(detail::runLockName));
    runLock->setStaleLockTime(0);
    if (!runLock->tryLock(0))
        throw std::runtime_error(
            u"%1: cannot take the run folder's lock"_s.arg(runDir->path()).toStdString());
    m_runDir = std::move(runDir);
    m_runLock = std::move(runLock);
    const QString configPath = m_runDir->path() + u"/singbox.json"_s;
    writePrivateFile(configPath, configText.toUtf8());

    if (m_tunMode) {
        if (const std::optional<QString> refused = co_await prepareTun(core)) {
            const QString message = *refused;
            co_await stopProcessesOnly();
            co_await restoreDesktopSystemProxy(true);
            co_return failure(message);
        }
    }
    if (isOvpn) {
        const QString failed = co_await startOpenVpn();
        if (!failed.isEmpty()) {
            co_await stopProcessesOnly();
            co_await restoreDesktopSystemProxy(true);
            co_return failure(failed);
        }
    }

    {
        auto check = std::make_unique<QProcess>();
        endWithParent(check.get());
        check->setStandardOutputFile(QProcess::nullDevice());
        check->start(core, {u"check"_s, u"-c"_s, configPath}, QIODevice::ReadOnly);
        if (!co_await qCoro(check.get()).waitForStarted(processStartLimitMs))
            throw std::runtime_error(check->errorString().toStdString());
        const bool finished = co_await qCoro(check.get()).waitForFinished(timings.checkLimitMs);
        if (!finished) {
            check->kill();
            check->waitForFinished(timings.stopGraceMs);
        }
        if (!finished || check->exitStatus() != QProcess::NormalExit || check->exitCode() != 0) {
            const QString errors =
                stripTerminalEscapes(QString::fromUtf8(check->readAllStandardError())).trimmed();
            co_await stopProcessesOnly();
            co_await restoreDesktopSystemProxy(true);
            co_return failure(QCoreApplication::translate("TunnelSupervisor", "路由配置校验未通过：%1")
                                  .arg(LogRing::global().masked(lastLine(errors))));
        }
    }

    auto run = std::make_shared<CoreRun>();
    auto* process = new QProcess(this);
    endWithParent(process);
    process->setStandardOutputFile(QProcess::nullDevice());
    attachCoreHandlers(process, run, std::move(onCoreExit));
    m_coreProcess = process;
    process->start(core, {u"run"_s, u"-c"_s, configPath}, QIODevice::ReadOnly);
    if (!co_await qCoro(process).waitForStarted(processStartLimitMs))
        throw std::runtime_error(process->errorString().toStdString());

    // The probe inbound may open a moment after the mixed one.
    const bool up = co_await waitForLocalPort(mixedPort, run.get(), process) &&
                    co_await waitForLocalPort(probePort, run.get(), process);
    if (up && !run->exited) {
        ProxyVerification verification = co_await verifyProxyTunnel(probePort);
        if (verification.ok && m_tunMode) {
            const QString tunError = co_await verifyTunPath();
            if (!tunError.isEmpty())
                verification = ProxyVerification{u"TUN: "_s + tunError, 0, false};
        }
        if (verification.ok) {
            m_activePort = mixedPort;
            m_probePort = probePort;
            const ProxyChange proxy = co_await applyDesktopSystemProxy(mixedPort);
            m_controllerPort = controllerPort;
            m_clashSecret = secret;
            startClashTrafficStream(controllerPort, secret, std::move(onTraffic));
            // The tunnel works either way; only a proxy the desktop holds is named as set.
            const QString proxyText =
                proxy.ok
                    ? QCoreApplication::translate("TunnelSupervisor", "系统代理 127.0.0.1:%1").arg(mixedPort)
                    : QCoreApplication::translate("TunnelSupervisor", "系统代理设置未生效（%1）")
                          .arg(proxy.reason);
            co_return TunnelStartResult{
                true, mixedPort, verification.latencyMs,
                QCoreApplication::translate("TunnelSupervisor", "已连通 · 真实延迟 %1ms · %2")
                    .arg(verification.latencyMs)
                    .arg(proxyText)};
        }
        co_await stopProcessesOnly();
        co_await restoreDesktopSystemProxy(true);
        co_return failure(
            QCoreApplication::translate("TunnelSupervisor", "节点握手未通过（%1），请切换其他线路")
                .arg(verification.error));
    }

    const QString newest = run->recent.isEmpty()
                               ? QCoreApplication::translate("TunnelSupervisor", "核心进程未能绑定本地端口")
                               : run->recent.last();
    co_await stopProcessesOnly();
    co_await restoreDesktopSystemProxy(true);
    co_return failure(QCoreApplication::translate("TunnelSupervisor", "核心启动失败：%1").arg(newest));
}

QCoro::Task<> TunnelSupervisor::stop()
{
    co_await restoreDesktopSystemProxy(false);
    co_await stopProcessesOnly();
    m_activePort = 0;
    m_probePort = 0;
    m_controllerPort = 0;
    m_clashSecret.clear();
}

QCoro::Task<> TunnelSupervisor::stopProcessesOnly()
{
    m_stopping = true;
    stopTrafficStreams();

    if (QPointer<QProcess> core = std::exchange(m_coreProcess, nullptr)) {
        if (core->state() != QProcess::NotRunning) {
            core->terminate();
            co_await qCoro(core.data()).waitForFinished(m_seams.timings.stopGraceMs);
            if (core && core->state() != QProcess::NotRunning)
                core->kill();
        }
        disposeOf(core);
    }
    if (QPointer<OpenVpnProcess> openVpn = std::exchange(m_openVpn, nullptr)) {
        co_await openVpn->stop();
        delete openVpn.data();
    }
    co_await repairTun();
    removeRunDir();
}

int TunnelSupervisor::allocatePort(int wishedPort)
{
    if (wishedPort > 0 && wishedPort <= 65535) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(wishedPort)))
            return wishedPort;
    }
    QTcpServer any;
    if (!any.listen(QHostAddress::LocalHost, 0))
        return 0;
    return any.serverPort();
}

QCoro::Task<bool> TunnelSupervisor::waitForLocalPort(int port, const CoreRun* run, QProcess* process)
{
    const TunnelTimings& timings = m_seams.timings;
    const QPointer<QProcess> core = process;
    QElapsedTimer stopwatch;
    stopwatch.start();
    while (stopwatch.elapsed() < timings.portWaitMs) {
        if (run && run->exited)
            co_return false;
        if (!run || run->started) {
            const bool accepts = co_await detail::connectWithin(u"127.0.0.1"_s, port, timings.portConnectMs);
            if (accepts)
                co_return true;
        }
        // The core logs the moment its inbound listens: a line from it ends the pause early. The timer is
        // ours, so the pause ends even when the process object goes away meanwhile (a stop).
        QTimer gap;
        gap.setSingleShot(true);
        gap.start(timings.portRetryGapMs);
        if (core)
            QObject::connect(core, &QProcess::readyReadStandardError, &gap, [&gap] { gap.start(0); });
        // Awaiting the timer itself: awaiting its timeout signal trips the sanitizers (a private-signal tag
        // is passed as a null reference).
        co_await gap;
    }
    co_return false;
}

QCoro::Task<bool> TunnelSupervisor::detectAndroidTv()
{
    // Nothing here can tell a television apart; the TV shell stays reachable through its own setting.
    co_return false;
}

bool TunnelSupervisor::proxyApplied() const
{
    return m_systemProxy && m_systemProxy->applied();
}

} // namespace tarnvale
