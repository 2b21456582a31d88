// Connect time of TunnelSupervisor::start against the floor measured in the same run: the bare core with
// the same configuration — its own "check", then "run" until its port accepts, then one probe through
// it. Both sides use the real core and a loopback probe endpoint; the ratio is the median of the
// supervisor's rounds over the median of the floor's (1.0 = no overhead of our own).
//   connect_bench [--rounds N] [--core PATH]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include "../tests/integration/sync_wait.h"
#include "core/http_client.h"
#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

// Answers every request with 204 at once.
class ProbeEndpoint : public QTcpServer
{
public:
    ProbeEndpoint()
    {
        // One newConnection signal can stand for several queued sockets, so the loop drains the
        // queue until nextPendingConnection returns null. The handlers run only while this
        // thread's event loop turns.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write(
                        "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    // Closing waits until the queued reply has been written, so the 204 is not cut
                    // off.
                    socket->disconnectFromHost();
                });
                // Without this each finished socket would stay a child of the server until the
                // bench ends.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
};

// The probe inbound only when the supervisor asks for one (the floor probes the mixed port itself).
QString configFor(int mixedPort, int controllerPort, const QString& secret, int probePort = 0)
{
    // The fragment carries its own leading comma, so an empty string leaves a valid array with one
    // inbound.
    const QString probe =
        probePort > 0
            ? QStringLiteral(R"(,{"type":"mixed","tag":"probe-in","listen":"127.0.0.1","listen_port":%1})")
                  .arg(probePort)
            : QString();
    // Placeholders are filled by number, not by position: %1 is the mixed port and %2 the
    // controller port, although %4 stands before %2 in the text. The last arg call fills %3 and %4
    // in one pass, so a percent sign in the secret is not taken for a placeholder.
    return QStringLiteral(
               R"({"log":{"level":"info"},)"
               R"("inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":%1}%4],)"
               R"("outbounds":[{"type":"direct","tag":"direct"}],"route":{"final":"direct"},)"
               R"("experimental":{"clash_api":{"external_controller":"127.0.0.1:%2","secret":"%3"}}})")
        .arg(mixedPort)
        .arg(controllerPort)
        .arg(secret, probe);
}

// Binds port 0 so that the system picks a number, then releases it when the server is destroyed on
// return, leaving it for the core to bind. Nothing reserves the number afterwards, so two calls
// may return the same one.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The URL is taken by value because the coroutine frame must own it across the suspension. Any
// status but 204, and any HttpError, counts as a failed probe.
QCoro::Task<bool> probeThrough(int port, QString url)
{
    HttpClient client(
        {.proxyRule = QStringLiteral("PROXY 127.0.0.1:%1").arg(port), .connectTimeoutMs = 5500});
    HttpRequest request;
    request.url = QUrl(url);
    request.responseTimeoutMs = 6000;
    try {
        const HttpResponse response = co_await client.send(std::move(request));
        co_return response.status == 204;
    } catch (const HttpError&) {
        co_return false;
    }
}

// The floor: what the core itself needs to become usable, with no supervision around it.
double floorRound(const QString& core, const QString& probeUrl)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("singbox.json"));
    const int mixed = freePort();
    // Both ports go into one configuration, so draw again until they differ.
    int controller = freePort();
    while (controller == mixed)
        controller = freePort();
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(configFor(mixed, controller, QStringLiteral("bench")).toUtf8());
    file.close();

    // Started after the ports are drawn and the file is written, so neither counts towards the
    // floor.
    QElapsedTimer timer;
    timer.start();
    QProcess check;
    check.start(core, {QStringLiteral("check"), QStringLiteral("-c"), path});
    if (!check.waitForFinished(30000) || check.exitCode() != 0)
        return -1;
    QProcess run;
    // The output is discarded because nothing here reads it: a pipe could fill up and stall the
    // core.
    run.setStandardOutputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());
    run.start(core, {QStringLiteral("run"), QStringLiteral("-c"), path});
    bool up = false;
    // The 5000 ms run from the start of "check", not of "run": a check of 1200 ms leaves 3800 ms
    // for the port to open.
    while (!up && timer.elapsed() < 5000 && run.state() != QProcess::NotRunning) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(mixed));
        up = socket.waitForConnected(50);
        // A refused connection fails at once, so the short sleep keeps the loop from spinning
        // while adding little to the measured time.
        if (!up)
            QThread::msleep(2);
    }
    const bool probed = up && syncWait(probeThrough(mixed, probeUrl));
    // Read before the core is terminated, so shutdown is not part of the figure.
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    run.terminate();
    if (!run.waitForFinished(2000))
        run.kill();
    run.waitForFinished(1000);
    return probed ? elapsed : -1;
}

// Times one start in milliseconds, or returns -1 if it failed. The same supervisor serves every
// round, so it is stopped after each one, outside the measured time.
double supervisorRound(TunnelSupervisor& supervisor)
{
    QElapsedTimer timer;
    timer.start();
    const TunnelStartResult result =
        syncWait(supervisor.start([](int m, int c, const QString& s, int p) { return configFor(m, c, s, p); },
                                  false, QStringLiteral("127.0.0.1"), {}, {}, QString(), 0));
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    syncWait(supervisor.stop());
    if (!result.ok)
        std::fprintf(stderr, "start failed: %s\n", qPrintable(result.message));
    return result.ok ? elapsed : -1;
}

// Sorts its own copy, so the caller's order is kept. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives index 2, which is 3.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOptions(
        {{"rounds", "Measured rounds of each side (default 15).", "n", "15"},
         {"core", "The core program (default: the build's core, then sing-box on the search path).",
          "path"}});
    args.process(app);

    QString core = args.value("core");
    // An explicit --core wins and is not replaced by a fallback: if it is not executable, the
    // check below ends the run with code 2.
    if (core.isEmpty())
        core = QFileInfo(QStringLiteral(TARN_SING_BOX)).isExecutable()
                   ? QStringLiteral(TARN_SING_BOX)
                   : QStandardPaths::findExecutable("sing-box");
    if (core.isEmpty() || !QFileInfo(core).isExecutable()) {
        std::fprintf(stderr, "connect_bench: no sing-box found (pass --core)\n");
        return 2;
    }
    // Text that is not a number converts to 0, so "abc" and "-3" both give one round, and the
    // lists below are never empty when the medians are taken.
    const int rounds = std::max(1, args.value("rounds").toInt());

    ProbeEndpoint probe;
    const QString probeUrl = QStringLiteral("http://127.0.0.1:%1/generate_204").arg(probe.serverPort());
    DeploymentSettings settings;
    // Both settings get the floor's own URL, so either probe reaches the same endpoint.
    settings.probeHttpsUrl = probeUrl;
    settings.probeHttpUrl = probeUrl;
    DeploymentSettings::setCurrent(settings);

    TunnelSeams seams;
    // The supervisor finds the core by name in a folder: give it one that holds exactly this core.
    QTemporaryDir coreDir;
    // The target must be absolute, since a relative one would be resolved from the temporary
    // folder.
    QFile::link(QFileInfo(core).absoluteFilePath(), coreDir.filePath(QStringLiteral("sing-box")));
    seams.executableDir = coreDir.path();
    seams.searchPath = QStringList{};
    seams.proxyJournalPath = coreDir.filePath(QStringLiteral("proxy_journal.json"));
    seams.systemProxy = std::make_shared<NoSystemProxy>();
    TunnelSupervisor supervisor(seams);

    // One warm-up of each side (page cache, first process start), then alternating rounds.
    floorRound(core, probeUrl);
    // Warm-up results are dropped, and a failure here does not end the run.
    supervisorRound(supervisor);
    QList<double> floors, starts;
    // Alternating spreads a drift in the machine's load over both sides.
    for (int i = 0; i < rounds; ++i) {
        const double f = floorRound(core, probeUrl);
        const double s = supervisorRound(supervisor);
        // One failed side ends the bench, so no -1 enters the lists and both keep the same length.
        if (f < 0 || s < 0) {
            std::fprintf(stderr, "connect_bench: round %d failed (floor %.1f, start %.1f)\n", i, f, s);
            return 1;
        }
        floors.append(f);
        starts.append(s);
    }
    const double floorMs = median(floors);
    const double startMs = median(starts);
    std::printf(
        "connect floor (check + run until the port accepts + one probe): median %.1f ms, best %.1f ms\n",
        floorMs, *std::min_element(floors.begin(), floors.end()));
    std::printf(
        "connect through TunnelSupervisor::start:                      median %.1f ms, best %.1f ms\n",
        startMs, *std::min_element(starts.begin(), starts.end()));
    // This divides the medians rather than taking the median of per-round ratios: 130 ms over 100
    // ms prints 1.30.
    std::printf("connect ratio (start / floor, %d rounds each): %.2f\n", rounds, startMs / floorMs);
    return 0;
}
