#pragma once
// Adding, refreshing and removing subscriptions on the user's data: the one place the window and the
// command line both go through.

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

#include "services/store/user_store.h"

namespace tarnvale {

struct SubscriptionFetchLimits
{
    int connectMs = 8000;
    int replyMs = 15000;
    qint64 maxBytes = 4 * 1024 * 1024;
};

class SubscriptionBook
{
public:
    SubscriptionBook() = delete;

    // None when the address may be fetched: HTTPS, or plain HTTP to this machine only.
    static std::optional<QString> checkAddress(const QUrl& url);

    struct Outcome
    {
        // Empty on success, else the message (the previous lines are then kept).
        QString error;
        int added = 0;
        int kept = 0;
        int removed = 0;
        int skipped = 0;
        [[nodiscard]] QString summary() const;
    };

    // Fetches the address and adds a subscription named `name` (the host when empty) with its lines.
    static QCoro::Task<Outcome> add(UserData& data, QString name, QString url,
                                    SubscriptionFetchLimits limits = {});
    // Fetches again; lines with the same server, port, protocol and name keep their id, ping and place.
    static QCoro::Task<Outcome> refresh(UserData& data, QString name, SubscriptionFetchLimits limits = {});
    // Removes the subscription and its lines; false when there is none of that name.
    static bool remove(UserData& data, const QString& name);
};

} // namespace tarnvale
