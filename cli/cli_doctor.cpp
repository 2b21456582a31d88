// doctor: the connection doctor for one line, step by step as text or one JSON object a step.

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QUrl>

#include <algorithm>

#include "cli/cli_commands.h"
#include "cli/cli_state_options.h"
#include "core/doctor_connection.h"
#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;
using namespace tarnvale::cli;

namespace {

constexpr const char* doctorUsage =
    "doctor (--link LINK | --line ID [--lines FILE | --state FILE]) [OPTIONS]";

int badInput(CliContext& ctx, const QString& message)
{
    ctx.err << "doctor: " << message << "\nUsage: tarnvale-cli " << doctorUsage << '\n';
    return exitBadInput;
}

QString statusLabel(DoctorStatus status)
{
    switch (status) {
    case DoctorStatus::pass:
        return QCoreApplication::translate("CliDoctor", "通过");
    case DoctorStatus::fail:
        return QCoreApplication::translate("CliDoctor", "失败");
    case DoctorStatus::skip:
        return QCoreApplication::translate("CliDoctor", "跳过");
    }
    return {};
}

} // namespace

TARN_CLI_COMMAND(
    doctorCommand, "doctor", "Find which step of a connection fails, with the evidence",
    "doctor (--link LINK | --line ID [--lines FILE | --state FILE]) [OPTIONS]\n"
    "\n"
    "Runs for one line, in order, each step bounded, stopping at the first failure: (1) the line is\n"
    "valid, (2) its server name resolves, (3) its port answers (TCP, or QUIC for UDP protocols), (4) the\n"
    "TLS handshake, (5) the server accepts the credentials, (6) a probe through the line, (7) this\n"
    "machine: proxy port, system proxy, core. No credential is ever printed.\n"
    "Exit 0 when every step passes, 1 when a step fails, 2 for bad input.\n"
    "\n"
    "Options:\n"
    "  --link LINK     a share link to examine\n"
    "  --line ID       a line of the client's state (the built-in lines unless a file replaces "
    "them)\n" TARN_CLI_STATE_OPTIONS_HELP "  --json          one JSON object a step instead of text\n"
    "  --timeout MS    bound of each network step (default 5000)\n"
    "  --probe URL     the probe address (default: the deployment's plain probe)")
{
    QHash<QString, int> arity{{QStringLiteral("--link"), 1},
                              {QStringLiteral("--line"), 1},
                              {QStringLiteral("--json"), 0},
                              {QStringLiteral("--timeout"), 1},
                              {QStringLiteral("--probe"), 1}};
    addStateOptions(arity);
    const ParsedArgs args = parseArgs(ctx.args, arity);
    if (!args.error.isEmpty())
        return badInput(ctx, args.error);
    if (!args.positional.isEmpty())
        return badInput(ctx, QStringLiteral("unexpected argument %1").arg(args.positional.first()));
    const bool byLink = args.has(QStringLiteral("--link"));
    if (byLink == args.has(QStringLiteral("--line")))
        return badInput(ctx, QStringLiteral("expects either --link LINK or --line ID"));

    DoctorInput input;
    CliState state;
    if (byLink) {
        input.linkText = args.value(QStringLiteral("--link"));
    } else {
        if (auto error = loadState(args, state))
            return badInput(ctx, *error);
        const QString id = args.value(QStringLiteral("--line"));
        const auto found = std::find_if(state.lines.cbegin(), state.lines.cend(),
                                        [&id](const VpnLine& line) { return line.id == id; });
        if (found == state.lines.cend())
            return badInput(ctx, QStringLiteral("no line with id %1").arg(id));
        input.line = *found;
    }

    DoctorOptions options;
    if (args.has(QStringLiteral("--timeout"))) {
        bool ok = false;
        options.stepTimeoutMs = args.value(QStringLiteral("--timeout")).toInt(&ok);
        if (!ok || options.stepTimeoutMs <= 0)
            return badInput(ctx, QStringLiteral("--timeout takes a positive number"));
        options.probeTimeoutMs = std::max(options.stepTimeoutMs, 1000);
    }
    const DeploymentSettings& deployment = DeploymentSettings::current();
    options.probeUrl =
        args.has(QStringLiteral("--probe"))
            ? args.value(QStringLiteral("--probe"))
            : (deployment.probeHttpUrl.isEmpty() ? deployment.probeHttpsUrl : deployment.probeHttpUrl);
    if (!QUrl(options.probeUrl).isValid() || QUrl(options.probeUrl).host().isEmpty())
        return badInput(ctx, QStringLiteral("no probe address (set one in the deployment or --probe)"));
    options.corePath = TunnelSupervisor().singBoxPath().value_or(QString());
    options.localPort = state.bridge.lanPort;
    options.systemProxyBackend = QCoro::waitFor(SystemProxy::forThisDesktop())->backendName();

    const bool json = args.has(QStringLiteral("--json"));
    const auto print = [&ctx, json](const DoctorStep& step) {
        if (json) {
            const ordered_json object{{"step", step.number},
                                      {"name", step.name.toStdString()},
                                      {"title", step.title.toStdString()},
                                      {"status", DoctorStep::statusName(step.status).toStdString()},
                                      {"evidence", step.evidence.toStdString()},
                                      {"advice", step.advice.toStdString()},
                                      {"ms", step.ms}};
            ctx.out << QString::fromStdString(
                           object.dump(-1, ' ', false, ordered_json::error_handler_t::replace))
                    << '\n';
        } else {
            ctx.out << '[' << statusLabel(step.status) << "] " << step.number << ' ' << step.title << " ("
                    << step.ms << " ms)\n"
                    << "    " << step.evidence << '\n';
            if (!step.advice.isEmpty())
                ctx.out << "    " << QCoreApplication::translate("CliDoctor", "建议：%1").arg(step.advice)
                        << '\n';
        }
        ctx.out.flush();
    };
    const QList<DoctorStep> steps = QCoro::waitFor(ConnectionDoctor::run(input, options, print));
    return ConnectionDoctor::passed(steps) ? exitOk : exitFailure;
}
