// The controller's update operations: the check, the self-update with its progress texts, the automatic
// update switch and the background patrol. The update stage is the only guard against overlapping runs.

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "services/controller/tarn_controller.h"
#include "services/updater/tarn_updater.h"
#include "services/updater/update_guard.h"
#include "services/updater/update_swap.h"

namespace tarnvale {

namespace {

bool checkBusy(UpdateStage stage)
{
    return stage == UpdateStage::checking || stage == UpdateStage::downloading ||
           stage == UpdateStage::verifying || stage == UpdateStage::installing;
}

bool installBusy(UpdateStage stage)
{
    return stage == UpdateStage::downloading || stage == UpdateStage::verifying ||
           stage == UpdateStage::installing;
}

// The text shown for a failed update step: the error's own text with its first "Exception: " removed.
QString shownError(const std::exception& error)
{
    QString text;
    if (const auto* update = dynamic_cast<const TarnUpdateError*>(&error))
        text = update->text();
    else
        text = QString::fromUtf8(error.what());
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

QString newVersionMessage(const TarnUpdateInfo& info)
{
    const QString size = info.sizeLabel();
    if (size.isEmpty())
        return TarnController::tr("发现新版本 v%1 · 校验摘要已就绪").arg(info.latestVersion);
    return TarnController::tr("发现新版本 v%1 (%2) · 校验摘要已就绪").arg(info.latestVersion, size);
}

} // namespace

std::optional<int> TarnController::updateProxyPort() const
{
    if (m_state == TunnelState::connected)
        return m_localPort;
    return std::nullopt;
}

QVariant TarnController::updateInfoVariant() const
{
    return m_updateInfo ? QVariant::fromValue(*m_updateInfo) : QVariant();
}

void TarnController::setUpdateInstaller(UpdateInstaller installer)
{
    m_installUpdate = std::move(installer);
}

void TarnController::setUpdateInstallFolder(const QString& folder)
{
    m_updateInstallFolder = folder;
}

QString TarnController::updateInstallFolder() const
{
    return m_updateInstallFolder ? *m_updateInstallFolder : InstallTarget::current().installFolder();
}

void TarnController::setUpdatePreflight(UpdatePreflight preflight)
{
    m_updatePreflight = std::move(preflight);
}

void TarnController::confirmUpdatedStart()
{
    QTimer::singleShot(0, this, [] { UpdateSwap::confirmStartIfAsked(QLatin1String(clientVersion)); });
}

void TarnController::setUpdateStage(UpdateStage stage, const QString& message)
{
    m_updateStage = stage;
    m_updateMessage = message;
}

QCoro::Task<std::optional<TarnUpdateInfo>> TarnController::checkForUpdate(bool userAsked)
{
    if (checkBusy(m_updateStage))
        co_return m_updateInfo;

    // Another program may be installing into this installation; its swap must not meet a check.
    const InstallLock lock = InstallLock::tryTake(updateInstallFolder(), InstallLock::Kind::shared);
    if (!lock.held()) {
        setUpdateStage(UpdateStage::error, lock.refusal());
        if (userAsked)
            m_lastMessage = lock.refusal();
        notify();
        co_return std::nullopt;
    }

    m_updateStage = UpdateStage::checking;
    if (userAsked)
        m_updateMessage = tr("正在检测最新版本...");
    notify();

    QPointer<TarnController> self(this);
    std::optional<TarnUpdateInfo> found;
    try {
        found = co_await TarnUpdater::checkForUpdate(m_apiBase, m_tvMode, updateProxyPort());
    } catch (...) {
        found.reset();
    }
    if (!self)
        co_return found;

    if (!found) {
        const QString message = tr("检查更新失败，请检查网络连接");
        setUpdateStage(UpdateStage::error, message);
        if (userAsked)
            m_lastMessage = message;
        notify();
        co_return std::nullopt;
    }

    m_updateInfo = found;
    if (found->hasUpdate) {
        setUpdateStage(UpdateStage::available, newVersionMessage(*found));
        m_lastMessage = tr("发现新版本 v%1，点击即可一键升级").arg(found->latestVersion);
    } else {
        const QString message = tr("当前 v%1 已是最新版本").arg(QLatin1String(clientVersion));
        setUpdateStage(UpdateStage::upToDate, message);
        if (userAsked)
            m_lastMessage = message;
    }
    notify();
    co_return found;
}

QCoro::Task<bool> TarnController::performSelfUpdate()
{
    if (installBusy(m_updateStage))
        co_return false;

    QPointer<TarnController> self(this);
    std::optional<TarnUpdateInfo> info = m_updateInfo;
    if (!info) {
        info = co_await checkForUpdate(true);
        if (!self)
            co_return false;
    }
    if (!info || !info->hasUpdate) {
        setLastMessage(tr("当前已是最新版本 v%1").arg(QLatin1String(clientVersion)));
        co_return false;
    }
    co_return co_await performSelfUpdateSteps(*info);
}

QCoro::Task<bool> TarnController::performSelfUpdateSteps(TarnUpdateInfo info)
{
    const QString version = info.latestVersion;
    // Nothing is downloaded, and no folder made, for an install that could not finish.
    const QString refused = m_updatePreflight ? m_updatePreflight(info)
                                              : TarnUpdater::installRefusal(info, updateInstallFolder());
    if (!refused.isEmpty()) {
        m_updateStage = UpdateStage::error;
        m_updateProgress = 0.0;
        m_updateMessage = refused;
        m_lastMessage = refused;
        notify();
        co_return false;
    }
    m_updateStage = UpdateStage::downloading;
    m_updateProgress = 0.01;
    m_updateMessage = tr("正在下载 v%1 安装包 (1%)...").arg(version);
    notify();

    QPointer<TarnController> self(this);
    auto onProgress = [self, version](double progress, qint64, qint64) {
        if (!self)
            return;
        self->m_updateProgress = progress;
        if (progress >= 0.995) {
            self->setUpdateStage(UpdateStage::verifying, tr("正在校验 SHA-256 安装包完整性..."));
        } else {
            self->setUpdateStage(UpdateStage::downloading,
                                 tr("正在下载 v%1 (%2%)...").arg(version).arg(qRound(progress * 100)));
        }
        self->notify();
    };

    QString failure;
    QString stageFolder;
    try {
        // The stage folder outlives this call: the swap script removes it once the new files are in place,
        // and after a failed install it keeps the verified package.
        QTemporaryDir stage(QDir::tempPath() + QStringLiteral("/tarn_upd_XXXXXX"));
        stage.setAutoRemove(false);
        if (!stage.isValid())
            throw TarnUpdateError(stage.errorString());
        stageFolder = stage.path();

        const QString package =
            co_await TarnUpdater::downloadAndVerify(updateProxyPort(), info, onProgress, stageFolder);
        if (!self)
            co_return false;

        m_updateStage = UpdateStage::installing;
        m_updateProgress = 1.0;
        m_updateMessage = tr("SHA-256 校验通过，正在安装并自动重启...");
        notify();

        if (m_installUpdate) {
            co_await m_installUpdate(stageFolder, package);
        } else {
            InstallTarget target = InstallTarget::current();
            target.version = version;
            co_await TarnUpdater::applySelfUpdate(stageFolder, package, target);
        }
        if (!self)
            co_return false;

        // The swap script is running and waits for this process; put the network back and leave.
        co_await disconnect();
        if (!self)
            co_return false;
        if (m_exitProcess)
            m_exitProcess(0);
        else
            QCoreApplication::exit(0);
        co_return false;
    } catch (const std::exception& e) {
        failure = shownError(e);
    }
    // A failed download leaves nothing in the stage folder; an empty folder is not worth keeping.
    if (!stageFolder.isEmpty())
        QDir().rmdir(stageFolder);
    if (!self)
        co_return false;
    m_updateStage = UpdateStage::error;
    m_updateProgress = 0.0;
    m_updateMessage = failure;
    m_lastMessage = failure;
    notify();
    co_return false;
}

void TarnController::setAutoUpdateEnabled(bool enabled)
{
    m_autoUpdateEnabled = enabled;
    saveLocalPrefs();
    const bool updateKnown = m_updateInfo && m_updateInfo->hasUpdate;
    if (enabled) {
        m_updateMessage = updateKnown ? tr("发现新版本 v%1，可一键自动升级").arg(m_updateInfo->latestVersion)
                                      : tr("自动检测更新已开启（每 4 小时后台巡检）");
        scheduleAutoUpdatePatrol();
    } else {
        m_updateKickoffTimer.reset();
        m_updatePatrolTimer.reset();
        if (!updateKnown)
            m_updateMessage = tr("已暂停后台自动检测更新");
    }
    notify();
}

void TarnController::scheduleAutoUpdatePatrol()
{
    m_updatePatrolTimer.reset();
    m_updateKickoffTimer.reset();
    if (!m_autoUpdateEnabled)
        return;
    // The preference may be loaded after scheduling, so each firing looks at it again.
    auto tick = [this] {
        if (m_autoUpdateEnabled)
            checkForUpdate(false);
    };
    replaceTimer(m_updateKickoffTimer, this, m_timings.updateKickoffMs, true, tick);
    replaceTimer(m_updatePatrolTimer, this, m_timings.updatePatrolMs, false, tick);
}

QCoro::QmlTask TarnController::checkForUpdateQml(bool userAsked)
{
    return [](TarnController* controller, bool asked) -> QCoro::Task<QVariant> {
        const auto info = co_await controller->checkForUpdate(asked);
        co_return info ? QVariant::fromValue(*info) : QVariant();
    }(this, userAsked);
}

QCoro::QmlTask TarnController::performSelfUpdateQml()
{
    return performSelfUpdate();
}

} // namespace tarnvale
