// The doctor's seven steps in order. Steps 5 and 6 share one request through the core; QUIC lines learn
// the outcome of their TLS handshake from it too, since it happens inside QUIC.
#include "core/doctor_connection.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrl>

#include "core/doctor_network.h"
#include "core/engine_errors.h"
#include "core/latency_tester.h"
#include "core/protocol_engine.h"
#include "core/terminal_text.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

// Decides whether step 3 probes over UDP or TCP, and whether step 4 goes through the core or makes
// a handshake of its own.
bool isQuic(const VpnLine& line)
{
    return line.scheme == u"hysteria2" || line.scheme == u"tuic";
}

QString param(const VpnLine& line, const char* key)
{
    return json_coerce::text(line.params, key);
}

// Without an alpn array the list stays empty, and step 4 passes it on like that.
QStringList alpnOf(const VpnLine& line)
{
    QStringList list;
    if (line.params.is_object()) {
        const auto alpn = line.params.find("alpn");
        if (alpn != line.params.end() && alpn->is_array())
            for (const auto& element : *alpn)
                list.append(json_coerce::textForm(element));
    }
    return list;
}

// Only a JSON true counts. The number 1 or the text "true" leaves certificate checking on, and
// params that are not an object count as not allowed.
bool insecureAllowed(const VpnLine& line)
{
    const auto it = line.params.is_object() ? line.params.find("insecure") : line.params.end();
    return it != line.params.end() && it->is_boolean() && it->get<bool>();
}

DoctorStep step(int number, const char* name, const QString& title)
{
    DoctorStep s;
    s.number = number;
    s.name = QString::fromLatin1(name);
    s.title = title;
    return s;
}

// The core's words are shown as evidence; they name hosts and ports, never credentials, but a careless
// line could echo one, so any occurrence of the line's secret is masked all the same.
QString clean(const QString& text, const VpnLine& line)
{
    // The order matters: an escape sequence in the middle of the secret would hide it from the
    // search, and cutting to 300 characters before masking could leave a piece of it at the end.
    QString out = stripTerminalEscapes(text).trimmed();
    if (!line.secret.isEmpty()) {
        out.replace(line.secret, u"••••"_s);
        // A secret with a colon may be quoted in part, so both sides are masked as well: for
        // "ab:cd" first cd, then ab. Without a colon only the whole is masked.
        const qsizetype colon = line.secret.indexOf(u':');
        if (colon > 0) {
            out.replace(line.secret.mid(colon + 1), u"••••"_s);
            out.replace(line.secret.left(colon), u"••••"_s);
        }
    }
    return out.left(300);
}

// Gives the first line the core prints for "version", or an empty string when it does not start or
// finish in time. Both waits have the full bound, so the call can take about twice boundMs.
QCoro::Task<QString> coreVersion(QString core, int boundMs)
{
    QProcess process;
    process.start(core, {u"version"_s}, QIODevice::ReadOnly);
    if (!co_await qCoro(&process).waitForStarted(boundMs))
        co_return QString();
    if (!co_await qCoro(&process).waitForFinished(boundMs)) {
        process.kill();
        // kill returns at once, so a short blocking wait lets the process end before its QProcess
        // goes out of scope.
        process.waitForFinished(400);
        co_return QString();
    }
    co_return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n').value(0).trimmed();
}

// Measures a list of one line with the doctor's own URL and time limit. value(0) gives a default
// result if the list comes back empty, where an index would be out of range.
QCoro::Task<LatencyResult> probeThroughCore(VpnLine line, DoctorOptions options)
{
    LatencyOptions latency;
    latency.corePath = options.corePath;
    latency.probeUrl = options.probeUrl;
    latency.timeoutMs = options.probeTimeoutMs;
    latency.parallel = 1;
    const QList<VpnLine> lines{line};
    const LatencyTester::ResultCallback none;
    const QList<LatencyResult> results = co_await LatencyTester::measure(lines, latency, none);
    co_return results.value(0);
}

// 7. This machine: the local proxy port, the system proxy and the core.
QCoro::Task<DoctorStep> localStep(DoctorOptions options)
{
    DoctorStep local = step(7, "local", QCoreApplication::translate("Doctor", "本机环境"));
    QStringList seen;
    {
        // Listening is the test itself. The block ends the listener's life before the core is
        // asked, so the port is held only for a moment.
        QTcpServer listener;
        if (options.localPort <= 0)
            seen.append(QCoreApplication::translate("Doctor", "本地代理端口由系统分配"));
        else if (listener.listen(QHostAddress::LocalHost, quint16(options.localPort)))
            seen.append(QCoreApplication::translate("Doctor", "本地代理端口 %1 空闲").arg(options.localPort));
        else
            seen.append(
                QCoreApplication::translate("Doctor", "本地代理端口 %1 已被占用，连接时将改用空闲端口")
                    .arg(options.localPort));
    }
    if (options.systemProxyBackend.isEmpty() || options.systemProxyBackend == u"none")
        seen.append(QCoreApplication::translate("Doctor",
                                                "此桌面没有可设置的系统代理，需要在应用中手动填写代理地址"));
    else
        seen.append(
            QCoreApplication::translate("Doctor", "系统代理由 %1 设置").arg(options.systemProxyBackend));
    QString version;
    if (!options.corePath.isEmpty())
        version = co_await coreVersion(options.corePath, options.stepTimeoutMs);
    // The port and the proxy backend are only reported; the version alone decides between pass and
    // fail. An empty one means no path or a core that did not answer, and the evidence tells the
    // two apart.
    if (version.isEmpty()) {
        local.status = DoctorStatus::fail;
        seen.append(options.corePath.isEmpty()
                        ? QCoreApplication::translate("Doctor", "未找到 sing-box 核心")
                        : QCoreApplication::translate("Doctor", "sing-box 核心无法运行"));
        local.advice =
            QCoreApplication::translate("Doctor", "未找到可用的隧道核心：请重新安装完整客户端安装包");
    } else {
        local.status = DoctorStatus::pass;
        seen.append(version);
    }
    local.evidence = seen.join(u" · "_s);
    co_return local;
}

// Matches "proto tcp" at the start of any line of the profile, longer forms such as tcp-client
// included. A profile without a proto line counts as UDP, which is OpenVPN's own default.
bool ovpnOverTcp(const VpnLine& line)
{
    static const QRegularExpression proto(uR"(^\s*proto\s+tcp)"_s, QRegularExpression::MultilineOption);
    return proto.match(line.ovpnContent).hasMatch();
}

} // namespace

QString DoctorStep::statusName(DoctorStatus status)
{
    switch (status) {
    case DoctorStatus::pass:
        return u"pass"_s;
    case DoctorStatus::fail:
        return u"fail"_s;
    case DoctorStatus::skip:
        return u"skip"_s;
    }
    return {};
}

// Skipped steps do not count against the line, and an empty list passes.
bool ConnectionDoctor::passed(const QList<DoctorStep>& steps)
{
    return std::none_of(steps.begin(), steps.end(),
                        [](const DoctorStep& s) { return s.status == DoctorStatus::fail; });
}

// Runs the steps in order, as each builds on what earlier ones found. The first failure ends the
// run, so the list may hold fewer than seven steps and its last entry then gives the reason. QUIC
// lines send the request through the core in step 4 and reuse its result in step 5; REALITY and
// plain TLS lines send it in step 5. OpenVPN lines leave the common path after step 3.
QCoro::Task<QList<DoctorStep>> ConnectionDoctor::run(DoctorInput input, DoctorOptions options,
                                                     StepCallback onStep)
{
    QList<DoctorStep> steps;
    // One stopwatch serves all steps and finish reads it, so each step must restart it before its
    // work, or it would be charged for the time of earlier ones.
    QElapsedTimer stopwatch;
    // Ends a step: records it and tells whether the run goes on.
    const auto finish = [&](DoctorStep s) {
        s.ms = int(stopwatch.elapsed());
        steps.append(s);
        // The callback may be empty. It gets each step as soon as it ends, long before the caller
        // has the whole list.
        if (onStep)
            onStep(s);
        return s.status != DoctorStatus::fail;
    };

    // 1. The line itself.
    stopwatch.start();
    DoctorStep profile = step(1, "profile", QCoreApplication::translate("Doctor", "线路配置"));
    VpnLine line;
    try {
        // A line given directly wins; the link text is parsed only when there is none.
        line = input.line ? *input.line : ProtocolEngine::parseInput(input.linkText, {});
    } catch (const FormatError& e) {
        profile.status = DoctorStatus::fail;
        profile.evidence = e.message();
        profile.advice =
            QCoreApplication::translate("Doctor", "链接无法识别：请从服务商处重新复制完整的线路链接");
        finish(profile);
        co_return steps;
    }
    // Not even the credential's display form: it shows the first characters, which for a short
    // password is most of it.
    profile.evidence = QCoreApplication::translate("Doctor", "协议 %1 · 地址 %2:%3 · 凭据%4")
                           .arg(line.protocol, line.host)
                           .arg(line.port)
                           .arg(line.secret.isEmpty() ? QCoreApplication::translate("Doctor", "缺失")
                                                      : QCoreApplication::translate("Doctor", "已填写"));
    // Only the first problem found is reported. OpenVPN lines are judged by their profile text
    // alone; secret, host and port are checked for the others.
    QString problem;
    if (line.isOvpn()) {
        if (line.ovpnContent.trimmed().isEmpty())
            problem = QCoreApplication::translate("Doctor", "缺少 OpenVPN 配置内容");
    } else if (line.secret.trimmed().isEmpty())
        problem = QCoreApplication::translate("Doctor", "缺少节点凭据");
    else if (line.host.trimmed().isEmpty() || line.port <= 0 || line.port > 65535)
        problem = QCoreApplication::translate("Doctor", "服务器地址或端口无效");
    if (problem.isEmpty() && !line.isOvpn()) {
        // A trial conversion: the outbound is thrown away and only an exception matters, so a line
        // the converter refuses fails here with its message instead of later in the core.
        try {
            (void)ProtocolEngine::toSingBoxOutbound(line, u"doctor"_s);
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
    }
    if (!problem.isEmpty()) {
        profile.status = DoctorStatus::fail;
        profile.evidence += u" · "_s + problem;
        profile.advice = QCoreApplication::translate("Doctor", "线路配置不完整：请同步后台或重新导入线路");
        finish(profile);
        co_return steps;
    }
    profile.status = DoctorStatus::pass;
    if (!finish(profile))
        co_return steps;

    // 2. The server's name.
    stopwatch.restart();
    DoctorStep resolve = step(2, "resolve", QCoreApplication::translate("Doctor", "域名解析"));
    // Step 3 and the direct handshake of step 4 connect to this address and so need no second
    // lookup. The probe through the core gets the line itself, with its host as written.
    QString address = line.host;
    // An IPv4 or IPv6 literal parses as a QHostAddress and needs no lookup; a name gives a null
    // address.
    if (!QHostAddress(line.host).isNull()) {
        resolve.status = DoctorStatus::pass;
        resolve.evidence = QCoreApplication::translate("Doctor", "%1 是 IP 地址，无需解析").arg(line.host);
    } else {
        const doctor::Lookup lookup = co_await doctor::lookUp(line.host, options.stepTimeoutMs);
        const QString resolvers = lookup.resolvers.isEmpty()
                                      ? QCoreApplication::translate("Doctor", "系统解析器")
                                      : QCoreApplication::translate("Doctor", "系统解析器（%1）")
                                            .arg(lookup.resolvers.join(u", "_s));
        if (lookup.addresses.isEmpty()) {
            resolve.status = DoctorStatus::fail;
            resolve.evidence = QCoreApplication::translate("Doctor", "%1 解析 %2 失败：%3")
                                   .arg(resolvers, line.host, lookup.error);
            resolve.advice = QCoreApplication::translate(
                "Doctor", "域名无法解析：检查线路地址是否正确，或本机 DNS 是否可用");
            finish(resolve);
            co_return steps;
        }
        // The later direct checks use the first address only, while the evidence names them all.
        address = lookup.addresses.first();
        resolve.status = DoctorStatus::pass;
        resolve.evidence = u"%1 → %2"_s.arg(resolvers, lookup.addresses.join(u", "_s));
    }
    // Failure has already returned above, so the result of finish needs no test here.
    finish(resolve);

    // 3. The port.
    stopwatch.restart();
    DoctorStep reach = step(3, "reach", QCoreApplication::translate("Doctor", "端口连通"));
    // Skipped where silence would prove nothing about the server: a fail would end the run before
    // the steps that can tell.
    if (isQuic(line) && !param(line, "obfs").isEmpty()) {
        reach.status = DoctorStatus::skip;
        reach.evidence =
            QCoreApplication::translate("Doctor", "混淆的 QUIC 线路不回应探测包，由第 4、5 步判断");
    } else if (line.isOvpn() && !ovpnOverTcp(line)) {
        reach.status = DoctorStatus::skip;
        reach.evidence = QCoreApplication::translate("Doctor", "OpenVPN 的 UDP 端口不回应探测包");
    } else {
        // Plain statements: GCC 12 destroys the task temporaries of a conditional co_await twice.
        doctor::ReachOutcome outcome;
        if (isQuic(line))
            outcome = co_await doctor::reachQuic(address, line.port, options.stepTimeoutMs);
        else
            outcome = co_await doctor::reachTcp(address, line.port, options.stepTimeoutMs);
        const QString target = u"%1 %2:%3"_s.arg(isQuic(line) ? u"UDP"_s : u"TCP"_s, address).arg(line.port);
        // Refused and silent are kept apart because they point to different causes: a refusal is
        // an answer, while silence may be a server that is down, a firewall or, for QUIC, a
        // network that drops UDP.
        switch (outcome.reach) {
        case doctor::Reach::open:
            reach.status = DoctorStatus::pass;
            reach.evidence = isQuic(line)
                                 ? QCoreApplication::translate("Doctor", "%1 回应了 QUIC 版本协商（%2 ms）")
                                       .arg(target)
                                       .arg(outcome.ms)
                                 : QCoreApplication::translate("Doctor", "%1 连接成功（%2 ms）")
                                       .arg(target)
                                       .arg(outcome.ms);
            break;
        case doctor::Reach::refused:
            reach.status = DoctorStatus::fail;
            reach.evidence =
                QCoreApplication::translate("Doctor", "%1 拒绝连接：%2").arg(target, outcome.error);
            reach.advice = QCoreApplication::translate("Doctor", "端口不可达：检查服务器是否在线或防火墙");
            break;
        case doctor::Reach::silent:
            reach.status = DoctorStatus::fail;
            reach.evidence =
                QCoreApplication::translate("Doctor", "%1 在 %2 ms 内无应答").arg(target).arg(outcome.ms);
            reach.advice =
                isQuic(line)
                    ? QCoreApplication::translate("Doctor",
                                                  "端口无响应：检查服务器是否在线，或网络是否放行 UDP")
                    : QCoreApplication::translate("Doctor", "端口无响应：检查服务器是否在线或防火墙");
            break;
        case doctor::Reach::failed:
            reach.status = DoctorStatus::fail;
            reach.evidence = QCoreApplication::translate("Doctor", "%1：%2").arg(target, outcome.error);
            reach.advice = QCoreApplication::translate("Doctor", "端口不可达：检查本机网络与服务器地址");
            break;
        }
    }
    if (!finish(reach))
        co_return steps;

    // The request through the core: steps 5 and 6, and step 4 of QUIC lines.
    std::optional<LatencyResult> probed;

    // The OpenVPN process carries these lines: its handshake and credentials are outside the core.
    if (line.isOvpn()) {
        const char* names[] = {"tls", "auth", "probe"};
        const QString titles[] = {QCoreApplication::translate("Doctor", "TLS 握手"),
                                  QCoreApplication::translate("Doctor", "协议认证"),
                                  QCoreApplication::translate("Doctor", "代理探测")};
        // i = 0, 1, 2 gives steps 4, 5 and 6. They are recorded all the same, so a listener still
        // sees every number. No status is set here, so each keeps the one DoctorStep starts with.
        for (int i = 0; i < 3; ++i) {
            stopwatch.restart();
            DoctorStep skipped = step(4 + i, names[i], titles[i]);
            skipped.evidence =
                QCoreApplication::translate("Doctor", "OpenVPN 线路由 OpenVPN 进程完成此步，诊断不单独检查");
            finish(skipped);
        }
        stopwatch.restart();
        // The local check does not depend on the line, so it is made here too before the early
        // return.
        finish(co_await localStep(options));
        co_return steps;
    }

    // 4. TLS.
    stopwatch.restart();
    DoctorStep tls = step(4, "tls", QCoreApplication::translate("Doctor", "TLS 握手"));
    // The line's host stands in for a missing sni, not the address found in step 2, since a
    // certificate is normally issued for a name.
    const QString serverName = param(line, "sni").isEmpty() ? line.host : param(line, "sni");
    // The pin is compared with the certificate's hash as plain text below, so its spelling must be
    // normalised first.
    const QString pin = doctor::normalisedHex(param(line, "pinSHA256"));
    // A REALITY server passes an ordinary TLS client on to another site, so a direct handshake
    // would judge that site's certificate and not the line.
    if (!param(line, "pbk").isEmpty()) {
        tls.status = DoctorStatus::skip;
        tls.evidence =
            QCoreApplication::translate("Doctor", "REALITY 握手只有核心能完成，结果见第 5 步 · SNI %1")
                .arg(serverName);
    } else if (isQuic(line)) {
        probed = co_await probeThroughCore(line, options);
        const LatencyFailure failure = probed->failure;
        // Refused credentials, a closed session and an unexpected HTTP status come only after a
        // finished handshake, so they pass here and are left to steps 5 and 6. Any other failure
        // counts as a failed handshake.
        const bool handshakeDone = failure == LatencyFailure::none || failure == LatencyFailure::auth ||
                                   failure == LatencyFailure::closed || failure == LatencyFailure::httpStatus;
        tls.evidence =
            QCoreApplication::translate("Doctor", "QUIC 内的 TLS 由核心完成 · SNI %1").arg(serverName);
        if (!pin.isEmpty())
            tls.evidence += QCoreApplication::translate("Doctor", " · 证书指纹无法在 QUIC 线路上单独核对");
        if (handshakeDone) {
            tls.status = DoctorStatus::pass;
        } else {
            tls.status = DoctorStatus::fail;
            tls.evidence += u" · "_s + probed->error;
            if (!probed->detail.isEmpty())
                tls.evidence +=
                    QCoreApplication::translate("Doctor", " · 核心：%1").arg(clean(probed->detail, line));
            tls.advice =
                failure == LatencyFailure::timeout
                    ? QCoreApplication::translate("Doctor",
                                                  "QUIC 握手无应答：检查服务器是否在线，或网络是否放行 UDP")
                    : QCoreApplication::translate("Doctor", "TLS 握手失败：检查 SNI、ALPN 与证书设置");
        }
    } else {
        const doctor::TlsOutcome outcome = co_await doctor::tlsHandshake(address, line.port, serverName,
                                                                         alpnOf(line), options.stepTimeoutMs);
        tls.evidence = u"SNI %1"_s.arg(serverName);
        // Shown before the outcome is judged, so a failed handshake still lists the certificate if
        // one was received.
        if (!outcome.subject.isEmpty() || !outcome.sha256.isEmpty())
            tls.evidence +=
                QCoreApplication::translate("Doctor", " · 证书 %1 · 签发者 %2 · 到期 %3 · SHA-256 %4")
                    .arg(outcome.subject, outcome.issuer, outcome.expiry.toUTC().toString(Qt::ISODate),
                         outcome.sha256);
        if (!outcome.protocol.isEmpty())
            tls.evidence += u" · ALPN %1"_s.arg(outcome.protocol);
        // The order decides which fault is named: a failed handshake, then a pin that differs,
        // then an untrusted certificate. Either a matching pin or the insecure setting excuses
        // verification errors, but insecure does not excuse a wrong pin.
        if (!outcome.ok) {
            tls.status = DoctorStatus::fail;
            tls.evidence += u" · "_s + outcome.error;
            tls.advice = QCoreApplication::translate(
                "Doctor", "TLS 握手失败：检查服务器端口是否为 TLS 服务、SNI 是否正确");
        } else if (!pin.isEmpty() && pin != outcome.sha256) {
            tls.status = DoctorStatus::fail;
            tls.evidence += QCoreApplication::translate("Doctor", " · 与线路固定的指纹 %1 不符").arg(pin);
            tls.advice = QCoreApplication::translate(
                "Doctor", "证书指纹不匹配：服务器证书已更换或连接被劫持，请向服务商核实后重新导入线路");
        } else if (!outcome.verifyErrors.isEmpty() && !insecureAllowed(line) && pin.isEmpty()) {
            tls.status = DoctorStatus::fail;
            tls.evidence += QCoreApplication::translate("Doctor", " · 证书不受信任：%1")
                                .arg(outcome.verifyErrors.join(u"; "_s));
            tls.advice = QCoreApplication::translate(
                "Doctor", "证书不受信任：检查 SNI 是否正确，或确认服务器证书是否有效");
        } else {
            tls.status = DoctorStatus::pass;
            // Example: a self-signed certificate gets here through a matching pin or through
            // insecure. The evidence says which, and the pin goes first when both apply.
            if (!pin.isEmpty())
                tls.evidence += QCoreApplication::translate("Doctor", " · 指纹与线路固定值一致");
            else if (!outcome.verifyErrors.isEmpty())
                tls.evidence += QCoreApplication::translate("Doctor", " · 线路允许不受信任的证书");
        }
    }
    if (!finish(tls))
        co_return steps;

    // 5. Authentication, through the core.
    stopwatch.restart();
    DoctorStep auth = step(5, "auth", QCoreApplication::translate("Doctor", "协议认证"));
    // QUIC lines already have their result from step 4. It is not asked for again, so their step 5
    // shows a time near 0 ms.
    if (!probed)
        probed = co_await probeThroughCore(line, options);
    // A reference into probed, which must not be set again while result is in use; step 6 reads it
    // too.
    const LatencyResult& result = *probed;
    const QString coreSaid =
        result.detail.isEmpty()
            ? QString()
            : QCoreApplication::translate("Doctor", " · 核心：%1").arg(clean(result.detail, line));
    switch (result.failure) {
    case LatencyFailure::none:
    // Even an unexpected HTTP status proves that the request was forwarded, so the credentials
    // were accepted; step 6 deals with the status.
    case LatencyFailure::httpStatus:
        auth.status = DoctorStatus::pass;
        auth.evidence = QCoreApplication::translate("Doctor", "服务器接受了凭据，代理请求已转发");
        break;
    case LatencyFailure::auth:
        auth.status = DoctorStatus::fail;
        auth.evidence = QCoreApplication::translate("Doctor", "服务器拒绝了凭据%1").arg(coreSaid);
        auth.advice = QCoreApplication::translate(
            "Doctor", "认证被拒绝：检查密码或 UUID 是否正确、账号是否到期，可同步后台或重新导入线路");
        break;
    // Kept apart from auth because the server gave no reason: wrong credentials are only the
    // likely cause, and the advice is worded that way.
    case LatencyFailure::closed:
        auth.status = DoctorStatus::fail;
        auth.evidence = QCoreApplication::translate("Doctor", "握手完成后服务器立即关闭了会话，未转发请求%1")
                            .arg(coreSaid);
        auth.advice = QCoreApplication::translate(
            "Doctor", "服务器不接受本次会话：多半是密码或 UUID 错误或账号到期，请同步后台或重新导入线路");
        break;
    case LatencyFailure::timeout:
        auth.status = DoctorStatus::fail;
        auth.evidence = QCoreApplication::translate("Doctor", "服务器在 %1 ms 内没有回应代理请求")
                            .arg(options.probeTimeoutMs) +
                        coreSaid;
        auth.advice =
            QCoreApplication::translate("Doctor", "服务器无应答：服务可能停止或过载，请稍后重试或切换线路");
        break;
    // The core makes its own handshake with its own certificate check, so this can fail although
    // step 4 passed or was skipped. A QUIC line probed in step 4 would have ended there.
    case LatencyFailure::tls:
        auth.status = DoctorStatus::fail;
        auth.evidence = QCoreApplication::translate("Doctor", "核心的 TLS 握手失败%1").arg(coreSaid);
        auth.advice = QCoreApplication::translate(
            "Doctor", "核心不接受服务器证书：检查 SNI 与证书是否有效，自签证书需在线路中允许");
        break;
    // Takes in a core that could not run and every kind without a case of its own; only the former
    // leads to the advice to reinstall.
    default:
        auth.status = DoctorStatus::fail;
        auth.evidence = result.error + coreSaid;
        auth.advice =
            result.failure == LatencyFailure::core
                ? QCoreApplication::translate("Doctor", "隧道核心无法运行：请重新安装完整客户端安装包")
                : QCoreApplication::translate("Doctor", "连接在认证阶段失败：请切换其他线路或联系服务商");
        break;
    }
    if (!finish(auth))
        co_return steps;

    // 6. The probe answer.
    stopwatch.restart();
    // Sends nothing new but reads the result of the earlier request. The step's own time is
    // therefore near 0 ms, and the measured time is the one in the evidence.
    DoctorStep probe = step(6, "probe", QCoreApplication::translate("Doctor", "代理探测"));
    const QString probeHost = QUrl(options.probeUrl).host();
    // Step 5 lets only none and httpStatus through, so the failing branch can speak of an HTTP
    // status without looking at other causes.
    if (result.ok()) {
        probe.status = DoctorStatus::pass;
        probe.evidence = QCoreApplication::translate("Doctor", "%1 经线路返回 HTTP %2，首字节 %3 ms")
                             .arg(probeHost)
                             .arg(result.httpStatus)
                             .arg(result.ms);
    } else {
        probe.status = DoctorStatus::fail;
        probe.evidence = QCoreApplication::translate("Doctor", "%1 经线路返回 HTTP %2")
                             .arg(probeHost)
                             .arg(result.httpStatus);
        probe.advice =
            QCoreApplication::translate("Doctor", "探测地址未返回成功：线路出口可能限制访问，请切换其他线路");
    }
    if (!finish(probe))
        co_return steps;

    // 7. This machine.
    stopwatch.restart();
    // As the last step its result stops nothing; a missing core still shows up as a fail, which
    // passed then finds in the list.
    finish(co_await localStep(options));
    co_return steps;
}

} // namespace tarnvale
