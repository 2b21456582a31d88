// update: the client's update check, and the download with digest verification (and, when asked, the
// self-update) through the same controller operations the screens use.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "cli/cli_commands.h"
#include "settings/deployment_settings.h"
#include "services/controller/tarn_controller.h"
#include "services/updater/tarn_updater.h"

using namespace tarnvale;
using namespace tarnvale::cli;

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The program a self-update from here restarts: the desktop client installed beside this program.
InstallTarget clientBesideThisProgram()
{
    InstallTarget target = InstallTarget::current();
#ifdef Q_OS_WIN
    const QString client = QStringLiteral("tarnvale_client.exe");
#else
    const QString client = QStringLiteral("tarnvale_client");
#endif
    target.executablePath = QFileInfo(target.executablePath).dir().filePath(client);
    return target;
}

} // namespace

TARN_CLI_COMMAND(
    updateCommand, "update", "Check for a newer client, download and verify it, optionally install it",
    "update [--check] [--install] [--api URL]\n"
    "\n"
    "With --check, runs the check a user starts and prints {\"latestVersion\", \"hasUpdate\", "
    "\"sizeLabel\",\n"
    "\"notes\", \"downloadUrl\"}, or the error text with exit code 2. Otherwise also downloads the package\n"
    "into a fresh stage folder (progress on standard error), verifies its SHA-256 digest and prints the\n"
    "package path; nothing is installed unless --install is given.\n"
    "\n"
    "Options:\n"
    "  --check      only check\n"
    "  --install    after verification, install over this program's folder and start tarnvale_client\n"
    "               from there once this program has ended\n"
    "  --api URL    backend address to ask (default: the deployment's apiBase)")
{
    const ParsedArgs args = parseArgs(
        ctx.args,
        {{QStringLiteral("--check"), 0}, {QStringLiteral("--install"), 0}, {QStringLiteral("--api"), 1}});
    if (!args.error.isEmpty() || !args.positional.isEmpty() ||
        (args.has(QStringLiteral("--check")) && args.has(QStringLiteral("--install")))) {
        ctx.err << "update: "
                << (args.error.isEmpty()
                        ? QStringLiteral("expects no arguments; --check and --install exclude "
                                         "each other")
                        : args.error)
                << "\nUsage: tarnvale-cli update [--check] [--install] [--api URL]\n";
        return exitBadInput;
    }
    if (args.has(QStringLiteral("--api"))) {
        DeploymentSettings settings = DeploymentSettings::current();
        settings.apiBase = args.value(QStringLiteral("--api"));
        DeploymentSettings::setCurrent(settings);
    }

    TarnController controller;
    const auto info = QCoro::waitFor(controller.checkForUpdate(true));
    if (!info) {
        ctx.err << "update: " << controller.updateMessage() << '\n';
        return exitBadInput;
    }
    if (args.has(QStringLiteral("--check"))) {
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
    const bool install = args.has(QStringLiteral("--install"));
    QString packagePath;
    bool finished = false;
    controller.setUpdateInstaller([&](QString stage, QString package) -> QCoro::Task<> {
        packagePath = package;
        if (install)
            co_await TarnUpdater::applySelfUpdate(stage, package, clientBesideThisProgram());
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
    ctx.out << QDir::toNativeSeparators(packagePath) << '\n';
    if (install)
        ctx.err << "update: installing once this program has ended\n";
    return exitOk;
}
