#include "cli/cli_state.h"

#include <QFile>

#include "services/controller/tarn_controller.h"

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
    // The client applies nothing unless "ok" is exactly true and a "user" object is present; say which.
    const auto ok = payload.find("ok");
    if (ok == payload.end() || !ok->is_boolean() || !ok->get<bool>())
        return QStringLiteral("%1: \"ok\" is not true, so a client would apply nothing").arg(path);
    const auto user = payload.find("user");
    if (user == payload.end() || !user->is_object())
        return QStringLiteral("%1: no \"user\" object, so a client would apply nothing").arg(path);

    // The controller's own bootstrap step, on a controller holding this state.
    TarnController controller;
    controller.loadConfigState(configInputs(0, 0, {}));
    if (!controller.applyBootstrapPayload(payload))
        return QStringLiteral(
                   "%1: a record in it cannot be read, so a client would stop applying it part way")
            .arg(path);
    lines = controller.lines();
    bridge = controller.bridge();
    routeMode = controller.routeMode();
    finalAction = controller.finalAction();
    groups = controller.groups();
    customRules = controller.customRules();
    // Not part of a bootstrap: the id the client would have selected.
    activeLineId = json_coerce::text(payload, "activeLineId", activeLineId);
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
