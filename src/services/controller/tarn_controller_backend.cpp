// Backend API client: sign-in, bootstrap and heartbeat (the device list and TV pairing are in
// tarn_controller_pairing.cpp).
//
// Every request goes straight to the backend, never through a proxy: while the tunnel is up the system
// proxy points at our own core, and the backend must stay reachable without it. Failures never reach the
// user except as the sign-in messages; background work swallows them and keeps the state it had.

#include <QLoggingCategory>
#include <QSysInfo>

#include "core/http_client.h"
#include "services/controller/backend_answer.h"
#include "services/controller/tarn_controller.h"
#include "services/store/user_store.h"
#include "settings/deployment_settings.h"

namespace tarnvale {

namespace {

// Far above any real bootstrap; a longer body is refused instead of being held in memory.
constexpr qsizetype maxAnswerBytes = 4 * 1024 * 1024;

// A function, not a constant: a constant would be translated before the translator is installed.
QString signInFailed()
{
    return TarnController::tr("登录失败");
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString withoutTrailingSlash(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// The endpoint without its query: the query may carry a pairing code, which stays out of the log.
QString endpointOf(const QString& pathAndQuery)
{
    return pathAndQuery.section(QLatin1Char('?'), 0, 0);
}

// The keychain entry of the account's sign-in: the token with the backend that issued it (it is sent to
// no other) and the e-mail it was given for, as one compact JSON text.
struct StoredSignIn
{
    QString backend;
    QString email;
    QString token;
};

QString storedSignInText(const StoredSignIn& entry)
{
    ordered_json document = ordered_json::object();
    document["backend"] = entry.backend.toStdString();
    document["email"] = entry.email.toStdString();
    document["token"] = entry.token.toStdString();
    return QString::fromStdString(document.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

// None for an entry that is not one of ours in full (edited, cut short): it cannot be used.
std::optional<StoredSignIn> parseStoredSignIn(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const ordered_json document =
        ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    for (const char* key : {"backend", "email", "token"}) {
        const auto it = document.find(key);
        if (it == document.end() || !it->is_string())
            return std::nullopt;
    }
    StoredSignIn entry{json_coerce::text(document, "backend"), json_coerce::text(document, "email"),
                       json_coerce::text(document, "token")};
    if (entry.backend.isEmpty() || entry.token.isEmpty())
        return std::nullopt;
    return entry;
}

// A function, not a constant: a constant would be translated before the translator is installed.
QString storedSignInExpired()
{
    return TarnController::tr("登录已失效，请重新登录");
}

} // namespace

// ----- identity -----

QString TarnController::osIdentifier()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_ANDROID)
    return QStringLiteral("android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("ios");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

QString TarnController::deviceName() const
{
    return m_tvMode ? QStringLiteral("Tarnvale-AndroidTV") : currentDeviceName();
}

QString TarnController::osName() const
{
    return m_tvMode ? QStringLiteral("Android TV") : osIdentifier();
}

QString TarnController::currentDeviceName()
{
    return QStringLiteral("Tarnvale-") + osIdentifier();
}

QString TarnController::localPairCode(const QTime& localTime)
{
    return QString::number(100000 + (qint64(localTime.msec()) * 819) % 899999);
}

// ----- transport -----

std::unique_ptr<HttpClient> TarnController::directHttpClient(int timeoutMs) const
{
    return std::make_unique<HttpClient>(HttpClientOptions{.proxyRule = QStringLiteral("DIRECT"),
                                                          .connectTimeoutMs = timeoutMs,
                                                          .idleTimeoutMs = m_timings.backendReplyMs,
                                                          .session = m_backendSession});
}

QCoro::Task<TarnController::BackendAnswer> TarnController::backendCall(QByteArray method,
                                                                       QString pathAndQuery,
                                                                       std::optional<ordered_json> body,
                                                                       bool withToken, int connectTimeoutMs)
{
    const QUrl url(m_apiBase + pathAndQuery, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw BackendError("the backend address is not an HTTP address");

    const std::shared_ptr<HttpClient> client = directHttpClient(connectTimeoutMs);
    HttpRequest request;
    request.method = method;
    request.url = url;
    if (body) {
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
        request.body =
            QByteArray::fromStdString(body->dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    }
    if (withToken)
        request.headers.append({QByteArray("Authorization"), "Bearer " + m_token.toUtf8()});
    request.responseTimeoutMs = m_timings.backendReplyMs;

    // Closing the client from inside its own reply's signals would free what those signals still use, so
    // the close is posted to the event loop; the weak pointer skips it when the call ended meanwhile.
    const std::weak_ptr<HttpClient> weak = client;
    auto closeSoon = [weak] {
        QTimer::singleShot(0, [weak] {
            if (const auto c = weak.lock())
                c->close();
        });
    };
    struct Received
    {
        QByteArray bytes;
        bool tooLarge = false;
    };
    const auto received = std::make_shared<Received>();
    request.onChunk = [received, closeSoon](const QByteArray& chunk) {
        if (received->tooLarge)
            return;
        if (received->bytes.size() + chunk.size() > maxAnswerBytes) {
            received->tooLarge = true;
            received->bytes.clear();
            closeSoon();
            return;
        }
        received->bytes += chunk;
    };
    // A body that keeps trickling in is cut off as well.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, closeSoon);
    deadline.start(connectTimeoutMs + 2 * m_timings.backendReplyMs);

    const QString endpoint = endpointOf(pathAndQuery);
    HttpResponse response;
    try {
        response = co_await client->send(std::move(request));
    } catch (const HttpError& e) {
        qCDebug(lcBackend).noquote() << endpoint << "failed:" << int(e.kind());
        if (received->tooLarge)
            throw BackendError("answer too large");
        throw;
    }
    client->close();
    if (received->tooLarge)
        throw BackendError("answer too large");
    qCDebug(lcBackend).noquote() << endpoint << "answered" << response.status;
    co_return BackendAnswer{response.status, std::move(received->bytes)};
}

// ----- sign-in -----

QCoro::Task<std::optional<QString>> TarnController::signIn(QString email, QString password,
                                                           bool* bootstrapped)
{
    const std::weak_ptr<int> alive = m_backendLife;
    ordered_json answer;
    try {
        ordered_json body = ordered_json::object();
        body["email"] = utf8(email);
        body["password"] = utf8(password);
        body["deviceName"] = utf8(deviceName());
        body["osName"] = utf8(osName());
        const BackendAnswer reply =
            co_await backendCall("POST", QStringLiteral("/api/auth/login"), std::move(body), false, 1800);
        if (alive.expired())
            co_return signInFailed();
        answer = decodeBackendObject(reply.body);
    } catch (const std::exception&) {
        co_return signInFailed();
    }
    if (!isTrue(answer, "ok")) {
        // An empty text would read as success to the screens, whose twin reports success as "".
        const QString error = json_coerce::text(answer, "error");
        co_return error.trimmed().isEmpty() ? signInFailed() : error;
    }

    m_token = json_coerce::text(answer, "token");
    bool applied = false;
    try {
        applied = co_await fetchBootstrapWithToken();
    } catch (const std::exception& e) {
        qCDebug(lcBackend) << "bootstrap after sign-in not applied:" << e.what();
    }
    if (bootstrapped)
        *bootstrapped = applied;
    co_return std::nullopt;
}

QCoro::Task<> TarnController::trySyncFromServer(SignIn credentials)
{
    // The default account must not take the place of the user's own sign-in while that is checked.
    if (m_storedSignInPending) {
        m_syncAfterStoredSignIn = true;
        co_return;
    }
    const DeploymentSettings& settings = DeploymentSettings::current();
    co_await signIn(credentials.email.value_or(settings.defaultSignInEmail),
                    credentials.password.value_or(settings.defaultSignInPassword));
}

QCoro::Task<std::optional<QString>> TarnController::login(QString email, QString password,
                                                          QString backendAddress)
{
    if (!email.contains(QLatin1Char('@')))
        co_return tr("请输入正确的邮箱");
    if (password.size() < 6)
        co_return tr("密码至少 6 位");
    // The paths are appended as text, so a typed trailing slash would double the one they start with.
    const QString address = withoutTrailingSlash(backendAddress.trimmed());
    if (!address.isEmpty() && address != m_apiBase) {
        m_apiBase = address;
        notify();
    }
    const std::weak_ptr<int> alive = m_backendLife;
    const std::optional<QString> failure = co_await signIn(email.trimmed(), password);
    if (alive.expired())
        co_return signInFailed();
    if (failure)
        co_return failure;
    ++m_signInGeneration;
    // Kept before the screens change: a logout from the next screen then removes what was written.
    co_await rememberSignIn(email.trimmed());
    if (alive.expired())
        co_return signInFailed();
    m_loggedIn = true;
    notify();
    co_return std::nullopt;
}

QCoro::Task<> TarnController::rememberSignIn(QString email)
{
    if (!m_store || m_token.isEmpty())
        co_return;
    // The store outlives the controller while the keychain job runs.
    const std::shared_ptr<UserStore> store = m_store;
    const QString key = QString::fromLatin1(storedSignInKey);
    const QString entry = storedSignInText({m_apiBase, email, m_token});
    // Without a keychain the vault keeps it for this run only.
    co_await store->vault().write(key, entry);
}

QCoro::Task<> TarnController::restoreStoredSignIn()
{
    const std::weak_ptr<int> alive = m_backendLife;
    const std::shared_ptr<UserStore> store = m_store;
    const quint64 generation = m_signInGeneration;
    const QString key = QString::fromLatin1(storedSignInKey);
    std::optional<StoredSignIn> stored;
    if (store) {
        const std::optional<QString> entry = co_await store->vault().read(key);
        if (alive.expired())
            co_return;
        if (entry)
            stored = parseStoredSignIn(*entry);
    }

    bool signedIn = false;
    // A token goes only to the backend that issued it; another backend's entry stays for that one.
    if (stored && stored->backend == m_apiBase && generation == m_signInGeneration) {
        enum class Verdict { accepted, refused, unchecked };
        Verdict verdict = Verdict::unchecked;
        ordered_json answer;
        const QString previous = m_token;
        m_token = stored->token;
        const QString path = QStringLiteral("/api/client/bootstrap?mode=") + m_routeMode;
        try {
            const BackendAnswer reply = co_await backendCall("GET", path, std::nullopt, true, 1800);
            if (!alive.expired()) {
                if (reply.status == 401 || reply.status == 403) {
                    verdict = Verdict::refused;
                } else if (reply.status < 500) {
                    answer = decodeBackendObject(reply.body);
                    verdict = isTrue(answer, "ok") ? Verdict::accepted : Verdict::refused;
                }
            }
        } catch (const std::exception& e) {
            // Unreachable, or an answer that says nothing about the token: it is kept for the next start.
            qCDebug(lcBackend) << "stored sign-in not checked:" << e.what();
        }
        if (alive.expired())
            co_return;
        if (generation != m_signInGeneration) {
            // A login or logout came meanwhile: the state is theirs.
        } else if (verdict == Verdict::accepted && applyBootstrapPayload(answer)) {
            m_loggedIn = true;
            signedIn = true;
        } else {
            // Not checked, or refused: the token is not used; the start goes on as without one.
            if (m_token == stored->token)
                m_token = previous;
            if (verdict == Verdict::refused) {
                co_await store->vault().remove(key);
                if (alive.expired())
                    co_return;
                m_lastMessage = storedSignInExpired();
            }
        }
    }
    m_storedSignInPending = false;
    notify();
    if (std::exchange(m_syncAfterStoredSignIn, false) && !signedIn && generation == m_signInGeneration)
        co_await trySyncFromServer();
}

QCoro::QmlTask TarnController::loginQml(const QString& email, const QString& password,
                                        const QString& backendAddress)
{
    return [](TarnController* self, QString e, QString p, QString b) -> QCoro::Task<QString> {
        const std::optional<QString> failure = co_await self->login(std::move(e), std::move(p), std::move(b));
        co_return failure.value_or(QString());
    }(this, email, password, backendAddress);
}

QCoro::QmlTask TarnController::trySyncFromServerQml(const QString& email)
{
    return [](TarnController* self, QString mail) -> QCoro::Task<QString> {
        const DeploymentSettings& settings = DeploymentSettings::current();
        const std::weak_ptr<int> alive = self->m_backendLife;
        bool bootstrapped = false;
        const std::optional<QString> failure =
            co_await self->signIn(std::move(mail), settings.defaultSignInPassword, &bootstrapped);
        if (alive.expired())
            co_return QString();
        // The backend's own words arrive as plain text; the screen shows them as such.
        if (failure)
            co_return tr("同步失败：%1").arg(*failure);
        if (!bootstrapped)
            co_return tr("同步失败：账户与分流策略未能更新");
        co_return QString();
    }(this, email);
}

// ----- bootstrap -----

QCoro::Task<bool> TarnController::fetchBootstrapWithToken()
{
    if (m_token.isEmpty())
        co_return false;
    const std::weak_ptr<int> alive = m_backendLife;
    const BackendAnswer reply = co_await backendCall(
        "GET", QStringLiteral("/api/client/bootstrap?mode=") + m_routeMode, std::nullopt, true, 1800);
    if (alive.expired())
        co_return false;
    co_return applyBootstrapPayload(decodeBackendObject(reply.body));
}

bool TarnController::applyBootstrapPayload(const ordered_json& payload)
{
    if (!payload.is_object() || !isTrue(payload, "ok"))
        return false;
    try {
        const ordered_json* user = member(payload, "user");
        if (!user || !user->is_object())
            return false;
        m_user = UserAccount::fromJson(*user, DeploymentSettings::current().defaultSignInEmail);

        if (const ordered_json* lines = member(payload, "lines");
            lines && lines->is_array() && !lines->empty()) {
            QList<VpnLine> usable;
            for (const ordered_json& item : *lines) {
                VpnLine line = VpnLine::fromJson(item);
                // A line without its secret cannot connect; OpenVPN lines carry their profile instead.
                if (!line.secret.isEmpty() || line.isOvpn())
                    usable.append(std::move(line));
            }
            if (!usable.isEmpty()) {
                // The lines the user brought (imported, subscribed) are the user's, not the backend's.
                QList<VpnLine> lines;
                for (const VpnLine& line : std::as_const(m_lines)) {
                    if (isUserLine(line))
                        lines.append(line);
                }
                m_lines = lines + usable;
            }
        }

        if (const ordered_json* bridge = member(payload, "bridge"); bridge && bridge->is_object())
            m_bridge = BridgeSettings::fromJson(*bridge);

        if (const ordered_json* rules = member(payload, "routingRules"); rules && rules->is_object()) {
            m_routeMode = json_coerce::text(*rules, "mode", m_routeMode);
            m_finalAction = json_coerce::text(*rules, "finalAction", m_finalAction);
            if (const ordered_json* groups = member(*rules, "groups");
                groups && groups->is_array() && !groups->empty()) {
                QList<RuleGroupConfig> fresh;
                for (const ordered_json& item : *groups)
                    fresh.append(RuleGroupConfig::fromJson(item));
                m_groups = std::move(fresh);
            }
            if (const ordered_json* custom = member(*rules, "customRules");
                custom && custom->is_array() && !custom->empty()) {
                QList<CustomRuleItem> fresh;
                for (const ordered_json& item : *custom)
                    fresh.append(CustomRuleItem::fromJson(item));
                m_customRules = std::move(fresh);
            }
        }

        if (const ordered_json* devices = member(payload, "devices");
            devices && devices->is_array() && !devices->empty()) {
            const QString current = currentDeviceName();
            QList<DeviceSession> fresh;
            for (const ordered_json& item : *devices)
                fresh.append(DeviceSession::fromJson(item, current));
            m_devices = std::move(fresh);
        }
    } catch (const std::exception& e) {
        qCDebug(lcBackend) << "bootstrap stopped part way:" << e.what();
        return false;
    }
    notify();
    return true;
}

// ----- heartbeat -----

QCoro::Task<> TarnController::sendBackendHeartbeat()
{
    const std::weak_ptr<int> alive = m_backendLife;
    if (m_token.isEmpty()) {
        co_await trySyncFromServer();
        if (alive.expired() || m_token.isEmpty())
            co_return;
    }
    // Read and cleared before sending: the bytes of a heartbeat that fails are not sent again.
    const qint64 download = m_downloadBytes;
    const qint64 upload = m_uploadBytes;
    m_downloadBytes = 0;
    m_uploadBytes = 0;

    ordered_json body = ordered_json::object();
    body["deviceName"] = utf8(deviceName());
    body["osName"] = utf8(osName());
    body["connected"] = m_state == TunnelState::connected;
    body["lineId"] = utf8(activeExitLine().id);
    body["routeMode"] = utf8(m_routeMode);
    body["keepAliveCount"] = m_keepAliveCount;
    body["downloadBytes"] = download;
    body["uploadBytes"] = upload;
    try {
        const BackendAnswer reply = co_await backendCall("POST", QStringLiteral("/api/client/heartbeat"),
                                                         std::move(body), true, 1800);
        if (alive.expired() || reply.status != 200)
            co_return;
        const ordered_json answer = decodeBackendObject(reply.body);
        const ordered_json* user = member(answer, "user");
        if (isTrue(answer, "ok") && user && user->is_object()) {
            // Most heartbeats bring the account back unchanged, and a notification then only costs work.
            UserAccount account =
                UserAccount::fromJson(*user, DeploymentSettings::current().defaultSignInEmail);
            if (!(account == m_user)) {
                m_user = std::move(account);
                notify();
            }
        }
    } catch (const std::exception& e) {
        qCDebug(lcBackend) << "heartbeat not delivered:" << e.what();
    }
}

} // namespace tarnvale
