#pragma once
// The user's secrets (line passwords, UUIDs, profiles) in the system keychain, or for this run only when
// there is none: never on disk in the clear.

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace tarnvale {

class SecretVault
{
public:
    // service: the keychain's name for this program's entries.
    explicit SecretVault(QString service = QStringLiteral("Tarnvale"));

    // The secret stored under key, or none when there is no such entry (or no keychain and nothing kept
    // in this run).
    QCoro::Task<std::optional<QString>> read(QString key);
    // Stores the secret; without a keychain it is kept in memory and false is returned.
    QCoro::Task<bool> write(QString key, QString secret);
    QCoro::Task<> remove(QString key);

    // False once the keychain has refused to serve (no backend, access denied, no answer in time).
    [[nodiscard]] bool available() const { return m_available; }
    // Why the keychain is not used, for the one message the user sees.
    [[nodiscard]] QString unavailableReason() const { return m_reason; }

private:
    void markUnavailable(const QString& reason);

    QString m_service;
    bool m_available = true;
    QString m_reason;
    // What this run keeps when there is no keychain.
    QHash<QString, QString> m_memory;
};

} // namespace tarnvale
