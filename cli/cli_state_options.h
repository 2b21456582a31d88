#pragma once
// The options every state-reading command shares: --lines FILE and --state FILE.

#include "cli/cli_commands.h"
#include "cli/cli_state.h"

namespace tarnvale::cli {

// Option lines for a command's usage text (a literal, so usages can be concatenated with it).
// clang-format off
#define TARN_CLI_STATE_OPTIONS_HELP \
    "  --lines FILE            replace the built-in lines with a JSON array of lines as sent by the backend\n" \
    "  --state FILE            apply a JSON object shaped like the backend's bootstrap payload (\"ok\": true,\n" \
    "                          \"user\", \"lines\", \"bridge\", \"routingRules\", optional \"activeLineId\") the way\n" \
    "                          the client applies one\n"
// clang-format on

inline void addStateOptions(QHash<QString, int>& arity)
{
    arity.insert(QStringLiteral("--lines"), 1);
    arity.insert(QStringLiteral("--state"), 1);
}

// The built-in state with the files of the options applied (state first, then lines); the error otherwise.
inline std::optional<QString> loadState(const ParsedArgs& args, CliState& state)
{
    state = CliState::builtin();
    if (args.has(QStringLiteral("--state"))) {
        if (auto error = state.loadStateFile(args.value(QStringLiteral("--state"))))
            return error;
    }
    if (args.has(QStringLiteral("--lines"))) {
        if (auto error = state.loadLinesFile(args.value(QStringLiteral("--lines"))))
            return error;
    }
    return std::nullopt;
}

} // namespace tarnvale::cli
