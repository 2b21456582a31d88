// ui_bench: start-up to first frame, resident memory and CPU time of the client's window against an empty
// Qt Quick window of the same size, each measured in a fresh child process of this program, side by side.
//
//   ui_bench [--seconds N] [--deployment FILE] [--connect]
// With --connect (and a deployment whose backend and lines answer), the client connects before its CPU
// time is measured, so the traffic stream runs during the window. The client's window opens once its
// start-up update check is over.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sys/resource.h>

#include "main/app_module.h"
#include "services/controller/tarn_controller.h"

namespace {

constexpr int windowWidth = 1180;
constexpr int windowHeight = 760;

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 + usage.ru_stime.tv_sec * 1000.0 +
           usage.ru_stime.tv_usec / 1000.0;
}

// ----- child side -----

// Connected through a stand-in core that streams traffic samples as fast as the client takes them: the
// resident memory after the first minute's worth of samples (60) against after an hour's worth (3600).
QCoro::Task<> runHour(tarnvale::TarnController* c)
{
    // Any line with credentials will do: the stand-in core dials nothing.
    if (const auto error =
            c->importLine(QStringLiteral("trojan://bench-secret@127.0.0.1:9?security=tls#bench"),
                          QStringLiteral("bench"))) {
        std::printf("ERROR import failed: %s\n", qPrintable(*error));
        std::fflush(stdout);
        QCoreApplication::exit(3);
        co_return;
    }
    c->setBridgeEnabled(false);
    if (!co_await c->connectToLine(c->lines().first().id)) {
        std::printf("ERROR connect failed: %s\n", qPrintable(c->lastMessage()));
        std::fflush(stdout);
        QCoreApplication::exit(3);
        co_return;
    }
    // Counted outside the coroutine frame: the connection outlives no part of this function.
    struct Count
    {
        int samples = 0;
        qint64 last = 0;
        long minuteRss = -1;
    };
    auto count = std::make_shared<Count>();
    count->last = c->downRate();
    const auto link = QObject::connect(c, &tarnvale::TarnController::ratesChanged, [c, count] {
        if (c->downRate() == count->last)
            return;
        count->last = c->downRate();
        // The first minute at the real pace also holds the one-off work of the start: the first update
        // check, 3 s after start. At this pace 60 samples pass long before it, so the mark waits for it.
        const bool startDone = (!c->updateKickoffTimer() || !c->updateKickoffTimer()->isActive()) &&
                               c->updateStage() != tarnvale::UpdateStage::checking;
        if (++count->samples >= 60 && count->minuteRss < 0 && startDone)
            count->minuteRss = residentKb();
    });
    QTimer tick;
    for (int waited = 0; count->samples < 3600 && waited < 300000; waited += 50) {
        tick.start(50);
        co_await tick;
    }
    QObject::disconnect(link);
    const int samples = count->samples;
    std::printf("HOUR samples=%d minute_rss_kb=%ld hour_rss_kb=%ld\n", samples, count->minuteRss,
                residentKb());
    std::fflush(stdout);
    co_await c->disconnect();
    QCoreApplication::exit(samples >= 3600 ? 0 : 5);
}

int runChild(const QString& kind, int seconds, const QStringList& clientArgs, bool connect, bool hour)
{
    int argc = 1;
    char name[] = "ui_bench";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    // The client starts as the program does: the module is prepared before its window is made.
    std::optional<tarnvale::AppModulePreparation> prepared;
    if (kind == QLatin1String("client"))
        prepared.emplace();
    QQuickView view;
    view.resize(windowWidth, windowHeight);
    std::unique_ptr<tarnvale::TarnController> controller;
    const bool client = kind == QLatin1String("client");
    bool framed = false;
    bool screenShown = false;
    // Connected before the window gets its content, so the frame is marked before anything else hears of
    // it: work that the content starts on its first frame comes after the frame and is not counted in it.
    QObject::connect(&view, &QQuickView::frameSwapped, &app, [&] {
        // The client's first frame is its shell; the first frame with the selected screen in it follows.
        if (framed && !screenShown && client && view.rootObject()) {
            const auto* page = view.rootObject()->property("page").value<QObject*>();
            if (page && page->property("status").toInt() == 1 /* Loader.Ready */) {
                screenShown = true;
                std::printf("SCREEN rss_kb=%ld\n", residentKb());
                std::fflush(stdout);
            }
        }
        if (framed)
            return;
        framed = true;
        std::printf("FRAME rss_kb=%ld\n", residentKb());
        std::fflush(stdout);
        if (hour && controller) {
            runHour(controller.get());
            return;
        }
        if (seconds <= 0) {
            // The client waits (bounded) for its screen to be drawn too; the empty window is done.
            auto poll = std::make_shared<QTimer>();
            poll->setInterval(10);
            QObject::connect(poll.get(), &QTimer::timeout, &app, [&, poll, waited = 0]() mutable {
                if (!client || screenShown || (waited += 10) > 10000) {
                    poll->stop();
                    QCoreApplication::exit(0);
                }
            });
            poll->start();
            return;
        }
        [](tarnvale::TarnController* c, bool wantConnect, int seconds, const bool* shown) -> QCoro::Task<> {
            if (c && wantConnect) {
                // The start-up sign-in runs in the background once the user's own stored sign-in has been
                // checked (a sync asked for before that only waits for it); connect with the lines it brings.
                QTimer pause;
                for (int waited = 0; c->storedSignInPending() && waited < 15000; waited += 20) {
                    pause.start(20);
                    co_await pause;
                }
                co_await c->trySyncFromServer();
                const bool ok = co_await c->connect();
                if (!ok) {
                    std::printf("ERROR connect failed: %s\n", qPrintable(c->lastMessage()));
                    std::fflush(stdout);
                    QCoreApplication::exit(3);
                    co_return;
                }
            }
            if (c) {
                // Idle begins once start-up's own one-off work is over: the first screen, built after the
                // shell's first frame, and the update check that start-up schedules a few seconds in (its
                // first HTTPS request loads the TLS library, tens of milliseconds that no idle minute pays
                // again). Bounded like every wait here.
                QTimer pause;
                const auto checking = [c] {
                    const QTimer* kickoff = c->updateKickoffTimer();
                    return (kickoff && kickoff->isActive()) ||
                           c->updateStage() == tarnvale::UpdateStage::checking;
                };
                for (int waited = 0; (checking() || !*shown) && waited < 15000; waited += 20) {
                    pause.start(20);
                    co_await pause;
                }
            }
            const double before = cpuMs();
            QTimer wait;
            wait.start(seconds * 1000);
            co_await wait;
            std::printf("CPU cpu_ms=%.1f rss_kb=%ld\n", cpuMs() - before, residentKb());
            std::fflush(stdout);
            if (c && wantConnect)
                co_await c->disconnect();
            QCoreApplication::exit(0);
        }(controller.get(), connect, seconds, &screenShown);
    });
    if (client) {
        controller = tarnvale::tarnvale_app_main(view, {clientArgs, nullptr});
    } else {
        // Sized by the view, as the client's shell is: left to size the view, an empty item would shrink
        // the window to a single pixel, which is not the window it stands for.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setColor(Qt::white);
        if (kind == QLatin1String("clock")) {
            // The least a window with a running clock can cost: one text in the clock's face and size,
            // changed once a second by a plain timer, nothing else in the scene.
            auto* component = new QQmlComponent(view.engine(), &view);
            component->setData("import QtQuick\n"
                               "Item { property alias text: clock.text\n"
                               "  Text { id: clock; x: 40; y: 40; text: \"00:00:00\"\n"
                               "    font.family: \"monospace\"; font.pixelSize: 36; font.weight: 500 } }",
                               QUrl());
            auto* item = qobject_cast<QQuickItem*>(component->create());
            if (!item) {
                std::printf("ERROR clock window: %s\n", qPrintable(component->errorString()));
                std::fflush(stdout);
                return 3;
            }
            view.setContent(QUrl(), component, item);
            auto* ticks = new QTimer(&view);
            QObject::connect(ticks, &QTimer::timeout, item, [item, elapsed = 0]() mutable {
                ++elapsed;
                item->setProperty("text", QStringLiteral("%1:%2:%3")
                                              .arg(elapsed / 3600, 2, 10, QLatin1Char('0'))
                                              .arg(elapsed / 60 % 60, 2, 10, QLatin1Char('0'))
                                              .arg(elapsed % 60, 2, 10, QLatin1Char('0')));
            });
            ticks->start(1000);
        } else {
            view.setContent(QUrl(), nullptr, new QQuickItem);
        }
    }
    // Nobody at the window: the pointer rests outside it. (The offscreen platform's pointer otherwise sits
    // at the window's corner, and a pointer over the window makes Qt Quick send every frame a hover event
    // through the items that take hover.)
    QCursor::setPos(-200, -200);
    view.show();
    // No frame within a minute means something is broken; never wait for ever.
    QTimer::singleShot(60000 + seconds * 1000 + (hour ? 320000 : 30000), &app, [] {
        std::printf("ERROR timed out\n");
        QCoreApplication::exit(4);
    });
    const int rc = app.exec();
    view.setSource(QUrl());
    return rc;
}

// ----- parent side -----

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values[values.size() / 2];
}

struct ChildResult
{
    double wallMsToFrame = -1;
    long frameRssKb = -1;
    double wallMsToScreen = -1;
    long screenRssKb = -1;
    double cpuMs = -1;
    long endRssKb = -1;
    int hourSamples = -1;
    long minuteRssKb = -1;
    long hourRssKb = -1;
    QString error;
};

ChildResult measure(const QString& kind, int seconds, const QString& deployment, bool connect,
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                    bool hour = false)
{
    ChildResult result;
    QProcess child;
    child.setProcessEnvironment(environment);
    QStringList args{QStringLiteral("--child"), kind, QStringLiteral("--seconds"), QString::number(seconds)};
    if (!deployment.isEmpty())
        args << QStringLiteral("--deployment") << deployment;
    if (connect)
        args << QStringLiteral("--connect");
    if (hour)
        args << QStringLiteral("--hour");
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForStarted(5000)) {
        result.error = QStringLiteral("cannot start the child");
        return result;
    }
    QByteArray pending;
    const qint64 limit = (seconds + (hour ? 400 : 120)) * 1000LL;
    while (clock.elapsed() < limit) {
        if (!child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning)
            break;
        pending += child.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            auto field = [&](const char* key) {
                const QByteArray tag = QByteArray(key) + '=';
                const qsizetype at = line.indexOf(tag);
                return at < 0 ? QByteArray() : line.mid(at + tag.size()).split(' ').value(0);
            };
            if (line.startsWith("FRAME")) {
                result.wallMsToFrame = double(clock.nsecsElapsed()) / 1e6;
                result.frameRssKb = field("rss_kb").toLong();
            } else if (line.startsWith("SCREEN")) {
                result.wallMsToScreen = double(clock.nsecsElapsed()) / 1e6;
                result.screenRssKb = field("rss_kb").toLong();
            } else if (line.startsWith("CPU")) {
                result.cpuMs = field("cpu_ms").toDouble();
                result.endRssKb = field("rss_kb").toLong();
            } else if (line.startsWith("HOUR")) {
                result.hourSamples = field("samples").toInt();
                result.minuteRssKb = field("minute_rss_kb").toLong();
                result.hourRssKb = field("hour_rss_kb").toLong();
            } else if (line.startsWith("ERROR")) {
                result.error = QString::fromUtf8(line.mid(6));
            }
        }
        if (child.state() == QProcess::NotRunning)
            break;
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(3000);
        if (result.error.isEmpty())
            result.error = QStringLiteral("child did not finish");
    }
    return result;
}

// One figure against its baseline, with the goal for the ratio ("<= 2.00", "< 1.02").
void row(const char* what, double ours, double base, const char* unit, const char* against, const char* goal)
{
    const double ratio = base > 0 ? ours / base : 0.0;
    std::printf("%-44s %10.1f %-3s %10.1f %-3s  ratio %6.2f  goal %s   (against %s)\n", what, ours, unit,
                base, unit, ratio, goal, against);
}

// A folder holding the stand-in core under the core's name, its sample script, a private home for the
// system proxy's keyfile settings, and settings whose backend address refuses connections and whose
// probes the stand-in core answers itself.
int runHourBench()
{
    QTemporaryDir folder;
    if (!folder.isValid() || !QFile::link(QStringLiteral(FAKE_SING_BOX), folder.filePath("sing-box"))) {
        std::fprintf(stderr, "ui_bench: cannot prepare the stand-in core\n");
        return 1;
    }
    QFile traffic(folder.filePath("traffic.jsonl"));
    if (!traffic.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < 4000; ++i)
        traffic.write("{\"up\":" + QByteArray::number(500 + i % 97) +
                      ",\"down\":" + QByteArray::number(100000 + i) + "}\n");
    traffic.close();
    QFile shipped(QCoreApplication::applicationDirPath() + "/tarnvale.json");
    if (!shipped.open(QIODevice::ReadOnly))
        return 1;
    auto settings = nlohmann::ordered_json::parse(shipped.readAll().toStdString(), nullptr, false);
    if (!settings.is_object())
        return 1;
    settings["apiBase"] = "http://127.0.0.1:9";
    settings["probeHttpsUrl"] = "http://probe.invalid/generate_204";
    settings["probeHttpUrl"] = "http://probe.invalid/generate_204";
    QFile deployment(folder.filePath("tarnvale.json"));
    if (!deployment.open(QIODevice::WriteOnly))
        return 1;
    deployment.write(QByteArray::fromStdString(settings.dump(2)));
    deployment.close();
    QDir().mkpath(folder.filePath("home"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", folder.path() + ":" + environment.value("PATH"));
    environment.insert("HOME", folder.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", folder.filePath("home/.config"));
    environment.insert("GSETTINGS_BACKEND", "keyfile");
    environment.insert("FAKE_SING_BOX_TRAFFIC_FILE", traffic.fileName());
    environment.insert("FAKE_SING_BOX_TRAFFIC_INTERVAL_MS", "1");
    environment.insert("FAKE_SING_BOX_PROXY_STATUS", "204");
    const ChildResult r =
        measure(QStringLiteral("client"), 0, deployment.fileName(), true, environment, true);
    if (!r.error.isEmpty() || r.hourSamples < 3600) {
        std::fprintf(stderr, "ui_bench: hour run failed (%d samples): %s\n", r.hourSamples,
                     qPrintable(r.error));
        return 1;
    }
    row("resident memory after an hour of samples", r.hourRssKb / 1024.0, r.minuteRssKb / 1024.0, "MiB",
        "the same process after the first minute", "< 1.02");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0 && i + 1 < argc) {
            QString kind = QString::fromLatin1(argv[i + 1]);
            int seconds = 0;
            QStringList clientArgs;
            bool connect = false;
            bool hour = false;
            for (int j = 1; j < argc; ++j) {
                if (qstrcmp(argv[j], "--hour") == 0)
                    hour = true;
                if (qstrcmp(argv[j], "--seconds") == 0 && j + 1 < argc)
                    seconds = QByteArray(argv[j + 1]).toInt();
                if (qstrcmp(argv[j], "--deployment") == 0 && j + 1 < argc)
                    clientArgs << QStringLiteral("--deployment") << QString::fromLocal8Bit(argv[j + 1]);
                if (qstrcmp(argv[j], "--connect") == 0)
                    connect = true;
            }
            return runChild(kind, seconds, clientArgs, connect, hour);
        }
    }

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Client window against an empty Qt Quick window."));
    parser.addHelpOption();
    parser.addOptions({
        {"seconds", "Length of the CPU measurement (0 skips it).", "n", "60"},
        {"deployment", "Deployment settings for the client.", "file"},
        {"connect", "Connect before measuring CPU time (needs a live backend and lines)."},
        {"runs", "Start-up runs per side; the median counts.", "n", "3"},
        {"hour", "Also feed an hour of traffic samples at accelerated speed through a stand-in core."},
    });
    parser.process(app);
    const int seconds = parser.value("seconds").toInt();
    const int runs = qMax(1, parser.value("runs").toInt());
    const QString deployment = parser.value("deployment");

    QList<double> clientFrame, emptyFrame;
    QList<double> clientRss, emptyRss;
    QList<double> clientScreen, clientScreenRss;
    for (int i = 0; i < runs; ++i) {
        const ChildResult c = measure(QStringLiteral("client"), 0, deployment, false);
        const ChildResult e = measure(QStringLiteral("empty"), 0, QString(), false);
        if (!c.error.isEmpty() || !e.error.isEmpty() || c.wallMsToFrame < 0 || e.wallMsToFrame < 0) {
            std::fprintf(stderr, "ui_bench: start-up run failed: %s %s\n", qPrintable(c.error),
                         qPrintable(e.error));
            return 1;
        }
        clientFrame << c.wallMsToFrame;
        emptyFrame << e.wallMsToFrame;
        clientRss << c.frameRssKb / 1024.0;
        clientScreen << c.wallMsToScreen;
        clientScreenRss << c.screenRssKb / 1024.0;
        emptyRss << e.frameRssKb / 1024.0;
    }
    std::sort(clientFrame.begin(), clientFrame.end());
    std::sort(emptyFrame.begin(), emptyFrame.end());
    row("start-up to first frame (median)", clientFrame[runs / 2], emptyFrame[runs / 2], "ms",
        "empty Qt Quick window 1180x760", "<= 2.00");
    row("resident memory at first frame (median)", median(clientRss), median(emptyRss), "MiB",
        "empty Qt Quick window 1180x760", "<= 1.50");
    // For the record: the first frame is the shell; these are the same figures once the first screen is
    // drawn (no goal of their own).
    row("start-up to the first screen drawn (median)", median(clientScreen), median(emptyFrame), "ms",
        "empty Qt Quick window's first frame", "none");
    row("resident memory, first screen drawn (median)", median(clientScreenRss), median(emptyRss), "MiB",
        "empty Qt Quick window 1180x760", "none");

    if (seconds > 0) {
        const bool connect = parser.isSet("connect");
        const ChildResult c = measure(QStringLiteral("client"), seconds, deployment, connect);
        const ChildResult e = measure(QStringLiteral("empty"), seconds, QString(), false);
        const ChildResult k = measure(QStringLiteral("clock"), seconds, QString(), false);
        if (!c.error.isEmpty() || !e.error.isEmpty() || !k.error.isEmpty() || c.cpuMs < 0 || e.cpuMs < 0 ||
            k.cpuMs < 0) {
            std::fprintf(stderr, "ui_bench: CPU run failed: %s %s %s\n", qPrintable(c.error),
                         qPrintable(e.error), qPrintable(k.error));
            return 1;
        }
        const QByteArray what = QStringLiteral("CPU time over %1 s %2")
                                    .arg(seconds)
                                    .arg(connect ? QStringLiteral("connected") : QStringLiteral("idle"))
                                    .toUtf8();
        row(what.constData(), c.cpuMs, e.cpuMs, "ms", "the same empty window, idle", "(see per minute)");
        // What one redrawn text a second costs this machine in the same run: the floor under any clock,
        // and a figure that moves with the machine's load as the client's does.
        row(what.constData(), c.cpuMs, k.cpuMs, "ms", "an empty window redrawing one clock text a second",
            "none");
        // The goal is absolute: what the window costs per minute while the tunnel is up and nobody looks.
        const double perMinute = c.cpuMs * 60.0 / seconds;
        std::printf("%-44s %10.1f ms/min  goal <= 60 ms/min   (ratio %.2f of the goal)\n",
                    connect ? "CPU per minute, connected and idle" : "CPU per minute, idle", perMinute,
                    perMinute / 60.0);
    }
    if (parser.isSet("hour"))
        return runHourBench();
    return 0;
}
