#pragma once
// The proxy of KDE Plasma desktops: the "Proxy Settings" group of kioslaverc, written with kwriteconfig5
// or kwriteconfig6 and read with the matching kreadconfig; KIO is told to reload after each batch when a
// session bus exists. A setting's name is the key, its value the text as kreadconfig prints it.

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QString>

#include <functional>
#include <memory>

#include "core/command_runner.h"
#include "core/system_proxy_snapshot.h"

namespace tarnvale {

class KdeSystemProxy final : public SnapshotSystemProxy
{
public:
    // dbusSend "" leaves KIO alone (no session bus).
    KdeSystemProxy(std::shared_ptr<CommandRunner> runner, QString kwriteconfig, QString kreadconfig,
                   QString dbusSend = QString(), int commandLimitMs = 10000);

    [[nodiscard]] QString backendName() const override { return QStringLiteral("kioslaverc"); }
    // The file itself, watched in this process: a notice whenever kioslaverc was written (by anyone).
    bool watchChanges(std::function<void()> onChange) override;
    void stopWatchingChanges() override;
    [[nodiscard]] bool watchingChanges() const override { return m_watcher != nullptr; }

    // Whether XDG_CURRENT_DESKTOP names Plasma.
    static bool isPlasma(const QString& currentDesktop);

protected:
    QCoro::Task<Reading> read(QString name) override;
    QCoro::Task<QString> write(QString name, std::optional<QString> value) override;
    QCoro::Task<> settled() override;
    [[nodiscard]] QStringList snapshotNames() const override;
    [[nodiscard]] ProxySettings tunnelSettings(int port) const override;
    [[nodiscard]] QString switchName() const override { return QStringLiteral("ProxyType"); }
    [[nodiscard]] QString switchOffValue() const override { return QStringLiteral("0"); }
    [[nodiscard]] QStringList pointerNames() const override;
    [[nodiscard]] std::optional<std::pair<QString, int>>
    previousProxy(const ProxySettings& snapshot) const override;

private:
    std::shared_ptr<CommandRunner> m_runner;
    QString m_kwriteconfig;
    QString m_kreadconfig;
    QString m_dbusSend;
    int m_commandLimitMs;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    // What the file looked like at the last notice: the folder's changes are mostly other files'.
    QDateTime m_seenModified;
    qint64 m_seenSize = -1;
};

} // namespace tarnvale
