// update: the client's update check, the download with digest and signature verification, and the
// self-update through the same controller operations the screens use. "--install" replaces an
// installation by the atomic folder swap and returns 0 only once the new client runs and has confirmed
// its start; "--apply" is the swap alone, as the desktop client hands it over when it ends.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "cli/cli_commands.h"
#include "services/controller/tarn_controller.h"
#include "services/updater/tarn_updater.h"
#include "services/updater/update_guard.h"
#include "services/updater/update_swap.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;
using namespace tarnvale::cli;

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The installation this program belongs to, unless --target names another.
QString targetFolder(const ParsedArgs& args)
{
    if (args.has(QStringLiteral("--target")))
        return QDir::cleanPath(QDir(args.value(QStringLiteral("--target"))).absolutePath());
    return InstallTarget::current().installFolder();
}

// The swap's bounds and, for tests of interrupted swaps, the step after which it stops as if killed
// (TARNVALE_UPDATE_STOP_AFTER) and the rename pair instead of the exchange (TARNVALE_UPDATE_RENAME_PAIR).
SwapPlan swapPlan(const ParsedArgs& args, const QString& version)
{
    SwapPlan plan;
    plan.installFolder = targetFolder(args);
    plan.version = version;
    plan.publicKey = DeploymentSettings::current().updatePublicKey;
    if (args.has(QStringLiteral("--confirm-within")))
        plan.confirmMs = args.value(QStringLiteral("--confirm-within")).toInt() * 1000;
    plan.stopAfterStep = qEnvironmentVariableIntValue("TARNVALE_UPDATE_STOP_AFTER");
    plan.useExchange = qEnvironmentVariableIntValue("TARNVALE_UPDATE_RENAME_PAIR") == 0;
    // The desktop client is started with this program's deployment file, so it trusts the same key.
    const QString deployment = qEnvironmentVariable("TARNVALE_DEPLOYMENT");
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--deployment"))
            plan.clientArguments = {QStringLiteral("--deployment"),
                                    QFileInfo(arguments.at(i + 1)).absoluteFilePath()};
    }
    if (plan.clientArguments.isEmpty() && !deployment.isEmpty())
        plan.clientArguments = {QStringLiteral("--deployment"), QFileInfo(deployment).absoluteFilePath()};
    return plan;
}

// The stage folder of a package is removed once the package is installed.
void removeStage(const QString& packageFile)
{
    const QFileInfo package(packageFile);
    if (package.absoluteDir().dirName().startsWith(QLatin1String("tarn_upd_")))
        QDir(package.absolutePath()).removeRecursively();
}

// QCoro::waitFor never returns when the task throws; this brings the message out instead.
std::optional<QString> runSwap(const QString& packageFile, const SwapPlan& plan, qint64* clientPid)
{
    std::optional<QString> failure;
    auto guarded = [&]() -> QCoro::Task<> {
        try {
            const UpdateSwap::Outcome outcome = co_await UpdateSwap::install(packageFile, plan);
            *clientPid = outcome.clientPid;
        } catch (const TarnUpdateError& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    };
    QCoro::waitFor(guarded());
    return failure;
}

int applyOnly(CliContext& ctx, const ParsedArgs& args)
{
    const QString package = args.value(QStringLiteral("--apply"));
    const QString version = args.value(QStringLiteral("--version"));
    if (version.isEmpty()) {
        ctx.err << "update: --apply needs --version\n";
        return exitBadInput;
    }
    SwapPlan plan = swapPlan(args, version);
    plan.waitPid = args.value(QStringLiteral("--wait-pid")).toLongLong();
    qint64 pid = 0;
    if (const auto failure = runSwap(package, plan, &pid)) {
        ctx.err << "update: " << *failure << '\n';
        return exitFailure;
    }
    removeStage(package);
    ctx.out << QString::fromStdString(ordered_json{{"installed", utf8(version)}, {"clientPid", pid}}.dump())
            << '\n';
    return exitOk;
}

} // namespace

TARN_CLI_COMMAND(
    updateCommand, "update", "Check for a newer client, download and verify it, optionally install it",
    "update [--check] [--install] [--api URL] [--target DIR] [--confirm-within SECONDS]\n"
    "update --apply PACKAGE --version VERSION [--target DIR] [--wait-pid PID]\n"
    "\n"
    "With --check, runs the check a user starts and prints {\"latestVersion\", \"hasUpdate\", "
    "\"sizeLabel\",\n"
    "\"notes\", \"downloadUrl\"}, or the error text with exit code 2. Otherwise also downloads the package\n"
    "into a fresh stage folder (progress on standard error), verifies its SHA-256 digest and, when the\n"
    "deployment names an update key, its signature, and prints the package path.\n"
    "\n"
    "Options:\n"
    "  --check            only check\n"
    "  --install          after verification, replace the installation: the package is expanded and\n"
    "                     checked beside it, the clients started from it are ended, the folders change\n"
    "                     places (the old one stays as DIR-previous) and the new tarnvale_client is\n"
    "                     started; without its confirmation the old folder comes back. Prints\n"
    "                     {\"installed\", \"clientPid\"}; exit code 0 only when the new client runs.\n"
    "  --api URL          backend address to ask (default: the deployment's apiBase)\n"
    "  --target DIR       the installation to replace (default: this program's folder)\n"
    "  --confirm-within S how long the new client has to confirm its start (default 30)\n"
    "  --apply PACKAGE    install a downloaded package (its .sig beside it) without a check\n"
    "  --version VERSION  the version the package to apply claims to be\n"
    "  --wait-pid PID     with --apply: the client that handed over the install; waited for first")
{
    const ParsedArgs args = parseArgs(ctx.args, {{QStringLiteral("--check"), 0},
                                                 {QStringLiteral("--install"), 0},
                                                 {QStringLiteral("--api"), 1},
                                                 {QStringLiteral("--target"), 1},
                                                 {QStringLiteral("--confirm-within"), 1},
                                                 {QStringLiteral("--apply"), 1},
                                                 {QStringLiteral("--version"), 1},
                                                 {QStringLiteral("--wait-pid"), 1}});
    const bool checkOnly = args.has(QStringLiteral("--check"));
    const bool install = args.has(QStringLiteral("--install"));
    const bool apply = args.has(QStringLiteral("--apply"));
    if (!args.error.isEmpty() || !args.positional.isEmpty() ||
        int(checkOnly) + int(install) + int(apply) > 1) {
        ctx.err << "update: "
                << (args.error.isEmpty()
                        ? QStringLiteral("expects no arguments; --check, --install and --apply exclude "
                                         "each other")
                        : args.error)
                << "\nUsage: tarnvale-cli update [--check] [--install] [--api URL] [--target DIR]\n";
        return exitBadInput;
    }
    if (apply)
        return applyOnly(ctx, args);
    if (args.has(QStringLiteral("--api"))) {
        DeploymentSettings settings = DeploymentSettings::current();
        settings.apiBase = args.value(QStringLiteral("--api"));
        DeploymentSettings::setCurrent(settings);
    }

    TarnController controller;
    controller.setUpdateInstallFolder(targetFolder(args));
    const auto info = QCoro::waitFor(controller.checkForUpdate(true));
    if (!info) {
        ctx.err << "update: " << controller.updateMessage() << '\n';
        return exitBadInput;
    }
    if (checkOnly) {
        const ordered_json out{{"latestVersion", utf8(info->latestVersion)},
                               {"hasUpdate", info->hasUpdate},
                               {"sizeLabel", utf8(info->sizeLabel())},
                               {"notes", utf8(info->notes)},
                               {"downloadUrl", utf8(info->downloadUrl)}};
        ctx.out << QString::fromStdString(out.dump(2)) << '\n';
        return exitOk;
    }
    if (!info->hasUpdate) {
        ctx.err << "update: " << controller.updateMessage() << '\n';
        return exitOk;
    }

    // The controller's own self-update runs; its install step and its process exit are taken over here.
    if (!install) {
        // Only downloading: the folder and key checks of an install do not apply, the address one does.
        controller.setUpdatePreflight([](const TarnUpdateInfo& found) {
            for (const QString& address : {found.downloadUrl, found.fallbackUrl}) {
                if (const QString refused = UpdateGuard::addressRefusal(address);
                    !address.isEmpty() && !refused.isEmpty())
                    return refused;
            }
            return QString();
        });
    }
    QString packagePath;
    qint64 clientPid = 0;
    bool finished = false;
    const QString version = info->latestVersion;
    controller.setUpdateInstaller([&](QString, QString package) -> QCoro::Task<> {
        packagePath = package;
        if (!install)
            co_return;
        // A named plan: GCC 12 may destroy a temporary of an awaiting expression twice.
        const SwapPlan plan = swapPlan(args, version);
        const UpdateSwap::Outcome outcome = co_await UpdateSwap::install(package, plan);
        clientPid = outcome.clientPid;
        removeStage(package);
    });
    controller.setProcessExit([&](int) { finished = true; });
    QString shown;
    QObject::connect(&controller, &TarnController::changed, [&] {
        if (controller.updateMessage() != shown) {
            shown = controller.updateMessage();
            ctx.err << '\r' << shown;
            ctx.err.flush();
        }
    });
    QCoro::waitFor(controller.performSelfUpdate());
    ctx.err << '\n';
    if (!finished) {
        ctx.err << "update: " << controller.updateMessage() << '\n';
        return exitFailure;
    }
    if (install) {
        ctx.out << QString::fromStdString(
                       ordered_json{{"installed", utf8(version)}, {"clientPid", clientPid}}.dump())
                << '\n';
        return exitOk;
    }
    ctx.out << QDir::toNativeSeparators(packagePath) << '\n';
    return exitOk;
}
