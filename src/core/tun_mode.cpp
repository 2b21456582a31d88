#include "core/tun_mode.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

#include "core/command_runner.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

Q_LOGGING_CATEGORY(lcTun, "tarnvale.tun")

namespace {

constexpr int capNetAdmin = 12;
constexpr int routeTable = 2022;
constexpr int firstRulePriority = 9000;
constexpr int rulePriorityRange = 100;

// Whether a rule or route is one the tun inbound sets up: its table, its device, its rule priorities.
bool setUpByTun(const QString& kind, const QString& text)
{
    if (kind == u"rule") {
        const int priority = text.section(u':', 0, 0).toInt();
        return text.contains(u"lookup %1"_s.arg(routeTable)) ||
               (priority >= firstRulePriority && priority < firstRulePriority + rulePriorityRange);
    }
    return text.contains(u"table %1 "_s.arg(routeTable)) || text.endsWith(u"table %1"_s.arg(routeTable)) ||
           text.contains(u"dev %1 "_s.arg(QLatin1String(TunMode::interfaceName))) ||
           text.endsWith(u"dev %1"_s.arg(QLatin1String(TunMode::interfaceName)));
}

// The effective capability set of this process from /proc/self/status.
bool haveNetAdmin()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("CapEff:"))
            continue;
        bool ok = false;
        const quint64 caps = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (caps & (quint64(1) << capNetAdmin));
    }
    return false;
}

// A file capability set by the installer ("setcap cap_net_admin+ep"): the kernel grants it at exec.
bool fileHasNetAdmin(const QString& path)
{
#ifdef Q_OS_LINUX
    // struct vfs_cap_data: magic_etc, then permitted (low 32 bits) and inheritable, per 32-bit word.
    quint32 data[5] = {};
    const QByteArray native = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    const ssize_t size = ::getxattr(native.constData(), "security.capability", data, sizeof(data));
    return size >= 12 && (data[1] & (1u << capNetAdmin));
#else
    Q_UNUSED(path);
    return false;
#endif
}

const QStringList& snapshotCommands()
{
    static const QStringList commands{u"-4 rule show"_s, u"-6 rule show"_s, u"-4 route show table all"_s,
                                      u"-6 route show table all"_s};
    return commands;
}

// Words of a printed rule or route that "ip ... del" does not take back.
QStringList deletableWords(const QString& text)
{
    static const QRegularExpression space(u"\\s+"_s);
    static const QStringList flags{u"linkdown"_s,  u"dead"_s,       u"offload"_s, u"trap"_s,
                                   u"pervasive"_s, u"rt_offload"_s, u"rt_trap"_s, u"unresolved"_s};
    QStringList words;
    for (const QString& word : text.split(space, Qt::SkipEmptyParts)) {
        if (!word.startsWith(u'[') && !flags.contains(word))
            words.append(word);
    }
    return words;
}

} // namespace

void TunMode::addToConfig(ordered_json& document, const QString& proxyTag)
{
    document["inbounds"].push_back(ordered_json{
        {"type", "tun"},
        {"tag", inboundTag},
        {"interface_name", interfaceName},
        {"address", ordered_json::array({"172.19.0.1/30", "fdfe:dcba:9876::1/126"})},
        // The system stack hands every packet through the device: the largest one it takes means the
        // fewest trips (9000 gave about 0.7 of the proxy port's throughput, 65535 about 1.2).
        {"mtu", 65535},
        {"auto_route", true},
        // Linux: without it, traffic that names another interface (or DNS sent to the LAN resolver)
        // slips past the tunnel.
        {"strict_route", true},
        {"stack", "system"},
        // Named, so that a repair touches only what this inbound sets up.
        {"iproute2_table_index", routeTable},
        {"iproute2_rule_index", firstRulePriority},
    });

    ordered_json& route = document["route"];
    ordered_json rules = ordered_json::array();
    rules.push_back(ordered_json{{"inbound", ordered_json::array({inboundTag})}, {"action", "sniff"}});
    rules.push_back(ordered_json{{"protocol", "dns"}, {"action", "hijack-dns"}});
    if (route.contains("rules")) {
        for (const auto& rule : route["rules"])
            rules.push_back(rule);
    }
    route["rules"] = std::move(rules);
    // The core's own lookups (servers' names) must not wait on the tunnel they are about to build.
    route["default_domain_resolver"] = "local";
    route["auto_detect_interface"] = true;

    document["dns"] = ordered_json{
        {"servers", ordered_json::array({
                        ordered_json{{"type", "local"}, {"tag", "local"}},
                        ordered_json{{"type", "tcp"},
                                     {"tag", tunnelDnsTag},
                                     {"server", tunnelDnsServer},
                                     {"detour", proxyTag.toStdString()}},
                    })},
        {"final", tunnelDnsTag},
    };
}

std::optional<QString> TunMode::missingPrivilege(const QString& corePath)
{
#ifdef Q_OS_LINUX
    if (haveNetAdmin() || fileHasNetAdmin(corePath))
        return std::nullopt;
    return QCoreApplication::translate(
               "TunMode", "TUN 模式需要 CAP_NET_ADMIN 权限：请以管理员身份（sudo 或 pkexec）运行客户端，"
                          "或为核心设置权限：sudo setcap cap_net_admin+ep %1")
        .arg(QFileInfo(corePath).canonicalFilePath());
#elif defined(Q_OS_WIN)
    Q_UNUSED(corePath);
    return QCoreApplication::translate("TunMode",
                                       "Windows 上的 TUN 模式尚未提供（需随安装包附带的 wintun 驱动）");
#else
    Q_UNUSED(corePath);
    return QCoreApplication::translate("TunMode", "此系统暂不支持 TUN 模式");
#endif
}

QCoro::Task<QStringList> TunMode::routingSnapshot(int timeoutMs)
{
    QStringList snapshot;
    ProcessCommandRunner runner;
    for (const QString& command : snapshotCommands()) {
        const CommandResult result = co_await runner.run(u"ip"_s, command.split(u' '), timeoutMs);
        if (!result.succeeded())
            continue;
        for (const QString& line : QString::fromUtf8(result.standardOutput).split(u'\n')) {
            const QString trimmed = line.trimmed();
            // The kernel keeps the local table itself (addresses of the devices that are up).
            if (trimmed.isEmpty() || trimmed.contains(u" table local"))
                continue;
            snapshot.append(command.section(u' ', 0, 1) + u'|' + trimmed);
        }
    }
    co_return snapshot;
}

QCoro::Task<bool> TunMode::waitForRoutes(int limitMs, int commandLimitMs)
{
    ProcessCommandRunner runner;
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QString table = u"lookup %1"_s.arg(routeTable);
    const QStringList ruleArgs{u"-4"_s, u"rule"_s, u"show"_s};
    const QStringList routeArgs{u"-4"_s, u"route"_s, u"show"_s, u"table"_s, QString::number(routeTable)};
    while (stopwatch.elapsed() < limitMs) {
        const CommandResult rules = co_await runner.run(u"ip"_s, ruleArgs, commandLimitMs);
        const CommandResult routes = co_await runner.run(u"ip"_s, routeArgs, commandLimitMs);
        if (rules.succeeded() && QString::fromUtf8(rules.standardOutput).contains(table) &&
            routes.succeeded() && !routes.standardOutput.trimmed().isEmpty())
            co_return true;
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(50);
        co_await pause;
    }
    co_return false;
}

void TunMode::writeJournal(const QString& journalPath, const QStringList& snapshot)
{
    ordered_json lines = ordered_json::array();
    for (const QString& line : snapshot)
        lines.push_back(line.toStdString());
    QDir().mkpath(QFileInfo(journalPath).absolutePath());
    QSaveFile file(journalPath);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray::fromStdString(ordered_json{{"before", lines}}.dump(2) + "\n")) < 0 ||
        !file.commit())
        qCWarning(lcTun) << "journal not written:" << file.errorString();
}

QCoro::Task<int> TunMode::repairFromJournal(QString journalPath, int timeoutMs)
{
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        co_return 0;
    const auto journal = ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    file.close();
    QStringList before;
    if (journal.is_object() && journal.contains("before") && journal["before"].is_array()) {
        for (const auto& line : journal["before"]) {
            if (line.is_string())
                before.append(QString::fromStdString(line.get<std::string>()));
        }
    } else {
        // Unreadable: nothing is known to compare with, so nothing is touched.
        QFile::remove(journalPath);
        co_return 0;
    }

    int deleted = 0;
    ProcessCommandRunner runner;
    const QStringList now = co_await routingSnapshot(timeoutMs);
    for (const QString& entry : now) {
        if (before.contains(entry))
            continue;
        const QString family = entry.section(u' ', 0, 0);
        const QString kind = entry.section(u'|', 0, 0).section(u' ', 1, 1);
        const QString text = entry.section(u'|', 1);
        // What others changed meanwhile is theirs.
        if (!setUpByTun(kind, text))
            continue;
        QStringList args{family, kind, u"del"_s};
        if (kind == u"rule") {
            // "9000:\tfrom all to 172.19.0.0/30 lookup 2022"
            args << u"pref"_s << text.section(u':', 0, 0) << deletableWords(text.section(u':', 1));
        } else {
            args << deletableWords(text);
        }
        const CommandResult result = co_await runner.run(u"ip"_s, args, timeoutMs);
        if (result.succeeded()) {
            ++deleted;
            qCInfo(lcTun) << "removed what a stopped core left:" << text;
        } else {
            qCWarning(lcTun) << "could not remove" << text
                             << QString::fromUtf8(result.standardError).trimmed();
        }
    }
    QFile::remove(journalPath);
    co_return deleted;
}

} // namespace tarnvale
