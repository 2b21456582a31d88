// The tunnel supervisor's traffic stream: the core's /traffic samples, read line by line.
#include "core/tunnel_supervisor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "core/http_client.h"
#include "core/loopback_stream.h"
#include "core/tunnel_supervisor_detail.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

constexpr qsizetype maxTrafficLineBytes = 64 * 1024;

} // namespace

void TunnelSupervisor::startClashTrafficStream(int controllerPort, QString secret, TrafficCallback onTraffic)
{
    stopTrafficStreams();
    if (controllerPort <= 0)
        return;
    // The stream is endless; only its start is bounded. stopTrafficStreams() ends it. Read on this
    // thread: a sample a second is the one thing that wakes the client while it is idle.
    m_trafficClient = std::make_shared<LoopbackStream>();
    runTrafficStream(m_trafficClient, controllerPort, std::move(secret), std::move(onTraffic));
}

void TunnelSupervisor::stopTrafficStreams()
{
    if (auto client = std::exchange(m_trafficClient, nullptr))
        client->close();
}

QCoro::Task<> TunnelSupervisor::runTrafficStream(std::shared_ptr<LoopbackStream> client, int controllerPort,
                                                 QString secret, TrafficCallback onTraffic)
{
    // The core opens its statistics port a moment after its proxy port, and a busy core may leave a
    // request unanswered for a while or end a stream: rates that silently stopped would read as an idle
    // tunnel. So the stream is opened again for as long as the tunnel runs: soon after a stream that
    // answered, and with a gap that grows (to a bound) while the port refuses or does not answer.
    constexpr int firstGapMs = 150;
    constexpr int longestGapMs = 5000;
    int gapMs = firstGapMs;
    while (!client->isClosed()) {
        auto status = std::make_shared<int>(0);
        try {
            LoopbackRequest request;
            request.port = controllerPort;
            request.target = "/traffic";
            request.headers.append({"Authorization", "Bearer " + secret.toUtf8()});
            request.connectTimeoutMs = 3000;
            request.headTimeoutMs = 3000;
            auto pending = std::make_shared<QByteArray>();
            auto onHead = [status](int code) { *status = code; };
            auto onBody = [status, pending, client, onTraffic](const QByteArray& chunk) {
                if (*status != 200 || client->isClosed())
                    return;
                *pending += chunk;
                qsizetype start = 0;
                for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n', start)) {
                    const QByteArray line = pending->mid(start, end - start);
                    start = end + 1;
                    if (const auto sample = parseTrafficLine(line);
                        sample && onTraffic && !client->isClosed())
                        onTraffic(sample->first, sample->second);
                }
                pending->remove(0, start);
                // A line that never ends is not a sample: what came of it is dropped rather than kept.
                if (pending->size() > maxTrafficLineBytes)
                    pending->clear();
            };
            co_await client->get(std::move(request), onHead, onBody);
        } catch (const HttpError& e) {
            if (e.kind() == HttpError::Kind::closed) // closing is the normal end
                co_return;
            qCDebug(lcTunnel) << "traffic stream ended:" << e.message();
        } catch (...) {
        }
        if (client->isClosed())
            co_return;
        gapMs = *status == 200 ? firstGapMs : std::min(gapMs * 2, longestGapMs);
        // Ended early by a stop: a coroutine left sleeping would outlive the tunnel for up to the gap.
        co_await client->pause(gapMs);
    }
}

std::optional<std::pair<qint64, qint64>> TunnelSupervisor::parseTrafficLine(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const nlohmann::json sample =
        nlohmann::json::parse(trimmed.constBegin(), trimmed.constEnd(), nullptr, false);
    if (!sample.is_object())
        return std::nullopt;
    auto member = [&sample](const char* name) -> std::optional<qint64> {
        const auto it = sample.find(name);
        if (it == sample.end())
            return qint64(0);
        if (!it->is_number())
            return std::nullopt;
        if (it->is_number_integer())
            return it->is_number_unsigned() ? qint64(it->get<quint64>()) : it->get<qint64>();
        const double value = it->get<double>();
        if (!std::isfinite(value) || std::abs(value) > 9.0e18)
            return std::nullopt;
        return qint64(value); // truncates toward zero
    };
    const auto down = member("down");
    const auto up = member("up");
    if (!down || !up)
        return std::nullopt;
    return std::pair{*down, *up};
}

} // namespace tarnvale
