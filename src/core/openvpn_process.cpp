/*
 * Runs OpenVPN as a child process that only opens the tunnel, while this code sets the device's
 * address and brings it up. start() checks the profile, writes the files, launches the program and
 * waits until handleLine() has seen success or a fatal message in the output; then it configures
 * the device. Output flows from takeOutput(), line by line, into handleLine(), whose flags and
 * last error decide what start() returns. stop() ends the process and removes the files. The
 * journal written at launch lets endLeftover() find a process that an earlier run left behind.
 */
#include "core/openvpn_process.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <nlohmann/json.hpp>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include <stdexcept>

#include "core/child_process.h"
#include "core/command_runner.h"
#include "core/terminal_text.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

Q_LOGGING_CATEGORY(lcOpenVpn, "tarnvale.openvpn")

namespace {

constexpr int processStartLimitMs = 5000;

// The profile's options without comments, one a line, as OpenVPN reads them.
QStringList optionLines(const QString& profile)
{
    QStringList lines;
    bool inBlock = false;
    for (QString line : profile.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('<'))) {
            // Lines between a tag such as "<ca>" and its "</ca>" are embedded file contents, not
            // options.
            inBlock = !line.startsWith(u"</");
            continue;
        }
        if (inBlock || line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        lines.append(line.startsWith(u"--") ? line.mid(2) : line);
    }
    return lines;
}

QString optionValue(const QStringList& lines, const QString& name, bool* present = nullptr)
{
    static const QRegularExpression space(u"\\s+"_s);
    QString value;
    // The loop runs to the end, so the last occurrence wins. An option without a value gives an
    // empty string, just as a missing one does; only the flag tells them apart.
    for (const QString& line : lines) {
        const QStringList words = line.split(space);
        if (words.value(0).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (present)
            *present = true;
        value = words.value(1);
    }
    return value;
}

bool looksLikeError(const QString& line)
{
    static const QRegularExpression error(
        u"error|AUTH_FAILED|fatal|cannot|can't|failed|refused|denied|unreachable|not permitted"_s,
        QRegularExpression::CaseInsensitiveOption);
    return error.match(line).hasMatch();
}

// Field 22 of /proc/PID/stat: the start time, which tells a reused process id apart.
QByteArray processStartTime(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or a closing parenthesis,
    // so the fields are counted from the last one.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    // Skipping the parenthesis and the space puts field 3 at index 0, hence field 22 at 22 - 3 =
    // 19. A process that is gone gives an empty result.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.value(19); // fields after the name start at field 3
}

QByteArray processName(qint64 pid)
{
    QFile comm(u"/proc/%1/comm"_s.arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return comm.readAll().trimmed();
}

bool writeSysctl(const QString& path, const QByteArray& value)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(value) == value.size();
}

} // namespace

OpenVpnProcess::OpenVpnProcess(QString program, QString runDir, QString journalPath, OpenVpnTimings timings,
                               QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_runDir(std::move(runDir)),
      m_journalPath(std::move(journalPath)), m_timings(timings)
{
}

OpenVpnProcess::~OpenVpnProcess()
{
    // A destructor cannot await, so this kills at once and blocks for up to the grace time.
    // Disconnecting first keeps the finished handler from running on an object that is being
    // destroyed.
    if (m_process) {
        QObject::disconnect(m_process, nullptr, this, nullptr);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(m_timings.stopGraceMs);
        }
        delete m_process.data();
    }
    removeFiles();
}

bool OpenVpnProcess::needsCredentials(const QString& profile)
{
    // A file the profile names would be read from wherever it points; the client hands over its own.
    bool present = false;
    optionValue(optionLines(profile), u"auth-user-pass"_s, &present);
    return present;
}

// The pull filters match pushed options by how they begin, so "dhcp-option" covers whatever
// follows it. Time stamps are suppressed because handleLine() tests how some lines start, for
// instance "VERIFY OK: depth=0".
QStringList OpenVpnProcess::arguments(const QString& profilePath, const QString& devType,
                                      const QString& authPath)
{
    // Later options win over the profile's: the device and its address are the client's to set, so
    // OpenVPN changes no route, no DNS and no gateway, and runs none of the profile's scripts.
    QStringList args{u"--config"_s,
                     profilePath,
                     u"--dev"_s,
                     QString::fromLatin1(deviceName),
                     u"--dev-type"_s,
                     devType,
                     u"--route-noexec"_s,
                     u"--ifconfig-noexec"_s,
                     u"--pull-filter"_s,
                     u"ignore"_s,
                     u"redirect-gateway"_s,
                     u"--pull-filter"_s,
                     u"ignore"_s,
                     u"dhcp-option"_s,
                     u"--pull-filter"_s,
                     u"ignore"_s,
                     u"block-outside-dns"_s,
                     u"--pull-filter"_s,
                     u"ignore"_s,
                     u"dns "_s,
                     u"--script-security"_s,
                     u"1"_s,
                     u"--verb"_s,
                     u"3"_s,
                     u"--suppress-timestamps"_s};
    // Coming after the profile, this replaces any file named there. With --auth-nocache OpenVPN
    // forgets the credentials after use, so the file has to stay while the process runs.
    if (!authPath.isEmpty())
        args << u"--auth-user-pass"_s << authPath << u"--auth-nocache"_s;
    return args;
}

std::optional<QString> OpenVpnProcess::tunnelAddress(const QString& logLine)
{
    static const QRegularExpression pushed(
        u"(?:^|[,'\\s])ifconfig\\s+(\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3})\\s"_s);
    const QRegularExpressionMatch match = pushed.match(logLine);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

namespace {

// Options of a profile that would load code, run a program, leave the client's supervision or write
// files wherever the profile says; the program runs with the privilege to open a tunnel device, and the
// profile comes from outside.
std::optional<QString> forbiddenOption(const QStringList& options)
{
    static const QStringList forbidden{
        u"plugin"_s,  u"daemon"_s, u"log"_s,    u"log-append"_s, u"status"_s, u"writepid"_s, u"management"_s,
        u"iproute"_s, u"cd"_s,     u"chroot"_s, u"tmp-dir"_s,    u"syslog"_s, u"inetd"_s,    u"dev-node"_s};
    static const QRegularExpression space(u"\\s+"_s);
    for (const QString& line : options) {
        // Whole names are compared in lower case, so "status" does not also catch
        // "status-version".
        const QString name = line.section(space, 0, 0).toLower();
        if (forbidden.contains(name))
            return name;
    }
    return std::nullopt;
}

} // namespace

// Returns an empty string once the tunnel is up and its device configured, otherwise a message for
// the user. The profile is checked before a file is written or a process started, so those early
// returns have nothing to undo.
QCoro::Task<QString> OpenVpnProcess::start(QString profile, OpenVpnCredentials credentials)
{
    const QStringList options = optionLines(profile);
    if (const std::optional<QString> option = forbiddenOption(options))
        co_return QCoreApplication::translate("OpenVpn", "OpenVPN 证书含有客户端不允许的指令：%1")
            .arg(*option);
    // The device may be numbered, as in "tap0", so its start is compared; a device with another
    // name can still declare its kind through dev-type.
    const QString dev = optionValue(options, u"dev"_s);
    if (dev.startsWith(u"tap", Qt::CaseInsensitive) ||
        optionValue(options, u"dev-type"_s).compare(u"tap"_s, Qt::CaseInsensitive) == 0)
        co_return QCoreApplication::translate("OpenVpn", "暂不支持 TAP 模式（dev tap）的 OpenVPN 证书");

    QString authPath;
    if (needsCredentials(profile)) {
        if (credentials.user.isEmpty() || credentials.password.isEmpty())
            co_return QCoreApplication::translate("OpenVpn",
                                                  "该 OpenVPN 线路需要用户名和密码，请先填写后再连接");
        // OpenVPN reads the user name from the first line and the password from the second.
        // Without credentials the path stays empty and arguments() leaves the option out.
        authPath = m_runDir + u"/auth.txt"_s;
        writePrivateFile(authPath, (credentials.user + u'\n' + credentials.password + u'\n').toUtf8());
    }
    const QString profilePath = m_runDir + u"/profile.ovpn"_s;
    writePrivateFile(profilePath, profile.toUtf8());

    // A static "ifconfig" in the profile (no pull) sets the address without a push reply.
    const QString staticAddress = optionValue(options, u"ifconfig"_s);
    // Set before the launch, so an address pushed by the server later replaces it.
    if (!staticAddress.isEmpty())
        m_address = staticAddress;

    auto* process = new QProcess(this);
    endWithParent(process);
    // Errors printed to the error channel then reach takeOutput() in order with the rest.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setWorkingDirectory(m_runDir);
    QObject::connect(process, &QProcess::readyReadStandardOutput, this, [this] { takeOutput(); });
    // The remaining output is read first, so that the reason for the exit is in m_lastError.
    // Before the tunnel is ready no signal is sent, because start() is still waiting and returns
    // the failure itself.
    QObject::connect(process, &QProcess::finished, this, [this] {
        takeOutput();
        if (m_ready) {
            qCWarning(lcOpenVpn) << "OpenVPN ended on its own:" << m_lastError;
            emit ended();
        }
    });
    // Set before the launch because takeOutput() and stop() work through this member.
    m_process = process;
    process->start(m_program, arguments(profilePath, u"tun"_s, authPath), QIODevice::ReadOnly);
    if (!co_await qCoro(process).waitForStarted(processStartLimitMs)) {
        // Copied before stop(), which deletes the process object.
        const QString reason = process->errorString();
        co_await stop();
        co_return QCoreApplication::translate("OpenVpn", "OpenVPN 无法启动：%1").arg(reason);
    }
    // The process id exists only now that the program has started.
    writeJournal(process->processId());

    QElapsedTimer stopwatch;
    stopwatch.start();
    // Waits for the first of readiness, a fatal message, the exit of the process, a stop() from
    // elsewhere, which clears m_process, or the time limit.
    while (!m_ready && !m_fatal && m_process && m_process->state() == QProcess::Running &&
           stopwatch.elapsed() < m_timings.readyLimitMs) {
        // Woken by output or the exit; the timer is ours, so the wait ends even if the process goes away.
        QTimer wake;
        wake.setSingleShot(true);
        // Each round waits only for what is left: with a limit of 30000 and 12000 already gone,
        // 18000. The connections below use the timer as their context and so end with it at the
        // close of the round.
        wake.start(int(m_timings.readyLimitMs - stopwatch.elapsed()));
        QObject::connect(process, &QProcess::readyReadStandardOutput, &wake, [&wake] { wake.start(0); });
        QObject::connect(process, &QProcess::finished, &wake, [&wake] { wake.start(0); });
        co_await wake;
        if (m_process)
            takeOutput();
    }
    if (m_process && m_process->state() == QProcess::NotRunning)
        takeOutput();

    QString failure;
    // The cases go from the most specific to the least: tunnel up, credentials refused, silence
    // after the handshake, time limit reached, and last any other fatal message or exit. A fatal
    // message or an exit rules out the two silent cases, which need a process that is still
    // running.
    if (m_ready && !m_fatal && m_process && m_process->state() == QProcess::Running) {
        if (m_address.isEmpty())
            failure = QCoreApplication::translate("OpenVpn", "OpenVPN 服务器未分配隧道地址");
        else
            failure = co_await configureDevice(m_address);
        if (failure.isEmpty())
            co_return QString();
    } else if (m_lastError.contains(u"AUTH_FAILED")) {
        failure = QCoreApplication::translate("OpenVpn", "OpenVPN 用户名或密码被服务器拒绝");
    } else if (!m_fatal && m_handshakeDone && m_process && m_process->state() == QProcess::Running) {
        failure =
            QCoreApplication::translate("OpenVpn", "OpenVPN 服务器在证书握手后没有应答，可能未接受本机证书");
    } else if (!m_fatal && m_process && m_process->state() == QProcess::Running) {
        // A limit of 45000 ms is shown as 45 seconds. When no line looked like an error, the last
        // line printed stands in as the reason.
        failure = QCoreApplication::translate("OpenVpn", "OpenVPN 未能在 %1 秒内建立隧道：%2")
                      .arg(m_timings.readyLimitMs / 1000)
                      .arg(m_lastError.isEmpty() ? m_lastLine : m_lastError);
    } else {
        failure = QCoreApplication::translate("OpenVpn", "OpenVPN 连接失败：%1")
                      .arg((m_lastError.isEmpty() ? m_lastLine : m_lastError));
    }
    // The message is built before this call because stop() passes the remaining output to
    // handleLine(), which may replace the last error.
    co_await stop();
    co_return failure;
}

void OpenVpnProcess::takeOutput()
{
    if (!m_process)
        return;
    // A read may end in the middle of a line or of a UTF-8 character, so bytes are collected and
    // decoded only once their line is complete. After "one\ntw" the line "one" is handled and "tw"
    // waits for the next read.
    m_partial += m_process->readAllStandardOutput();
    qsizetype start = 0;
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n', start)) {
        handleLine(stripTerminalEscapes(QString::fromUtf8(m_partial.mid(start, end - start))).trimmed());
        start = end + 1;
    }
    m_partial.remove(0, start);
}

void OpenVpnProcess::handleLine(const QString& line)
{
    if (line.isEmpty())
        return;
    qCInfo(lcOpenVpn).noquote() << line;
    m_lastLine = line;
    if (line.contains(u"Initialization Sequence Completed"))
        m_ready = true;
    // Other lines may mention an ifconfig too; only one that is part of the push exchange sets the
    // address.
    if (const std::optional<QString> address = tunnelAddress(line); address && line.contains(u"PUSH"))
        m_address = *address;
    // The word list is broad and also matches harmless warnings and notes, which would otherwise
    // hide the real reason. A later error replaces an earlier one.
    if (looksLikeError(line) && !line.contains(u"WARNING") && !line.startsWith(u"Note:"))
        m_lastError = line;
    // The server's certificate checked out, so the handshake is done from this side; a server that then
    // stays silent has turned down this client's certificate (TLS 1.3 sends no alert for it).
    if (line.startsWith(u"VERIFY OK: depth=0"))
        m_handshakeDone = true;
    else if (line.contains(u"Peer Connection Initiated") || line.contains(u"PUSH"))
        m_handshakeDone = false;
    // Nothing that OpenVPN retries on its own cures these: waiting out the bound would only hide them.
    if (line.contains(u"AUTH_FAILED") || line.contains(u"VERIFY ERROR") ||
        line.contains(u"alert certificate") || line.contains(u"alert unknown ca") ||
        line.contains(u"Exiting due to fatal error") || line.contains(u"Options error"))
        m_fatal = true;
}

// OpenVPN leaves the device down and without address (--ifconfig-noexec). A host address (/32) brings no
// route with it, and without IPv6 the device gets no link-local route either: the routing tables stay
// exactly as they were, and the core reaches the tunnel only through its socket bound to the device.
QCoro::Task<QString> OpenVpnProcess::configureDevice(QString address)
{
    const QString device = QString::fromLatin1(deviceName);
    // Done before the link comes up, since that is when the kernel would give the device its
    // link-local address.
    writeSysctl(u"/proc/sys/net/ipv6/conf/%1/disable_ipv6"_s.arg(device), "1");
    // Replies come in on the device while the route back to their sender points elsewhere: strict
    // reverse-path filtering would drop them.
    writeSysctl(u"/proc/sys/net/ipv4/conf/%1/rp_filter"_s.arg(device), "2");
    ProcessCommandRunner runner;
    for (const QStringList& args : {QStringList{u"addr"_s, u"add"_s, address + u"/32"_s, u"dev"_s, device},
                                    QStringList{u"link"_s, u"set"_s, u"dev"_s, device, u"up"_s}}) {
        const CommandResult result = co_await runner.run(u"ip"_s, args, m_timings.commandLimitMs);
        if (!result.succeeded()) {
            const QString reason = QString::fromUtf8(result.standardError).trimmed();
            // When the command printed no error, the message shows the command itself.
            co_return QCoreApplication::translate("OpenVpn", "OpenVPN 隧道设备设置失败：%1")
                .arg(reason.isEmpty() ? u"ip "_s + args.join(u' ') : reason);
        }
    }
    qCInfo(lcOpenVpn) << "tunnel device" << device << "up with" << address;
    co_return QString();
}

bool OpenVpnProcess::running() const
{
    // Says that the process is alive, not that the tunnel is ready: it is already true while
    // start() waits.
    return m_process && m_process->state() == QProcess::Running;
}

QCoro::Task<> OpenVpnProcess::stop()
{
    // The member is emptied before the first wait, so a second stop(), takeOutput() and the loop
    // in start() find no process. The local QPointer turns null if the object is deleted during a
    // wait, hence the repeated checks.
    if (QPointer<QProcess> process = std::exchange(m_process, nullptr)) {
        // A requested stop must not be reported through ended() as an exit of its own.
        QObject::disconnect(process, nullptr, this, nullptr);
        if (process->state() != QProcess::NotRunning) {
            // OpenVPN first gets the chance to shut down by itself; it is killed only if it is
            // still there after the grace time, and then gets the same time again to disappear.
            process->terminate();
            co_await qCoro(process.data()).waitForFinished(m_timings.stopGraceMs);
            if (process && process->state() != QProcess::NotRunning) {
                process->kill();
                co_await qCoro(process.data()).waitForFinished(m_timings.stopGraceMs);
            }
        }
        if (process) {
            // Its last words (the reason it stopped) still belong in the log.
            const QString rest = QString::fromUtf8(m_partial + process->readAllStandardOutput());
            // The tail is split here because takeOutput() no longer has a process to read from and
            // would hold back a last line without a line end.
            m_partial.clear();
            for (const QString& line : rest.split(QLatin1Char('\n')))
                handleLine(stripTerminalEscapes(line).trimmed());
            delete process.data();
        }
    }
    // Runs even when there was no process, so credentials written before a failed launch go as
    // well.
    removeFiles();
}

void OpenVpnProcess::removeFiles()
{
    // With an empty directory the path would become "/auth.txt", a file at the root of the file
    // system.
    if (!m_runDir.isEmpty())
        QFile::remove(m_runDir + u"/auth.txt"_s);
    if (!m_journalPath.isEmpty())
        QFile::remove(m_journalPath);
}

// Records the process id together with its start time, since the id alone may later belong to
// another process. An empty path turns the journal off.
void OpenVpnProcess::writeJournal(qint64 pid)
{
    if (m_journalPath.isEmpty())
        return;
    const nlohmann::ordered_json journal = {
        {"pid", pid},
        {"start", processStartTime(pid).toStdString()},
        {"device", deviceName},
    };
    QDir().mkpath(QFileInfo(m_journalPath).absolutePath());
    // The new content replaces the old file only on commit, so a reader does not find a
    // half-written journal. A failure is only logged, because the tunnel works without it.
    QSaveFile file(m_journalPath);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray::fromStdString(journal.dump(2) + "\n")) < 0 || !file.commit())
        qCWarning(lcOpenVpn) << "journal not written:" << file.errorString();
}

// Has to finish before start() is used with the same journal path: it removes the file at the end,
// and would take a newly recorded process for a leftover.
QCoro::Task<> OpenVpnProcess::endLeftover(QString journalPath, int graceMs)
{
#ifdef Q_OS_LINUX
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        co_return;
    // Parsing without exceptions yields a discarded value for broken text. That is not an object,
    // so id and start time stay empty, no process is signalled and the file is still removed.
    const auto journal = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    file.close();
    // A missing or non-integer id becomes 0, which the check below turns away. To kill(), 0 would
    // mean the caller's own process group and -1 every process it may signal.
    const qint64 pid =
        journal.is_object() && journal.value("pid", nlohmann::ordered_json()).is_number_integer()
            ? journal["pid"].get<qint64>()
            : 0;
    const std::string start =
        journal.is_object() && journal.value("start", nlohmann::ordered_json()).is_string()
            ? journal["start"].get<std::string>()
            : std::string();
    // Only the very process that was recorded: a reused id belongs to someone else.
    if (pid > 1 && !start.empty() && processStartTime(pid).toStdString() == start &&
        processName(pid) == "openvpn") {
        qCInfo(lcOpenVpn) << "ending the OpenVPN left by an earlier run, pid" << pid;
        ::kill(pid_t(pid), SIGTERM);
        QElapsedTimer stopwatch;
        stopwatch.start();
        // The process is not a child of this run, so its exit is found by polling /proc: the start
        // time is gone or different once it has ended. Awaiting 50 ms at a time keeps the event
        // loop running.
        while (processStartTime(pid).toStdString() == start && stopwatch.elapsed() < graceMs) {
            QTimer pause;
            pause.setSingleShot(true);
            pause.start(50);
            co_await pause;
        }
        // Compared again right before the kill, so an id reused during the grace time is left
        // alone.
        if (processStartTime(pid).toStdString() == start)
            ::kill(pid_t(pid), SIGKILL);
    }
    QFile::remove(journalPath);
#else
    Q_UNUSED(graceMs);
    QFile::remove(journalPath);
    // Without a co_await in this branch, this statement is what makes the function a coroutine
    // that can return a task.
    co_return;
#endif
}

} // namespace tarnvale
