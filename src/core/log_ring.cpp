/*
 * Collects the program's own Qt log messages and the core's log lines into one bounded queue that
 * several threads may fill and read. Both paths end in appendMasked(), which expects text that
 * masked() has already treated, numbers the entry and drops the oldest ones beyond the capacity.
 * One mutex guards the entries, the counter and the secrets; it is released between masking and
 * storing, and again before the signal goes out. Qt messages arrive only after
 * installLogMessageHandler() has put the handler in place.
 */
#include "core/log_ring.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>

#include "core/log_masker.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

const QString categoryPrefix = u"tarnvale."_s;

// "+0000 2026-12-31 11:00:00 INFO [3253484237 0ms] inbound/mixed[mixed-in]: ..." or, without a time
// stamp, "INFO[0000] ..." / "INFO ...": the level is the first of these words near the start.
const QRegularExpression
    coreLevel(u"^(?:[+-]\\d{4}\\s+\\d{4}-\\d{2}-\\d{2}\\s+\\d{2}:\\d{2}:\\d{2}\\s+)?"
              "(TRACE|DEBUG|INFO|WARN|WARNING|ERROR|FATAL|PANIC)\\b(?:\\[\\d+\\])?\\s*"_s);

QtMessageHandler g_previousHandler = nullptr;
std::atomic_bool g_handlerInstalled{false};
std::atomic_bool g_forwardOwn{true};
// A message logged while an entry is stored (by Qt itself, for instance) must not recurse into the ring.
thread_local bool t_inHandler = false;

void ringMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt may pass a null category, and the view needs a real string to compare against.
    const QLatin1StringView category(context.category ? context.category : "");
    const bool own = category.startsWith(QLatin1StringView("tarnvale."));
    if (own && !t_inHandler) {
        t_inHandler = true;
        LogLevel level = LogLevel::info;
        switch (type) {
        case QtDebugMsg:
            level = LogLevel::debug;
            break;
        case QtInfoMsg:
            level = LogLevel::info;
            break;
        case QtWarningMsg:
            level = LogLevel::warn;
            break;
        case QtCriticalMsg:
        case QtFatalMsg:
            level = LogLevel::error;
            break;
        }
        // The prefix is nine characters long, so "tarnvale.openvpn" is stored with the source
        // "openvpn".
        LogRing::global().append(level, QString(category).mid(categoryPrefix.size()), message);
        t_inHandler = false;
    }
    // Foreign categories are passed on regardless of the switch. An own message that arrives while
    // another is being stored skips the ring but can still go out here.
    if (g_previousHandler && (!own || g_forwardOwn.load()))
        g_previousHandler(type, context, message);
}

} // namespace

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return u"debug"_s;
    case LogLevel::info:
        return u"info"_s;
    case LogLevel::warn:
        return u"warn"_s;
    case LogLevel::error:
        return u"error"_s;
    }
    return u"info"_s;
}

std::optional<LogLevel> parseLogLevel(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    if (lower == u"debug")
        return LogLevel::debug;
    if (lower == u"info")
        return LogLevel::info;
    if (lower == u"warn" || lower == u"warning")
        return LogLevel::warn;
    if (lower == u"error")
        return LogLevel::error;
    return std::nullopt;
}

// A capacity of zero or less becomes 1: a negative one cast to size_t in appendMasked() would be a
// huge bound, and nothing would be dropped.
LogRing::LogRing(int capacity, QObject* parent) : QObject(parent), m_capacity(capacity > 0 ? capacity : 1) {}

LogRing& LogRing::global()
{
    static LogRing ring;
    return ring;
}

void LogRing::append(LogLevel level, const QString& source, const QString& text)
{
    // masked() takes and releases the mutex before appendMasked() takes it again; QMutex is not
    // recursive, so the two locks must not nest.
    appendMasked(level, source, masked(text));
}

void LogRing::appendMasked(LogLevel level, const QString& source, const QString& maskedText)
{
    LogEntry entry;
    {
        QMutexLocker lock(&m_mutex);
        // Numbering and storing under one lock keeps the queue in the order of its sequence
        // numbers.
        entry.seq = m_nextSeq++;
        entry.time = QDateTime::currentDateTime();
        entry.level = level;
        entry.source = source;
        entry.text = maskedText;
        m_entries.push_back(entry);
        while (m_entries.size() > size_t(m_capacity))
            m_entries.pop_front();
    }
    // Sent without the lock, so a directly connected receiver can call entries() or size() without
    // deadlock.
    emit entryAdded(entry);
}

QString LogRing::appendCoreLine(const QString& line)
{
    const QRegularExpressionMatch match = coreLevel.match(line);
    if (!match.hasMatch()) {
        const QString shown = masked(line);
        appendMasked(LogLevel::info, u"core"_s, shown);
        return shown;
    }
    // The word boundary in the pattern makes "WARNING" match as a whole instead of stopping at
    // "WARN".
    const QString word = match.captured(1);
    LogLevel level = LogLevel::info;
    if (word == u"TRACE" || word == u"DEBUG")
        level = LogLevel::debug;
    else if (word == u"WARN" || word == u"WARNING")
        level = LogLevel::warn;
    else if (word == u"ERROR" || word == u"FATAL" || word == u"PANIC")
        level = LogLevel::error;
    // FATAL and PANIC stay in the text: they tell why the core ended, not only how bad it is. The level
    // and time stamp before the text hold no secret; the rest is masked once, for the entry and the caller.
    const qsizetype cut = match.capturedEnd(0);
    // For "INFO[0000] started" the cut is 11: the entry holds "started" and the caller gets the
    // whole line back. "FATAL[0003] no route" is stored with its word and counter, but without any
    // time stamp before them.
    const QString rest = masked(line.mid(cut));
    const bool keepWord = word == u"FATAL" || word == u"PANIC";
    appendMasked(level, u"core"_s,
                 keepWord ? line.mid(match.capturedStart(1), cut - match.capturedStart(1)) + rest : rest);
    return line.left(cut) + rest;
}

QString LogRing::masked(const QString& text) const
{
    QMutexLocker lock(&m_mutex);
    return maskLogSecretsPrepared(text, m_knownSecrets);
}

void LogRing::setKnownSecrets(const QString& group, const QStringList& secrets)
{
    // The merged list is rebuilt from every group, so changing one group leaves the others in
    // force. Entries already stored are not masked again: set a secret before logging text that
    // may hold it.
    QMutexLocker lock(&m_mutex);
    if (secrets.isEmpty())
        m_secretGroups.remove(group);
    else
        m_secretGroups.insert(group, secrets);
    QStringList all;
    for (const QStringList& list : std::as_const(m_secretGroups))
        all += list;
    m_knownSecrets = prepareLogSecrets(all);
}

QList<LogEntry> LogRing::entries() const
{
    QMutexLocker lock(&m_mutex);
    return QList<LogEntry>(m_entries.cbegin(), m_entries.cend());
}

int LogRing::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

quint64 LogRing::oldestSeq() const
{
    QMutexLocker lock(&m_mutex);
    // With a capacity of 5000 and 5003 entries appended, this is 4.
    return m_entries.empty() ? 0 : m_entries.front().seq;
}

void installLogMessageHandler()
{
    // The exchange lets one call through. A second installation would get ringMessageHandler back
    // as the previous handler, which would then call itself without end.
    if (g_handlerInstalled.exchange(true))
        return;
    g_previousHandler = qInstallMessageHandler(ringMessageHandler);
}

void setOwnMessagesForwarded(bool forwarded)
{
    g_forwardOwn = forwarded;
}

} // namespace tarnvale
