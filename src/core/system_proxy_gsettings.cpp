#include "core/system_proxy_gsettings.h"

#include <QCoreApplication>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

const QString proxySchema = u"org.gnome.system.proxy"_s;

QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// GVariant text of a string ('text') back to the text; other forms come back unchanged.
QString unquoted(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && (text.front() == QLatin1Char('\'') || text.front() == QLatin1Char('"')) &&
        text.back() == text.front()) {
        text = text.mid(1, text.size() - 2);
        text.replace(QLatin1String("\\'"), QLatin1String("'"))
            .replace(QLatin1String("\\\\"), QLatin1String("\\"));
    }
    return text;
}

// "<schema> <key>" split in two; the key never holds a space.
std::pair<QString, QString> schemaAndKey(const QString& name)
{
    const qsizetype space = name.lastIndexOf(QLatin1Char(' '));
    return {name.left(space), name.mid(space + 1)};
}

// Built outside the coroutines: GCC 12 cannot hold a braced list across a suspension.
QStringList commandArguments(const QString& verb, const QString& name,
                             const std::optional<QString>& value = std::nullopt)
{
    const auto [schema, key] = schemaAndKey(name);
    QStringList arguments{verb, schema, key};
    if (value)
        arguments.append(*value);
    return arguments;
}

QString failureText(const CommandResult& result)
{
    if (!result.started)
        return QCoreApplication::translate("SystemProxy", "无法运行 gsettings");
    if (!result.finished)
        return QCoreApplication::translate("SystemProxy", "gsettings 没有及时结束");
    const QString said = QString::fromUtf8(result.standardError).trimmed();
    return said.isEmpty()
               ? QCoreApplication::translate("SystemProxy", "gsettings 退出码 %1").arg(result.exitCode)
               : said;
}

} // namespace

GsettingsSystemProxy::GsettingsSystemProxy(std::shared_ptr<CommandRunner> runner, QString program,
                                           int commandLimitMs)
    : m_runner(std::move(runner)), m_program(std::move(program)), m_commandLimitMs(commandLimitMs)
{
}

GsettingsSystemProxy::~GsettingsSystemProxy()
{
    stopWatchingChanges();
}

bool GsettingsSystemProxy::watchChanges(std::function<void()> onChange)
{
    stopWatchingChanges();
    auto notice = std::make_shared<std::function<void()>>(std::move(onChange));
    // Every schema whose keys the tunnel's proxy writes or the snapshot holds.
    for (const QString& schema : {proxySchema, proxySchema + u".http"_s, proxySchema + u".https"_s,
                                  proxySchema + u".ftp"_s, proxySchema + u".socks"_s}) {
        auto monitor = std::make_unique<QProcess>();
#ifdef Q_OS_LINUX
        // A watcher never outlives the client.
        monitor->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        monitor->setStandardErrorFile(QProcess::nullDevice());
        QProcess* raw = monitor.get();
        QObject::connect(raw, &QProcess::readyReadStandardOutput, raw, [raw, notice] {
            raw->readAllStandardOutput();
            if (*notice)
                (*notice)();
        });
        monitor->start(m_program, {u"monitor"_s, schema}, QIODevice::ReadOnly);
        m_monitors.push_back(std::move(monitor));
    }
    return watchingChanges();
}

void GsettingsSystemProxy::stopWatchingChanges()
{
    for (const std::unique_ptr<QProcess>& monitor : m_monitors) {
        QObject::disconnect(monitor.get(), nullptr, nullptr, nullptr);
        monitor->kill();
        monitor->waitForFinished(1000);
    }
    m_monitors.clear();
}

bool GsettingsSystemProxy::watchingChanges() const
{
    if (m_monitors.empty())
        return false;
    return std::all_of(m_monitors.begin(), m_monitors.end(), [](const std::unique_ptr<QProcess>& monitor) {
        return monitor->state() != QProcess::NotRunning;
    });
}

QString GsettingsSystemProxy::settingName(const QString& schema, const QString& key)
{
    return schema + QLatin1Char(' ') + key;
}

QCoro::Task<SnapshotSystemProxy::Reading> GsettingsSystemProxy::read(QString name)
{
    const CommandResult result =
        co_await m_runner->run(m_program, commandArguments(u"get"_s, name), m_commandLimitMs);
    Reading reading;
    if (!result.succeeded()) {
        reading.error = failureText(result);
        co_return reading;
    }
    reading.ok = true;
    reading.value = QString::fromUtf8(result.standardOutput).trimmed();
    co_return reading;
}

QCoro::Task<SnapshotSystemProxy::Readings> GsettingsSystemProxy::readMany(QStringList names)
{
    // One run lists the schema and its children, one key a line: "<schema> <key> <value>", the value
    // printed as "get" prints it.
    const CommandResult result = co_await m_runner->run(
        m_program, QStringList() << u"list-recursively"_s << proxySchema, m_commandLimitMs);
    Readings readings;
    if (!result.succeeded()) {
        readings.error = failureText(result);
        co_return readings;
    }
    QMap<QString, QString> listed;
    for (const QString& line : QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n'))) {
        const qsizetype first = line.indexOf(QLatin1Char(' '));
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(' '), first + 1);
        if (second > 0)
            listed.insert(line.left(second), line.mid(second + 1).trimmed());
    }
    for (const QString& name : names) {
        const auto found = listed.constFind(name);
        if (found == listed.constEnd()) {
            readings.error = QCoreApplication::translate("SystemProxy", "gsettings 没有 %1").arg(name);
            co_return readings;
        }
        readings.values.insert(name, *found);
    }
    readings.ok = true;
    co_return readings;
}

QCoro::Task<QString> GsettingsSystemProxy::write(QString name, std::optional<QString> value)
{
    // A key is never absent for gsettings; "none" means back to the schema's default.
    const QStringList arguments =
        value ? commandArguments(u"set"_s, name, value) : commandArguments(u"reset"_s, name);
    const CommandResult result = co_await m_runner->run(m_program, arguments, m_commandLimitMs);
    co_return result.succeeded() ? QString() : failureText(result);
}

QStringList GsettingsSystemProxy::snapshotNames() const
{
    QStringList names{settingName(proxySchema, u"mode"_s), settingName(proxySchema, u"autoconfig-url"_s),
                      settingName(proxySchema, u"ignore-hosts"_s),
                      settingName(proxySchema, u"use-same-proxy"_s),
                      settingName(proxySchema + u".http"_s, u"use-authentication"_s)};
    for (const QString& scheme : {u"http"_s, u"https"_s, u"ftp"_s, u"socks"_s}) {
        names << settingName(proxySchema + QLatin1Char('.') + scheme, u"host"_s)
              << settingName(proxySchema + QLatin1Char('.') + scheme, u"port"_s);
    }
    return names;
}

ProxySettings GsettingsSystemProxy::tunnelSettings(int port) const
{
    const QString loopback = quoted(u"127.0.0.1"_s);
    const QString portText = QString::number(port);
    const QString http = proxySchema + u".http"_s;
    const QString https = proxySchema + u".https"_s;
    const QString ftp = proxySchema + u".ftp"_s;
    const QString socks = proxySchema + u".socks"_s;
    return {
        {settingName(http, u"host"_s), loopback},
        {settingName(http, u"port"_s), portText},
        // The user's proxy password is for the user's proxy, never for the tunnel.
        {settingName(http, u"use-authentication"_s), u"false"_s},
        {settingName(https, u"host"_s), loopback},
        {settingName(https, u"port"_s), portText},
        // The tunnel carries no FTP: such requests go direct rather than to a proxy of before.
        {settingName(ftp, u"host"_s), u"''"_s},
        {settingName(ftp, u"port"_s), u"0"_s},
        {settingName(socks, u"host"_s), loopback},
        {settingName(socks, u"port"_s), portText},
        {settingName(proxySchema, u"use-same-proxy"_s), u"false"_s},
        // The same exceptions as the Windows override list, in this schema's notation.
        {settingName(proxySchema, u"ignore-hosts"_s),
         u"['localhost', '127.0.0.0/8', '::1', '10.0.0.0/8', '192.168.0.0/16', '172.16.0.0/12']"_s},
        // Last, so the proxy is never switched on while a host still holds an older value.
        {settingName(proxySchema, u"mode"_s), quoted(u"manual"_s)},
    };
}

QString GsettingsSystemProxy::switchName() const
{
    return settingName(proxySchema, u"mode"_s);
}

QString GsettingsSystemProxy::switchOffValue() const
{
    return quoted(u"none"_s);
}

QStringList GsettingsSystemProxy::pointerNames() const
{
    return {switchName(), settingName(proxySchema + u".http"_s, u"host"_s),
            settingName(proxySchema + u".http"_s, u"port"_s)};
}

std::optional<std::pair<QString, int>>
GsettingsSystemProxy::previousProxy(const ProxySettings& snapshot) const
{
    if (unquoted(settingValue(snapshot, switchName()).value_or(QString())) != QLatin1String("manual"))
        return std::nullopt; // off, or automatic (PAC): never our port
    // The first scheme with a host and a port is the proxy that must answer.
    for (const QString& scheme : {u"http"_s, u"https"_s, u"socks"_s}) {
        const QString schema = proxySchema + QLatin1Char('.') + scheme;
        const QString host =
            unquoted(settingValue(snapshot, settingName(schema, u"host"_s)).value_or(QString()));
        const int port = settingValue(snapshot, settingName(schema, u"port"_s)).value_or(QString()).toInt();
        if (!host.isEmpty() && port > 0)
            return std::make_pair(host, port);
    }
    return std::make_pair(QString(), 0);
}

std::optional<ProxySettings>
GsettingsSystemProxy::legacySnapshot(const nlohmann::ordered_json& snapshot) const
{
    // {"mode": "manual", "values": [{"schema": ..., "key": ..., "value": ...}]}
    if (!snapshot.is_object() || !snapshot.value("values", nlohmann::ordered_json()).is_array())
        return std::nullopt;
    ProxySettings settings;
    for (const auto& entry : snapshot["values"]) {
        if (!entry.is_object() || !entry.value("schema", nlohmann::ordered_json()).is_string() ||
            !entry.value("key", nlohmann::ordered_json()).is_string() ||
            !entry.value("value", nlohmann::ordered_json()).is_string())
            return std::nullopt;
        settings.append({settingName(QString::fromStdString(entry["schema"].get<std::string>()),
                                     QString::fromStdString(entry["key"].get<std::string>())),
                         QString::fromStdString(entry["value"].get<std::string>())});
    }
    return settings;
}

QString GsettingsSystemProxy::notTakenReason(const QString& name) const
{
    // The usual cause: without a session bus the dconf backend keeps nothing, yet reports no error.
    const QByteArray backend = qgetenv("GSETTINGS_BACKEND");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && backend != "keyfile" &&
        backend != "memory")
        return QCoreApplication::translate("SystemProxy", "没有会话总线，gsettings 无法保存 %1").arg(name);
    return QCoreApplication::translate("SystemProxy", "桌面没有保存 %1").arg(name);
}

} // namespace tarnvale
