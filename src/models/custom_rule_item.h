#pragma once
// One user routing rule: a typed pattern with an action.

#include <QObject>
#include <QString>

#include "models/json_coerce.h"

namespace tarnvale {

struct CustomRuleItem
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString pattern MEMBER pattern)
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QString note MEMBER note)

public:
    QString id;
    // Any text is kept; the route compiler and the evaluator decide what a type means.
    QString type = QStringLiteral("DOMAIN-SUFFIX");
    QString pattern;
    QString action = QStringLiteral("proxy");
    QString note;

    // Throws JsonTypeError when the value is not an object.
    static CustomRuleItem fromJson(const ordered_json& object);
};

} // namespace tarnvale
