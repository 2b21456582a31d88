// sha256: the digest of a file through the client's own SHA-256, to compare with other tools.

#include <QFile>

#include <array>

#include "cli/cli_commands.h"
#include "services/updater/tarn_sha256.h"

using namespace tarnvale;
using namespace tarnvale::cli;

TARN_CLI_COMMAND(sha256Command, "sha256", "Print the SHA-256 digest of a file",
                 "sha256 FILE\n"
                 "\n"
                 "Prints the 64 lowercase hexadecimal digits of FILE's SHA-256 digest, computed as the\n"
                 "updater verifies packages (read in chunks, never held whole).")
{
    const ParsedArgs args = parseArgs(ctx.args, {});
    if (!args.error.isEmpty() || args.positional.size() != 1) {
        ctx.err << "sha256: " << (args.error.isEmpty() ? QStringLiteral("expects one FILE") : args.error)
                << "\nUsage: tarnvale-cli sha256 FILE\n";
        return exitBadInput;
    }
    QFile file(args.positional.first());
    if (!file.open(QIODevice::ReadOnly)) {
        ctx.err << "sha256: " << file.fileName() << ": " << file.errorString() << '\n';
        return exitBadInput;
    }
    TarnSha256 hasher;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
        if (n < 0) {
            ctx.err << "sha256: " << file.fileName() << ": " << file.errorString() << '\n';
            return exitFailure;
        }
        if (n == 0)
            break;
        hasher.add(buffer.data(), std::size_t(n));
    }
    ctx.out << hasher.closeHex() << '\n';
    return exitOk;
}
