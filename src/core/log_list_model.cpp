/*
 * Keeps a filtered copy of a log ring's entries as list rows for a view. Entries arrive through a
 * queued signal and are appended one at a time, while rows whose entries have left the ring are
 * removed from the front. A change of level or search, or the end of a pause, instead rereads the
 * whole ring in a model reset. Both paths use the same filter test, so they agree on what is
 * shown.
 */
#include "core/log_list_model.h"

using namespace Qt::StringLiterals;

namespace tarnvale {

LogListModel::LogListModel(LogRing& ring, QObject* parent) : QAbstractListModel(parent), m_ring(ring)
{
    // Queued, so onEntry() runs later from the event loop. Connecting before rebuild() leaves no
    // gap in which an entry is missed; one that arrives both ways is caught by its seq in
    // onEntry().
    QObject::connect(&m_ring, &LogRing::entryAdded, this, &LogListModel::onEntry, Qt::QueuedConnection);
    rebuild();
}

int LogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const LogEntry& entry = m_rows.at(index.row());
    switch (role) {
    case timeRole:
        return entry.time.toString(u"HH:mm:ss.zzz"_s);
    case levelRole:
        return logLevelName(entry.level);
    case sourceRole:
        return entry.source;
    case Qt::DisplayRole:
    case textRole:
        return entry.text;
    case seqRole:
        return QVariant::fromValue(entry.seq);
    default:
        return {};
    }
}

QHash<int, QByteArray> LogListModel::roleNames() const
{
    return {{timeRole, "time"},
            {levelRole, "level"},
            {sourceRole, "source"},
            {textRole, "message"},
            {seqRole, "seq"}};
}

void LogListModel::setMinimumLevel(const QString& level)
{
    const std::optional<LogLevel> parsed = parseLogLevel(level);
    // An unknown level name leaves the filter unchanged and emits nothing.
    if (!parsed || *parsed == m_minimumLevel)
        return;
    m_minimumLevel = *parsed;
    rebuild();
    emit filterChanged();
}

void LogListModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    rebuild();
    emit filterChanged();
}

void LogListModel::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    // Entries that arrived during the pause were discarded by onEntry(), so only the ring can
    // supply them now.
    if (!m_paused)
        rebuild();
    emit pausedChanged();
}

QString LogListModel::visibleText() const
{
    QString out;
    for (const LogEntry& entry : m_rows) {
        out += entry.time.toString(u"HH:mm:ss.zzz"_s) + u' ' + logLevelName(entry.level) + u' ' +
               entry.source + u": "_s + entry.text + u'\n';
    }
    return out;
}

bool LogListModel::accepts(const LogEntry& entry) const
{
    // Compares enumerator values, so LogLevel must stay ordered from least to most severe.
    if (int(entry.level) < int(m_minimumLevel))
        return false;
    return m_search.isEmpty() || entry.text.contains(m_search, Qt::CaseInsensitive) ||
           entry.source.contains(m_search, Qt::CaseInsensitive);
}

void LogListModel::onEntry(const LogEntry& entry)
{
    if (m_paused)
        return;
    // Rows whose entries the ring has dropped go too, so the view never holds more than the ring.
    const quint64 oldest = m_ring.oldestSeq();
    // Rows are in ascending seq, so the dropped ones are a prefix. Filtering leaves gaps, hence
    // the scan: with rows 5, 6, 9 and oldest 7, gone is 2 and rows 0 to 1 go.
    qsizetype gone = 0;
    while (gone < m_rows.size() && m_rows.at(gone).seq < oldest)
        ++gone;
    if (gone > 0) {
        beginRemoveRows({}, 0, int(gone) - 1);
        m_rows.remove(0, gone);
        endRemoveRows();
    }
    // After a rebuild() that already showed seq 12, the queued signals for 11 and 12 still arrive;
    // 12 >= 11 stops a duplicate row.
    const bool alreadyShown = !m_rows.isEmpty() && m_rows.constLast().seq >= entry.seq;
    if (entry.seq >= oldest && !alreadyShown && accepts(entry)) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
        m_rows.append(entry);
        endInsertRows();
    }
    if (gone > 0 || m_rows.size() > 0)
        emit countChanged();
}

void LogListModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    const QList<LogEntry> all = m_ring.entries();
    for (const LogEntry& entry : all) {
        if (accepts(entry))
            m_rows.append(entry);
    }
    endResetModel();
    emit countChanged();
}

} // namespace tarnvale
