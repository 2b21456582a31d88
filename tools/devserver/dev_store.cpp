/*
 * Holds the backend's whole state in memory: load replaces it from a parsed document, and the
 * other calls read or change it until the next load. A login goes through authenticate to
 * issueToken, and session later turns the token back into an e-mail and device name, from which
 * the account is looked up again. A pairing runs from startPairing through pairing to dropPairing,
 * with outdated codes swept on the first two calls. Returned pointers aim into the containers and
 * hold only until those change.
 */
#include "dev_store.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace tarnvale::devserver {

namespace {

// A missing key, a non-string value and a non-object all read as empty text, so callers test for
// emptiness instead of catching exceptions.
QString textOf(const ordered_json& object, const char* key)
{
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QByteArray pbkdf2(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              32);
}

// Collects the differences of all byte pairs instead of stopping at the first mismatch, so the
// time taken does not tell how much of the hash agreed.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    auto* generator = QRandomGenerator::system();
    for (int i = 0; i < bytes; ++i)
        raw[i] = static_cast<char>(generator->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

PasswordHash PasswordHash::make(const QString& password, int iterations)
{
    PasswordHash h;
    h.salt = QByteArray::fromHex(randomHex(16).toLatin1());
    h.iterations = iterations;
    h.hash = pbkdf2(password, h.salt, iterations);
    return h;
}

bool PasswordHash::matches(const QString& password) const
{
    // A default-constructed hash has zero iterations and no bytes; it must match no password.
    if (iterations < 1 || hash.isEmpty())
        return false;
    return constantTimeEqual(pbkdf2(password, salt, iterations), hash);
}

ordered_json PasswordHash::toJson() const
{
    return ordered_json{{"scheme", "pbkdf2-sha256"},
                        {"iterations", iterations},
                        {"salt", salt.toHex().toStdString()},
                        {"hash", hash.toHex().toStdString()}};
}

std::optional<PasswordHash> PasswordHash::fromJson(const ordered_json& value)
{
    if (!value.is_object() || textOf(value, "scheme") != QLatin1String("pbkdf2-sha256"))
        return std::nullopt;
    auto it = value.find("iterations");
    if (it == value.end() || !it->is_number_integer())
        return std::nullopt;
    PasswordHash h;
    h.iterations = it->get<int>();
    h.salt = QByteArray::fromHex(textOf(value, "salt").toLatin1());
    h.hash = QByteArray::fromHex(textOf(value, "hash").toLatin1());
    // fromHex skips characters that are not hex digits, so a damaged salt or hash shows up here by
    // its length: at least 16 digits for the salt, exactly 64 for the hash.
    if (h.iterations < 1000 || h.salt.size() < 8 || h.hash.size() != 32)
        return std::nullopt;
    return h;
}

// Builds the accounts in a local list and touches the members only after every entry has passed,
// so a rejected document leaves the old state in place.
QString DevStore::load(const ordered_json& document)
{
    if (!document.is_object())
        return QStringLiteral("the data document is not a JSON object");
    std::vector<Account> accounts;
    const auto list = document.find("accounts");
    if (list == document.end() || !list->is_array())
        return QStringLiteral("\"accounts\" must be an array");
    for (const auto& entry : *list) {
        Account a;
        a.email = textOf(entry, "email").trimmed();
        // An entry that is not an object also ends here with an empty e-mail, before entry.value,
        // which throws on anything but an object.
        if (a.email.isEmpty())
            return QStringLiteral("an account without \"email\"");
        auto password = PasswordHash::fromJson(entry.value("password", ordered_json()));
        if (!password)
            return QStringLiteral("account %1: \"password\" must hold a pbkdf2-sha256 hash").arg(a.email);
        a.password = *password;
        a.user = entry.value("user", ordered_json::object());
        if (!a.user.is_object())
            return QStringLiteral("account %1: \"user\" must be an object").arg(a.email);
        a.user["email"] = utf8(a.email);
        a.lines = entry.value("lines", ordered_json::array());
        if (!a.lines.is_array())
            return QStringLiteral("account %1: \"lines\" must be an array").arg(a.email);
        a.bridge = entry.value("bridge", ordered_json());
        a.routingRules = entry.value("routingRules", ordered_json());
        for (const auto& d : entry.value("devices", ordered_json::array())) {
            a.devices.push_back({textOf(d, "id"), textOf(d, "name"), textOf(d, "os"), textOf(d, "lastSeen")});
        }
        accounts.push_back(std::move(a));
    }
    m_accounts = std::move(accounts);
    // Tokens and codes from before could name accounts that the new data lacks.
    m_sessions.clear();
    m_pairings.clear();
    m_update = document.value("update", ordered_json::object());
    if (!m_update.is_object())
        m_update = ordered_json::object();
    return {};
}

Account* DevStore::account(const QString& email)
{
    for (auto& a : m_accounts) {
        if (a.email.compare(email, Qt::CaseInsensitive) == 0)
            return &a;
    }
    return nullptr;
}

Account* DevStore::authenticate(const QString& email, const QString& password)
{
    Account* a = account(email.trimmed());
    if (!a || !a->password.matches(password))
        return nullptr;
    return a;
}

QString DevStore::issueToken(const QString& email, const QString& deviceName)
{
    const QString token = randomHex(32);
    m_sessions.insert(token, Session{email, deviceName});
    return token;
}

const Session* DevStore::session(const QString& token) const
{
    auto it = m_sessions.constFind(token);
    return it == m_sessions.constEnd() ? nullptr : &it.value();
}

void DevStore::touchDevice(Account& account, const QString& name, const QString& os)
{
    for (auto& d : account.devices) {
        if (d.name == name) {
            // An empty os keeps the stored one.
            if (!os.isEmpty())
                d.os = os;
            d.lastSeen = QStringLiteral("当前在线");
            return;
        }
    }
    account.devices.push_back({QStringLiteral("d_") + randomHex(4), name, os, QStringLiteral("当前在线")});
}

void DevStore::addUsage(Account& account, qint64 bytes)
{
    // Clamp instead of overflowing on absurd reports.
    constexpr qint64 limit = qint64(1) << 60;
    // Both terms are at most 2^60, so the sum fits a qint64; a negative report counts as 0.
    account.reportedBytes = std::min(limit, account.reportedBytes + std::clamp<qint64>(bytes, 0, limit));
}

ordered_json DevStore::userJson(const Account& account) const
{
    ordered_json user = account.user;
    double base = 0;
    if (auto it = user.find("usedGb"); it != user.end() && it->is_number())
        base = it->get<double>();
    // Bytes become units of 2^30, rounded to three decimals: a base of 1.5 and 536870912 reported
    // bytes give 2.0. The result goes into a copy, so the base is never counted twice.
    const double used = base + double(account.reportedBytes) / (1024.0 * 1024.0 * 1024.0);
    user["usedGb"] = std::round(used * 1000.0) / 1000.0;
    return user;
}

ordered_json DevStore::devicesJson(const Account& account, const QString& currentName) const
{
    ordered_json out = ordered_json::array();
    for (const auto& d : account.devices) {
        // The caller's own device shows as online whatever is stored for it; the stored text stays
        // unchanged.
        out.push_back({{"id", utf8(d.id)},
                       {"name", utf8(d.name)},
                       {"os", utf8(d.os)},
                       {"lastSeen", utf8(d.name == currentName ? QStringLiteral("当前在线") : d.lastSeen)}});
    }
    return out;
}

void DevStore::expirePairings()
{
    for (auto it = m_pairings.begin(); it != m_pairings.end();) {
        // erase returns the next entry, so the iterator advances by itself only when nothing was
        // removed.
        if (it->age.hasExpired(pairingLifetimeMs))
            it = m_pairings.erase(it);
        else
            ++it;
    }
}

QString DevStore::startPairing(const QString& tvName)
{
    // Sweeping first keeps dead codes from counting towards the limit.
    expirePairings();
    if (m_pairings.size() >= maxPendingPairings)
        return {};
    QString code;
    do {
        // The range is 100000 to 999999, so a code never starts with 0. With fewer than 256 codes
        // taken, a free one turns up quickly.
        code = QString::number(100000 + QRandomGenerator::system()->bounded(900000));
    } while (m_pairings.contains(code));
    Pairing p;
    p.tvName = tvName;
    p.age.start();
    m_pairings.insert(code, p);
    return code;
}

Pairing* DevStore::pairing(const QString& code)
{
    expirePairings();
    auto it = m_pairings.find(code);
    return it == m_pairings.end() ? nullptr : &it.value();
}

void DevStore::dropPairing(const QString& code)
{
    m_pairings.remove(code);
}

} // namespace tarnvale::devserver
