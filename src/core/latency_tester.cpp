// Real delay through the core for a batch of lines: the batch document, the core's run, the bounded pool of
// probe requests and the sorting of failures.
#include "core/latency_tester.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>
#include <vector>

#include "core/child_process.h"
#include "core/engine_errors.h"
#include "core/http_client.h"
#include "core/protocol_engine.h"
#include "core/terminal_text.h"
#include "core/tunnel_supervisor_detail.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

Q_LOGGING_CATEGORY(lcLatency, "tarnvale.latency")

namespace {

// Bounds in milliseconds on each wait for a core process: its start (check and run alike), a whole
// check, and its end after a kill or terminate.
constexpr int processStartLimitMs = 5000;
constexpr int checkLimitMs = 15000;
constexpr int stopGraceMs = 400;
// After the proxy's 502 the core's reason may still be on its way through the pipe.
constexpr int reasonWaitMs = 300;

// An empty error falls back to the general text of the failure, so callers pass one only when they
// know more, as in "HTTP 404". The detail carries the raw reason.
LatencyResult failed(const QString& id, LatencyFailure failure, const QString& detail = {},
                     const QString& error = {})
{
    LatencyResult result;
    result.id = id;
    result.failure = failure;
    result.error = error.isEmpty() ? LatencyTester::latencyFailureText(failure) : error;
    result.detail = detail;
    return result;
}

// Listening on port 0 lets the system choose. The holders close when this returns, so a port is
// free but no longer reserved; runBatch starts again when another program takes one first. Throws
// when a listen fails, which measure() turns into a result for each line still without one.
QList<int> freePorts(int count)
{
    // All held at once so that no two lines get the same port.
    std::vector<std::unique_ptr<QTcpServer>> holders;
    QList<int> ports;
    for (int i = 0; i < count; ++i) {
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("no free local port");
        ports.append(server->serverPort());
        holders.push_back(std::move(server));
    }
    return ports;
}

// One run of the core for a batch: its process, its private folder and what it logged.
struct BatchCore
{
    // Removes the folder when destroyed, which comes after the destructor body below has dealt
    // with the process that reads from it.
    std::unique_ptr<QTemporaryDir> dir;
    // Turns null when the process object is deleted, hence the checks before each use.
    QPointer<QProcess> process;
    // Bytes after the last newline, kept until the rest of their line arrives.
    QByteArray partial;
    // The last eight non-empty lines. runBatch searches them for a taken port and shows the newest
    // one as the reason of a failed start.
    QStringList recent;
    QHash<QString, QString> errors; // outbound tag -> the first error logged for it
    // The core's own word that every inbound listens: a port that accepts may belong to another program.
    bool started = false;

    // The signals are cut first: waitForFinished can still emit readyReadStandardError, whose
    // handler writes into this object. Running from the destructor, this also ends the core when
    // runBatch leaves early or by an exception.
    ~BatchCore()
    {
        if (process) {
            QObject::disconnect(process, nullptr, nullptr, nullptr);
            process->kill();
            process->waitForFinished(stopGraceMs);
            delete process.data();
        }
    }

    // Splits the log into lines however the pipe cuts it. After "ab\ncd" the line "ab" is handled
    // and "cd" stays in partial; a following "e\n" completes it to "cde".
    void take(const QByteArray& bytes)
    {
        // "using outbound/vless[lat-out-3]: connection refused" yields the tag "lat-out-3" and the
        // text "connection refused". The tag must keep the form that outboundTag() writes, or no
        // error is matched to its line.
        static const QRegularExpression failure(
            uR"(using outbound/[A-Za-z0-9_-]+\[(lat-out-\d+)\]: (.*)$)"_s);
        partial += bytes;
        qsizetype start = 0;
        for (qsizetype end = partial.indexOf('\n'); end >= 0; end = partial.indexOf('\n', start)) {
            // Decoding a whole line at a time keeps a UTF-8 character intact when two reads split
            // it. Escapes go before the matching below, which colour codes inside the text would
            // defeat.
            const QString line =
                stripTerminalEscapes(QString::fromUtf8(partial.mid(start, end - start))).trimmed();
            start = end + 1;
            if (line.isEmpty())
                continue;
            if (detail::coreSaysStarted(line))
                started = true;
            recent.append(line);
            if (recent.size() > 8)
                recent.removeFirst();
            const QRegularExpressionMatch match = failure.match(line);
            if (match.hasMatch() && !errors.contains(match.captured(1)))
                errors.insert(match.captured(1), match.captured(2));
        }
        // Drops the handled lines in one step and keeps the unfinished tail for the next call.
        partial.remove(0, start);
    }
};

// What the core's check said about a document. A badOutbound of 0 or more lets runBatch drop that
// one line and check again; -1 means the failure cannot be pinned to a line.
struct CheckOutcome
{
    bool ok = false;
    int badOutbound = -1; // index named by "initialize outbound[N]", or -1
    QString message;
};

// Runs the core's check command on the file and reads the verdict from its exit code. Standard
// output is discarded; the last line of standard error becomes the message.
QCoro::Task<CheckOutcome> checkConfig(QString core, QString path)
{
    QProcess check;
    endWithParent(&check);
    check.setStandardOutputFile(QProcess::nullDevice());
    check.start(core, {u"check"_s, u"-c"_s, path}, QIODevice::ReadOnly);
    if (!co_await qCoro(&check).waitForStarted(processStartLimitMs))
        co_return CheckOutcome{false, -1, check.errorString()};
    const bool finished = co_await qCoro(&check).waitForFinished(checkLimitMs);
    if (!finished) {
        // The wait gives the killed process time to end before its QProcess goes out of scope.
        check.kill();
        check.waitForFinished(stopGraceMs);
        co_return CheckOutcome{false, -1, u"check timed out"_s};
    }
    // The exit code means something only after a normal exit, so a crash counts as a failed check
    // whatever the code is.
    if (check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0)
        co_return CheckOutcome{true, -1, {}};
    const QString errors = stripTerminalEscapes(QString::fromUtf8(check.readAllStandardError())).trimmed();
    // Splitting an empty string still gives one empty element, so constLast() is valid when the
    // core printed nothing.
    const QString last = errors.split(QLatin1Char('\n')).constLast().trimmed();
    static const QRegularExpression outbound(uR"(initialize outbound\[(\d+)\])"_s);
    // "initialize outbound[2]" gives 2. batchConfig writes the outbounds in batch order, so this
    // is also the position of the line in the batch.
    const QRegularExpressionMatch match = outbound.match(last);
    co_return CheckOutcome{false, match.hasMatch() ? match.captured(1).toInt() : -1, last};
}

// Waits until the core says it started and every port accepts, the core exits or the bound passes.
QCoro::Task<bool> waitForPorts(const BatchCore* core, QList<int> ports, int boundMs)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Index of the first port not yet seen to accept. Ports are confirmed in order and not tried
    // again, so reaching the end means that each has accepted once.
    qsizetype next = 0;
    while (next < ports.size() && stopwatch.elapsed() < boundMs) {
        // A core that has exited will not open the remaining ports, so the rest of the bound is
        // not waited out.
        if (!core->process || core->process->state() == QProcess::NotRunning)
            co_return false;
        if (core->started) {
            const bool accepts = co_await detail::connectWithin(u"127.0.0.1"_s, ports.at(next), 150);
            if (accepts) {
                ++next;
                continue;
            }
        }
        // The pause returns to the event loop, where the core's log is read and started can turn
        // true. A blocking sleep here would hold that up.
        QTimer gap;
        gap.setSingleShot(true);
        gap.start(25);
        co_await gap;
    }
    co_return next == ports.size();
}

// Returns as soon as an error for the tag is known, at once if it already is or if the process is
// gone, and otherwise when the bound passes.
QCoro::Task<> waitForReason(BatchCore* core, QString tag, int boundMs)
{
    if (core->errors.contains(tag) || !core->process)
        co_return;
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(boundMs);
    // startBatchCore connected its reader to this signal earlier, and Qt calls slots in connection
    // order, so take() has already updated errors here. The timer is the context object: the
    // connection ends with it, before the captured references go stale. Restarting it at 0 ends
    // the wait on the next turn of the event loop.
    QObject::connect(core->process, &QProcess::readyReadStandardError, &bound, [core, tag, &bound] {
        if (core->errors.contains(tag))
            bound.start(0);
    });
    co_await bound;
}

// One probe request through one inbound of the batch.
QCoro::Task<LatencyResult> probeLine(BatchCore* core, QString id, int index, int port, LatencyOptions options)
{
    const QString tag = LatencyTester::outboundTag(index);
    // The rule has no "; DIRECT": a direct fallback would measure the machine's own connection
    // instead of the line. Without a session the client has its own manager, so no probe reuses
    // another's connection.
    HttpClient client({.proxyRule = u"PROXY 127.0.0.1:%1"_s.arg(port)});
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // One deadline covers the whole request. close() makes send() throw with kind `closed`, the
    // same kind as any other closing, so the flag is what marks it as a timeout.
    QObject::connect(&deadline, &QTimer::timeout, &deadline, [&client, &timedOut] {
        timedOut = true;
        client.close();
    });
    QElapsedTimer stopwatch;
    qint64 headAt = -1;
    HttpRequest request;
    request.url = QUrl(options.probeUrl);
    // The delay is taken when the response head arrives, so the time spent on the body is not
    // counted.
    request.onHead = [&stopwatch, &headAt](int) { headAt = stopwatch.elapsed(); };

    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    stopwatch.start();
    deadline.start(options.timeoutMs);
    try {
        response = co_await client.send(std::move(request));
    } catch (const HttpError& e) {
        error = e;
    }
    deadline.stop();
    client.close();

    if (response && response->status >= 200 && response->status <= 299) {
        LatencyResult result;
        result.id = id;
        result.httpStatus = response->status;
        // Held within 1 to 99999, so an answer in under a millisecond gives 1 rather than 0. The
        // stopwatch stands in when no head time was noted.
        result.ms = int(std::clamp<qint64>(headAt >= 0 ? headAt : stopwatch.elapsed(), 1, 99999));
        co_return result;
    }
    // Our own deadline outranks whatever the core logged; its error, if there is one, goes along
    // only as detail.
    if (timedOut)
        co_return failed(id, LatencyFailure::timeout, core->errors.value(tag));

    // The core's reason is tried before the HTTP status, because a 502 from the local proxy says
    // only that the line failed, not why.
    co_await waitForReason(core, tag, reasonWaitMs);
    const QString reason = core->errors.value(tag);
    const LatencyFailure kind = LatencyTester::classifyCoreError(reason);
    if (kind != LatencyFailure::none)
        co_return failed(id, kind, reason);
    // With a status such as 404 and no recognised core error, the result keeps the number in
    // httpStatus and in the text "HTTP 404".
    if (response && response->status != 502) {
        LatencyResult result =
            failed(id, LatencyFailure::httpStatus, reason, u"HTTP %1"_s.arg(response->status));
        result.httpStatus = response->status;
        co_return result;
    }
    // The mixed inbound answers 502 when the line's session ended without a word from the core: the
    // server took the connection and closed it, which is how a wrong password looks on most protocols.
    co_return failed(id, LatencyFailure::closed, reason.isEmpty() && error ? error->message() : reason);
}

// Work and results shared by measure(), runBatch and the workers. ids, indexes and ports run in
// parallel: one position describes one line. There is no lock, because the workers are coroutines
// on one thread and switch only at a co_await.
struct Pool
{
    BatchCore* core = nullptr;
    QList<QString> ids;
    QList<int> indexes; // index of each pending line in the batch
    QList<int> ports;
    qsizetype next = 0;
    QHash<QString, LatencyResult> results;
    LatencyTester::ResultCallback onResult;
};

QCoro::Task<> poolWorker(std::shared_ptr<Pool> pool, LatencyOptions options)
{
    while (pool->next < pool->ids.size()) {
        // The position is claimed before the co_await, during which other workers run; claiming it
        // afterwards would let two of them probe the same line.
        const qsizetype i = pool->next++;
        LatencyResult result =
            co_await probeLine(pool->core, pool->ids.at(i), pool->indexes.at(i), pool->ports.at(i), options);
        pool->results.insert(result.id, result);
        if (pool->onResult)
            pool->onResult(result);
    }
}

// OpenVPN lines need their own process to carry traffic; they get the plain TCP connect time.
QCoro::Task<LatencyResult> tcpOnly(VpnLine line, int timeoutMs)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    const bool connected = co_await detail::connectWithin(line.host, line.port, timeoutMs);
    const qint64 elapsed = stopwatch.elapsed();
    if (!connected) {
        // connectWithin gives only yes or no, so the elapsed time decides: with a bound of 2200, a
        // failure after 40 ms counts as refused and one after 2200 ms as a timeout.
        co_return failed(line.id, elapsed >= timeoutMs ? LatencyFailure::timeout : LatencyFailure::refused);
    }
    LatencyResult result;
    result.id = line.id;
    result.ms = int(std::clamp<qint64>(elapsed, 1, 99999));
    co_return result;
}

// Runs the core on the batch document (ending an earlier run); true once it listens on every port. The last
// words of a failed run are kept in core->recent.
QCoro::Task<bool> startBatchCore(BatchCore* core, LatencyOptions options, QString path, QList<int> ports)
{
    // On a second attempt the earlier process is cut off and ended first, so that its late output
    // does not mix with the log of the new run.
    if (core->process) {
        QObject::disconnect(core->process, nullptr, nullptr, nullptr);
        core->process->kill();
        core->process->waitForFinished(stopGraceMs);
        delete core->process.data();
    }
    // Otherwise the word of an earlier run could let waitForPorts trust ports that this run has
    // not opened.
    core->started = false;
    auto* process = new QProcess;
    core->process = process;
    endWithParent(process);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Connected before the start, so that the first lines of the log, the start message among
    // them, are not missed.
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [core, process] { core->take(process->readAllStandardError()); });
    process->start(options.corePath, {u"run"_s, u"-c"_s, path}, QIODevice::ReadOnly);
    // No co_await inside a condition: GCC 12 mishandles the temporaries of one evaluated conditionally.
    bool up = co_await qCoro(process).waitForStarted(processStartLimitMs);
    if (up)
        up = co_await waitForPorts(core, ports, options.coreStartMs);
    // The added newline completes a last line that the core left unfinished; without it take()
    // would hold that line back in partial and the reason would be lost.
    if (!up && core->process)
        core->take(core->process->readAllStandardError() + '\n');
    co_return up;
}

QCoro::Task<> runBatch(QList<VpnLine> batch, LatencyOptions options, std::shared_ptr<Pool> pool)
{
    auto finish = [&](const QString& id, LatencyResult result) {
        result.id = id;
        pool->results.insert(id, result);
        if (pool->onResult)
            pool->onResult(result);
    };

    // Lives in this coroutine's frame, so every way out ends the process and removes the folder.
    BatchCore core;
    core.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/tarnvale_lat_XXXXXX"_s);
    if (!core.dir->isValid()) {
        for (const VpnLine& line : batch)
            finish(line.id, failed(line.id, LatencyFailure::core, core.dir->errorString()));
        co_return;
    }
    const QString path = core.dir->filePath(u"latency.json"_s);

    // The core refuses a whole document for one bad outbound: such lines leave the batch one by one.
    QList<int> ports;
    for (int round = 0; !batch.isEmpty(); ++round) {
        // Each round writes the document anew, because tags and ports go by position. If the check
        // of three lines names outbound[1], the second line is reported as unsupported and the
        // other two become 0 and 1.
        ports = freePorts(int(batch.size()));
        writePrivateFile(path, LatencyTester::batchConfig(batch, ports).toUtf8());
        const CheckOutcome check = co_await checkConfig(options.corePath, path);
        if (check.ok)
            break;
        // Without a usable index no single line can be blamed, so all the remaining ones fail with
        // the core's message.
        if (check.badOutbound < 0 || check.badOutbound >= batch.size() || round > batch.size()) {
            for (const VpnLine& line : batch)
                finish(line.id, failed(line.id, LatencyFailure::core, check.message));
            co_return;
        }
        const VpnLine bad = batch.takeAt(check.badOutbound);
        finish(bad.id, failed(bad.id, LatencyFailure::unsupported, check.message));
    }
    if (batch.isEmpty())
        co_return;

    // A port found free a moment ago can be taken by another program before the core binds it: such a
    // start is made once more on fresh ports.
    bool up = false;
    for (int attempt = 0; attempt < 2 && !up; ++attempt) {
        if (attempt > 0) {
            // Fresh ports help only against a taken port; any other failure is final.
            if (!core.recent.join(u'\n').contains(u"address already in use"_s))
                break;
            ports = freePorts(int(batch.size()));
            writePrivateFile(path, LatencyTester::batchConfig(batch, ports).toUtf8());
            // The reason shown must come from the second run, and leftover bytes of the first
            // would be glued to its first line.
            core.recent.clear();
            core.partial.clear();
        }
        up = co_await startBatchCore(&core, options, path, ports);
    }
    if (!up) {
        const QString reason = core.recent.isEmpty()
                                   ? QCoreApplication::translate("LatencyTester", "核心进程未能绑定本地端口")
                                   : core.recent.last();
        for (const VpnLine& line : batch)
            finish(line.id,
                   failed(line.id, LatencyFailure::core, reason,
                          QCoreApplication::translate("LatencyTester", "核心启动失败：%1").arg(reason)));
        co_return;
    }
    // The config file holds credentials; the running core no longer needs it.
    QFile::remove(path);

    // Points into this frame, so the workers must all have ended before it returns; the pointer is
    // cleared once they have.
    pool->core = &core;
    // The batch no longer changes, so position i matches the tags lat-in-i and lat-out-i of the
    // running core.
    for (qsizetype i = 0; i < batch.size(); ++i) {
        pool->ids.append(batch.at(i).id);
        pool->indexes.append(int(i));
        pool->ports.append(ports.at(i));
    }
    // QCoro tasks run from their creation up to their first suspension, so the probes already
    // overlap; the awaiting loop only collects them.
    std::vector<QCoro::Task<>> workers;
    // The batch is not empty here, which keeps the upper limit at 1 or more as std::clamp needs.
    // With three lines, a parallel of 8 gives three workers and 0 gives one.
    const int count = std::clamp(options.parallel, 1, int(batch.size()));
    for (int i = 0; i < count; ++i)
        workers.push_back(poolWorker(pool, options));
    for (auto& worker : workers)
        co_await worker;
    pool->core = nullptr;

    if (core.process) {
        QObject::disconnect(core.process, nullptr, nullptr, nullptr);
        // Asks the core to end and gives it a short grace without blocking the event loop; the
        // destructor of BatchCore kills it if it is still running.
        core.process->terminate();
        co_await qCoro(core.process.data()).waitForFinished(stopGraceMs);
    }
}

} // namespace

QString LatencyTester::inboundTag(int index)
{
    return u"lat-in-%1"_s.arg(index);
}

// The pattern in BatchCore::take() reads this form back from the log, so the two must change
// together.
QString LatencyTester::outboundTag(int index)
{
    return u"lat-out-%1"_s.arg(index);
}

QString LatencyTester::batchConfig(const QList<VpnLine>& lines, const QList<int>& ports)
{
    ordered_json inbounds = ordered_json::array();
    ordered_json outbounds = ordered_json::array();
    ordered_json rules = ordered_json::array();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::string in = inboundTag(int(i)).toStdString();
        const std::string out = outboundTag(int(i)).toStdString();
        inbounds.push_back(ordered_json{
            {"type", "mixed"}, {"tag", in}, {"listen", "127.0.0.1"}, {"listen_port", ports.value(i)}});
        outbounds.push_back(ProtocolEngine::toSingBoxOutbound(lines.at(i), outboundTag(int(i))));
        rules.push_back(ordered_json{{"inbound", ordered_json::array({in})}, {"outbound", out}});
    }
    ordered_json document = ordered_json::object();
    // The log is the source of the start message and of the failure reasons; a quieter level could
    // leave out lines that waitForPorts and probeLine depend on.
    document["log"] = ordered_json{{"level", "info"}};
    document["inbounds"] = std::move(inbounds);
    document["outbounds"] = std::move(outbounds);
    document["route"] = ordered_json{{"rules", std::move(rules)}};
    // Invalid UTF-8 in a line's text is replaced; by default dump() would throw and fail the whole
    // batch.
    return QString::fromStdString(document.dump(2, ' ', false, ordered_json::error_handler_t::replace));
}

// The first matching group wins, so the order matters: "lookup host: i/o timeout" is unresolved
// rather than timeout, and "tls handshake: EOF" is tls rather than closed. `none` tells probeLine
// to judge by the HTTP outcome instead.
LatencyFailure LatencyTester::classifyCoreError(const QString& message)
{
    // The text is lower-cased, so the words below must be in lower case to match.
    const QString text = message.toLower();
    if (text.isEmpty())
        return LatencyFailure::none;
    const auto any = [&text](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&text](const char* word) { return text.contains(QLatin1String(word)); });
    };
    if (any({"authentication failed", "token mismatch", "unauthorized", "invalid user", "auth failed",
             "authentication:"}))
        return LatencyFailure::auth;
    if (any({"no such host", "nxdomain", "lookup "}))
        return LatencyFailure::unresolved;
    if (any({"connection refused"}))
        return LatencyFailure::refused;
    if (any({"x509", "tls:", "tls handshake", "certificate", "reality", "crypto_error", "handshake"}))
        return LatencyFailure::tls;
    if (any({"timeout", "timed out", "deadline exceeded", "no recent network activity"}))
        return LatencyFailure::timeout;
    if (any({"eof", "reset", "closed", "broken pipe"}))
        return LatencyFailure::closed;
    return LatencyFailure::none;
}

// Translated on each call, so the text follows the translation installed at that moment.
QString LatencyTester::latencyFailureText(LatencyFailure failure)
{
    switch (failure) {
    case LatencyFailure::none:
        return {};
    case LatencyFailure::timeout:
        return QCoreApplication::translate("LatencyTester", "远端响应超时");
    case LatencyFailure::refused:
        return QCoreApplication::translate("LatencyTester", "连接被拒绝");
    case LatencyFailure::tls:
        return QCoreApplication::translate("LatencyTester", "TLS 握手失败");
    case LatencyFailure::auth:
        return QCoreApplication::translate("LatencyTester", "认证被拒绝");
    case LatencyFailure::closed:
        return QCoreApplication::translate("LatencyTester", "服务器关闭了连接（凭据可能有误）");
    case LatencyFailure::unresolved:
        return QCoreApplication::translate("LatencyTester", "域名无法解析");
    case LatencyFailure::httpStatus:
        return QCoreApplication::translate("LatencyTester", "HTTP 错误");
    case LatencyFailure::unsupported:
        return QCoreApplication::translate("LatencyTester", "线路无法测速");
    case LatencyFailure::core:
        return QCoreApplication::translate("LatencyTester", "核心启动失败：");
    }
    return {};
}

// Fixed names that do not vary with the interface language, unlike the text above. httpStatus is
// written as "http".
QString LatencyTester::latencyFailureName(LatencyFailure failure)
{
    switch (failure) {
    case LatencyFailure::none:
        return u"none"_s;
    case LatencyFailure::timeout:
        return u"timeout"_s;
    case LatencyFailure::refused:
        return u"refused"_s;
    case LatencyFailure::tls:
        return u"tls"_s;
    case LatencyFailure::auth:
        return u"auth"_s;
    case LatencyFailure::closed:
        return u"closed"_s;
    case LatencyFailure::unresolved:
        return u"unresolved"_s;
    case LatencyFailure::httpStatus:
        return u"http"_s;
    case LatencyFailure::unsupported:
        return u"unsupported"_s;
    case LatencyFailure::core:
        return u"core"_s;
    }
    return {};
}

// Sorts the lines into those refused at once, those for a plain TCP connect and those for the core
// batch. onResult is called as results come in, while the returned list follows the order of
// `lines`. Results are kept by id, so lines that share an id share the result stored last.
QCoro::Task<QList<LatencyResult>> LatencyTester::measure(QList<VpnLine> lines, LatencyOptions options,
                                                         ResultCallback onResult)
{
    auto pool = std::make_shared<Pool>();
    pool->onResult = onResult;
    const auto finish = [&pool](const LatencyResult& result) {
        pool->results.insert(result.id, result);
        if (pool->onResult)
            pool->onResult(result);
    };

    QList<VpnLine> batch;
    QList<VpnLine> tcpLines;
    for (const VpnLine& line : lines) {
        // Tested first, so these lines skip the credential and address checks that follow.
        if (line.isOvpn()) {
            tcpLines.append(line);
        } else if (line.secret.trimmed().isEmpty()) {
            finish(failed(line.id, LatencyFailure::unsupported, {},
                          QCoreApplication::translate("LatencyTester", "缺少节点凭据")));
        } else if (line.host.trimmed().isEmpty() || line.port <= 0 || line.port > 65535) {
            finish(failed(line.id, LatencyFailure::unsupported, {},
                          QCoreApplication::translate("LatencyTester", "线路地址无效")));
        } else {
            // A trial conversion whose result is dropped. One line that throws inside batchConfig
            // would fail the whole batch, so it is sorted out here.
            try {
                (void)ProtocolEngine::toSingBoxOutbound(line, outboundTag(0));
                batch.append(line);
            } catch (const std::exception& e) {
                finish(failed(line.id, LatencyFailure::unsupported, QString::fromUtf8(e.what())));
            }
        }
    }

    if (!batch.isEmpty() && options.corePath.isEmpty()) {
        for (const VpnLine& line : batch)
            finish(failed(line.id, LatencyFailure::core, {},
                          QCoreApplication::translate(
                              "LatencyTester", "未找到内置 sing-box 隧道核心，请重新安装完整客户端安装包")));
        // Only the batch is given up; the TCP lines need no core and are still measured.
        batch.clear();
    }
    // The TCP measurements share the pool's bound with the batch; they are few and short.
    std::vector<QCoro::Task<LatencyResult>> tcpTasks;
    // These start now and run alongside the batch. A timeout of 5000 is cut to 2200, while one of
    // 1000 stays.
    for (const VpnLine& line : tcpLines)
        tcpTasks.push_back(tcpOnly(line, std::min(options.timeoutMs, 2200)));
    if (!batch.isEmpty()) {
        try {
            // runBatch works on its own copy, so the lines it removes are still in this list when
            // the handler below looks for those without a result.
            co_await runBatch(batch, options, pool);
        } catch (const std::exception& e) {
            qCWarning(lcLatency) << "latency batch failed:" << e.what();
            for (const VpnLine& line : batch) {
                if (!pool->results.contains(line.id))
                    finish(failed(line.id, LatencyFailure::core, QString::fromUtf8(e.what()),
                                  QCoreApplication::translate("LatencyTester", "核心启动失败：%1")
                                      .arg(QString::fromUtf8(e.what()))));
            }
        }
    }
    // Awaited after the batch, so these results reach onResult last even when the connects ended
    // earlier.
    for (auto& task : tcpTasks)
        finish(co_await task);

    QList<LatencyResult> ordered;
    ordered.reserve(lines.size());
    // A line for which no result was stored still gets an entry, as a core failure, so the list is
    // as long as the input.
    for (const VpnLine& line : lines)
        ordered.append(pool->results.value(line.id, failed(line.id, LatencyFailure::core)));
    co_return ordered;
}

} // namespace tarnvale
