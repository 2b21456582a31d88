#pragma once
// Real delay of many lines at once: one core process carries a batch of lines, one local inbound per line
// routed to that line's outbound, and a probe request goes through each inbound, a bounded number at a
// time, each with its own timeout. Results are handed out as they arrive.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "models/vpn_line.h"

namespace tarnvale {

// How a measurement failed. The user's text comes from latencyFailureText().
enum class LatencyFailure {
    none,
    timeout,     // nothing answered within the line's timeout
    refused,     // the server's port refused the connection
    tls,         // TLS / REALITY / QUIC handshake or certificate failure
    auth,        // the server rejected the credentials (where the core can tell)
    closed,      // the server ended the session without an answer (credentials or server state)
    unresolved,  // the server's name did not resolve
    httpStatus,  // the probe answered, but not with 2xx
    unsupported, // the line cannot be carried by the core (scheme, missing credentials, bad values)
    core,        // the core could not start for the batch
};

struct LatencyResult
{
    QString id;
    int ms = 0; // 0 on failure
    LatencyFailure failure = LatencyFailure::none;
    QString error;  // what the user sees; "" on success
    QString detail; // the core's own words (no secret), for diagnostics; may be ""
    int httpStatus = 0;

    [[nodiscard]] bool ok() const { return failure == LatencyFailure::none; }
};

struct LatencyOptions
{
    QString corePath; // the core program
    QString probeUrl; // a URL answering 204 (or any 2xx) through the line
    int timeoutMs = 6000;
    int parallel = 8;
    int coreStartMs = 5000; // bound on the core's start for a batch
};

class LatencyTester
{
public:
    LatencyTester() = delete;
    using ResultCallback = std::function<void(const LatencyResult&)>;

    // Measures every line; onResult (may be empty) is called for each result as soon as it is known, in no
    // particular order. The returned list follows the order of `lines`. Never throws: a core that cannot
    // start turns into a failure of the lines it was to carry.
    static QCoro::Task<QList<LatencyResult>> measure(QList<VpnLine> lines, LatencyOptions options,
                                                     ResultCallback onResult = {});

    // The batch document: one "mixed" inbound at 127.0.0.1:ports[i] per line, routed to that line's
    // outbound; no DNS section, so server names go to the system's resolver. Lines and ports pair up by
    // index. Throws UnsupportedError for a line the core cannot carry.
    [[nodiscard]] static QString batchConfig(const QList<VpnLine>& lines, const QList<int>& ports);

    // The inbound and outbound tags of the i-th line of a batch.
    [[nodiscard]] static QString inboundTag(int index);
    [[nodiscard]] static QString outboundTag(int index);

    // Sorts one core error text (as logged for a failed connection) into a kind; none when it says nothing
    // recognisable.
    [[nodiscard]] static LatencyFailure classifyCoreError(const QString& message);
    [[nodiscard]] static QString latencyFailureText(LatencyFailure failure);
    // "timeout", "refused", ...: the stable name used in machine-readable output.
    [[nodiscard]] static QString latencyFailureName(LatencyFailure failure);
};

} // namespace tarnvale
