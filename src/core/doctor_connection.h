#pragma once
// The connection doctor: for one line, the steps a connection takes, run in order, each with a bound,
// stopping at the first failure. Each step reports what it saw (never a credential) and what to do next.

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "models/vpn_line.h"

namespace tarnvale {

enum class DoctorStatus { pass, fail, skip };

struct DoctorStep
{
    int number = 0; // 1..7
    QString name;   // stable key: "profile", "resolve", "reach", "tls", "auth", "probe", "local"
    QString title;  // the user's heading
    DoctorStatus status = DoctorStatus::skip;
    QString evidence; // what was seen
    QString advice;   // what to do next; "" when nothing is needed
    int ms = 0;       // time the step took

    [[nodiscard]] static QString statusName(DoctorStatus status);
};

struct DoctorInput
{
    // Either a share link or profile text to import, or a line the client holds.
    QString linkText;
    std::optional<VpnLine> line;
};

struct DoctorOptions
{
    QString corePath; // "" when no core was found
    QString probeUrl;
    int stepTimeoutMs = 5000;   // bound of each network step
    int probeTimeoutMs = 6000;  // bound of the request through the core
    int localPort = 7890;       // the local proxy port the client prefers
    QString systemProxyBackend; // "reg", "gsettings", "none", or "" when unknown
};

class ConnectionDoctor
{
public:
    ConnectionDoctor() = delete;
    using StepCallback = std::function<void(const DoctorStep&)>;

    // Runs the steps; onStep sees each one as it ends. The list holds the steps that ran: all seven when
    // every one passed, else up to and including the first failure. Never throws.
    static QCoro::Task<QList<DoctorStep>> run(DoctorInput input, DoctorOptions options,
                                              StepCallback onStep = {});

    // True when every step passed or was skipped.
    [[nodiscard]] static bool passed(const QList<DoctorStep>& steps);
};

} // namespace tarnvale
