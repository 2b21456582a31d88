#pragma once
// The client's log: its own events (the tarnvale.* logging categories) and the core's log lines, kept in
// one bounded ring with their level. Texts are masked before they are stored, so no copy of a secret is
// ever held, shown or copied out.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace tarnvale {

class LogLevels
{
    Q_GADGET

public:
    enum class LogLevel { debug, info, warn, error };
    Q_ENUM(LogLevel)
};
using LogLevel = LogLevels::LogLevel;

struct LogEntry
{
    quint64 seq = 0; // counts up from 1 over the ring's life; tells entries apart after the ring wraps
    QDateTime time;
    LogLevel level = LogLevel::info;
    QString source; // "core", or the category without its "tarnvale." prefix
    QString text;   // masked
};

// "debug", "info", "warn", "error".
[[nodiscard]] QString logLevelName(LogLevel level);
// Accepts the names above (any case) and "warning"; none for anything else.
[[nodiscard]] std::optional<LogLevel> parseLogLevel(const QString& name);

class LogRing : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultCapacity = 5000;

    explicit LogRing(int capacity = defaultCapacity, QObject* parent = nullptr);

    // The process's ring, which the message handler and the core's lines feed.
    static LogRing& global();

    // Masks, stores (dropping the oldest entry when full) and announces one entry. Any thread.
    void append(LogLevel level, const QString& source, const QString& text);
    // One line of the core's log, its level read from the line ("INFO", "WARN", ...) and the core's own
    // time stamp dropped (the entry has one). Returns the whole line masked as the entry is, for texts
    // shown elsewhere, so that a line is masked once.
    QString appendCoreLine(const QString& line);

    // The text as an entry would store it: masked by shape and by the known secrets. For texts shown
    // elsewhere (the core's last words in a failure message).
    [[nodiscard]] QString masked(const QString& text) const;
    // Replaces one named group of secrets to hide (for instance "lines" or "core"); empty removes it.
    void setKnownSecrets(const QString& group, const QStringList& secrets);

    [[nodiscard]] QList<LogEntry> entries() const;
    [[nodiscard]] int capacity() const { return m_capacity; }
    [[nodiscard]] int size() const;
    // Sequence number of the oldest entry still held (0 when empty).
    [[nodiscard]] quint64 oldestSeq() const;

signals:
    // Emitted on the thread that appended; receivers in another thread get it queued.
    void entryAdded(const tarnvale::LogEntry& entry);

private:
    // Stores and announces an entry whose text is already masked.
    void appendMasked(LogLevel level, const QString& source, const QString& maskedText);

    mutable QMutex m_mutex;
    const int m_capacity;
    std::deque<LogEntry> m_entries;
    quint64 m_nextSeq = 1;
    QHash<QString, QStringList> m_secretGroups;
    // Every group's secrets together, as prepareLogSecrets orders them.
    QStringList m_knownSecrets;
};

// Routes messages of the tarnvale.* categories into LogRing::global() as well as to the handler that was
// installed before. Installing twice changes nothing.
void installLogMessageHandler();
// Whether messages of the tarnvale.* categories still reach the earlier handler too (by default they
// do). A program that prints the ring itself turns that off, so no message shows twice.
void setOwnMessagesForwarded(bool forwarded);

} // namespace tarnvale

Q_DECLARE_METATYPE(tarnvale::LogEntry)
