#include "models/user_account.h"

#include <algorithm>

namespace tarnvale {

double UserAccount::remainGb() const
{
    return std::clamp(quotaGb - usedGb, 0.0, 999999.0);
}

double UserAccount::usageRatio() const
{
    if (quotaGb <= 0)
        return 0;
    return std::clamp(usedGb / quotaGb, 0.0, 1.0);
}

UserAccount UserAccount::fromJson(const ordered_json& object, const QString& defaultEmail)
{
    using namespace json_coerce;
    requireObject(object, "UserAccount");
    UserAccount account;
    account.email = text(object, "email", defaultEmail);
    account.plan = text(object, "plan", account.plan);
    account.usedGb = real(object, "usedGb", account.usedGb);
    account.quotaGb = real(object, "quotaGb", account.quotaGb);
    account.deviceLimit = wholeNumber(object, "deviceLimit", account.deviceLimit);
    account.expiresAt = text(object, "expiresAt", account.expiresAt);
    return account;
}

} // namespace tarnvale
