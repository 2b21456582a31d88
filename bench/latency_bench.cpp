// Latency pass over 24 lines (8 that answer, 8 on closed ports, 8 black holes that never answer) against
// its worst-case bound measured in the same terms: ceil(24 / 8) batches of one timeout each. The ratio is
// the pass's wall time over that bound (at most 1.0 means the pool and the one core per batch cost
// nothing beyond the timeouts themselves).
//   latency_bench [--timeout MS] [--rounds N]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "../tests/e2e/exit_fixture.h"
#include "../tests/integration/sync_wait.h"
#include "core/latency_tester.h"

using namespace tarnvale;
using namespace exitfixture;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"timeout", "timeout of one line in milliseconds", "MS", "6000"});
    parser.addOption({"rounds", "passes to run (the median counts)", "N", "3"});
    parser.process(app);
    const int timeoutMs = std::max(100, parser.value("timeout").toInt());
    const int rounds = std::max(1, parser.value("rounds").toInt());

    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toUtf8());
    ExitFixture fx;
    if (const QString problem = fx.start(); !problem.isEmpty()) {
        std::fprintf(stderr, "latency_bench: %s\n", qPrintable(problem));
        return 1;
    }
    std::vector<std::unique_ptr<QUdpSocket>> holes;
    QList<VpnLine> lines;
    const QStringList schemes{"trojan", "hysteria2", "tuic"};
    for (int i = 0; i < 8; ++i) {
        QJsonObject live = fx.good.value(schemes.at(i % 3));
        live.insert("id", QStringLiteral("live_%1").arg(i));
        lines.append(toLine(live));
        lines.append(toLine(lineObject(QStringLiteral("closed_%1").arg(i), "trojan", freeTcpPort(), "pw")));
        auto hole = std::make_unique<QUdpSocket>();
        hole->bind(QHostAddress::LocalHost, 0);
        lines.append(
            toLine(lineObject(QStringLiteral("hole_%1").arg(i), "hysteria2", hole->localPort(), "pw")));
        holes.push_back(std::move(hole));
    }

    LatencyOptions options;
    options.corePath = fx.core;
    options.probeUrl = fx.probeUrl();
    options.timeoutMs = timeoutMs;
    const double bound = std::ceil(lines.size() / 8.0) * timeoutMs;
    std::vector<qint64> walls;
    for (int round = 0; round < rounds; ++round) {
        int answered = 0;
        QElapsedTimer wall;
        wall.start();
        const QList<LatencyResult> results = syncWait(LatencyTester::measure(lines, options));
        walls.push_back(wall.elapsed());
        for (const LatencyResult& result : results)
            answered += result.ok() ? 1 : 0;
        std::printf("round %d: %lld ms, %d of %lld lines answered\n", round + 1,
                    static_cast<long long>(walls.back()), answered, static_cast<long long>(results.size()));
        if (answered != 8) {
            std::fprintf(stderr, "latency_bench: expected 8 lines to answer\n");
            return 1;
        }
    }
    std::sort(walls.begin(), walls.end());
    const qint64 median = walls.at(walls.size() / 2);
    std::printf("latency pass of 24 lines: median %lld ms, bound ceil(24/8) x %d ms = %.0f ms\n",
                static_cast<long long>(median), timeoutMs, bound);
    std::printf("latency ratio (pass / bound, goal <= 1.1): %.3f\n", median / bound);

    // The worst case the bound is about: 24 servers that accept and then say nothing, so every line runs
    // into its own timeout and the pool works through three full waves.
    QTcpServer silent; // never accepts: connections wait in its backlog, their handshakes unanswered
    silent.listen(QHostAddress::LocalHost, 0);
    QList<VpnLine> mute;
    for (int i = 0; i < 24; ++i)
        mute.append(
            toLine(lineObject(QStringLiteral("mute_%1").arg(i), "trojan", silent.serverPort(), "pw")));
    QElapsedTimer wall;
    wall.start();
    const QList<LatencyResult> results = syncWait(LatencyTester::measure(mute, options));
    const qint64 worst = wall.elapsed();
    const bool allTimedOut = std::all_of(results.begin(), results.end(), [](const LatencyResult& r) {
        return r.failure == LatencyFailure::timeout;
    });
    std::printf("worst case, 24 silent servers: %lld ms%s\n", static_cast<long long>(worst),
                allTimedOut ? "" : " (not every line timed out)");
    std::printf("latency worst-case ratio (pass / bound, goal <= 1.1): %.3f\n", worst / bound);
    return 0;
}
