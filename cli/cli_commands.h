#pragma once
// The command table of tarnvale-cli. Each command lives in its own cli/cli_<name>.cpp and registers itself
// with TARN_CLI_COMMAND; main.cpp only dispatches, so adding a command never touches it.
//
//     TARN_CLI_COMMAND(routeTest, "route-test", "Where a domain or address is routed",
//                      "route-test [--state FILE] TARGET")
//     {
//         ... ctx.out << ...; return tarnvale::cli::exitOk;
//     }
//
// A command runs inside a QCoreApplication; an asynchronous one awaits its task with QCoro::waitFor and
// bounds every wait itself. "--help" after a command name prints its usage without running it.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>
#include <vector>

namespace tarnvale::cli {

// Exit codes of every command (printed by --help).
inline constexpr int exitOk = 0;
inline constexpr int exitFailure = 1;  // anything that is not the caller's fault
inline constexpr int exitBadInput = 2; // bad arguments, unreadable or rejected input

struct CliContext
{
    QStringList args; // the arguments after the command name
    QTextStream& out;
    QTextStream& err;
    // Everything on standard input (read once, on demand).
    std::function<QString()> readStdin;
};

struct Command
{
    QString name;
    QString summary; // one line for the command list
    QString usage;   // synopsis and option list, printed by "<command> --help"
    std::function<int(CliContext&)> run;
};

// Commands in registration order. Registration happens during static initialisation, before main.
inline std::vector<Command>& commandTable()
{
    static std::vector<Command> table;
    return table;
}

inline bool registerCommand(Command command)
{
    commandTable().push_back(std::move(command));
    return true;
}

// Options of one command: each known option takes a fixed number of values; "-" is a positional, "--"
// ends the options. Unknown options are errors.
struct ParsedArgs
{
    QHash<QString, QStringList> options;
    QStringList positional;
    QString error; // empty when the arguments were understood

    [[nodiscard]] bool has(const QString& option) const { return options.contains(option); }
    [[nodiscard]] QString value(const QString& option) const
    {
        const QStringList values = options.value(option);
        return values.isEmpty() ? QString() : values.first();
    }
    [[nodiscard]] QStringList values(const QString& option) const { return options.value(option); }
};

inline ParsedArgs parseArgs(const QStringList& args, const QHash<QString, int>& arity)
{
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (optionsEnded || arg == u"-" || !arg.startsWith(u'-')) {
            parsed.positional.append(arg);
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        QString name = arg;
        std::optional<QString> inlineValue;
        if (const qsizetype eq = arg.indexOf(u'='); eq > 0) {
            name = arg.left(eq);
            inlineValue = arg.mid(eq + 1);
        }
        if (!arity.contains(name)) {
            parsed.error = QStringLiteral("unknown option %1").arg(name);
            return parsed;
        }
        const int count = arity.value(name);
        QStringList values;
        if (inlineValue) {
            if (count != 1) {
                parsed.error = QStringLiteral("option %1 takes %2 values").arg(name).arg(count);
                return parsed;
            }
            values.append(*inlineValue);
        } else {
            if (i + count >= args.size()) {
                parsed.error = QStringLiteral("option %1 needs %2 value(s)").arg(name).arg(count);
                return parsed;
            }
            for (int k = 0; k < count; ++k)
                values.append(args.at(++i));
        }
        parsed.options.insert(name, values);
    }
    return parsed;
}

} // namespace tarnvale::cli

#define TARN_CLI_CONCAT_(a, b) a##b
#define TARN_CLI_CONCAT(a, b) TARN_CLI_CONCAT_(a, b)

// Defines and registers one command; the braces that follow are its body, with `ctx` the CliContext.
#define TARN_CLI_COMMAND(function, name, summary, usage)                                                     \
    static int function(tarnvale::cli::CliContext& ctx);                                                     \
    [[maybe_unused]] static const bool TARN_CLI_CONCAT(function, Registered) =                               \
        tarnvale::cli::registerCommand(                                                                      \
            {QStringLiteral(name), QStringLiteral(summary), QStringLiteral(usage), &function});              \
    static int function(tarnvale::cli::CliContext& ctx)
