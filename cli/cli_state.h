#pragma once
// The client state the engine commands work on: the controller's built-in state, optionally replaced by a
// lines file or a bootstrap-shaped state file, and the configuration inputs built from it.

#include <QList>
#include <QString>

#include <optional>

#include "core/protocol_engine.h"
#include "models/bridge_settings.h"
#include "models/custom_rule_item.h"
#include "models/rule_group_config.h"
#include "models/vpn_line.h"

namespace tarnvale::cli {

struct CliState
{
    QList<VpnLine> lines;
    BridgeSettings bridge;
    QString routeMode;
    QString finalAction;
    QString activeLineId;
    QList<RuleGroupConfig> groups;
    QList<CustomRuleItem> customRules;

    // What a freshly started client holds: built-in catalogue, demo rules and bridge, default groups.
    static CliState builtin();

    // Replaces the lines with a JSON array of line objects as the backend sends them. Returns the error.
    std::optional<QString> loadLinesFile(const QString& path);
    // Applies a JSON object shaped like the backend's bootstrap payload ("ok", "user", "lines", "bridge",
    // "routingRules") through the controller's own bootstrap step, plus an optional "activeLineId". Returns
    // the error.
    std::optional<QString> loadStateFile(const QString& path);

    [[nodiscard]] SingBoxConfigInputs configInputs(int mixedPort, int controllerPort,
                                                   const QString& controllerSecret) const;
};

} // namespace tarnvale::cli
