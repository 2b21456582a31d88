// parse-link: what importing a share link or an OpenVPN profile would add to the line list.

#include "cli/cli_commands.h"
#include "core/link_text.h"
#include "core/protocol_engine.h"

using namespace tarnvale;
using namespace tarnvale::cli;

TARN_CLI_COMMAND(
    parseLinkCommand, "parse-link", "Import a share link or OpenVPN profile and print the line",
    "parse-link [--name NAME] TEXT\n"
    "\n"
    "Prints the imported line as one JSON object (keys id ... params). The credential and the\n"
    "profile text are shown masked. TEXT \"-\" reads standard input (profiles span several lines).\n"
    "A text of several links (one per line, or a base64 blob of them) prints a JSON array.\n"
    "A rejected input prints its message on standard error and exits 2.\n"
    "\n"
    "Options:\n"
    "  --name NAME  name of the new line (default: the link's fragment, or host:port)")
{
    const ParsedArgs args = parseArgs(ctx.args, {{QStringLiteral("--name"), 1}});
    if (!args.error.isEmpty() || args.positional.size() != 1) {
        ctx.err << "parse-link: " << (args.error.isEmpty() ? QStringLiteral("expects one TEXT") : args.error)
                << "\nUsage: tarnvale-cli parse-link [--name NAME] TEXT\n";
        return exitBadInput;
    }
    const QString text = args.positional.first() == u"-" ? ctx.readStdin() : args.positional.first();
    const QStringList items = splitLinkText(text);
    ordered_json printed = ordered_json::array();
    for (qsizetype i = 0; i < qMax<qsizetype>(items.size(), 1); ++i) {
        try {
            const VpnLine line = ProtocolEngine::parseInput(items.isEmpty() ? text : items.at(i),
                                                            args.value(QStringLiteral("--name")));
            ordered_json json = line.toJson();
            // The display form only: a terminal, a log or a pasted bug report must not carry the credential.
            json["secret"] = ProtocolEngine::maskSecret(line.secret).toStdString();
            if (!line.ovpnContent.isEmpty())
                json["ovpnContent"] = ProtocolEngine::maskSecret(line.ovpnContent).toStdString();
            printed.push_back(std::move(json));
        } catch (const FormatError& e) {
            if (items.size() > 1) {
                const QString label = ProtocolEngine::linkLabel(items.at(i));
                ctx.err << "link " << (i + 1) << (label.isEmpty() ? QString() : u' ' + label) << ": ";
            }
            ctx.err << e.message() << '\n';
            return exitBadInput;
        }
    }
    const ordered_json& out = printed.size() == 1 ? printed.front() : printed;
    ctx.out << QString::fromStdString(out.dump(2, ' ', false, ordered_json::error_handler_t::replace))
            << '\n';
    return exitOk;
}
