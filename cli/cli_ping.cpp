// ping: real delay of lines through the core, one JSON object a line as each result arrives.

#include <QCoro/QCoroTask>
#include <QUrl>

#include <algorithm>

#include "cli/cli_commands.h"
#include "cli/cli_state.h"
#include "core/latency_tester.h"
#include "core/protocol_engine.h"
#include "core/tunnel_supervisor.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;
using namespace tarnvale::cli;

namespace {

constexpr const char* pingUsage = "ping (--lines FILE | --link LINK [LINK...]) [OPTIONS]";

int badInput(CliContext& ctx, const QString& message)
{
    ctx.err << "ping: " << message << "\nUsage: tarnvale-cli " << pingUsage << '\n';
    return exitBadInput;
}

std::optional<int> positiveOption(const ParsedArgs& args, const QString& name, int fallback)
{
    if (!args.has(name))
        return fallback;
    bool ok = false;
    const int value = args.value(name).toInt(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

TARN_CLI_COMMAND(
    pingCommand, "ping", "Real delay of lines through the core",
    "ping (--lines FILE | --link LINK [LINK...]) [OPTIONS]\n"
    "\n"
    "Sends the probe request through each line in the core (one core for all lines, a few lines at a\n"
    "time) and prints one JSON object a line as the results arrive: {\"id\": ..., \"ms\": N} for a line\n"
    "that answered, {\"id\": ..., \"error\": \"...\", \"kind\": \"...\"} for one that did not.\n"
    "Exit 0 when at least one line answered, 1 when none did, 2 for bad input.\n"
    "\n"
    "Options:\n"
    "  --lines FILE    a JSON array of lines as the state file holds them\n"
    "  --link LINK     share links (every argument after it); ids are those the import gives\n"
    "  --timeout MS    bound on each line (default 6000)\n"
    "  --parallel N    lines measured at the same time (default 8)\n"
    "  --probe URL     the probe address (default: the deployment's plain probe)")
{
    const ParsedArgs args = parseArgs(ctx.args, {{QStringLiteral("--lines"), 1},
                                                 {QStringLiteral("--link"), 1},
                                                 {QStringLiteral("--timeout"), 1},
                                                 {QStringLiteral("--parallel"), 1},
                                                 {QStringLiteral("--probe"), 1}});
    if (!args.error.isEmpty())
        return badInput(ctx, args.error);
    const bool fromFile = args.has(QStringLiteral("--lines"));
    const bool fromLinks = args.has(QStringLiteral("--link"));
    if (fromFile == fromLinks)
        return badInput(ctx, QStringLiteral("expects either --lines FILE or --link LINK..."));
    if (fromFile && !args.positional.isEmpty())
        return badInput(ctx, QStringLiteral("unexpected argument %1").arg(args.positional.first()));

    QList<VpnLine> lines;
    if (fromFile) {
        CliState state;
        if (auto error = state.loadLinesFile(args.value(QStringLiteral("--lines"))))
            return badInput(ctx, *error);
        lines = state.lines;
    } else {
        const QStringList links = QStringList{args.value(QStringLiteral("--link"))} + args.positional;
        for (const QString& link : links) {
            try {
                VpnLine line = ProtocolEngine::parseInput(link, {});
                // Links imported in the same moment may draw the same id; results are told apart by it.
                while (std::any_of(lines.cbegin(), lines.cend(),
                                   [&line](const VpnLine& other) { return other.id == line.id; }))
                    line.id += QLatin1Char('_');
                lines.append(line);
            } catch (const FormatError& e) {
                return badInput(ctx, e.message());
            }
        }
    }
    if (lines.isEmpty())
        return badInput(ctx, QStringLiteral("no lines to measure"));

    const std::optional<int> timeout = positiveOption(args, QStringLiteral("--timeout"), 6000);
    const std::optional<int> parallel = positiveOption(args, QStringLiteral("--parallel"), 8);
    if (!timeout || !parallel)
        return badInput(ctx, QStringLiteral("--timeout and --parallel take a positive number"));

    LatencyOptions options;
    options.corePath = TunnelSupervisor().singBoxPath().value_or(QString());
    const DeploymentSettings& deployment = DeploymentSettings::current();
    options.probeUrl =
        args.has(QStringLiteral("--probe"))
            ? args.value(QStringLiteral("--probe"))
            : (deployment.probeHttpUrl.isEmpty() ? deployment.probeHttpsUrl : deployment.probeHttpUrl);
    if (!QUrl(options.probeUrl).isValid() || QUrl(options.probeUrl).host().isEmpty())
        return badInput(ctx, QStringLiteral("no probe address (set one in the deployment or --probe)"));
    options.timeoutMs = *timeout;
    options.parallel = *parallel;

    int answered = 0;
    const auto print = [&ctx, &answered](const LatencyResult& result) {
        ordered_json object{{"id", result.id.toStdString()}};
        if (result.ok()) {
            ++answered;
            object["ms"] = result.ms;
        } else {
            object["error"] = result.error.toStdString();
            object["kind"] = LatencyTester::latencyFailureName(result.failure).toStdString();
        }
        ctx.out << QString::fromStdString(object.dump(-1, ' ', false, ordered_json::error_handler_t::replace))
                << '\n';
        ctx.out.flush();
    };
    QCoro::waitFor(LatencyTester::measure(lines, options, print));
    return answered > 0 ? exitOk : exitFailure;
}
