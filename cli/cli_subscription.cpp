// subscription: add, list, refresh and remove the user's subscriptions, on the same store the client reads
// (a running client notices the change and reads it back).

#include <QCoroTask>

#include "cli/cli_commands.h"
#include "services/store/subscription_book.h"
#include "services/store/user_store.h"

using namespace tarnvale;
using namespace tarnvale::cli;

namespace {

#define TARN_SUBSCRIPTION_USAGE                                                                              \
    "subscription add [--name NAME] [--interval MINUTES] URL\n"                                              \
    "       tarnvale-cli subscription list\n"                                                                \
    "       tarnvale-cli subscription refresh NAME\n"                                                        \
    "       tarnvale-cli subscription remove NAME\n"                                                         \
    "       tarnvale-cli subscription interval NAME MINUTES\n"                                               \
    "\n"                                                                                                     \
    "URL must be HTTPS (plain HTTP only to this machine). add and refresh fetch\n"                           \
    "the lines at once; lines that cannot be honoured are skipped and counted. MINUTES: how\n"               \
    "often a running client refreshes it (0: only when asked).\n"                                            \
    "Secrets go to the system keychain; without one they are not saved, and the\n"                           \
    "subscription's lines get them back at its next refresh."

constexpr const char* usageText = TARN_SUBSCRIPTION_USAGE;

QCoro::Task<int> run(CliContext& ctx)
{
    const ParsedArgs args =
        parseArgs(ctx.args, {{QStringLiteral("--name"), 1}, {QStringLiteral("--interval"), 1}});
    const QString verb = args.positional.value(0);
    const qsizetype wanted = verb == u"list" ? 1 : (verb == u"interval" ? 3 : 2);
    bool intervalOk = true;
    const int interval = args.has(QStringLiteral("--interval"))
                             ? args.value(QStringLiteral("--interval")).toInt(&intervalOk)
                         : verb == u"interval" ? args.positional.value(2).toInt(&intervalOk)
                                               : 0;
    if (!args.error.isEmpty() || args.positional.size() != wanted ||
        !QStringList{QStringLiteral("add"), QStringLiteral("list"), QStringLiteral("refresh"),
                     QStringLiteral("remove")}
             .contains(verb) ||
        (args.has(QStringLiteral("--name")) && verb != u"add")) {
        ctx.err << "subscription: " << (args.error.isEmpty() ? QStringLiteral("bad arguments") : args.error)
                << "\nUsage: tarnvale-cli " << usageText << '\n';
        co_return exitBadInput;
    }
    UserStore store;
    UserStore::Loaded loaded = co_await store.load();
    if (!loaded.message.isEmpty())
        ctx.err << "subscription: " << loaded.message << '\n';
    UserData& data = loaded.data;

    if (verb == u"list") {
        for (const Subscription& s : std::as_const(data.subscriptions)) {
            ctx.out << s.name << '\t' << s.displayUrl() << '\t' << s.lineCount() << " lines";
            if (s.skipped > 0)
                ctx.out << " (" << s.skipped << " skipped)";
            ctx.out << '\t'
                    << (s.intervalMinutes > 0 ? QStringLiteral("every %1 min").arg(s.intervalMinutes)
                                              : QStringLiteral("manual"));
            for (const QString& extra : {s.usageText(), s.expireText(), s.updatedAt, s.lastError}) {
                if (!extra.isEmpty())
                    ctx.out << '\t' << extra;
            }
            ctx.out << '\n';
        }
        co_return exitOk;
    }

    const QString target = args.positional.at(1);
    if (verb == u"interval") {
        Subscription* subscription = data.subscription(target);
        if (!subscription) {
            ctx.err << "subscription: no subscription named " << target << '\n';
            co_return exitBadInput;
        }
        subscription->intervalMinutes = interval;
    } else if (verb == u"remove") {
        if (!SubscriptionBook::remove(data, target)) {
            ctx.err << "subscription: no subscription named " << target << '\n';
            co_return exitBadInput;
        }
    } else {
        // Awaited in plain statements: GCC 12 mishandles an awaited value inside a conditional expression.
        SubscriptionBook::Outcome outcome;
        if (verb == u"add")
            outcome = co_await SubscriptionBook::add(data, args.value(QStringLiteral("--name")), target);
        else
            outcome = co_await SubscriptionBook::refresh(data, target);
        if (!outcome.error.isEmpty()) {
            // A failed refresh still records its error; the lines stay as they were.
            if (verb == u"refresh")
                co_await store.save(data);
            ctx.err << "subscription: " << outcome.error << '\n';
            const bool callersFault =
                verb == u"add" && SubscriptionBook::checkAddress(QUrl(target.trimmed()));
            co_return callersFault || outcome.error.startsWith(QStringLiteral("没有名为")) ? exitBadInput
                                                                                           : exitFailure;
        }
        if (verb == u"add" && interval > 0 && !data.subscriptions.isEmpty())
            data.subscriptions.last().intervalMinutes = interval;
        ctx.out << outcome.summary() << '\n';
    }
    if (const auto problem = co_await store.save(data)) {
        ctx.err << "subscription: " << *problem << '\n';
        co_return exitFailure;
    }
    if (const QString notice = store.takeVaultNotice(); !notice.isEmpty())
        ctx.err << "subscription: " << notice << '\n';
    co_return exitOk;
}

} // namespace

TARN_CLI_COMMAND(subscriptionCommand, "subscription", "Add, list, refresh or remove subscriptions",
                 TARN_SUBSCRIPTION_USAGE)
{
    return QCoro::waitFor(run(ctx));
}
