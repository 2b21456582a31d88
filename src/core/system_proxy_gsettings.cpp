#include "core/system_proxy_gsettings.h"

#include <algorithm>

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

} // namespace

GsettingsSystemProxy::GsettingsSystemProxy(std::shared_ptr<CommandRunner> runner, QString program,
                                           int commandLimitMs)
    : m_runner(std::move(runner)), m_program(std::move(program)), m_commandLimitMs(commandLimitMs)
{
}

QList<GsettingsValue> GsettingsSystemProxy::keysFor(int port)
{
    const QString loopback = quoted(u"127.0.0.1"_s);
    const QString portText = QString::number(port);
    return {
        {proxySchema + u".http"_s, u"host"_s, loopback},
        {proxySchema + u".http"_s, u"port"_s, portText},
        {proxySchema + u".https"_s, u"host"_s, loopback},
        {proxySchema + u".https"_s, u"port"_s, portText},
        {proxySchema + u".socks"_s, u"host"_s, loopback},
        {proxySchema + u".socks"_s, u"port"_s, portText},
        // The same exceptions as the Windows override list, in this schema's notation.
        {proxySchema, u"ignore-hosts"_s,
         u"['localhost', '127.0.0.0/8', '::1', '10.0.0.0/8', '192.168.0.0/16', '172.16.0.0/12']"_s},
        {proxySchema, u"mode"_s, quoted(u"manual"_s)},
    };
}

namespace {
// Built outside the coroutines: GCC 12 cannot hold a braced list across a suspension.
QStringList commandArguments(const QString& verb, const QString& schema, const QString& key,
                             const QString& value = QString())
{
    QStringList arguments{verb, schema, key};
    if (!value.isNull())
        arguments.append(value);
    return arguments;
}
} // namespace

QCoro::Task<bool> GsettingsSystemProxy::set(GsettingsValue value)
{
    const CommandResult result = co_await m_runner->run(
        m_program, commandArguments(u"set"_s, value.schema, value.key, value.value), m_commandLimitMs);
    co_return result.started;
}

QCoro::Task<std::optional<QString>> GsettingsSystemProxy::get(QString schema, QString key)
{
    const CommandResult result =
        co_await m_runner->run(m_program, commandArguments(u"get"_s, schema, key), m_commandLimitMs);
    if (!result.succeeded())
        co_return std::nullopt;
    co_return QString::fromUtf8(result.standardOutput).trimmed();
}

QCoro::Task<> GsettingsSystemProxy::apply(int port)
{
    const QList<GsettingsValue> keys = keysFor(port);
    if (!m_applied && !m_snapshot) {
        GnomeProxySnapshot snapshot;
        for (const GsettingsValue& key : keys) {
            const std::optional<QString> value = co_await get(key.schema, key.key);
            if (!value)
                co_return; // no gsettings, or no such schema: leave everything alone
            if (key.key == QLatin1String("mode"))
                snapshot.mode = unquoted(*value);
            snapshot.values.append({key.schema, key.key, *value});
        }
        m_snapshot = std::move(snapshot);
    }
    for (const GsettingsValue& key : keys) {
        if (!co_await set(key))
            co_return;
    }
    m_applied = true;
}

QCoro::Task<> GsettingsSystemProxy::restore(AliveTest isAlive)
{
    if (!m_applied)
        co_return;
    m_applied = false;
    const std::optional<GnomeProxySnapshot> snapshot = std::exchange(m_snapshot, std::nullopt);
    if (!snapshot) {
        // A named value: GCC 12 destroys a braced temporary of an awaited call twice.
        const GsettingsValue off{proxySchema, u"mode"_s, quoted(u"none"_s)};
        co_await set(off);
        co_return;
    }

    // The previous mode comes back only when it cannot leave the desktop pointing at a dead proxy: a
    // manual proxy must still answer; an automatic (PAC) set-up never named our port.
    QString mode = u"none"_s;
    if (snapshot->mode == QLatin1String("auto")) {
        mode = snapshot->mode;
    } else if (snapshot->mode == QLatin1String("manual")) {
        // The first scheme with a host and a port is the proxy that must answer.
        QString host;
        int port = 0;
        for (const GsettingsValue& value : snapshot->values) {
            if (value.key != QLatin1String("host") || unquoted(value.value).isEmpty())
                continue;
            for (const GsettingsValue& other : snapshot->values) {
                if (other.schema == value.schema && other.key == QLatin1String("port"))
                    port = other.value.toInt();
            }
            if (port > 0) {
                host = unquoted(value.value);
                break;
            }
        }
        if (co_await isAlive(host, port))
            mode = snapshot->mode;
    }

    // The previous hosts and ports go back so nothing of ours remains; the mode is switched off before
    // them, or switched back after them, so the desktop never uses a half-written proxy.
    const GsettingsValue modeValue{proxySchema, u"mode"_s, quoted(mode)};
    const bool off = mode == QLatin1String("none");
    if (off && !co_await set(modeValue))
        co_return;
    for (const GsettingsValue& value : snapshot->values) {
        if (value.key != QLatin1String("mode") && !co_await set(value))
            co_return;
    }
    if (!off)
        co_await set(modeValue);
}

} // namespace tarnvale

namespace tarnvale {

nlohmann::ordered_json GsettingsSystemProxy::snapshotJson() const
{
    if (!m_snapshot)
        return nullptr;
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const GsettingsValue& value : m_snapshot->values)
        values.push_back({{"schema", value.schema.toStdString()},
                          {"key", value.key.toStdString()},
                          {"value", value.value.toStdString()}});
    return {{"mode", m_snapshot->mode.toStdString()}, {"values", values}};
}

bool GsettingsSystemProxy::adoptSnapshot(const nlohmann::ordered_json& snapshot)
{
    if (!snapshot.is_object() || !snapshot.value("mode", nlohmann::ordered_json()).is_string() ||
        !snapshot.value("values", nlohmann::ordered_json()).is_array())
        return false;
    // Only the keys the client itself writes may come back from a file.
    QList<GsettingsValue> known = keysFor(0);
    GnomeProxySnapshot adopted;
    adopted.mode = QString::fromStdString(snapshot["mode"].get<std::string>());
    for (const auto& entry : snapshot["values"]) {
        if (!entry.is_object() || !entry.value("schema", nlohmann::ordered_json()).is_string() ||
            !entry.value("key", nlohmann::ordered_json()).is_string() ||
            !entry.value("value", nlohmann::ordered_json()).is_string())
            return false;
        GsettingsValue value{QString::fromStdString(entry["schema"].get<std::string>()),
                             QString::fromStdString(entry["key"].get<std::string>()),
                             QString::fromStdString(entry["value"].get<std::string>())};
        const bool allowed = std::any_of(known.begin(), known.end(), [&](const GsettingsValue& k) {
            return k.schema == value.schema && k.key == value.key;
        });
        if (!allowed)
            return false;
        adopted.values.append(value);
    }
    m_snapshot = std::move(adopted);
    m_applied = true;
    return true;
}

QCoro::Task<bool> GsettingsSystemProxy::pointsAt(int port)
{
    const std::optional<QString> mode = co_await get(proxySchema, u"mode"_s);
    const std::optional<QString> host = co_await get(proxySchema + u".http"_s, u"host"_s);
    const std::optional<QString> current = co_await get(proxySchema + u".http"_s, u"port"_s);
    co_return mode&& host&& current&& unquoted(*mode) == u"manual"_s && unquoted(*host) == u"127.0.0.1"_s &&
        current->toInt() == port;
}

} // namespace tarnvale
