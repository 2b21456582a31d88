#pragma once
// A subscription: an address that answers with the provider's current lines, and what its last answer
// said about the account's usage.

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/json_coerce.h"
#include "models/vpn_line.h"

namespace tarnvale {

// The provider's usage header ("upload=…; download=…; total=…; expire=…"); -1 / 0 where it says nothing.
struct SubscriptionUsage
{
    qint64 upload = -1;
    qint64 download = -1;
    qint64 total = -1;
    qint64 expire = 0; // seconds since the epoch; 0 = none given
};

struct Subscription
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString displayUrl READ displayUrl)
    Q_PROPERTY(int intervalMinutes MEMBER intervalMinutes)
    Q_PROPERTY(QString updatedAt MEMBER updatedAt)
    Q_PROPERTY(int lineCount READ lineCount)
    Q_PROPERTY(int skipped MEMBER skipped)
    Q_PROPERTY(QString usageText READ usageText)
    Q_PROPERTY(QString expireText READ expireText)
    Q_PROPERTY(QString lastError MEMBER lastError)

public:
    QString name;
    QString url;
    // 0: refreshed only when asked.
    int intervalMinutes = 0;
    // ISO 8601, UTC; empty before the first successful refresh.
    QString updatedAt;
    QStringList lineIds;
    int skipped = 0;
    SubscriptionUsage usage;
    QString lastError;

    static Subscription fromJson(const ordered_json& object);
    [[nodiscard]] ordered_json toJson() const;

    // The address without its path and query, which usually carry the account's token.
    [[nodiscard]] QString displayUrl() const;
    [[nodiscard]] int lineCount() const { return int(lineIds.size()); }
    [[nodiscard]] QString usageText() const;
    [[nodiscard]] QString expireText() const;
    // Due for an automatic refresh at `now`.
    [[nodiscard]] bool due(const QDateTime& now) const;
};

std::optional<SubscriptionUsage> parseSubscriptionUserInfo(const QByteArray& header);

// What a subscription's answer holds: the lines that can be honoured, and how many entries could not.
struct DecodedSubscription
{
    QList<VpnLine> lines;
    int skipped = 0;
    // One short reason per skipped entry, without its secret.
    QStringList reasons;
};

// Plain text (a link per line), base64 of that, or JSON with the core's "outbounds" or a "proxies" list.
// Entries are read through the same import as pasted links, so none is taken in a weaker form. Each line
// gets an id made from the subscription's name and the line's server, port, protocol and name, so a
// refresh that keeps a line keeps its id.
DecodedSubscription decodeSubscription(const QByteArray& body, const QString& subscriptionName);

} // namespace tarnvale

Q_DECLARE_METATYPE(tarnvale::Subscription)
