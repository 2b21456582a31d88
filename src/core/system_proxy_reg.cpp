#include "core/system_proxy_reg.h"

#include <QCoreApplication>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

const QStringList valueNames{u"ProxyEnable"_s, u"ProxyServer"_s, u"ProxyOverride"_s, u"AutoConfigURL"_s};

// Built outside the coroutines: GCC 12 cannot hold a braced list across a suspension.
QStringList addArguments(const QString& name, const QString& type, const QString& data)
{
    return {u"add"_s, QString::fromLatin1(RegSystemProxy::key), u"/v"_s, name, u"/t"_s, type, u"/d"_s, data,
            u"/f"_s};
}
QStringList deleteArguments(const QString& name)
{
    return {u"delete"_s, QString::fromLatin1(RegSystemProxy::key), u"/v"_s, name, u"/f"_s};
}
QStringList queryArguments()
{
    return {u"query"_s, QString::fromLatin1(RegSystemProxy::key)};
}

} // namespace

RegSystemProxy::RegSystemProxy(std::shared_ptr<CommandRunner> runner, QString program, int commandLimitMs)
    : m_runner(std::move(runner)), m_program(std::move(program)), m_commandLimitMs(commandLimitMs)
{
}

ProxySettings RegSystemProxy::parseQuery(const QString& output)
{
    // "    <name>    <type>    <data>": four spaces apart, the data exactly as stored (it may be empty).
    static const QRegularExpression line(uR"(^    (\S+)    (REG_[A-Z0-9_]+)(?:    (.*))?$)"_s);
    ProxySettings found;
    for (QString row : output.split(QLatin1Char('\n'))) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        const QRegularExpressionMatch m = line.match(row);
        if (!m.hasMatch() || !valueNames.contains(m.captured(1)) || settingValue(found, m.captured(1)))
            continue;
        found.append({m.captured(1), m.captured(2) + QLatin1Char(' ') + m.captured(3)});
    }
    return found;
}

QCoro::Task<SnapshotSystemProxy::Reading> RegSystemProxy::read(QString name)
{
    // A key that does not exist yet makes "reg query" fail: then every value is absent.
    const CommandResult query = co_await m_runner->run(m_program, queryArguments(), m_commandLimitMs);
    Reading reading;
    if (!query.started || !query.finished) {
        reading.error = query.started ? QCoreApplication::translate("SystemProxy", "reg 没有及时结束")
                                      : QCoreApplication::translate("SystemProxy", "无法运行 reg");
        co_return reading;
    }
    reading.ok = true;
    reading.value = settingValue(parseQuery(QString::fromUtf8(query.standardOutput)), name);
    co_return reading;
}

QCoro::Task<SnapshotSystemProxy::Readings> RegSystemProxy::readMany(QStringList names)
{
    const CommandResult query = co_await m_runner->run(m_program, queryArguments(), m_commandLimitMs);
    Readings readings;
    if (!query.started || !query.finished) {
        readings.error = query.started ? QCoreApplication::translate("SystemProxy", "reg 没有及时结束")
                                       : QCoreApplication::translate("SystemProxy", "无法运行 reg");
        co_return readings;
    }
    const ProxySettings found = parseQuery(QString::fromUtf8(query.standardOutput));
    for (const QString& name : names)
        readings.values.insert(name, settingValue(found, name));
    readings.ok = true;
    co_return readings;
}

QCoro::Task<QString> RegSystemProxy::write(QString name, std::optional<QString> value)
{
    QStringList arguments;
    if (!value) {
        arguments = deleteArguments(name);
    } else {
        const qsizetype space = value->indexOf(QLatin1Char(' '));
        const QString type = value->left(space);
        QString data = space < 0 ? QString() : value->mid(space + 1);
        if (type == QLatin1String("REG_DWORD")) {
            // Shown in hexadecimal, written in decimal.
            bool ok = false;
            const qulonglong number = data.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                          ? data.mid(2).toULongLong(&ok, 16)
                                          : data.toULongLong(&ok, 10);
            data = QString::number(ok ? number : 0);
        }
        arguments = addArguments(name, type, data);
    }
    // Whether it took is for the read-back to tell; here only whether "reg" ran at all.
    const CommandResult result = co_await m_runner->run(m_program, arguments, m_commandLimitMs);
    if (!result.started)
        co_return QCoreApplication::translate("SystemProxy", "无法运行 reg");
    if (!result.finished)
        co_return QCoreApplication::translate("SystemProxy", "reg 没有及时结束");
    co_return QString();
}

QStringList RegSystemProxy::snapshotNames() const
{
    return valueNames;
}

ProxySettings RegSystemProxy::tunnelSettings(int port) const
{
    return {
        // An automatic configuration script would win over the manual proxy.
        {u"AutoConfigURL"_s, std::nullopt},
        {u"ProxyServer"_s, u"REG_SZ 127.0.0.1:%1"_s.arg(port)},
        {u"ProxyOverride"_s, u"REG_SZ "_s + QString::fromLatin1(overrideList)},
        {u"ProxyEnable"_s, u"REG_DWORD 0x1"_s},
    };
}

QStringList RegSystemProxy::pointerNames() const
{
    return {u"ProxyEnable"_s, u"ProxyServer"_s};
}

std::optional<std::pair<QString, int>> RegSystemProxy::previousProxy(const ProxySettings& snapshot) const
{
    if (settingValue(snapshot, u"ProxyEnable"_s) != u"REG_DWORD 0x1"_s)
        return std::nullopt;
    const QString stored = settingValue(snapshot, u"ProxyServer"_s).value_or(QString());
    const QString server = stored.mid(stored.indexOf(QLatin1Char(' ')) + 1).trimmed();
    if (!server.contains(QLatin1Char(':')))
        return std::make_pair(QString(), 0); // nothing that can be connected to
    // A per-scheme list ("http=host:port;https=...") gives a host that cannot be connected to: off.
    bool ok = false;
    const int port = server.mid(server.lastIndexOf(QLatin1Char(':')) + 1).toInt(&ok);
    return std::make_pair(server.left(server.indexOf(QLatin1Char(':'))), ok ? port : 0);
}

std::optional<ProxySettings> RegSystemProxy::legacySnapshot(const nlohmann::ordered_json& snapshot) const
{
    // {"proxyEnabled": true, "proxyServer": "host:port"}: only these two were kept.
    if (!snapshot.is_object() || !snapshot.value("proxyEnabled", nlohmann::ordered_json()).is_boolean() ||
        !snapshot.value("proxyServer", nlohmann::ordered_json()).is_string())
        return std::nullopt;
    const QString server = QString::fromStdString(snapshot["proxyServer"].get<std::string>());
    ProxySettings settings{
        {u"ProxyEnable"_s, snapshot["proxyEnabled"].get<bool>() ? u"REG_DWORD 0x1"_s : u"REG_DWORD 0x0"_s}};
    if (!server.isEmpty())
        settings.append({u"ProxyServer"_s, u"REG_SZ "_s + server});
    return settings;
}

} // namespace tarnvale
