// Self-update installation. Windows: expand the verified package into the stage folder, write the swap
// script and start it detached; the script waits for the client to end, copies the new files over the
// installation and starts the program again. Linux: hand the package to the atomic folder swap.

#include "services/updater/tarn_updater.h"

#include "services/updater/update_guard.h"
#include "services/updater/update_signature.h"
#include "services/updater/update_swap.h"
#include "settings/deployment_settings.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>

#include "win_paths.h"
#endif

namespace tarnvale {

namespace {

constexpr int expandTimeoutMs = 300000;

// Windows: PowerShell by its full path, so that a "powershell.exe" in the working folder never runs.
QString systemProgram(const QString& program)
{
#ifdef Q_OS_WIN
    if (program == QLatin1String("powershell"))
        return QString::fromStdWString(win::windowsPowerShell());
#endif
    return program;
}

class SystemLauncher final : public ProcessLauncher
{
public:
    QCoro::Task<Outcome> run(QString program, QStringList arguments, int timeoutMs) override
    {
        QProcess process;
        Outcome outcome;
        auto wrapped = qCoro(process);
        const bool started = co_await wrapped.start(systemProgram(program), arguments, QIODevice::ReadOnly,
                                                    std::chrono::milliseconds(timeoutMs));
        if (!started) {
            outcome.errorText = process.errorString();
            co_return outcome;
        }
        const bool finished = co_await wrapped.waitForFinished(std::chrono::milliseconds(timeoutMs));
        if (!finished) {
            process.kill();
            process.waitForFinished(2000);
            outcome.errorText = QStringLiteral("process did not finish in time");
            outcome.standardError = QString::fromLocal8Bit(process.readAllStandardError());
            co_return outcome;
        }
        outcome.started = true;
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.standardError = QString::fromLocal8Bit(process.readAllStandardError());
        co_return outcome;
    }

    QString startDetached(const QString& program, const QStringList& arguments) override
    {
        QProcess process;
        process.setProgram(systemProgram(program));
        process.setArguments(arguments);
#ifdef Q_OS_WIN
        // The client runs in a kill-on-close job; the swap script must leave it to outlive the client.
        process.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments* start) { start->flags |= CREATE_BREAKAWAY_FROM_JOB; });
#endif
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        if (!process.startDetached())
            return process.errorString().isEmpty()
                       ? QCoreApplication::translate("Updater", "无法启动 %1").arg(program)
                       : process.errorString();
        return {};
    }
};

// The stage folder's own separator form, so the Windows paths read as the script expects them.
QString inStage(const QString& stageFolder, const char* name)
{
    return QDir::toNativeSeparators(stageFolder) + QDir::separator() + QLatin1String(name);
}

void recreateFolder(const QString& path)
{
    QDir folder(path);
    if (folder.exists() && !folder.removeRecursively())
        throw TarnUpdateError(QCoreApplication::translate("Updater", "无法清理解压目录：%1").arg(path));
    if (!QDir().mkpath(path))
        throw TarnUpdateError(QCoreApplication::translate("Updater", "无法创建解压目录：%1").arg(path));
}

void writeScript(const QString& path, const QString& text, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TarnUpdateError(file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw TarnUpdateError(file.errorString());
    file.close();
    if (!file.setPermissions(permissions))
        throw TarnUpdateError(file.errorString());
}

} // namespace

std::shared_ptr<ProcessLauncher> ProcessLauncher::system()
{
    static const std::shared_ptr<ProcessLauncher> launcher = std::make_shared<SystemLauncher>();
    return launcher;
}

QString InstallTarget::installFolder() const
{
    return QFileInfo(executablePath).absolutePath();
}

InstallTarget InstallTarget::current()
{
    InstallTarget target;
    const QFileInfo self(QCoreApplication::applicationFilePath());
    target.executablePath =
        self.canonicalFilePath().isEmpty() ? self.absoluteFilePath() : self.canonicalFilePath();
    target.processId = QCoreApplication::applicationPid();
    return target;
}

QCoro::Task<> TarnUpdater::applySelfUpdate(QString stageFolder, QString packageFile, InstallTarget target)
{
#if defined(Q_OS_WIN)
    co_await applyWindowsSelfUpdate(std::move(stageFolder), std::move(packageFile), std::move(target));
#else
    co_await applyLinuxSelfUpdate(std::move(stageFolder), std::move(packageFile), std::move(target));
#endif
}

// ----- Windows -----

QString TarnUpdater::powershellQuoted(const QString& text)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

QString TarnUpdater::windowsExpandCommand(const QString& packageFile, const QString& extractFolder)
{
    return QStringLiteral("Expand-Archive -LiteralPath '%1' -DestinationPath '%2' -Force")
        .arg(powershellQuoted(packageFile), powershellQuoted(extractFolder));
}

QString TarnUpdater::windowsSwapScript()
{
    return QStringLiteral(
        "param([int]$OldPid, [string]$SrcDir, [string]$DestDir, [string]$ExePath, [string]$StageDir)\n"
        "for ($i = 0; $i -lt 40; $i++) {\n"
        "  if (-not (Get-Process -Id $OldPid -ErrorAction SilentlyContinue)) { break }\n"
        "  Start-Sleep -Milliseconds 250\n"
        "}\n"
        "Copy-Item -Path \"$SrcDir\\*\" -Destination \"$DestDir\" -Recurse -Force\n"
        "Start-Process -FilePath $ExePath\n"
        "Remove-Item -LiteralPath $StageDir -Recurse -Force -ErrorAction SilentlyContinue\n");
}

QStringList TarnUpdater::windowsSwapArguments(const QString& scriptPath, qint64 oldPid,
                                              const QString& sourceFolder, const QString& destFolder,
                                              const QString& executablePath, const QString& stageFolder)
{
    return {QStringLiteral("-NoProfile"),
            QStringLiteral("-WindowStyle"),
            QStringLiteral("Hidden"),
            QStringLiteral("-ExecutionPolicy"),
            QStringLiteral("Bypass"),
            QStringLiteral("-File"),
            scriptPath,
            QString::number(oldPid),
            sourceFolder,
            destFolder,
            executablePath,
            stageFolder};
}

QCoro::Task<> TarnUpdater::applyWindowsSelfUpdate(QString stageFolder, QString packageFile,
                                                  InstallTarget target)
{
    const QString extractFolder = inStage(stageFolder, "extracted");
    recreateFolder(extractFolder);

    // Built before the co_await: GCC 12 mis-compiles string literals inside a braced list there.
    const QStringList expandArguments{
        QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
        windowsExpandCommand(QDir::toNativeSeparators(packageFile), extractFolder)};
    const ProcessLauncher::Outcome expanded =
        co_await target.launcher->run(QStringLiteral("powershell"), expandArguments, expandTimeoutMs);
    if (!expanded.started || expanded.exitCode != 0) {
        const QString detail = expanded.standardError.isEmpty() ? expanded.errorText : expanded.standardError;
        throw TarnUpdateError(
            QCoreApplication::translate("Updater", "解压 Windows 更新包失败：%1").arg(detail));
    }

    const QString scriptPath = inStage(stageFolder, "swap_win.ps1");
    writeScript(scriptPath, windowsSwapScript(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QString error = target.launcher->startDetached(
        QStringLiteral("powershell"), windowsSwapArguments(scriptPath, target.processId, extractFolder,
                                                           QDir::toNativeSeparators(target.installFolder()),
                                                           QDir::toNativeSeparators(target.executablePath),
                                                           QDir::toNativeSeparators(stageFolder)));
    if (!error.isEmpty())
        throw TarnUpdateError(error);
}

// ----- Linux -----

QStringList TarnUpdater::linuxSwapArguments(const QString& packageFile, const QString& version,
                                            const InstallTarget& target)
{
    return {QStringLiteral("update"),
            QStringLiteral("--apply"),
            packageFile,
            QStringLiteral("--version"),
            version,
            QStringLiteral("--target"),
            target.installFolder(),
            QStringLiteral("--wait-pid"),
            QString::number(target.processId)};
}

QCoro::Task<> TarnUpdater::applyLinuxSelfUpdate(QString stageFolder, QString packageFile,
                                                InstallTarget target)
{
    Q_UNUSED(stageFolder);
    const QString refused = UpdateSignature::verifyFile(DeploymentSettings::current().updatePublicKey,
                                                        packageFile, target.version);
    if (!refused.isEmpty())
        throw TarnUpdateError(refused);
    // The helper is the old version's own, so a broken new version cannot break the swap or the rollback.
    const QString helper = QDir(target.installFolder()).filePath(QStringLiteral("tarnvale-cli"));
    if (!QFileInfo(helper).isExecutable())
        throw TarnUpdateError(
            QCoreApplication::translate("Updater", "安装目录中缺少更新程序：%1").arg(helper));
    const QString error =
        target.launcher->startDetached(helper, linuxSwapArguments(packageFile, target.version, target));
    if (!error.isEmpty())
        throw TarnUpdateError(error);
    co_return;
}

QString TarnUpdater::installRefusal(const TarnUpdateInfo& info, const QString& installFolder)
{
    if (DeploymentSettings::current().updatePublicKey.isEmpty())
        return QCoreApplication::translate("Updater", "未配置更新签名公钥，无法安装更新");
    for (const QString& address : {info.downloadUrl, info.fallbackUrl}) {
        if (address.isEmpty())
            continue;
        if (const QString refused = UpdateGuard::addressRefusal(address); !refused.isEmpty())
            return refused;
    }
    if (installFolder.isEmpty())
        return {};
    // An earlier swap cut off halfway is put right first, so the checks see the installation whole.
    const InstallLock lock = InstallLock::tryTake(installFolder, InstallLock::Kind::exclusive);
    if (!lock.held()) {
        if (const QString refused = UpdateGuard::replaceRefusal(installFolder); !refused.isEmpty())
            return refused;
        return lock.refusal();
    }
    if (const QString refused = UpdateSwap::recover(installFolder); !refused.isEmpty())
        return refused;
    return UpdateGuard::replaceRefusal(installFolder);
}

} // namespace tarnvale
