#pragma once
// Accounts, tokens, devices and TV pairings of the local development backend, kept in memory and seeded
// from a JSON data file.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tarnvale::devserver {

using ordered_json = nlohmann::ordered_json;

struct PasswordHash
{
    QByteArray salt; // raw bytes
    int iterations = 0;
    QByteArray hash; // raw PBKDF2-HMAC-SHA256 output

    static PasswordHash make(const QString& password, int iterations = defaultIterations);
    [[nodiscard]] bool matches(const QString& password) const;
    [[nodiscard]] ordered_json toJson() const;
    static std::optional<PasswordHash> fromJson(const ordered_json& value);

    static constexpr int defaultIterations = 60000;
};

struct Device
{
    QString id;
    QString name;
    QString os;
    QString lastSeen;
};

struct Account
{
    QString email;
    PasswordHash password;
    ordered_json user;         // account fields as the client reads them; usedGb is the base usage
    ordered_json lines;        // array
    ordered_json bridge;       // object or null
    ordered_json routingRules; // object or null
    std::vector<Device> devices;
    qint64 reportedBytes = 0; // added by heartbeats on top of the base usage
};

struct Session
{
    QString email;
    QString deviceName;
};

enum class PairStatus { Pending, Approved };

struct Pairing
{
    QString tvName;
    PairStatus status = PairStatus::Pending;
    QString token;
    QElapsedTimer age;
};

class DevStore
{
public:
    // Replaces the whole state with the content of a data document. Returns an error text, empty on success.
    QString load(const ordered_json& document);

    [[nodiscard]] Account* account(const QString& email);
    // The account whose password matches, or nothing. The e-mail is compared without letter case.
    Account* authenticate(const QString& email, const QString& password);

    QString issueToken(const QString& email, const QString& deviceName);
    [[nodiscard]] const Session* session(const QString& token) const;

    // Adds the device, or refreshes the one with the same name.
    void touchDevice(Account& account, const QString& name, const QString& os);
    void addUsage(Account& account, qint64 bytes);

    // The account view sent to the client: base usage plus what heartbeats reported.
    [[nodiscard]] ordered_json userJson(const Account& account) const;
    [[nodiscard]] ordered_json devicesJson(const Account& account, const QString& currentName) const;

    // A fresh six-digit code, or empty text when too many pairings are pending.
    QString startPairing(const QString& tvName);
    // Nothing for an unknown or expired code.
    Pairing* pairing(const QString& code);
    void dropPairing(const QString& code);

    [[nodiscard]] const ordered_json& update() const { return m_update; }
    ordered_json& update() { return m_update; }

    static constexpr qint64 pairingLifetimeMs = 10 * 60 * 1000;
    static constexpr int maxPendingPairings = 256;

private:
    void expirePairings();

    std::vector<Account> m_accounts;
    QHash<QString, Session> m_sessions;
    QHash<QString, Pairing> m_pairings;
    ordered_json m_update = ordered_json::object();
};

// Random bytes from the system generator, as lowercase hex.
QString randomHex(int bytes);

} // namespace tarnvale::devserver
