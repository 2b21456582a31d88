// Editing commands: lines, routing rules, bridge and LAN settings, modes and the window. None of them
// writes to disk; those that change the core's configuration end by restarting a running tunnel.

#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>
#include <variant>

#include "core/engine_errors.h"
#include "core/link_text.h"
#include "core/protocol_engine.h"
#include "core/routing_rules_engine.h"
#include "core/tunnel_supervisor.h"
#include "services/controller/tarn_controller.h"

namespace tarnvale {

Q_LOGGING_CATEGORY(lcEdit, "tarnvale.edit")

namespace {

QString textOrEmpty(const std::optional<QString>& message)
{
    return message.value_or(QString());
}

} // namespace

// ----- lines -----

std::optional<QString> TarnController::importLine(QString text, QString name)
{
    const auto parse = [](const QString& item, const QString& itemName) -> std::variant<VpnLine, QString> {
        try {
            return ProtocolEngine::parseInput(item, itemName);
        } catch (const EngineError& e) {
            return e.message();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    };
    const QStringList items = splitLinkText(text);
    if (items.size() <= 1) {
        std::variant<VpnLine, QString> parsed = parse(items.isEmpty() ? text : items.first(), name);
        if (const QString* message = std::get_if<QString>(&parsed))
            return *message;
        m_lines.prepend(std::get<VpnLine>(std::move(parsed)));
        notify();
        return std::nullopt;
    }

    // A batch goes in whole or not at all: the dialog keeps the text for another try, and a partial
    // import would add the good links twice.
    QList<VpnLine> batch;
    QStringList refusals;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString itemName = name.isEmpty() ? QString() : name + u' ' + QString::number(i + 1);
        std::variant<VpnLine, QString> parsed = parse(items.at(i), itemName);
        if (const QString* message = std::get_if<QString>(&parsed)) {
            const QString label = ProtocolEngine::linkLabel(items.at(i));
            refusals << (label.isEmpty() ? tr("第 %1 条：%2").arg(i + 1).arg(*message)
                                         : tr("第 %1 条（%2）：%3").arg(i + 1).arg(label, *message));
        } else {
            batch << std::get<VpnLine>(std::move(parsed));
        }
    }
    if (!refusals.isEmpty()) {
        return tr("%1 条链接中有 %2 条无法导入，未导入任何线路：\n%3")
            .arg(items.size())
            .arg(refusals.size())
            .arg(refusals.join(u'\n'));
    }
    for (qsizetype i = batch.size() - 1; i >= 0; --i)
        m_lines.prepend(std::move(batch[i]));
    m_lastMessage = tr("已导入 %1 条线路").arg(batch.size());
    notify();
    return std::nullopt;
}

QString TarnController::importLineQml(const QString& text, const QString& name)
{
    return textOrEmpty(importLine(text, name));
}

void TarnController::updateLineMeta(const QString& id, const QString& name, const QString& note)
{
    for (VpnLine& line : m_lines) {
        if (line.id == id) {
            line.name = name;
            line.note = note;
            notify();
            return;
        }
    }
}

void TarnController::setLines(QList<VpnLine> lines)
{
    m_lines = std::move(lines);
    notify();
}

void TarnController::loadConfigState(const SingBoxConfigInputs& state)
{
    m_lines = state.lines;
    m_activeLineId = state.activeLineId;
    m_bridge = state.bridge;
    m_routeMode = state.routeMode;
    m_groups = state.groups;
    m_customRules = state.customRules;
    m_finalAction = state.finalAction;
    notify();
}

void TarnController::selectLine(const QString& id)
{
    chooseLine(id);
    notify();
}

void TarnController::chooseLine(const QString& id)
{
    if (m_bridge.enabled) {
        if (id == m_bridge.entryId) {
            m_bridge.enabled = false;
            m_activeLineId = id;
        } else {
            m_bridge.exitId = id;
        }
    } else {
        m_activeLineId = id;
    }
}

QVariant TarnController::readOvpnFileQml(const QString& path) const
{
    const std::optional<OvpnFileChoice> choice = TunnelSupervisor::readOvpnFile(path);
    if (!choice)
        return {};
    return QVariantMap{{QStringLiteral("content"), choice->content}, {QStringLiteral("name"), choice->name}};
}

// ----- routing -----

std::optional<QString> TarnController::addCustomRule(QString type, QString pattern, QString action,
                                                     QString note)
{
    const QString trimmed = pattern.trimmed();
    // Checked at entry: a pattern the core refuses would otherwise fail every later start.
    if (auto reason = RoutingRulesEngine::checkCustomRule(type, trimmed))
        return reason;

    // Ids follow the clock in milliseconds; a second rule within the same millisecond takes the next
    // free number, so removing one rule never takes another with it.
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    auto taken = [this](const QString& id) {
        return std::any_of(m_customRules.cbegin(), m_customRules.cend(),
                           [&id](const CustomRuleItem& rule) { return rule.id == id; });
    };
    while (taken(QStringLiteral("cr_%1").arg(stamp)))
        ++stamp;

    CustomRuleItem rule;
    rule.id = QStringLiteral("cr_%1").arg(stamp);
    rule.type = std::move(type);
    rule.pattern = trimmed;
    rule.action = std::move(action);
    rule.note = note.trimmed();
    m_customRules.prepend(std::move(rule));
    notify();
    startHotReload();
    return std::nullopt;
}

QString TarnController::addCustomRuleQml(const QString& type, const QString& pattern, const QString& action,
                                         const QString& note)
{
    return textOrEmpty(addCustomRule(type, pattern, action, note));
}

void TarnController::removeCustomRule(const QString& id)
{
    m_customRules.removeIf([&id](const CustomRuleItem& rule) { return rule.id == id; });
    notify();
    startHotReload();
}

void TarnController::setRuleGroupAction(const QString& groupId, const QString& action)
{
    for (RuleGroupConfig& group : m_groups) {
        if (group.id == groupId)
            group.action = action;
    }
    notify();
    startHotReload();
}

void TarnController::setFinalFallbackAction(const QString& action)
{
    m_finalAction = action;
    notify();
    startHotReload();
}

void TarnController::setRouteMode(const QString& mode)
{
    if (mode == m_routeMode)
        return;
    m_routeMode = mode;
    notify();
    startHotReload();
}

RouteTestResult TarnController::testRoutingTarget(const QString& target) const
{
    return RoutingRulesEngine::evaluateTarget(m_customRules, m_finalAction, m_groups, target, m_routeMode);
}

QVariantMap TarnController::testRoutingTargetQml(const QString& target) const
{
    const RouteTestResult result = testRoutingTarget(target);
    return {{QStringLiteral("action"), result.action}, {QStringLiteral("reason"), result.reason}};
}

// ----- bridge and LAN sharing -----

QCoro::Task<std::optional<QString>> TarnController::applyBridge(QString entryId, QString exitId)
{
    if (entryId == exitId)
        co_return tr("中转线路和出口线路不能选同一条");
    m_bridge.enabled = true;
    m_bridge.entryId = entryId;
    m_bridge.exitId = exitId;
    if (co_await connect())
        co_return std::nullopt;
    // QCoro moves from an lvalue handed to co_return when it converts it; hand it a copy.
    std::optional<QString> reason = m_lastMessage;
    co_return reason;
}

QCoro::QmlTask TarnController::applyBridgeQml(const QString& entryId, const QString& exitId)
{
    return [](TarnController* self, QString entry, QString exit) -> QCoro::Task<QString> {
        co_return textOrEmpty(co_await self->applyBridge(std::move(entry), std::move(exit)));
    }(this, entryId, exitId);
}

void TarnController::setBridgeEnabled(bool enabled)
{
    m_bridge.enabled = enabled;
    notify();
    startHotReload();
}

void TarnController::setLanShare(bool enabled)
{
    m_bridge.lanShare = enabled;
    notify();
    startHotReload();
}

void TarnController::setLanPort(int port)
{
    if (port < 1024 || port > 65535)
        return;
    m_bridge.lanPort = port;
    m_localPort = port;
    notify();
    startHotReload();
}

void TarnController::setLanGateway(bool enabled)
{
    m_bridge.lanGateway = enabled;
    notify();
}

// ----- modes and the window -----

void TarnController::setTvMode(bool enabled)
{
    m_tvMode = enabled;
    if (!enabled)
        m_pairPollTimer.reset();
    notify();
}

QCoro::Task<> TarnController::hideToStatusBar()
{
    setLastMessage(tr("已收起到系统状态栏，隧道后台持续运行"));
    try {
        co_await m_supervisor->hideDesktopToStatusBar();
    } catch (const std::exception& e) {
        qCDebug(lcEdit) << "hide request not delivered:" << e.what();
    }
}

QCoro::QmlTask TarnController::hideToStatusBarQml()
{
    return hideToStatusBar();
}

QCoro::Task<> TarnController::minimizeWindow()
{
    try {
        co_await m_supervisor->minimizeDesktopWindow();
    } catch (const std::exception& e) {
        qCDebug(lcEdit) << "minimise request not delivered:" << e.what();
    }
}

QCoro::QmlTask TarnController::minimizeWindowQml()
{
    return minimizeWindow();
}

} // namespace tarnvale
