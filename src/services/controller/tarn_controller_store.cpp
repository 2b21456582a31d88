// The user's stored data: read at start, written when it changes, read again when another process (the
// command line) changed the file; subscriptions and their automatic refresh.
#include "services/controller/tarn_controller.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>

#include <exception>

#include "services/store/subscription_book.h"
#include "services/store/user_store.h"

namespace tarnvale {

Q_LOGGING_CATEGORY(lcStore, "tarnvale.store")

namespace {

// Writes are gathered: a burst of edits (a batch import, a drag of a slider) ends in one write.
constexpr int saveDelayMs = 250;

} // namespace

bool TarnController::isUserLine(const VpnLine& line)
{
    return line.id.startsWith(u"local_") || line.id.startsWith(u"sub_");
}

void TarnController::useUserStore(std::shared_ptr<UserStore> store)
{
    m_store = std::move(store);
    expectStoredSignIn();
    m_storeSaveTimer = std::make_unique<QTimer>();
    m_storeSaveTimer->setSingleShot(true);
    m_storeSaveTimer->setInterval(saveDelayMs);
    QObject::connect(m_storeSaveTimer.get(), &QTimer::timeout, this, [this] { saveUserData(); });
    QObject::connect(this, &TarnController::changed, this, [this] {
        if (m_store && !m_storeLoading)
            m_storeSaveTimer->start();
    });

    // QSaveFile replaces the file by a rename, which ends a watch on the file itself: the folder is
    // watched too, and the file is watched again whenever it reappears.
    m_storeWatcher = std::make_unique<QFileSystemWatcher>();
    const QString folder = QFileInfo(m_store->path()).absolutePath();
    QDir().mkpath(folder);
    m_storeWatcher->addPath(folder);
    const auto onChange = [this] {
        if (QFileInfo::exists(m_store->path()) && !m_storeWatcher->files().contains(m_store->path()))
            m_storeWatcher->addPath(m_store->path());
        QFile file(m_store->path());
        if (!file.open(QIODevice::ReadOnly))
            return;
        if (file.readAll() != m_store->lastContent() && !m_storeLoading && !m_storeSaving)
            loadUserData();
    };
    QObject::connect(m_storeWatcher.get(), &QFileSystemWatcher::directoryChanged, this, onChange);
    QObject::connect(m_storeWatcher.get(), &QFileSystemWatcher::fileChanged, this, onChange);

    replaceTimer(m_subscriptionTimer, this, m_timings.subscriptionCheckMs, false,
                 [this] { refreshDueSubscriptions(); });
    // Read once the event loop runs: nothing on disk delays the first frame.
    m_storeLoading = true;
    QTimer::singleShot(0, this, [this] { loadUserData(); });
}

UserData TarnController::userData() const
{
    UserData data;
    for (const VpnLine& line : m_lines) {
        if (isUserLine(line))
            data.lines.append(line);
    }
    data.customRules = m_customRules;
    data.bridge = m_bridge;
    data.activeLineId = m_activeLineId;
    data.subscriptions = m_subscriptions;
    data.tunMode = m_tunMode;
    return data;
}

void TarnController::applyUserData(const UserData& data)
{
    QList<VpnLine> lines = data.lines;
    for (const VpnLine& line : std::as_const(m_lines)) {
        if (!isUserLine(line))
            lines.append(line);
    }
    m_lines = std::move(lines);
    if (data.customRules)
        m_customRules = *data.customRules;
    if (data.bridge)
        m_bridge = *data.bridge;
    m_subscriptions = data.subscriptions;
    if (data.tunMode)
        m_tunMode = *data.tunMode;
    if (!data.activeLineId.isEmpty() && std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const VpnLine& l) {
            return l.id == data.activeLineId;
        }))
        m_activeLineId = data.activeLineId;
}

QCoro::Task<> TarnController::loadUserData()
{
    if (!m_store)
        co_return;
    m_storeLoading = true;
    const auto life = std::weak_ptr<int>(m_backendLife);
    UserStore::Loaded loaded;
    try {
        loaded = co_await m_store->load();
    } catch (const std::exception& e) {
        loaded.message = tr("用户数据读取失败：%1").arg(QString::fromUtf8(e.what()));
    }
    if (life.expired())
        co_return;
    if (!m_storeRead) {
        // Lines the user added before the first read finished are kept beside the stored ones.
        for (const VpnLine& line : std::as_const(m_lines)) {
            if (isUserLine(line) && std::none_of(loaded.data.lines.cbegin(), loaded.data.lines.cend(),
                                                 [&](const VpnLine& l) { return l.id == line.id; }))
                loaded.data.lines.prepend(line);
        }
    }
    const bool firstRead = !m_storeRead;
    m_storeRead = true;
    applyUserData(loaded.data);
    if (!loaded.message.isEmpty())
        m_lastMessage = loaded.message;
    notify();
    m_storeLoading = false;
    startHotReload();
    if (firstRead) {
        connectAtStartIfAsked();
        restoreStoredSignIn();
    }
}

void TarnController::expectStoredSignIn()
{
    if (m_storedSignInPending || m_storeRead)
        return;
    m_storedSignInPending = true;
}

QCoro::Task<> TarnController::saveUserData()
{
    if (!m_store || m_storeLoading)
        co_return;
    if (m_storeSaving) {
        m_storeSaveAgain = true;
        co_return;
    }
    m_storeSaving = true;
    const auto life = std::weak_ptr<int>(m_backendLife);
    std::optional<QString> problem;
    do {
        m_storeSaveAgain = false;
        try {
            problem = co_await m_store->save(userData());
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
        if (life.expired())
            co_return;
    } while (m_storeSaveAgain);
    m_storeSaving = false;
    QString notice = m_store->takeVaultNotice();
    if (problem)
        notice = notice.isEmpty() ? *problem : tr("%1；%2").arg(*problem, notice);
    if (!notice.isEmpty()) {
        qCWarning(lcStore) << "user data:" << notice;
        m_lastMessage = notice;
        notify();
    }
}

QCoro::Task<std::optional<QString>> TarnController::runSubscriptionCommand(QString name, QString url,
                                                                           bool adding)
{
    // The fetch works on a copy; only the subscription's own lines and record are taken back, so an
    // edit the user makes meanwhile is not undone.
    UserData copy = userData();
    const QStringList before = [&] {
        const Subscription* s = copy.subscription(name);
        return s ? s->lineIds : QStringList();
    }();
    const auto life = std::weak_ptr<int>(m_backendLife);
    // Awaited in plain statements: GCC 12 mishandles an awaited value inside a conditional expression.
    SubscriptionBook::Outcome outcome;
    if (adding)
        outcome = co_await SubscriptionBook::add(copy, name, url, m_subscriptionLimits);
    else
        outcome = co_await SubscriptionBook::refresh(copy, name, m_subscriptionLimits);
    if (life.expired())
        co_return QString();
    if (!outcome.error.isEmpty()) {
        for (Subscription& s : m_subscriptions) {
            if (s.name == name)
                s.lastError = outcome.error; // the previous lines stay as they were
        }
        m_lastMessage = outcome.error;
        notify();
        co_return outcome.error;
    }
    const QString resolved = adding ? copy.subscriptions.last().name : name;
    if (const Subscription* fresh = copy.subscription(resolved)) {
        QList<VpnLine> lines;
        for (const VpnLine& line : std::as_const(copy.lines)) {
            if (fresh->lineIds.contains(line.id))
                lines.append(line);
        }
        // The subscription's lines take the place of its old ones (or the end of the user's lines).
        qsizetype at = -1;
        for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
            if (before.contains(m_lines.at(i).id)) {
                at = i;
                m_lines.removeAt(i);
            }
        }
        if (at < 0) {
            at = 0;
            while (at < m_lines.size() && isUserLine(m_lines.at(at)))
                ++at;
        }
        for (qsizetype i = 0; i < lines.size(); ++i)
            m_lines.insert(std::min(at + i, m_lines.size()), lines.at(i));
        bool replaced = false;
        for (Subscription& s : m_subscriptions) {
            if (s.name == fresh->name) {
                s = *fresh;
                replaced = true;
            }
        }
        if (!replaced)
            m_subscriptions.append(*fresh);
    }
    m_lastMessage = outcome.summary();
    notify();
    startHotReload();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TarnController::addSubscription(QString name, QString url)
{
    const auto outcome = co_await runSubscriptionCommand(std::move(name), std::move(url), true);
    co_return outcome;
}

QCoro::Task<std::optional<QString>> TarnController::refreshSubscription(QString name)
{
    const auto outcome = co_await runSubscriptionCommand(std::move(name), QString(), false);
    co_return outcome;
}

QCoro::QmlTask TarnController::addSubscriptionQml(const QString& name, const QString& url)
{
    return [](TarnController* self, QString n, QString u) -> QCoro::Task<QString> {
        const auto failure = co_await self->addSubscription(std::move(n), std::move(u));
        co_return failure.value_or(QString());
    }(this, name, url);
}

QCoro::QmlTask TarnController::refreshSubscriptionQml(const QString& name)
{
    return [](TarnController* self, QString n) -> QCoro::Task<QString> {
        const auto failure = co_await self->refreshSubscription(std::move(n));
        co_return failure.value_or(QString());
    }(this, name);
}

void TarnController::removeSubscription(const QString& name)
{
    UserData data = userData();
    if (!SubscriptionBook::remove(data, name))
        return;
    applyUserData(data);
    m_lastMessage = tr("已删除订阅 %1").arg(name);
    notify();
    startHotReload();
}

void TarnController::setSubscriptionInterval(const QString& name, int minutes)
{
    for (Subscription& s : m_subscriptions) {
        if (s.name == name && s.intervalMinutes != std::max(0, minutes)) {
            s.intervalMinutes = std::max(0, minutes);
            notify();
        }
    }
}

QCoro::Task<> TarnController::refreshDueSubscriptions()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList due;
    for (const Subscription& s : std::as_const(m_subscriptions)) {
        if (s.due(now))
            due.append(s.name);
    }
    const auto life = std::weak_ptr<int>(m_backendLife);
    for (const QString& name : due) {
        try {
            co_await refreshSubscription(name);
        } catch (const std::exception& e) {
            qCWarning(lcStore) << "subscription refresh failed:" << e.what();
        }
        if (life.expired())
            co_return;
    }
}

QVariantList TarnController::subscriptionsVariant() const
{
    QVariantList list;
    for (const Subscription& s : m_subscriptions)
        list.append(QVariant::fromValue(s));
    return list;
}

} // namespace tarnvale
