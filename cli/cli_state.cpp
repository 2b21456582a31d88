#include "cli/cli_state.h"

#include <QFile>

#include "models/user_account.h"
#include "services/tarn_controller.h"

namespace tarnvale::cli {

namespace {

// The whole file as JSON, or the reason it is not.
std::optional<QString> readJson(const QString& path, ordered_json& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    const QByteArray bytes = file.readAll();
    document = ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded())
        return QStringLiteral("%1 is not valid JSON").arg(path);
    return std::nullopt;
}

template <typename Record> QList<Record> recordsOf(const ordered_json& array)
{
    QList<Record> out;
    for (const auto& element : array)
        out.append(Record::fromJson(element));
    return out;
}

bool nonEmptyArray(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_array() && !it->empty();
}

} // namespace

CliState CliState::builtin()
{
    const TarnController controller;
    CliState state;
    state.lines = controller.lines();
    state.bridge = controller.bridge();
    state.routeMode = controller.routeMode();
    state.finalAction = controller.finalAction();
    state.activeLineId = controller.activeLineId();
    state.groups = controller.groups();
    state.customRules = controller.customRules();
    return state;
}

std::optional<QString> CliState::loadLinesFile(const QString& path)
{
    ordered_json document;
    if (auto error = readJson(path, document))
        return error;
    if (!document.is_array())
        return QStringLiteral("%1 must hold a JSON array of lines").arg(path);
    try {
        lines = recordsOf<VpnLine>(document);
    } catch (const JsonTypeError& e) {
        return QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

std::optional<QString> CliState::loadStateFile(const QString& path)
{
    ordered_json payload;
    if (auto error = readJson(path, payload))
        return error;
    if (!payload.is_object())
        return QStringLiteral("%1 must hold a JSON object").arg(path);
    try {
        // The client applies nothing unless "ok" is exactly true and a "user" object is present.
        const auto ok = payload.find("ok");
        if (ok == payload.end() || !ok->is_boolean() || !ok->get<bool>())
            return QStringLiteral("%1: \"ok\" is not true, so a client would apply nothing").arg(path);
        const auto user = payload.find("user");
        if (user == payload.end() || !user->is_object())
            return QStringLiteral("%1: no \"user\" object, so a client would apply nothing").arg(path);
        (void)UserAccount::fromJson(*user);

        // Lines without credentials (other than OpenVPN profiles) cannot connect and are dropped.
        if (nonEmptyArray(payload, "lines")) {
            QList<VpnLine> kept;
            for (const VpnLine& line : recordsOf<VpnLine>(payload["lines"])) {
                if (!line.secret.isEmpty() || line.isOvpn())
                    kept.append(line);
            }
            if (!kept.isEmpty())
                lines = kept;
        }
        if (const auto it = payload.find("bridge"); it != payload.end() && it->is_object())
            bridge = BridgeSettings::fromJson(*it);
        if (const auto it = payload.find("routingRules"); it != payload.end() && it->is_object()) {
            const ordered_json& rules = *it;
            routeMode = json_coerce::text(rules, "mode", routeMode);
            finalAction = json_coerce::text(rules, "finalAction", finalAction);
            if (nonEmptyArray(rules, "groups"))
                groups = recordsOf<RuleGroupConfig>(rules["groups"]);
            if (nonEmptyArray(rules, "customRules"))
                customRules = recordsOf<CustomRuleItem>(rules["customRules"]);
        }
        // Not part of a bootstrap: the id the client would have selected.
        activeLineId = json_coerce::text(payload, "activeLineId", activeLineId);
    } catch (const JsonTypeError& e) {
        return QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

SingBoxConfigInputs CliState::configInputs(int mixedPort, int controllerPort,
                                           const QString& controllerSecret) const
{
    SingBoxConfigInputs inputs;
    inputs.autoDetectInterface = true;
    inputs.bridge = bridge;
    inputs.controllerPort = controllerPort;
    inputs.customRules = customRules;
    inputs.finalAction = finalAction;
    inputs.lines = lines;
    inputs.mixedPort = mixedPort;
    inputs.routeMode = routeMode;
    inputs.groups = groups;
    inputs.activeLineId = activeLineId;
    inputs.controllerSecret = controllerSecret;
    return inputs;
}

} // namespace tarnvale::cli
