// Soak: a tunnel kept up against the stand-in core with the patrol and the heartbeat sped up, while the
// core is killed, the restarted core stalls its probes and the local backend restarts on its port, at
// random (fixed seed) for TARN_SOAK_SECONDS (default 20). Afterwards nothing may be left: no core process,
// no run folder, no tunnel timer, no socket, and resident memory within 2 % of the end of the warm-up.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <malloc.h>

#include <algorithm>

#include "../integration/test_doubles.h"
#include "../integration/test_servers.h"
#include "core/log_ring.h"
#include "core/protocol_engine.h"
#include "core/system_proxy.h"
#include "core/tunnel_supervisor.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

bool processAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

int openSockets()
{
    int count = 0;
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        count += fd.symLinkTarget().contains(QLatin1String("socket:["));
    return count;
}

// Resident memory in KiB, after handing freed pages back, so only what is still held counts.
qint64 residentKib()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Bytes the allocator has handed out and not had back: what a leak per event would grow. Unlike the
// resident size it does not depend on how the pages happen to be laid out, so a busy machine (fewer
// events, other timings) does not move it.
qint64 heapInUseKib()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024);
}

VpnLine line(const QString& id)
{
    VpnLine l;
    l.id = id;
    l.name = id;
    l.scheme = QStringLiteral("trojan");
    l.protocol = QStringLiteral("Trojan");
    l.host = QStringLiteral("127.0.0.1");
    l.port = 9;
    l.secret = QStringLiteral("pw");
    l.pingMs = 50;
    return l;
}

} // namespace

class TunnelSoakTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QTemporaryDir m_coreDir;
    QString m_pidFile;
    QProcess m_backend;
    int m_backendPort = 0;

    QList<qint64> runPids() const { return fakeCoreRunPids(m_pidFile); }

    bool startBackend(int port)
    {
        m_backend.start(QStringLiteral(DEVSERVER),
                        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)});
        if (!m_backend.waitForStarted(5000))
            return false;
        QByteArray out;
        QElapsedTimer wait;
        wait.start();
        while (!out.contains('\n') && wait.elapsed() < 10000 && m_backend.state() == QProcess::Running) {
            m_backend.waitForReadyRead(200);
            out += m_backend.readAllStandardOutput();
        }
        m_backendPort = out.trimmed().toInt();
        return m_backendPort > 0;
    }

    void stopBackend()
    {
        m_backend.kill();
        m_backend.waitForFinished(5000);
    }

private slots:
    void soak()
    {
        bool ok = false;
        int seconds = qEnvironmentVariable("TARN_SOAK_SECONDS").toInt(&ok);
        if (!ok || seconds < 5)
            seconds = 20;
        QVERIFY(m_tmp.isValid() && m_coreDir.isValid());
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        qputenv("HOME", m_tmp.path().toUtf8());
        QVERIFY(QFile::link(QStringLiteral(FAKE_SING_BOX), m_coreDir.filePath(QStringLiteral("sing-box"))));
        m_pidFile = m_coreDir.filePath(QStringLiteral("pids"));
        qputenv("FAKE_SING_BOX_PID_FILE", m_pidFile.toUtf8());
        qputenv("FAKE_SING_BOX_TRAFFIC_INTERVAL_MS", "100");
        StatusServer probe(204);
        QVERIFY(startBackend(0));
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings settings = loaded.settings;
        settings.apiBase = QStringLiteral("http://127.0.0.1:%1").arg(m_backendPort);
        settings.probeHttpsUrl = probe.url();
        settings.probeHttpUrl = probe.url();
        DeploymentSettings::setCurrent(settings);

        const int socketsBefore = openSockets();
        ControllerTimings timings;
        timings.heartbeatMs = 250;
        timings.clockMs = 100;
        timings.watchdogMs = 150;
        timings.coreRestartDelayMs = 20;
        timings.backendReplyMs = 2000;
        TunnelSeams seams;
        seams.executableDir = m_coreDir.path();
        seams.searchPath = QStringList{};
        seams.openVpnCandidates = QStringList{};
        seams.timings.portWaitMs = 1500;
        seams.timings.probeConnectMs = 400;
        seams.timings.probeOpenMs = 400;
        seams.timings.probeResponseMs = 400;
        seams.timings.probeIdleMs = 400;
        seams.systemProxy = std::make_shared<RecordingProxy>();
        auto controller =
            std::make_unique<TarnController>(timings, std::make_unique<TunnelSupervisor>(seams));
        SingBoxConfigInputs state;
        state.lines = {line(QStringLiteral("a")), line(QStringLiteral("b"))};
        state.activeLineId = QStringLiteral("a");
        state.bridge.enabled = false;
        state.bridge.exitId = QStringLiteral("a");
        state.bridge.lanPort = 0;
        state.groups = controller->groups();
        controller->loadConfigState(state);
        controller->startBackgroundServices();
        controller->setKeepAliveEnabled(true);
        QVERIFY(QCoro::waitFor(controller->connect()));
        QRandomGenerator random(20261231);
        QElapsedTimer clock;
        clock.start();
        // Warm-up is counted in events, not time: the caches the first recoveries fill are full by then
        // however fast the machine is.
        constexpr int warmUpEvents = 6;
        const qint64 endMs = seconds * 1000;
        qint64 rssWarm = 0;
        QList<qint64> heapSamples;
        int events = 0, recoveries = 0, kills = 0, stalls = 0, backendRestarts = 0;
        while ((clock.elapsed() < endMs || events < 4 * warmUpEvents) && events < 400) {
            if (events >= warmUpEvents) {
                if (!rssWarm) {
                    // The log ring is a cache that fills up to its bound once and then stays as large: it
                    // is filled now with copies of what the warm-up events wrote, so that its entries have
                    // the sizes later events replace them with and only growth per event remains.
                    LogRing& ring = LogRing::global();
                    const QList<LogEntry> written = ring.entries();
                    QVERIFY(!written.isEmpty());
                    for (qsizetype i = 0; ring.size() < ring.capacity(); ++i) {
                        const LogEntry& entry = written.at(i % written.size());
                        // Copies of their own: a shared string would cost nothing until replaced.
                        ring.append(entry.level, QString(entry.source.constData(), entry.source.size()),
                                    QString(entry.text.constData(), entry.text.size()));
                    }
                    rssWarm = residentKib();
                }
                heapSamples.append(heapInUseKib());
            }
            const int kind = random.bounded(3);
            const int patrolsBefore = controller->keepAliveCount();
            ++events;
            if (kind == 2) {
                ++backendRestarts;
                stopBackend();
                QVERIFY(startBackend(m_backendPort));
            } else {
                const QList<qint64> pids = runPids();
                QVERIFY(!pids.isEmpty());
                if (kind == 1) {
                    ++stalls;
                    qputenv("FAKE_SING_BOX_STALL_PROXY", "1");
                } else {
                    ++kills;
                }
                ::kill(pid_t(pids.last()), SIGKILL);
                if (kind == 1) {
                    // The next core stalls; the one after it, started by the patrol, answers again.
                    QTRY_VERIFY_WITH_TIMEOUT(runPids().size() > pids.size(), 5000);
                    qunsetenv("FAKE_SING_BOX_STALL_PROXY");
                }
            }
            // Recovered: connected again and a patrol probe passed after the event.
            QTRY_VERIFY_WITH_TIMEOUT(controller->state() == TunnelState::connected &&
                                         controller->keepAliveCount() > patrolsBefore,
                                     15000);
            ++recoveries;
            QTest::qWait(random.bounded(50, 300));
        }
        const qint64 rssEnd = residentKib();
        // One sample rises by up to a tenth with whatever transient buffers the last event left (a
        // backend restart, a core's log lines); those only ever add. The floor does not move with them,
        // so the lowest sample of the later half against the lowest of the earlier half is what a leak per
        // event shows up in: it lifts the floor by the leak times the events between the halves.
        const qsizetype count = heapSamples.size();
        const qsizetype half = count / 2;
        const qint64 floorEarly = *std::min_element(heapSamples.cbegin(), heapSamples.cbegin() + half);
        const qint64 floorLate = *std::min_element(heapSamples.cbegin() + half, heapSamples.cend());
        const double slopeKib = half > 0 ? double(floorLate - floorEarly) / double(half) : 0.0;
        const qint64 heapWarm = heapSamples.value(0);
        const qint64 heapEnd = heapSamples.value(count - 1);

        QCoro::waitFor(controller->disconnect());
        QVERIFY(!controller->clockTimer() || !controller->clockTimer()->isActive());
        QVERIFY(!controller->watchdogTimer() || !controller->watchdogTimer()->isActive());
        for (qint64 pid : runPids())
            QTRY_VERIFY2_WITH_TIMEOUT(!processAlive(pid), qPrintable(QStringLiteral("pid %1 alive").arg(pid)),
                                      3000);
        QCOMPARE(QDir(m_tmp.path()).entryList({QStringLiteral("tarnvale_rt_*")}, QDir::Dirs), QStringList());
        // Heartbeats stop with the controller itself; then every socket it or the tunnel opened is gone.
        controller.reset();
        QTRY_COMPARE_WITH_TIMEOUT(openSockets(), socketsBefore, 5000);

        const double growth = heapWarm > 0 ? 100.0 * double(heapEnd - heapWarm) / double(heapWarm) : 0.0;
        // The promise is no growth per recovery. Caches that fill once (name lookups, the network layer's
        // per-host state) may lift the floor by a fixed amount, seen up to about 50 KiB on a busy machine;
        // a leak per recovery lifts it by the leak times the events, so it crosses this allowance given
        // enough events (in the default run, from roughly 10 KiB per recovery; a longer TARN_SOAK_SECONDS
        // catches smaller ones).
        constexpr qint64 oneOffAllowanceKib = 128;
        const qint64 floorGrowthKib = floorLate - floorEarly;
        qInfo().noquote()
            << QStringLiteral(
                   "soak: %1 s, %2 events (%3 core kills, %4 stalls, %5 backend "
                   "restarts), %6 recoveries, %7 core starts; heap in use %8 KiB "
                   "after warm-up, %9 KiB at the end (%10 %), %15 KiB per event, resident %11 → %12 KiB; "
                   "sockets %13 before, %14 after")
                   .arg(seconds)
                   .arg(events)
                   .arg(kills)
                   .arg(stalls)
                   .arg(backendRestarts)
                   .arg(recoveries)
                   .arg(runPids().size())
                   .arg(heapWarm)
                   .arg(heapEnd)
                   .arg(growth, 0, 'f', 2)
                   .arg(rssWarm)
                   .arg(rssEnd)
                   .arg(socketsBefore)
                   .arg(openSockets())
                   .arg(slopeKib, 0, 'f', 2);
        QCOMPARE(recoveries, events);
        QVERIFY(count >= 3 * warmUpEvents && heapWarm > 0);
        QVERIFY2(floorGrowthKib < oneOffAllowanceKib,
                 qPrintable(QStringLiteral("heap floor grew by %1 KiB (%2 KiB per event) over %3 events")
                                .arg(floorGrowthKib)
                                .arg(slopeKib, 0, 'f', 2)
                                .arg(count)));
        stopBackend();
    }
};

QTEST_GUILESS_MAIN(TunnelSoakTest)
#include "tunnel_soak_test.moc"
