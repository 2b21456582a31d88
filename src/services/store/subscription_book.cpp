/*
 * Fetches a subscription's address and folds the lines of the answer into the user's data. add and
 * refresh both go through fetchInto, which runs fetch, decodes the body and hands a usable result
 * to merge; add first checks the address and puts in an empty entry for fetchInto to find.
 * Failures inside fetch travel as exceptions and end as the error text of an Outcome. The data is
 * held by reference across the network wait, so the caller must keep it alive until the task ends.
 */
#include "services/store/subscription_book.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>

#include <algorithm>
#include <exception>
#include <memory>

#include "core/http_client.h"

namespace tarnvale {

namespace {

struct Fetched
{
    QByteArray body;
    std::optional<SubscriptionUsage> usage;
};

QString fetchFailure(const HttpError& e)
{
    switch (e.kind()) {
    case HttpError::Kind::timeout:
        return QCoreApplication::translate("Subscriptions", "订阅获取超时");
    case HttpError::Kind::tls:
        return QCoreApplication::translate("Subscriptions", "订阅地址的 TLS 握手失败");
    default:
        return QCoreApplication::translate("Subscriptions", "订阅获取失败：%1")
            .arg(e.message().split(QLatin1Char('\n')).value(0));
    }
}

// The answer, bounded in time and size. Throws a message for the user.
QCoro::Task<Fetched> fetch(QUrl url, SubscriptionFetchLimits limits)
{
    // replyMs serves twice, as the client's idle limit and as the request's response limit; the
    // defaults give 8 s to connect and 15 s for each of the other two.
    HttpClient client({.proxyRule = QStringLiteral("DIRECT"),
                       .connectTimeoutMs = limits.connectMs,
                       .idleTimeoutMs = limits.replyMs});
    // Shared pointers, because the chunk handler is moved away with the request while the body and
    // the size flag are still read here after send has returned or thrown.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    HttpRequest request;
    request.url = url;
    request.responseTimeoutMs = limits.replyMs;
    request.headers.append(qMakePair(QByteArray("User-Agent"), QByteArray("Tarnvale/" TARN_VERSION)));
    request.onChunk = [body, tooLarge, &client, max = limits.maxBytes](const QByteArray& chunk) {
        if (*tooLarge)
            return;
        // Checked before appending, so the buffer does not grow past max: with 100 bytes left, a
        // chunk of 100 is taken and one of 101 closes the client. Chunks that still arrive after
        // that are dropped by the test above.
        if (body->size() + chunk.size() > max) {
            *tooLarge = true;
            client.close();
            return;
        }
        body->append(chunk);
    };
    HttpResponse response;
    try {
        response = co_await client.send(std::move(request));
    } catch (const HttpError& e) {
        // Closing the client from the chunk handler can end send with an HttpError of its own, so
        // the flag is looked at first; otherwise an oversized answer would be reported as a plain
        // fetch failure.
        if (*tooLarge)
            throw std::runtime_error(
                QCoreApplication::translate("Subscriptions", "订阅内容过大（超过 %1 MB）")
                    .arg(limits.maxBytes / (1024 * 1024))
                    .toStdString());
        throw std::runtime_error(fetchFailure(e).toStdString());
    }
    if (response.status < 200 || response.status > 299)
        throw std::runtime_error(QCoreApplication::translate("Subscriptions", "订阅地址返回 HTTP %1")
                                     .arg(response.status)
                                     .toStdString());
    co_return Fetched{*body, parseSubscriptionUserInfo(response.header("subscription-userinfo"))};
}

// The fresh lines replace the subscription's old ones where the old ones stood; identity (the id) was
// made from server, port, protocol and name, so a kept line keeps its ping and the active choice.
SubscriptionBook::Outcome merge(UserData& data, Subscription& subscription, DecodedSubscription decoded)
{
    SubscriptionBook::Outcome outcome;
    outcome.skipped = decoded.skipped;
    QStringList freshIds;
    // Example: the list holds A, B, C from this subscription and the answer brings B, C, D. B and
    // C are overwritten in place with their ping carried over, D goes to the end, and A is dropped
    // below: kept 2, added 1, removed 1.
    for (VpnLine& line : decoded.lines) {
        freshIds.append(line.id);
        const auto old = std::find_if(data.lines.begin(), data.lines.end(),
                                      [&](const VpnLine& l) { return l.id == line.id; });
        if (old != data.lines.end()) {
            line.pingMs = old->pingMs;
            *old = line;
            ++outcome.kept;
        } else {
            data.lines.append(line);
            ++outcome.added;
        }
    }
    // Runs over the previous ids, so lineIds may be replaced only after this loop. Lines whose ids
    // the subscription did not list are left alone.
    for (const QString& id : std::as_const(subscription.lineIds)) {
        if (freshIds.contains(id))
            continue;
        data.lines.removeIf([&](const VpnLine& l) { return l.id == id; });
        ++outcome.removed;
    }
    subscription.lineIds = freshIds;
    subscription.skipped = decoded.skipped;
    subscription.updatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    subscription.lastError.clear();
    return outcome;
}

// A failed fetch or an unusable answer is also stored in lastError and leaves lines, usage and
// updatedAt as they were; merge clears lastError on success.
QCoro::Task<SubscriptionBook::Outcome> fetchInto(UserData& data, QString name, SubscriptionFetchLimits limits)
{
    SubscriptionBook::Outcome outcome;
    Subscription* found = data.subscription(name);
    if (!found) {
        outcome.error = QCoreApplication::translate("Subscriptions", "没有名为 %1 的订阅").arg(name);
        co_return outcome;
    }
    // Copied out before the wait, since found points into data.subscriptions and may dangle once
    // that list changes.
    const QUrl url(found->url);
    Fetched fetched;
    try {
        fetched = co_await fetch(url, limits);
    } catch (const std::exception& e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    // The data may have changed while the answer was on its way; look the subscription up again.
    Subscription* subscription = data.subscription(name);
    if (!subscription) {
        outcome.error = QCoreApplication::translate("Subscriptions", "订阅 %1 已被删除").arg(name);
        co_return outcome;
    }
    if (!outcome.error.isEmpty()) {
        subscription->lastError = outcome.error;
        co_return outcome;
    }
    DecodedSubscription decoded = decodeSubscription(fetched.body, name);
    if (decoded.lines.isEmpty()) {
        // An answer with no usable line keeps what the subscription had: a provider's hiccup must not
        // empty the user's list.
        outcome.error = decoded.skipped > 0
                            ? QCoreApplication::translate("Subscriptions", "订阅中的 %1 条线路均无法使用：%2")
                                  .arg(decoded.skipped)
                                  .arg(decoded.reasons.value(0))
                            : (decoded.reasons.isEmpty()
                                   ? QCoreApplication::translate("Subscriptions", "订阅内容中没有线路")
                                   : decoded.reasons.first());
        subscription->lastError = outcome.error;
        co_return outcome;
    }
    if (fetched.usage)
        subscription->usage = *fetched.usage;
    co_return merge(data, *subscription, std::move(decoded));
}

} // namespace

QString SubscriptionBook::Outcome::summary() const
{
    if (!error.isEmpty())
        return error;
    QString text =
        QCoreApplication::translate("Subscriptions", "订阅已更新：新增 %1 条，保留 %2 条，移除 %3 条")
            .arg(added)
            .arg(kept)
            .arg(removed);
    if (skipped > 0)
        text += QCoreApplication::translate("Subscriptions", "，%1 条无法使用已跳过").arg(skipped);
    return text;
}

std::optional<QString> SubscriptionBook::checkAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QCoreApplication::translate("Subscriptions", "订阅地址无效");
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return std::nullopt;
    if (scheme == u"http") {
        // QHostAddress parses numeric addresses and does no lookup, so a host name gives a null
        // address and is refused over HTTP, except for localhost.
        const QHostAddress address(url.host());
        if (url.host() == u"localhost" || (!address.isNull() && address.isLoopback()))
            return std::nullopt;
        return QCoreApplication::translate("Subscriptions", "订阅地址须使用 HTTPS（明文 HTTP 仅限本机地址）");
    }
    return QCoreApplication::translate("Subscriptions", "暂不支持的订阅地址协议: %1").arg(scheme);
}

QCoro::Task<SubscriptionBook::Outcome> SubscriptionBook::add(UserData& data, QString name, QString url,
                                                             SubscriptionFetchLimits limits)
{
    Outcome outcome;
    const QUrl parsed(url.trimmed());
    if (const auto problem = checkAddress(parsed)) {
        outcome.error = *problem;
        co_return outcome;
    }
    name = name.trimmed().isEmpty() ? parsed.host() : name.trimmed();
    // The name is the key for later lookups and for remove, so a second entry of the same name is
    // refused before anything is fetched.
    if (data.subscription(name)) {
        outcome.error = QCoreApplication::translate("Subscriptions", "已有名为 %1 的订阅").arg(name);
        co_return outcome;
    }
    Subscription subscription;
    subscription.name = name;
    subscription.url = parsed.toString();
    // Added before the fetch because fetchInto finds its target by name; this also holds the name
    // while the answer is on its way.
    data.subscriptions.append(subscription);
    outcome = co_await fetchInto(data, name, limits);
    if (!outcome.error.isEmpty())
        remove(data, name); // a subscription that never answered is not added
    co_return outcome;
}

QCoro::Task<SubscriptionBook::Outcome> SubscriptionBook::refresh(UserData& data, QString name,
                                                                 SubscriptionFetchLimits limits)
{
    Outcome outcome = co_await fetchInto(data, name, limits);
    co_return outcome;
}

bool SubscriptionBook::remove(UserData& data, const QString& name)
{
    const Subscription* subscription = data.subscription(name);
    if (!subscription)
        return false;
    // The ids are the link from the subscription to its lines, so they are copied before the entry
    // is erased.
    const QStringList ids = subscription->lineIds;
    data.lines.removeIf([&](const VpnLine& line) { return ids.contains(line.id); });
    data.subscriptions.removeIf([&](const Subscription& s) { return s.name == name; });
    return true;
}

} // namespace tarnvale
