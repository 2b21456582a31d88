#pragma once
// The signed-in account: plan, quota and expiry.

#include <QObject>
#include <QString>

#include "models/json_coerce.h"

namespace tarnvale {

struct UserAccount
{
    Q_GADGET
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString plan MEMBER plan)
    Q_PROPERTY(double usedGb MEMBER usedGb)
    Q_PROPERTY(double quotaGb MEMBER quotaGb)
    Q_PROPERTY(int deviceLimit MEMBER deviceLimit)
    Q_PROPERTY(QString expiresAt MEMBER expiresAt)
    Q_PROPERTY(double remainGb READ remainGb)
    Q_PROPERTY(double usageRatio READ usageRatio)

public:
    QString email;
    QString plan = QStringLiteral("Pro 套餐");
    double usedGb = 142.8;
    double quotaGb = 500.0;
    int deviceLimit = 5;
    QString expiresAt = QStringLiteral("2027-12-31");

    [[nodiscard]] double remainGb() const;
    [[nodiscard]] double usageRatio() const;

    bool operator==(const UserAccount&) const = default;

    // The email falls back to the deployment's default sign-in address. Throws JsonTypeError for a
    // non-object or for a non-numeric usedGb, quotaGb or deviceLimit.
    // A missing e-mail falls back to the caller's default sign-in address.
    static UserAccount fromJson(const ordered_json& object, const QString& defaultEmail = {});
};

} // namespace tarnvale
