// connect: brings the tunnel up through the controller, as the connect button does, and keeps it up
// (watchdog included) until SIGINT or SIGTERM; then disconnects, which also restores the system proxy.

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include "cli/cli_commands.h"
#include "cli/cli_state_options.h"
#include "core/log_ring.h"
#include "core/protocol_engine.h"
#include "services/controller/tarn_controller.h"

using namespace tarnvale;
using namespace tarnvale::cli;

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void requestStop(int)
{
    g_stopRequested = 1;
}

// Installs the stop handlers for the life of one command and puts the previous ones back afterwards.
class StopSignals
{
public:
    StopSignals()
    {
        g_stopRequested = 0;
        m_previousInt = std::signal(SIGINT, requestStop);
        m_previousTerm = std::signal(SIGTERM, requestStop);
    }
    ~StopSignals()
    {
        std::signal(SIGINT, m_previousInt);
        std::signal(SIGTERM, m_previousTerm);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void (*m_previousInt)(int);
    void (*m_previousTerm)(int);
};

bool hasLine(const QList<VpnLine>& lines, const QString& id)
{
    return std::any_of(lines.cbegin(), lines.cend(), [&id](const VpnLine& line) { return line.id == id; });
}

} // namespace

TARN_CLI_COMMAND(
    connectCommand, "connect", "Connect and stay connected until interrupted",
    "connect [OPTIONS]\n"
    "\n"
    "Connects as the client's connect button does and keeps the tunnel up, keep-alive included,\n"
    "printing every status message and one rate line per second, until SIGINT or SIGTERM; then\n"
    "disconnects (the system proxy is put back) and exits 0. A refused or failed connect prints the\n"
    "reason and exits 2.\n"
    "\n"
    "Options:\n" TARN_CLI_STATE_OPTIONS_HELP
    "  --link TEXT   import a share link or profile (\"-\" reads standard input) and connect through\n"
    "                that line alone, the bridge off\n"
    "  --line ID     connect through this line of the state\n"
    "  --bridge ENTRY,EXIT  connect through the bridge of these two line ids; \"link\" names the line\n"
    "                of --link\n"
    "  --ovpn-auth FILE  user name (first line) and password (second line) for an OpenVPN profile\n"
    "                with auth-user-pass; kept off the command line\n"
    "  --tun         TUN mode: the whole machine's traffic through the tunnel (needs CAP_NET_ADMIN);\n"
    "                the local proxy port stays\n"
    "  --log-level LEVEL  print the log's entries of this level and above (debug, info, warn, error)\n"
    "                to standard error, one \"time [level] source: text\" line each, secrets masked")
{
    QHash<QString, int> arity{{QStringLiteral("--link"), 1},     {QStringLiteral("--line"), 1},
                              {QStringLiteral("--bridge"), 1},   {QStringLiteral("--ovpn-auth"), 1},
                              {QStringLiteral("--tun"), 0},

                              {QStringLiteral("--log-level"), 1}};
    addStateOptions(arity);
    const ParsedArgs args = parseArgs(ctx.args, arity);
    if (!args.error.isEmpty() || !args.positional.isEmpty()) {
        ctx.err << "connect: " << (args.error.isEmpty() ? QStringLiteral("takes no arguments") : args.error)
                << "\nUsage: tarnvale-cli connect [OPTIONS]\n";
        return exitBadInput;
    }
    if (args.has(QStringLiteral("--link")) && args.has(QStringLiteral("--line"))) {
        ctx.err << "connect: --link and --line both name the line; give one\n";
        return exitBadInput;
    }
    std::optional<LogLevel> logLevel;
    if (args.has(QStringLiteral("--log-level"))) {
        logLevel = parseLogLevel(args.value(QStringLiteral("--log-level")));
        if (!logLevel) {
            ctx.err << "connect: --log-level expects debug, info, warn or error\n";
            return exitBadInput;
        }
    }
    CliState state;
    if (auto error = loadState(args, state)) {
        ctx.err << "connect: " << *error << '\n';
        return exitBadInput;
    }

    TarnController controller;
    // Dropped before the stream it writes to.
    QObject logGuard;
    const auto forwardAgain = qScopeGuard([] { setOwnMessagesForwarded(true); });
    if (logLevel) {
        setOwnMessagesForwarded(false);
        QObject::connect(
            &LogRing::global(), &LogRing::entryAdded, &logGuard, [&ctx, logLevel](const LogEntry& e) {
                if (int(e.level) < int(*logLevel))
                    return;
                ctx.err << e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) << " ["
                        << logLevelName(e.level) << "] " << e.source << ": " << e.text << Qt::endl;
            });
    }
    controller.loadConfigState(state.configInputs(0, 0, {}));
    controller.setCoreDebugLog(logLevel == LogLevel::debug);

    QString linkId;
    if (args.has(QStringLiteral("--link"))) {
        const QString reference = args.value(QStringLiteral("--link"));
        const QString text = reference == u"-" ? ctx.readStdin() : reference;
        if (auto error = controller.importLine(text, {})) {
            ctx.err << "connect: " << *error << '\n';
            return exitBadInput;
        }
        linkId = controller.lines().first().id;
        controller.setBridgeEnabled(false);
        controller.selectLine(linkId);
    }
    if (args.has(QStringLiteral("--line"))) {
        const QString id = args.value(QStringLiteral("--line"));
        if (!hasLine(controller.lines(), id)) {
            ctx.err << "connect: no line with id \"" << id << "\"\n";
            return exitBadInput;
        }
        controller.setBridgeEnabled(false);
        controller.selectLine(id);
    }
    if (args.has(QStringLiteral("--ovpn-auth"))) {
        QFile file(args.value(QStringLiteral("--ovpn-auth")));
        const QStringList lines =
            file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n') : QStringList();
        const QString id = linkId.isEmpty() ? controller.activeLineId() : linkId;
        if (lines.size() < 2 || lines.at(0).trimmed().isEmpty() ||
            !controller.setOvpnCredentials(id, lines.at(0).trimmed(), lines.at(1).trimmed())) {
            ctx.err << "connect: --ovpn-auth needs a readable file with a user and a password line, and an "
                       "OpenVPN line\n";
            return exitBadInput;
        }
    }
    if (args.has(QStringLiteral("--tun")))
        controller.setTunMode(true);
    std::optional<std::pair<QString, QString>> bridgePair;
    if (args.has(QStringLiteral("--bridge"))) {
        QStringList ids = args.value(QStringLiteral("--bridge")).split(u',');
        for (QString& id : ids) {
            id = id.trimmed();
            if (id == u"link" && !linkId.isEmpty())
                id = linkId;
        }
        if (ids.size() != 2 || !hasLine(controller.lines(), ids.at(0)) ||
            !hasLine(controller.lines(), ids.at(1))) {
            ctx.err << "connect: --bridge expects two line ids of the state, ENTRY,EXIT\n";
            return exitBadInput;
        }
        bridgePair = std::make_pair(ids.at(0), ids.at(1));
    }

    StopSignals stopSignals;
    QString shownMessage;
    auto showMessage = [&] {
        if (controller.lastMessage() == shownMessage || controller.lastMessage().isEmpty())
            return;
        shownMessage = controller.lastMessage();
        ctx.out << shownMessage << Qt::endl;
    };
    // Dropped before showMessage goes out of scope.
    QObject messageGuard;
    QObject::connect(&controller, &TarnController::changed, &messageGuard, showMessage);

    std::optional<QString> refusal;
    if (bridgePair) {
        refusal = QCoro::waitFor(controller.applyBridge(bridgePair->first, bridgePair->second));
    } else if (!QCoro::waitFor(controller.connect())) {
        refusal = controller.lastMessage();
    }
    if (refusal) {
        // A failed start leaves nothing running and the system proxy as it was.
        ctx.err << "connect: " << *refusal << '\n';
        return exitBadInput;
    }
    ctx.out << "local proxy 127.0.0.1:" << controller.localPort() << Qt::endl;

    QEventLoop loop;
    QTimer rates;
    rates.setInterval(1000);
    QObject::connect(&rates, &QTimer::timeout, &loop, [&] {
        ctx.out << "rate down " << TarnController::formatRate(controller.downRate()) << " · up "
                << TarnController::formatRate(controller.upRate()) << " · "
                << (controller.state() == TunnelState::connected ? "connected" : "recovering") << Qt::endl;
    });
    // Signal handlers may only set a flag; the loop looks at it often enough to feel immediate.
    QTimer stopWatch;
    stopWatch.setInterval(100);
    QObject::connect(&stopWatch, &QTimer::timeout, &loop, [&] {
        if (g_stopRequested)
            loop.quit();
    });
    rates.start();
    stopWatch.start();
    loop.exec();
    rates.stop();
    stopWatch.stop();

    QCoro::waitFor(controller.disconnect());
    showMessage();
    return exitOk;
}
