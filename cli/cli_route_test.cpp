// route-test: where the rule tester says a domain, address or URL goes, and why.

#include "cli/cli_commands.h"
#include "cli/cli_state_options.h"
#include "core/routing_rules_engine.h"

using namespace tarnvale;
using namespace tarnvale::cli;

TARN_CLI_COMMAND(
    routeTestCommand, "route-test", "Show which routing action a domain or address gets",
    "route-test [OPTIONS] TARGET\n"
    "\n"
    "Prints {\"action\": ..., \"reason\": ...} for TARGET (a domain, an address or a URL), as the\n"
    "rules screen's tester explains it.\n"
    "\n"
    "Options:\n" TARN_CLI_STATE_OPTIONS_HELP "  --mode rule|global      route mode (default: the state's)")
{
    QHash<QString, int> arity{{QStringLiteral("--mode"), 1}};
    addStateOptions(arity);
    const ParsedArgs args = parseArgs(ctx.args, arity);
    if (!args.error.isEmpty() || args.positional.size() != 1) {
        ctx.err << "route-test: "
                << (args.error.isEmpty() ? QStringLiteral("expects one TARGET") : args.error)
                << "\nUsage: tarnvale-cli route-test [OPTIONS] TARGET\n";
        return exitBadInput;
    }
    CliState state;
    if (auto error = loadState(args, state)) {
        ctx.err << "route-test: " << *error << '\n';
        return exitBadInput;
    }
    if (args.has(QStringLiteral("--mode"))) {
        const QString mode = args.value(QStringLiteral("--mode"));
        if (mode != u"rule" && mode != u"global") {
            ctx.err << "route-test: --mode expects rule or global\n";
            return exitBadInput;
        }
        state.routeMode = mode;
    }
    const RouteTestResult result = RoutingRulesEngine::evaluateTarget(
        state.customRules, state.finalAction, state.groups, args.positional.first(), state.routeMode);
    const ordered_json json{{"action", result.action.toStdString()}, {"reason", result.reason.toStdString()}};
    ctx.out << QString::fromStdString(json.dump(2)) << '\n';
    return exitOk;
}
