/*
 * Keeps the user's data in a JSON file and the lines' secrets in the vault, with vault keys in the
 * file to join the two. load reads the file and fetches each referenced secret, and moves a
 * damaged or newer file aside; save brings the vault up to date, then replaces the file if its
 * bytes would change. They share m_known, the secrets taken to be in the vault, and m_lastContent,
 * the file's last known bytes. Load before the first save: without it, save writes every secret
 * again and cannot tell which old entries to drop.
 */
#include "services/store/user_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>

namespace tarnvale {

Q_DECLARE_LOGGING_CATEGORY(lcVault)

namespace {

constexpr const char* formatName = "tarnvale-user-data";

std::string utf8(const QString& value)
{
    return value.toStdString();
}

// lineJson puts this key into the file and save stores the secret under it, so both must build it
// here; a line with the id ab12 gets line/ab12/secret.
QString secretKey(const QString& lineId)
{
    return QStringLiteral("line/%1/secret").arg(lineId);
}

QString profileKey(const QString& lineId)
{
    return QStringLiteral("line/%1/profile").arg(lineId);
}

ordered_json ruleJson(const CustomRuleItem& rule)
{
    return ordered_json{{"id", utf8(rule.id)},
                        {"type", utf8(rule.type)},
                        {"pattern", utf8(rule.pattern)},
                        {"action", utf8(rule.action)},
                        {"note", utf8(rule.note)}};
}

ordered_json bridgeJson(const BridgeSettings& bridge)
{
    return ordered_json{{"enabled", bridge.enabled},     {"entryId", utf8(bridge.entryId)},
                        {"exitId", utf8(bridge.exitId)}, {"lanShare", bridge.lanShare},
                        {"lanPort", bridge.lanPort},     {"lanGateway", bridge.lanGateway}};
}

// A line as the file holds it: its secrets are references into the keychain.
ordered_json lineJson(const VpnLine& line)
{
    // The overwrites come after toJson, so that nothing it put in the two secret fields reaches
    // the file.
    ordered_json object = line.toJson();
    object["secret"] = "";
    object["ovpnContent"] = "";
    object["secretRef"] = line.secret.isEmpty() ? "" : utf8(secretKey(line.id));
    object["profileRef"] = line.ovpnContent.isEmpty() ? "" : utf8(profileKey(line.id));
    return object;
}

} // namespace

// The pointer leads into the subscriptions list and is good only until that list is changed; with
// no match it is null.
Subscription* UserData::subscription(const QString& name)
{
    for (Subscription& s : subscriptions) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

// A null vault is replaced by a new SecretVault, so the other methods use m_vault without a test.
UserStore::UserStore(QString path, std::shared_ptr<SecretVault> vault)
    : m_path(std::move(path)), m_vault(vault ? std::move(vault) : std::make_shared<SecretVault>())
{
}

QString UserStore::defaultPath()
{
    // The configuration folder of the program named Tarnvale, whichever front end (window or command
    // line) is running: both must find the same file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarnvale/user_data.json");
}

// The same data must give the same bytes, because save compares them with m_lastContent;
// ordered_json helps by keeping the insertion order. Optional parts are left out when unset, so
// load can tell unset rules from an empty list, which is written as [].
QByteArray UserStore::document(const UserData& data)
{
    ordered_json lines = ordered_json::array();
    for (const VpnLine& line : data.lines)
        lines.push_back(lineJson(line));
    ordered_json subscriptions = ordered_json::array();
    for (const Subscription& s : data.subscriptions)
        subscriptions.push_back(s.toJson());
    ordered_json doc{{"format", formatName}, {"version", formatVersion}, {"lines", std::move(lines)}};
    if (data.customRules) {
        ordered_json rules = ordered_json::array();
        for (const CustomRuleItem& rule : *data.customRules)
            rules.push_back(ruleJson(rule));
        doc["customRules"] = std::move(rules);
    }
    if (data.bridge)
        doc["bridge"] = bridgeJson(*data.bridge);
    doc["activeLineId"] = utf8(data.activeLineId);
    doc["subscriptions"] = std::move(subscriptions);
    if (data.tunMode)
        doc["tunMode"] = *data.tunMode;
    return QByteArray::fromStdString(doc.dump(2) + "\n");
}

QString UserStore::keepAside(const QString& why)
{
    const QString aside = m_path + QStringLiteral(".kept-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (!QFile::rename(m_path, aside)) {
        qCWarning(lcVault) << "user data file could not be kept aside";
        return QCoreApplication::translate("UserStore", "用户数据文件%1，且无法另存：%2").arg(why, m_path);
    }
    return QCoreApplication::translate("UserStore", "用户数据文件%1，已另存为 %2，本次从空白开始")
        .arg(why, QFileInfo(aside).fileName());
}

// A missing file returns a default Loaded; one that cannot be opened gives a message and is left
// where it is.
QCoro::Task<UserStore::Loaded> UserStore::load()
{
    Loaded loaded;
    QFile file(m_path);
    if (!file.exists())
        co_return loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.message =
            QCoreApplication::translate("UserStore", "无法读取用户数据文件：%1").arg(file.errorString());
        co_return loaded;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const auto doc = ordered_json::parse(bytes.toStdString(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || doc.value("format", "") != formatName ||
        !doc.value("version", ordered_json()).is_number_integer()) {
        loaded.message = keepAside(QCoreApplication::translate("UserStore", "已损坏"));
        co_return loaded;
    }
    // Equal and older versions are read below. A newer one may hold fields this code would drop at
    // the next save, so it is moved aside whole.
    if (doc["version"].get<int>() > formatVersion) {
        loaded.message = keepAside(QCoreApplication::translate("UserStore", "来自更新的版本"));
        co_return loaded;
    }
    try {
        UserData data;
        int missing = 0;
        for (const ordered_json& item : doc.value("lines", ordered_json::array())) {
            VpnLine line = VpnLine::fromJson(item);
            const QString secretRef = json_coerce::text(item, "secretRef");
            const QString profileRef = json_coerce::text(item, "profileRef");
            if (!secretRef.isEmpty()) {
                const auto secret = co_await m_vault->read(secretRef);
                if (secret) {
                    line.secret = *secret;
                    // Recording what the vault holds lets a later save skip this entry if it is
                    // unchanged, or remove it if its line is gone.
                    m_known.insert(secretRef, *secret);
                }
            }
            if (!profileRef.isEmpty()) {
                const auto profile = co_await m_vault->read(profileRef);
                if (profile) {
                    line.ovpnContent = *profile;
                    m_known.insert(profileRef, *profile);
                }
            }
            // Each reference needs its value, and a line with neither reference is complete. With
            // secretRef set, an empty secret and no profileRef, the first half is false and the
            // line counts as missing.
            const bool complete = (secretRef.isEmpty() || !line.secret.isEmpty()) &&
                                  (profileRef.isEmpty() || !line.ovpnContent.isEmpty());
            if (!complete) {
                // Kept, so that its place and name survive; it cannot connect until imported again
                // (or, for a subscription's line, until the next refresh brings its secret).
                ++missing;
                line.enabled = false;
                line.warning = QCoreApplication::translate("UserStore", "密钥不可用，请重新导入或刷新订阅");
            }
            data.lines.append(std::move(line));
        }
        // Optional parts of the wrong JSON type are passed over and stay unset, instead of making
        // the whole file count as damaged.
        if (const auto rules = doc.find("customRules"); rules != doc.end() && rules->is_array()) {
            QList<CustomRuleItem> list;
            for (const ordered_json& item : *rules)
                list.append(CustomRuleItem::fromJson(item));
            data.customRules = std::move(list);
        }
        if (const auto bridge = doc.find("bridge"); bridge != doc.end() && bridge->is_object())
            data.bridge = BridgeSettings::fromJson(*bridge);
        data.activeLineId = json_coerce::text(doc, "activeLineId");
        if (const auto tun = doc.find("tunMode"); tun != doc.end() && tun->is_boolean())
            data.tunMode = tun->get<bool>();
        for (const ordered_json& item : doc.value("subscriptions", ordered_json::array()))
            data.subscriptions.append(Subscription::fromJson(item));
        loaded.data = std::move(data);
        m_lastContent = bytes;
        if (missing > 0)
            loaded.message =
                QCoreApplication::translate("UserStore", "%1 条线路的密钥无法从系统钥匙串读取").arg(missing);
    } catch (const std::exception& e) {
        loaded.data = {};
        loaded.message = keepAside(QCoreApplication::translate("UserStore", "已损坏"));
    }
    if (const QString notice = takeVaultNotice(); !notice.isEmpty())
        loaded.message = loaded.message.isEmpty()
                             ? notice
                             : QCoreApplication::translate("UserStore", "%1；%2").arg(loaded.message, notice);
    co_return loaded;
}

// Gives nullopt on success, else the message for the user. The data is taken by value because the
// vault calls can suspend, and the caller's own data may change meanwhile.
QCoro::Task<std::optional<QString>> UserStore::save(UserData data)
{
    // Secrets first: a file naming a keychain entry that was never written would lose the line.
    QHash<QString, QString> wanted;
    for (const VpnLine& line : data.lines) {
        if (!line.secret.isEmpty())
            wanted.insert(secretKey(line.id), line.secret);
        if (!line.ovpnContent.isEmpty())
            wanted.insert(profileKey(line.id), line.ovpnContent);
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        // This comparison has to come before the one on the file's bytes: a changed secret keeps
        // the same reference, so the document may be identical and the early return below would
        // miss it.
        const auto known = m_known.constFind(it.key());
        if (known != m_known.cend() && *known == it.value())
            continue;
        co_await m_vault->write(it.key(), it.value());
        m_known.insert(it.key(), it.value());
    }
    // The keys are collected first, since removing from m_known would upset the iteration. If
    // m_known has keys for lines A and B and the data holds only A, those of B go.
    const QStringList gone = [&] {
        QStringList keys;
        for (auto it = m_known.cbegin(); it != m_known.cend(); ++it) {
            if (!wanted.contains(it.key()))
                keys.append(it.key());
        }
        return keys;
    }();
    for (const QString& key : gone) {
        co_await m_vault->remove(key);
        m_known.remove(key);
    }

    const QByteArray bytes = document(data);
    if (bytes == m_lastContent && QFileInfo::exists(m_path))
        co_return std::nullopt;
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        co_return QCoreApplication::translate("UserStore", "无法创建用户数据目录：%1")
            .arg(info.absolutePath());
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure in this
    // chain leaves the old file as it was. The permissions are set before the bytes are written,
    // which keeps the content to its owner from the start.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit())
        co_return QCoreApplication::translate("UserStore", "用户数据未能保存：%1").arg(file.errorString());
    // Set only after the commit, so a failed save is not mistaken for an unchanged file next time.
    m_lastContent = bytes;
    co_return std::nullopt;
}

// Given once per store. While the vault is available the flag stays unset, so a later loss can
// still be told.
QString UserStore::takeVaultNotice()
{
    if (m_vaultNoticeGiven || m_vault->available())
        return {};
    m_vaultNoticeGiven = true;
    return QCoreApplication::translate("UserStore",
                                       "系统钥匙串不可用（%1）：线路密钥只保存在本次运行中，不会写入磁盘")
        .arg(m_vault->unavailableReason());
}

} // namespace tarnvale
