// tarnvale-cli: finds the command named by the first argument and runs it. Commands register themselves
// (cli_commands.h); this file knows none of them.

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>

#include "cli/cli_commands.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;
using namespace tarnvale::cli;

namespace {

const Command* findCommand(const QString& name)
{
    const auto& table = commandTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const Command& command) { return command.name == name; });
    return it == table.end() ? nullptr : &*it;
}

void printHelp(QTextStream& out)
{
    out << "Usage: tarnvale-cli [--deployment FILE] COMMAND [OPTIONS] [ARGUMENTS]\n\n"
        << "Commands:\n";
    std::vector<Command> sorted = commandTable();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
    qsizetype width = 0;
    for (const Command& command : sorted)
        width = std::max(width, command.name.size());
    for (const Command& command : sorted)
        out << "  " << command.name.leftJustified(width + 2) << command.summary << '\n';
    out << "\n"
        << "Run \"tarnvale-cli COMMAND --help\" for the options of one command.\n\n"
        << "Options:\n"
        << "  --deployment FILE  deployment settings to read (default: TARNVALE_DEPLOYMENT, else\n"
        << "                     tarnvale.json beside the program)\n\n"
        << "Exit codes:\n"
        << "  " << exitOk << "  success\n"
        << "  " << exitFailure
        << "  failure that is not the caller's fault (a program, file or network error)\n"
        << "  " << exitBadInput << "  bad input: unknown command or option, unreadable or rejected input\n";
}

// Removes "--deployment FILE" / "--deployment=FILE" before the command sees its arguments; the settings
// loader reads it from the full list.
QStringList withoutDeploymentOption(QStringList args)
{
    for (qsizetype i = 0; i < args.size();) {
        if (args.at(i) == u"--deployment") {
            args.remove(i, std::min<qsizetype>(2, args.size() - i));
        } else if (args.at(i).startsWith(u"--deployment=")) {
            args.removeAt(i);
        } else {
            ++i;
        }
    }
    return args;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnvale-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARN_VERSION));

    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList all = QCoreApplication::arguments();
    // A settings problem is reported by the loader; commands still run with what could be read.
    DeploymentSettings::initialise(all, QCoreApplication::applicationDirPath());

    QStringList args = withoutDeploymentOption(all.mid(1));
    if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h" || args.first() == u"help") {
        printHelp(args.isEmpty() ? err : out);
        return args.isEmpty() ? exitBadInput : exitOk;
    }
    if (args.first() == u"--version") {
        out << "tarnvale-cli " << TARN_VERSION << '\n';
        return exitOk;
    }

    const Command* command = findCommand(args.first());
    if (!command) {
        err << "tarnvale-cli: unknown command \"" << args.first() << "\"\n\n";
        printHelp(err);
        return exitBadInput;
    }
    args.removeFirst();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << "Usage: tarnvale-cli " << command->usage << '\n';
        return exitOk;
    }

    std::optional<QString> stdinText;
    CliContext ctx{args, out, err, [&stdinText]() {
                       if (!stdinText) {
                           QFile input;
                           stdinText = input.open(stdin, QIODevice::ReadOnly)
                                           ? QString::fromUtf8(input.readAll())
                                           : QString();
                       }
                       return *stdinText;
                   }};
    try {
        const int code = command->run(ctx);
        out.flush();
        err.flush();
        return code;
    } catch (const std::exception& e) {
        out.flush();
        err << "tarnvale-cli " << command->name << ": " << e.what() << '\n';
        return exitFailure;
    }
}
