#include "core/system_proxy_reg.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarnvale {

RegSystemProxy::RegSystemProxy(std::shared_ptr<CommandRunner> runner, QString program, int commandLimitMs)
    : m_runner(std::move(runner)), m_program(std::move(program)), m_commandLimitMs(commandLimitMs)
{
}

WinProxySnapshot RegSystemProxy::parseQuery(const QString& output)
{
    static const QRegularExpression enablePattern(uR"(ProxyEnable\s+REG_DWORD\s+0x([0-9a-fA-F]+))"_s);
    static const QRegularExpression serverPattern(uR"(ProxyServer\s+REG_SZ\s+([^\r\n]+))"_s);
    WinProxySnapshot snapshot;
    if (const auto m = enablePattern.match(output); m.hasMatch()) {
        bool ok = false;
        const qulonglong value = m.captured(1).toULongLong(&ok, 16);
        snapshot.proxyEnabled = ok && value == 1;
    }
    if (const auto m = serverPattern.match(output); m.hasMatch())
        snapshot.proxyServer = m.captured(1).trimmed();
    // ProxyOverride is read by the query as well, but nothing of it is kept: the restore leaves it alone.
    return snapshot;
}

namespace {
// Built outside the coroutines: GCC 12 cannot hold a braced list across a suspension.
QStringList addArguments(const QString& name, const QString& type, const QString& data)
{
    return {u"add"_s, QString::fromLatin1(RegSystemProxy::key), u"/v"_s, name, u"/t"_s, type, u"/d"_s, data,
            u"/f"_s};
}
QStringList queryArguments()
{
    return {u"query"_s, QString::fromLatin1(RegSystemProxy::key)};
}
} // namespace

QCoro::Task<bool> RegSystemProxy::write(QString name, QString type, QString data)
{
    const CommandResult result =
        co_await m_runner->run(m_program, addArguments(name, type, data), m_commandLimitMs);
    co_return result.started;
}

QCoro::Task<> RegSystemProxy::apply(int port)
{
    if (!m_applied && !m_snapshot) {
        const CommandResult query = co_await m_runner->run(m_program, queryArguments(), m_commandLimitMs);
        if (!query.started || !query.finished)
            co_return;
        m_snapshot = parseQuery(QString::fromUtf8(query.standardOutput));
    }
    if (!co_await write(u"ProxyEnable"_s, u"REG_DWORD"_s, u"1"_s))
        co_return;
    if (!co_await write(u"ProxyServer"_s, u"REG_SZ"_s, u"127.0.0.1:%1"_s.arg(port)))
        co_return;
    if (!co_await write(u"ProxyOverride"_s, u"REG_SZ"_s, QString::fromLatin1(overrideList)))
        co_return;
    m_applied = true;
}

QCoro::Task<> RegSystemProxy::restore(AliveTest isAlive)
{
    if (!m_applied)
        co_return;
    m_applied = false;
    const std::optional<WinProxySnapshot> snapshot = std::exchange(m_snapshot, std::nullopt);
    if (snapshot && snapshot->proxyEnabled && snapshot->proxyServer.contains(QLatin1Char(':'))) {
        const QString& server = snapshot->proxyServer;
        const QString host = server.left(server.indexOf(QLatin1Char(':')));
        bool ok = false;
        int port = server.mid(server.lastIndexOf(QLatin1Char(':')) + 1).toInt(&ok);
        if (!ok)
            port = 0;
        if (co_await isAlive(host, port)) {
            if (co_await write(u"ProxyEnable"_s, u"REG_DWORD"_s, u"1"_s))
                co_await write(u"ProxyServer"_s, u"REG_SZ"_s, server);
            co_return;
        }
    }
    co_await write(u"ProxyEnable"_s, u"REG_DWORD"_s, u"0"_s);
}

} // namespace tarnvale

namespace tarnvale {

nlohmann::ordered_json RegSystemProxy::snapshotJson() const
{
    if (!m_snapshot)
        return nullptr;
    return {{"proxyEnabled", m_snapshot->proxyEnabled},
            {"proxyServer", m_snapshot->proxyServer.toStdString()}};
}

bool RegSystemProxy::adoptSnapshot(const nlohmann::ordered_json& snapshot)
{
    if (!snapshot.is_object() || !snapshot.value("proxyEnabled", nlohmann::ordered_json()).is_boolean() ||
        !snapshot.value("proxyServer", nlohmann::ordered_json()).is_string())
        return false;
    m_snapshot = WinProxySnapshot{snapshot["proxyEnabled"].get<bool>(),
                                  QString::fromStdString(snapshot["proxyServer"].get<std::string>())};
    m_applied = true;
    return true;
}

QCoro::Task<bool> RegSystemProxy::pointsAt(int port)
{
    const CommandResult query = co_await m_runner->run(m_program, queryArguments(), m_commandLimitMs);
    if (!query.started || !query.finished)
        co_return false;
    const WinProxySnapshot now = parseQuery(QString::fromUtf8(query.standardOutput));
    co_return now.proxyEnabled&& now.proxyServer == u"127.0.0.1:"_s + QString::number(port);
}

} // namespace tarnvale
