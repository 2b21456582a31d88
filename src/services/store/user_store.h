#pragma once
// The user's own data across restarts: imported and subscribed lines, custom rules, the bridge and LAN
// settings, subscriptions and the chosen line. One versioned JSON file (mode 0600) written atomically;
// every secret of a line lives in the keychain and the file holds only a reference to it.

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "models/bridge_settings.h"
#include "models/custom_rule_item.h"
#include "models/vpn_line.h"
#include "services/store/secret_vault.h"
#include "services/store/subscription.h"

namespace tarnvale {

struct UserData
{
    QList<VpnLine> lines;
    // Absent until the user has changed them: the client's defaults stand until then.
    std::optional<QList<CustomRuleItem>> customRules;
    std::optional<BridgeSettings> bridge;
    QString activeLineId;
    QList<Subscription> subscriptions;
    // Whole-machine mode; absent in files written before it existed.
    std::optional<bool> tunMode;

    [[nodiscard]] Subscription* subscription(const QString& name);
};

class UserStore
{
public:
    static constexpr int formatVersion = 1;

    // path: the data file; the default lies in the user's configuration folder.
    explicit UserStore(QString path = defaultPath(), std::shared_ptr<SecretVault> vault = nullptr);
    [[nodiscard]] static QString defaultPath();

    struct Loaded
    {
        UserData data;
        // For the user: a file kept aside, lines whose secret could not be read, no keychain.
        QString message;
    };
    // Reads the file and the secrets it names. A file that cannot be read, or one written by a newer
    // version, is renamed aside (never overwritten) and an empty state is returned with a message.
    QCoro::Task<Loaded> load();
    // Secrets to the keychain, then the file, replaced atomically. None on success, else the reason.
    QCoro::Task<std::optional<QString>> save(UserData data);

    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] SecretVault& vault() const { return *m_vault; }
    // The bytes this store last wrote or read: a change of the file by another process differs.
    [[nodiscard]] const QByteArray& lastContent() const { return m_lastContent; }
    // Once per run: the user is told that secrets live only in memory.
    [[nodiscard]] QString takeVaultNotice();

    // The document the file holds for this data, without secrets.
    [[nodiscard]] static QByteArray document(const UserData& data);

private:
    QString keepAside(const QString& why);

    QString m_path;
    std::shared_ptr<SecretVault> m_vault;
    QByteArray m_lastContent;
    // What the keychain holds for each key, as far as this store knows: unchanged secrets are not
    // written again, and a line that went away has its entries removed.
    QHash<QString, QString> m_known;
    bool m_vaultNoticeGiven = false;
};

} // namespace tarnvale
