#include "core/system_proxy_kde.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

const QString configFile = u"kioslaverc"_s;
const QString group = u"Proxy Settings"_s;
// kreadconfig prints the default for a key that does not exist; a value no one stores tells the two apart.
const QString absentMarker = u"\u0001tarnvale-absent\u0001"_s;

// Built outside the coroutines: GCC 12 cannot hold a braced list across a suspension.
QStringList readArguments(const QString& key)
{
    return {u"--file"_s, configFile, u"--group"_s, group, u"--key"_s, key, u"--default"_s, absentMarker};
}
QStringList writeArguments(const QString& key, const std::optional<QString>& value)
{
    QStringList arguments{u"--file"_s, configFile, u"--group"_s, group, u"--key"_s, key};
    if (value)
        arguments << u"--"_s << *value; // a value that starts with "-" is still a value
    else
        arguments << u"--delete"_s;
    return arguments;
}
QStringList reparseArguments()
{
    return {u"--session"_s, u"--type=signal"_s, u"/KIO/Scheduler"_s,
            u"org.kde.KIO.Scheduler.reparseSlaveConfiguration"_s, u"string:"_s};
}

QString failureText(const QString& program, const CommandResult& result)
{
    const QString name = QFileInfo(program).fileName();
    if (!result.started)
        return QCoreApplication::translate("SystemProxy", "无法运行 %1").arg(name);
    if (!result.finished)
        return QCoreApplication::translate("SystemProxy", "%1 没有及时结束").arg(name);
    const QString said = QString::fromUtf8(result.standardError).trimmed();
    return said.isEmpty()
               ? QCoreApplication::translate("SystemProxy", "%1 退出码 %2").arg(name).arg(result.exitCode)
               : said;
}

// "http://host port", "http://host:port" or "host:port" as host and port (port 0 when there is none).
std::pair<QString, int> hostAndPort(QString entry)
{
    entry = entry.trimmed();
    if (const qsizetype scheme = entry.indexOf(u"://"_s); scheme >= 0)
        entry = entry.mid(scheme + 3);
    QString host = entry;
    QString port;
    if (const qsizetype space = entry.lastIndexOf(QLatin1Char(' ')); space >= 0) {
        host = entry.left(space).trimmed();
        port = entry.mid(space + 1).trimmed();
    } else if (const qsizetype colon = entry.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        host = entry.left(colon);
        port = entry.mid(colon + 1);
    }
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    bool ok = false;
    const int number = port.toInt(&ok);
    return {host, ok ? number : 0};
}

} // namespace

KdeSystemProxy::KdeSystemProxy(std::shared_ptr<CommandRunner> runner, QString kwriteconfig,
                               QString kreadconfig, QString dbusSend, int commandLimitMs)
    : m_runner(std::move(runner)), m_kwriteconfig(std::move(kwriteconfig)),
      m_kreadconfig(std::move(kreadconfig)), m_dbusSend(std::move(dbusSend)), m_commandLimitMs(commandLimitMs)
{
}

bool KdeSystemProxy::watchChanges(std::function<void()> onChange)
{
    stopWatchingChanges();
    // Where the config tools put a file given by name alone.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString path = QDir(folder).filePath(configFile);
    QDir().mkpath(folder);
    auto watcher = std::make_unique<QFileSystemWatcher>();
    // The tools write a new file and rename it over the old one, which ends a watch on the file: the
    // folder is watched as well, and the file again whenever it is back.
    if (!watcher->addPath(folder))
        return false;
    watcher->addPath(path);
    const QFileInfo first(path);
    m_seenModified = first.lastModified();
    m_seenSize = first.exists() ? first.size() : -1;
    QFileSystemWatcher* raw = watcher.get();
    auto look = [this, raw, path, notice = std::move(onChange)] {
        if (QFileInfo::exists(path) && !raw->files().contains(path))
            raw->addPath(path);
        const QFileInfo now(path);
        const qint64 size = now.exists() ? now.size() : -1;
        if (now.lastModified() == m_seenModified && size == m_seenSize)
            return;
        m_seenModified = now.lastModified();
        m_seenSize = size;
        if (notice)
            notice();
    };
    QObject::connect(raw, &QFileSystemWatcher::fileChanged, raw, look);
    QObject::connect(raw, &QFileSystemWatcher::directoryChanged, raw, look);
    m_watcher = std::move(watcher);
    return true;
}

void KdeSystemProxy::stopWatchingChanges()
{
    m_watcher.reset();
}

bool KdeSystemProxy::isPlasma(const QString& currentDesktop)
{
    const QStringList names = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(), [](const QString& name) {
        return name.trimmed().compare(u"KDE"_s, Qt::CaseInsensitive) == 0;
    });
}

QCoro::Task<SnapshotSystemProxy::Reading> KdeSystemProxy::read(QString name)
{
    const CommandResult result = co_await m_runner->run(m_kreadconfig, readArguments(name), m_commandLimitMs);
    Reading reading;
    if (!result.succeeded()) {
        reading.error = failureText(m_kreadconfig, result);
        co_return reading;
    }
    QString text = QString::fromUtf8(result.standardOutput);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    reading.ok = true;
    if (text != absentMarker)
        reading.value = text;
    co_return reading;
}

QCoro::Task<QString> KdeSystemProxy::write(QString name, std::optional<QString> value)
{
    const CommandResult result =
        co_await m_runner->run(m_kwriteconfig, writeArguments(name, value), m_commandLimitMs);
    co_return result.succeeded() ? QString() : failureText(m_kwriteconfig, result);
}

QCoro::Task<> KdeSystemProxy::settled()
{
    // Running programs keep the proxy KIO read at their start until told; without a bus there is no one
    // to tell, and a failed signal changes nothing that was written.
    if (!m_dbusSend.isEmpty() && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        co_await m_runner->run(m_dbusSend, reparseArguments(), m_commandLimitMs);
}

QStringList KdeSystemProxy::snapshotNames() const
{
    return {u"ProxyType"_s,  u"httpProxy"_s,  u"httpsProxy"_s,        u"ftpProxy"_s,
            u"socksProxy"_s, u"NoProxyFor"_s, u"ReversedException"_s, u"Proxy Config Script"_s};
}

ProxySettings KdeSystemProxy::tunnelSettings(int port) const
{
    const QString portText = QString::number(port);
    return {
        {u"httpProxy"_s, u"http://127.0.0.1 "_s + portText},
        {u"httpsProxy"_s, u"http://127.0.0.1 "_s + portText},
        // The tunnel carries no FTP: such requests go direct rather than to a proxy of before.
        {u"ftpProxy"_s, QString()},
        {u"socksProxy"_s, u"socks://127.0.0.1 "_s + portText},
        {u"NoProxyFor"_s, u"localhost,127.0.0.0/8,::1,10.0.0.0/8,192.168.0.0/16,172.16.0.0/12"_s},
        {u"ReversedException"_s, u"false"_s},
        // Last: 1 is the manual proxy.
        {u"ProxyType"_s, u"1"_s},
    };
}

QStringList KdeSystemProxy::pointerNames() const
{
    return {u"ProxyType"_s, u"httpProxy"_s};
}

std::optional<std::pair<QString, int>> KdeSystemProxy::previousProxy(const ProxySettings& snapshot) const
{
    // 0 none, 1 manual, 2 a configuration script, 3 detected, 4 from the environment: only 1 names a proxy
    // of its own.
    if (settingValue(snapshot, u"ProxyType"_s).value_or(QString()).trimmed() != QLatin1String("1"))
        return std::nullopt;
    for (const QString& key : {u"httpProxy"_s, u"httpsProxy"_s, u"socksProxy"_s}) {
        const auto [host, port] = hostAndPort(settingValue(snapshot, key).value_or(QString()));
        if (!host.isEmpty() && port > 0)
            return std::make_pair(host, port);
    }
    return std::make_pair(QString(), 0);
}

} // namespace tarnvale
