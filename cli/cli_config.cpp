// config: the core configuration the client would write for a line, a bridge or the current state.

#include "cli/cli_commands.h"
#include "cli/cli_state_options.h"
#include "core/protocol_engine.h"

using namespace tarnvale;
using namespace tarnvale::cli;

namespace {

// A line given on the command line: the id of a line in the state, or a share link / profile ("-" reads
// standard input) that is imported into the state first. Returns the line id, or prints why not.
std::optional<QString> resolveLine(CliContext& ctx, CliState& state, const QString& reference)
{
    // Ids are tried first, so a reference that equals a line's id is never parsed as a link.
    for (const VpnLine& line : state.lines) {
        if (line.id != reference)
            continue;
        if (!line.enabled) {
            // The builder would quietly take another line; a script asking for this one must know.
            ctx.err << "config: line " << reference << " is disabled\n";
            return std::nullopt;
        }
        return line.id;
    }
    const QString text = reference == u"-" ? ctx.readStdin() : reference;
    try {
        const VpnLine line = ProtocolEngine::parseInput(text, {});
        // The imported line has to be part of the state, because the caller selects it only by the
        // id returned here.
        state.lines.prepend(line);
        return line.id;
    } catch (const FormatError& e) {
        // A bare word may be a mistyped id or a broken link, so both readings are reported:
        // "config: no line with id "home"; as a link: " followed by the parser's message. Standard
        // input and text with "://" get the parser's message alone.
        if (reference != u"-" && !reference.contains(u"://"))
            ctx.err << "config: no line with id \"" << reference << "\"; as a link: ";
        ctx.err << e.message() << '\n';
        return std::nullopt;
    }
}

// Returns the fallback unchecked when the option is absent. An empty result means the value was
// rejected and the message already printed, so the caller only has to exit. The lower bound is a
// parameter because 0 is valid for the controller port but not for the mixed port.
std::optional<int> portOption(CliContext& ctx, const ParsedArgs& args, const QString& option, int fallback,
                              int lowest)
{
    if (!args.has(option))
        return fallback;
    const std::optional<int> port = json_coerce::parseDecimal(args.value(option));
    if (!port || *port < lowest || *port > 65535) {
        ctx.err << "config: " << option << " expects a port number from " << lowest << " to 65535\n";
        return std::nullopt;
    }
    return port;
}

} // namespace

// Works in layers: parse the arguments, load the state, apply the options over it, then build the
// configuration from the result. Output is written only at the very end, so each failure leaves
// standard output empty and returns exitBadInput.
TARN_CLI_COMMAND(
    configCommand, "config", "Print the core configuration the client would write",
    "config [OPTIONS] [LINE]\n"
    "\n"
    "Prints the core configuration exactly as the client writes it before a start. LINE (a line\n"
    "id, or a share link or profile to import first; \"-\" reads standard input) becomes the active\n"
    "line with the bridge off. Without LINE the state's own selection is used.\n"
    "An unbuildable state (no enabled line, unknown scheme) prints the error and exits 2.\n"
    "\n"
    "Options:\n" TARN_CLI_STATE_OPTIONS_HELP
    "  --bridge ENTRY EXIT     two-hop bridge through ENTRY to EXIT (each an id or a link)\n"
    "  --mode rule|global      route mode (default: the state's)\n"
    "  --lan-share on|off      listen on all interfaces or on loopback (default: the state's)\n"
    "  --mixed-port N          local proxy port (default 7890)\n"
    "  --controller-port N     statistics controller port; 0 leaves it out (default 0)\n"
    "  --controller-secret S   its bearer secret (default: a fresh random one)")
{
    // The number is how many values follow the option. With 2, "--bridge A B" takes both
    // arguments, while "--bridge=A" is refused because the inline form works only for options with
    // one value.
    QHash<QString, int> arity{
        {QStringLiteral("--bridge"), 2},          {QStringLiteral("--mode"), 1},
        {QStringLiteral("--lan-share"), 1},       {QStringLiteral("--mixed-port"), 1},
        {QStringLiteral("--controller-port"), 1}, {QStringLiteral("--controller-secret"), 1}};
    // Must come before parseArgs, which rejects any option missing from this table.
    addStateOptions(arity);
    const ParsedArgs args = parseArgs(ctx.args, arity);
    if (!args.error.isEmpty() || args.positional.size() > 1) {
        ctx.err << "config: "
                << (args.error.isEmpty() ? QStringLiteral("expects at most one LINE") : args.error)
                << "\nRun \"tarnvale-cli config --help\" for the options.\n";
        return exitBadInput;
    }

    CliState state;
    if (auto error = loadState(args, state)) {
        ctx.err << "config: " << *error << '\n';
        return exitBadInput;
    }
    // Both ports are read before either is tested, so two bad values are reported in one run.
    const auto mixedPort = portOption(ctx, args, QStringLiteral("--mixed-port"), 7890, 1);
    const auto controllerPort = portOption(ctx, args, QStringLiteral("--controller-port"), 0, 0);
    if (!mixedPort || !controllerPort)
        return exitBadInput;

    if (args.has(QStringLiteral("--mode"))) {
        const QString mode = args.value(QStringLiteral("--mode"));
        if (mode != u"rule" && mode != u"global") {
            ctx.err << "config: --mode expects rule or global\n";
            return exitBadInput;
        }
        state.routeMode = mode;
    }
    if (args.has(QStringLiteral("--lan-share"))) {
        const QString value = args.value(QStringLiteral("--lan-share"));
        if (value != u"on" && value != u"off") {
            ctx.err << "config: --lan-share expects on or off\n";
            return exitBadInput;
        }
        state.bridge.lanShare = value == u"on";
    }
    // LINE is applied before --bridge. When both are given, the bridge is switched off here and on
    // again below, so the bridge wins while LINE stays the active line.
    if (!args.positional.isEmpty()) {
        const auto id = resolveLine(ctx, state, args.positional.first());
        if (!id)
            return exitBadInput;
        state.activeLineId = *id;
        state.bridge.enabled = false;
    }
    if (args.has(QStringLiteral("--bridge"))) {
        // Exactly two values are present, since parseArgs reports an error when fewer follow the
        // option.
        const QStringList ends = args.values(QStringLiteral("--bridge"));
        // The ends are resolved one after the other, and the bridge is changed only once both are
        // known. Each may be an id or a link, and a link is added to the state like a LINE.
        const auto entry = resolveLine(ctx, state, ends.at(0));
        if (!entry)
            return exitBadInput;
        const auto exit = resolveLine(ctx, state, ends.at(1));
        if (!exit)
            return exitBadInput;
        state.bridge.enabled = true;
        state.bridge.entryId = *entry;
        state.bridge.exitId = *exit;
    }

    // Without the option the secret differs from run to run, so pass a fixed one when a
    // configuration with a controller must be reproducible.
    const QString secret = args.has(QStringLiteral("--controller-secret"))
                               ? args.value(QStringLiteral("--controller-secret"))
                               : ProtocolEngine::newControllerSecret();
    try {
        // The text is built completely before anything is streamed, so an EngineError can't leave
        // half a configuration on the output.
        ctx.out << ProtocolEngine::buildSingBoxConfigJson(
                       state.configInputs(*mixedPort, *controllerPort, secret))
                << '\n';
        return exitOk;
    } catch (const EngineError& e) {
        ctx.err << e.message() << '\n';
        return exitBadInput;
    }
}
