// Real delay through the real core against real exit servers: each protocol gets a figure, every kind of
// broken line gets its failure within the bound, results stream while slower lines still run, and the
// controller's pass writes figures and failure texts into its lines.

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "../integration/sync_wait.h"
#include "core/latency_tester.h"
#include "core/tunnel_supervisor.h"
#include "exit_fixture.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;
using namespace exitfixture;

namespace {

// Used as the limit per line in both the direct batch and the controller's pass, and as the upper
// end for any figure they report.
constexpr int lineTimeoutMs = 4000;
// Core check and start, once per batch, on a loaded machine.
constexpr int batchOverheadMs = 4000;

// What one line must give: a figure, with kinds left empty, or a failure whose kind is one of
// those listed.
struct Expectation
{
    bool answers = false;
    QList<LatencyFailure> kinds; // accepted failure kinds
};

} // namespace

// initTestCase() measures all lines once and stores the outcome; eachLine() and
// wholeBatchWithinItsBound() only read what it stored. The controller test makes a pass of its own
// on the same fixture.
class LatencyE2eTest : public QObject
{
    Q_OBJECT

private:
    ExitFixture m_fx;
    // Serves as HOME and TMPDIR during the measurement, and is searched afterwards for leftover
    // folders.
    QTemporaryDir m_home;
    QList<VpnLine> m_lines;
    QHash<QString, Expectation> m_expected;
    QHash<QString, LatencyResult> m_results;
    // Ids in the order the callback reported them, which may differ from the order of m_lines.
    QStringList m_arrivalOrder;
    qint64 m_batchMs = 0;

    // Keeps the lines and their expectations in step. The id is the key for expectations and
    // results alike, so it must be unique in the batch.
    void add(const QJsonObject& object, Expectation expectation)
    {
        m_lines.append(toLine(object));
        m_expected.insert(object.value("id").toString(), expectation);
    }

private slots:
    void initTestCase()
    {
        const QString problem = m_fx.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(m_home.isValid());
        // Set before the first measurement, so that temporary folders made from here on land in
        // m_home, where the leftover check looks. The exit server is already running and keeps its
        // old environment.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("TMPDIR", m_home.path().toUtf8());

        for (const char* scheme : {"trojan", "hysteria2", "tuic"})
            add(m_fx.good.value(scheme), {true, {}});
        // For a wrong password on Trojan or TUIC a closed connection is accepted as well as an
        // auth failure; Hysteria2 must report auth.
        add(m_fx.wrongSecret("trojan", "bad_trojan"),
            {false, {LatencyFailure::closed, LatencyFailure::auth}});
        add(m_fx.wrongSecret("hysteria2", "bad_hy2"), {false, {LatencyFailure::auth}});
        add(m_fx.wrongSecret("tuic", "bad_tuic"), {false, {LatencyFailure::closed, LatencyFailure::auth}});
        add(lineObject("closed_tcp", "trojan", m_fx.closedPort, "pw"), {false, {LatencyFailure::refused}});
        // Nothing bound there: the kernel answers the QUIC packets with "port unreachable".
        add(lineObject("closed_udp", "hysteria2", freeUdpPort(), "pw"), {false, {LatencyFailure::refused}});
        // The socket takes the packets and never replies, so only the time limit can end this
        // line. That makes it the slow one that the arrival order is checked against.
        add(lineObject("black_hole", "hysteria2", m_fx.blackHole.localPort(), "pw"),
            {false, {LatencyFailure::timeout}});
        add(lineObject("no_name", "trojan", 443, "pw", QStringLiteral("no-such-host.invalid")),
            {false, {LatencyFailure::unresolved}});
        add(lineObject("no_secret", "trojan", 443, ""), {false, {LatencyFailure::unsupported}});

        LatencyOptions options;
        options.corePath = m_fx.core;
        options.probeUrl = m_fx.probeUrl();
        options.timeoutMs = lineTimeoutMs;
        QElapsedTimer stopwatch;
        stopwatch.start();
        // Results come twice: through the callback as lines finish, and in the returned list,
        // which must follow the order of m_lines.
        const QList<LatencyResult> ordered =
            syncWait(LatencyTester::measure(m_lines, options, [this](const LatencyResult& result) {
                m_arrivalOrder.append(result.id);
                m_results.insert(result.id, result);
            }));
        m_batchMs = stopwatch.elapsed();
        QCOMPARE(ordered.size(), m_lines.size());
        for (qsizetype i = 0; i < ordered.size(); ++i)
            QCOMPARE(ordered.at(i).id, m_lines.at(i).id);
    }

    void eachLine_data()
    {
        QTest::addColumn<QString>("id");
        // Works only because initTestCase() has filled m_lines by the time Qt Test asks for the
        // rows.
        for (const VpnLine& line : std::as_const(m_lines))
            QTest::addRow("%s", qPrintable(line.id)) << line.id;
    }

    void eachLine()
    {
        QFETCH(QString, id);
        const Expectation expected = m_expected.value(id);
        // value() below would give a default result for an unknown id, so a missing one has to be
        // caught here.
        QVERIFY2(m_results.contains(id), "no result streamed");
        const LatencyResult result = m_results.value(id);
        if (expected.answers) {
            QVERIFY2(result.ok(), qPrintable(result.error + u" / "_qs + result.detail));
            QVERIFY(result.ms > 0 && result.ms < lineTimeoutMs);
            QVERIFY(result.error.isEmpty());
        } else {
            QVERIFY2(!result.ok(), "a broken line got a figure");
            // A failure is told by its kind and text; the figure must stay 0 and not hold the time
            // spent.
            QCOMPARE(result.ms, 0);
            QVERIFY2(
                expected.kinds.contains(result.failure),
                qPrintable(LatencyTester::latencyFailureName(result.failure) + u": "_qs + result.detail));
            QVERIFY(!result.error.isEmpty());
            // This is the password wrongSecret() puts into the broken lines; for TUIC it follows
            // the UUID, and the search finds it there too.
            QVERIFY(!result.error.contains(u"not-the-password"_qs));
        }
    }

    void wholeBatchWithinItsBound()
    {
        // The limit allows 8 lines at a time. The 11 lines added above give ceil(11 / 8) = 2
        // rounds, so 2 * 4000 + 4000 = 12000 ms; without the cast to double, 11 / 8 would be cut
        // to 1.
        const int batches = int(std::ceil(double(m_lines.size()) / 8));
        QVERIFY2(m_batchMs <= batches * lineTimeoutMs + batchOverheadMs,
                 qPrintable(QString::number(m_batchMs)));
        // Streaming: the lines that answer or fail fast are out before the one that has to time out.
        QCOMPARE(m_arrivalOrder.size(), m_lines.size());
        // The count alone would let one id arrive twice in place of another; the set drops
        // duplicates, so both sizes must match.
        QCOMPARE(QSet<QString>(m_arrivalOrder.begin(), m_arrivalOrder.end()).size(), m_lines.size());
        // If the id is missing this is -1, and the comparisons below fail.
        const qsizetype hole = m_arrivalOrder.indexOf(u"black_hole"_qs);
        for (const char* fast : {"good_trojan", "good_hy2", "good_tuic", "closed_tcp", "no_secret"})
            QVERIFY2(m_arrivalOrder.indexOf(QString::fromLatin1(fast)) < hole, fast);
        // Nothing of the batch is left behind: its folder held the credentials.
        QCOMPARE(QDir(m_home.path()).entryList({u"tarnvale_lat_*"_qs}, QDir::Dirs), QStringList());
    }

    void controllerPassStreamsFiguresAndFailures()
    {
        TunnelSeams seams;
        seams.executableDir = QFileInfo(m_fx.core).absolutePath();
        seams.searchPath = QStringList{};
        seams.openVpnCandidates = QStringList{};
        ControllerTimings timings;
        timings.latencyTimeoutMs = lineTimeoutMs;
        TarnController c(timings, std::make_unique<TunnelSupervisor>(seams));
        // Changes a copy and sets it back, so the other settings keep their values. It must happen
        // before the pass starts, or the probe would not go to the fixture's web server.
        DeploymentSettings settings = DeploymentSettings::current();
        settings.probeHttpUrl = m_fx.probeUrl();
        DeploymentSettings::setCurrent(settings);

        const QList<VpnLine> lines{toLine(m_fx.good.value("trojan")),
                                   toLine(m_fx.wrongSecret("hysteria2", "bad_hy2")),
                                   toLine(lineObject("closed_tcp", "trojan", m_fx.closedPort, "pw"))};
        c.setLines(lines);
        // The spies are made after setLines(), so signals from loading the lines are not in the
        // counts below.
        QSignalSpy changed(&c, &TarnController::changed);
        QSignalSpy latency(&c, &TarnController::latencyChanged);

        // The pass is already under way when the call returns, which the next check relies on. The
        // task is kept so that the import can happen before it is awaited.
        auto pass = c.pingAllLines();
        QVERIFY(c.latencyRunning());
        // A line imported during the pass is not measured by it.
        QVERIFY(!c.importLine(QStringLiteral("trojan://pw@127.0.0.1:%1#New").arg(m_fx.closedPort), {}));
        // A new line goes to the front of the list. This copy keeps its pingMs from before the end
        // of the pass, to show later that the pass left it alone.
        const VpnLine imported = c.lines().first();
        syncWait(std::move(pass));
        QVERIFY(!c.latencyRunning());
        QCOMPARE(changed.count(), 2);                      // the import and the end of the pass
        // With three lines the least is 2 + 3 = 5; more signals are allowed.
        QVERIFY(latency.count() >= 2 + int(lines.size())); // start, one per result, end

        QCOMPARE(c.lines().first().pingMs, imported.pingMs);
        QVERIFY(!c.lineLatency().contains(imported.id));
        const VpnLine good = c.findLine(u"good_trojan"_qs);
        QVERIFY(good.pingMs > 0 && good.pingMs < lineTimeoutMs);
        // The figure is held in two places, the latency map and the line itself, and they must
        // agree.
        QCOMPARE(c.lineLatency().value(good.id).toMap().value(u"ms"_qs).toInt(), good.pingMs);
        QVERIFY(c.latencyError(good.id).isEmpty());
        QCOMPARE(c.latencyError(u"bad_hy2"_qs), LatencyTester::latencyFailureText(LatencyFailure::auth));
        QCOMPARE(c.latencyError(u"closed_tcp"_qs),
                 LatencyTester::latencyFailureText(LatencyFailure::refused));
        // Failed lines carry no usable figure for the lists and the failover.
        QVERIFY(c.findLine(u"bad_hy2"_qs).pingMs >= 500);
        QVERIFY(!c.lineLatency().value(u"closed_tcp"_qs).toMap().contains(u"ms"_qs));
    }
};

QTEST_GUILESS_MAIN(LatencyE2eTest)
#include "latency_e2e_test.moc"
