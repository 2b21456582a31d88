#pragma once
// One rule group: named lists of domain suffixes, keywords and address ranges sharing one action.

#include <QObject>
#include <QString>
#include <QStringList>

#include "models/json_coerce.h"

namespace tarnvale {

struct RuleGroupConfig
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QStringList domainSuffix MEMBER domainSuffix)
    Q_PROPERTY(QStringList domainKeyword MEMBER domainKeyword)
    Q_PROPERTY(QStringList ipCidr MEMBER ipCidr)
    Q_PROPERTY(int totalRuleCount READ totalRuleCount)

public:
    QString id;
    QString name;
    QString description;
    QString action = QStringLiteral("proxy");
    bool enabled = true;
    QStringList domainSuffix;
    QStringList domainKeyword;
    QStringList ipCidr;

    [[nodiscard]] int totalRuleCount() const;

    // Throws JsonTypeError when the value is not an object.
    static RuleGroupConfig fromJson(const ordered_json& object);
};

} // namespace tarnvale
