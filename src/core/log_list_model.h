#pragma once
// The log screen's rows: the ring's entries that pass the level filter and the search, updated in place
// as entries arrive and leave the ring, and held still while paused.

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include "core/log_ring.h"

namespace tarnvale {

class LogListModel : public QAbstractListModel
{
    Q_OBJECT
    // "debug", "info", "warn" or "error": entries below it are not shown.
    Q_PROPERTY(QString minimumLevel READ minimumLevel WRITE setMinimumLevel NOTIFY filterChanged FINAL)
    // Case-insensitive text the entry's text or source must contain; "" shows all.
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY filterChanged FINAL)
    // While paused the rows stay as they are; resuming catches up with the ring.
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged FINAL)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role { timeRole = Qt::UserRole + 1, levelRole, sourceRole, textRole, seqRole };

    explicit LogListModel(LogRing& ring, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QString minimumLevel() const { return logLevelName(m_minimumLevel); }
    void setMinimumLevel(const QString& level);
    [[nodiscard]] QString search() const { return m_search; }
    void setSearch(const QString& search);
    [[nodiscard]] bool paused() const { return m_paused; }
    void setPaused(bool paused);

    // The shown rows as text, one "time level source: text" line each, for the clipboard.
    Q_INVOKABLE [[nodiscard]] QString visibleText() const;

signals:
    void filterChanged();
    void pausedChanged();
    void countChanged();

private:
    [[nodiscard]] bool accepts(const LogEntry& entry) const;
    void onEntry(const LogEntry& entry);
    void rebuild();

    LogRing& m_ring;
    QList<LogEntry> m_rows;
    LogLevel m_minimumLevel = LogLevel::debug;
    QString m_search;
    bool m_paused = false;
};

} // namespace tarnvale
