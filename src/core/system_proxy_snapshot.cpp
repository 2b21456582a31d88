#include "core/system_proxy_snapshot.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnvale {

std::optional<QString> settingValue(const ProxySettings& settings, const QString& name)
{
    for (const ProxySetting& setting : settings) {
        if (setting.name == name)
            return setting.value;
    }
    return std::nullopt;
}

namespace {

bool holds(const ProxySettings& settings, const QString& name)
{
    return std::any_of(settings.begin(), settings.end(),
                       [&name](const ProxySetting& setting) { return setting.name == name; });
}

ProxyChange changeFrom(const QString& error)
{
    return ProxyChange{error.isEmpty(), error};
}

} // namespace

QString SnapshotSystemProxy::notTakenReason(const QString& name) const
{
    return QCoreApplication::translate("SystemProxy", "桌面没有保存 %1").arg(name);
}

QCoro::Task<SnapshotSystemProxy::Readings> SnapshotSystemProxy::readMany(QStringList names)
{
    Readings readings;
    for (const QString& name : names) {
        const Reading reading = co_await read(name);
        if (!reading.ok) {
            readings.error = reading.error;
            co_return readings;
        }
        readings.values.insert(name, reading.value);
    }
    readings.ok = true;
    co_return readings;
}

QCoro::Task<QString> SnapshotSystemProxy::writeChecked(ProxySettings settings, bool stopAtError)
{
    QStringList names;
    for (const ProxySetting& setting : settings) {
        if (!names.contains(setting.name))
            names.append(setting.name);
    }
    Readings now = co_await readMany(names);
    if (!now.ok)
        co_return now.error;
    // A value the desktop already holds is not written again: every write wakes each program that
    // watches the setting, and the patrol applies again every few seconds.
    QString firstError;
    for (const ProxySetting& setting : settings) {
        if (now.values.value(setting.name) == setting.value)
            continue;
        const QString error = co_await write(setting.name, setting.value);
        if (!error.isEmpty()) {
            if (firstError.isEmpty())
                firstError = error;
            if (stopAtError)
                co_return firstError;
            continue;
        }
        now.values.insert(setting.name, setting.value);
    }
    // Whatever the tool answered, only what the desktop now holds counts.
    const Readings back = co_await readMany(names);
    if (!back.ok)
        co_return firstError.isEmpty() ? back.error : firstError;
    for (const QString& name : names) {
        if (back.values.value(name) != now.values.value(name) && firstError.isEmpty())
            firstError = notTakenReason(name);
    }
    co_return firstError;
}

QCoro::Task<QString> SnapshotSystemProxy::writeBack(ProxySettings settings)
{
    // The switch goes off first and comes back on last, so the desktop never uses a half-written
    // proxy; every value is attempted even when one fails, so as much as possible of the user's set-up
    // returns.
    const QString switchKey = switchName();
    const ProxySetting off{switchKey, switchOffValue()};
    ProxySettings ordered{off};
    std::optional<ProxySetting> switchBack;
    for (const ProxySetting& setting : settings) {
        if (setting.name != switchKey)
            ordered.append(setting);
        else if (setting.value != off.value)
            switchBack = setting;
    }
    if (switchBack)
        ordered.append(*switchBack);
    const QString error = co_await writeChecked(std::move(ordered), false);
    co_await settled();
    co_return error;
}

QCoro::Task<ProxyChange> SnapshotSystemProxy::applyChecked(int port)
{
    if (!m_snapshot) {
        const QStringList names = snapshotNames();
        const Readings readings = co_await readMany(names);
        if (!readings.ok)
            co_return changeFrom(readings.error); // nothing was changed yet
        ProxySettings taken;
        for (const QString& name : names)
            taken.append(ProxySetting{name, readings.values.value(name)});
        m_snapshot = std::move(taken);
    }
    const QString error = co_await writeChecked(tunnelSettings(port), true);
    if (!error.isEmpty()) {
        // Half a proxy is worse than none: what was written goes back, the snapshot stays for a retry.
        co_await writeBack(*m_snapshot);
        m_applied = false;
        co_return changeFrom(error);
    }
    co_await settled();
    m_applied = true;
    co_return ProxyChange{true, {}};
}

QCoro::Task<ProxyChange> SnapshotSystemProxy::restoreChecked(AliveTest isAlive, bool keepSnapshot)
{
    if (!m_applied) {
        if (!keepSnapshot)
            m_snapshot.reset();
        co_return ProxyChange{true, {}};
    }
    m_applied = false;
    std::optional<ProxySettings> snapshot = m_snapshot;
    if (!keepSnapshot)
        m_snapshot.reset();
    if (!snapshot) {
        const ProxySettings off{ProxySetting{switchName(), switchOffValue()}};
        const QString error = co_await writeChecked(off, false);
        co_await settled();
        co_return changeFrom(error);
    }

    // A manual proxy comes back on only when it still answers; its host, port and exceptions come back
    // either way, so switching it on again later is the user's one step.
    ProxySettings values = *snapshot;
    const std::optional<std::pair<QString, int>> previous = previousProxy(values);
    bool previousAnswers = true;
    if (previous)
        previousAnswers = co_await isAlive(previous->first, previous->second);
    if (!previousAnswers) {
        for (ProxySetting& setting : values) {
            if (setting.name == switchName())
                setting.value = switchOffValue();
        }
    }
    const QString error = co_await writeBack(std::move(values));
    co_return changeFrom(error);
}

QCoro::Task<> SnapshotSystemProxy::apply(int port)
{
    m_lastChange = co_await applyChecked(port);
}

QCoro::Task<> SnapshotSystemProxy::restore(AliveTest isAlive)
{
    m_lastChange = co_await restoreChecked(std::move(isAlive), false);
}

QCoro::Task<> SnapshotSystemProxy::restoreForRestart(AliveTest isAlive)
{
    m_lastChange = co_await restoreChecked(std::move(isAlive), true);
}

nlohmann::ordered_json SnapshotSystemProxy::snapshotJson() const
{
    if (!m_snapshot)
        return nullptr;
    nlohmann::ordered_json settings = nlohmann::ordered_json::array();
    for (const ProxySetting& setting : *m_snapshot) {
        nlohmann::ordered_json value = nullptr;
        if (setting.value)
            value = setting.value->toStdString();
        settings.push_back({{"name", setting.name.toStdString()}, {"value", value}});
    }
    return {{"settings", settings}};
}

bool SnapshotSystemProxy::adoptSnapshot(const nlohmann::ordered_json& snapshot)
{
    std::optional<ProxySettings> adopted;
    if (snapshot.is_object() && snapshot.contains("settings")) {
        const auto& settings = snapshot["settings"];
        if (!settings.is_array())
            return false;
        ProxySettings read;
        for (const auto& entry : settings) {
            if (!entry.is_object() || !entry.value("name", nlohmann::ordered_json()).is_string())
                return false;
            const nlohmann::ordered_json value = entry.value("value", nlohmann::ordered_json());
            if (!value.is_null() && !value.is_string())
                return false;
            ProxySetting setting{QString::fromStdString(entry["name"].get<std::string>()), std::nullopt};
            if (value.is_string())
                setting.value = QString::fromStdString(value.get<std::string>());
            read.append(setting);
        }
        adopted = std::move(read);
    } else {
        adopted = legacySnapshot(snapshot);
    }
    if (!adopted)
        return false;
    // Only settings the client itself writes may come back from a file.
    const QStringList known = snapshotNames();
    for (const ProxySetting& setting : *adopted) {
        if (!known.contains(setting.name) || std::count_if(adopted->begin(), adopted->end(), [&](auto& s) {
                                                 return s.name == setting.name;
                                             }) != 1)
            return false;
    }
    m_snapshot = std::move(adopted);
    m_applied = true;
    return true;
}

void SnapshotSystemProxy::adoptNoSnapshot()
{
    m_snapshot.reset();
    m_applied = true;
}

QCoro::Task<bool> SnapshotSystemProxy::pointsAt(int port)
{
    const ProxySettings ours = tunnelSettings(port);
    const QStringList names = pointerNames();
    const Readings now = co_await readMany(names);
    if (!now.ok)
        co_return false;
    for (const QString& name : names) {
        if (!holds(ours, name) || now.values.value(name) != settingValue(ours, name))
            co_return false;
    }
    co_return true;
}

} // namespace tarnvale
