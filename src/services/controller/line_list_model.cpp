/*
 * Mirrors one list of the controller as rows of property maps. Each setter that changes something,
 * and each changed signal of the controller, leads to refresh(), where collect() builds the wanted
 * rows and setRows() edits the shown ones until they match. Records are turned into maps through
 * their Qt meta-object, so a new property of a record type reaches the views without a change
 * here. Row identity rests on the "id" property.
 */
#include "services/controller/line_list_model.h"

#include <QMetaProperty>

#include "services/controller/tarn_controller.h"

namespace tarnvale {

namespace {

template <typename T> QVariantMap toRow(const T& record)
{
    QVariantMap row;
    const QMetaObject& meta = T::staticMetaObject;
    // Starting at propertyOffset() leaves out properties inherited from a base gadget.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        row.insert(QString::fromLatin1(property.name()), property.readOnGadget(&record));
    }
    return row;
}

template <typename T> QList<QVariantMap> toRows(const QList<T>& records)
{
    QList<QVariantMap> rows;
    rows.reserve(records.size());
    for (const T& record : records)
        rows.append(toRow(record));
    return rows;
}

QString rowId(const QVariantMap& row)
{
    return row.value(QStringLiteral("id")).toString();
}

} // namespace

TarnListModel::TarnListModel(QObject* parent) : QAbstractListModel(parent) {}

int TarnListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TarnListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    if (role == RowRole)
        return m_rows.at(index.row());
    if (role == RowIdRole)
        return rowId(m_rows.at(index.row()));
    return {};
}

QHash<int, QByteArray> TarnListModel::roleNames() const
{
    return {{RowRole, "row"}, {RowIdRole, "rowId"}};
}

void TarnListModel::setSource(const QString& source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    refresh();
}

void TarnListModel::setController(TarnController* controller)
{
    if (controller == m_controller)
        return;
    // The old connection goes first; otherwise the previous controller would still trigger
    // refreshes. With a null controller nothing is connected, and the refresh below empties the
    // model.
    QObject::disconnect(m_link);
    m_controller = controller;
    if (controller)
        m_link = QObject::connect(controller, &TarnController::changed, this, &TarnListModel::refresh);
    emit controllerChanged();
    refresh();
}

void TarnListModel::setFilterTab(const QString& tab)
{
    if (tab == m_filterTab)
        return;
    m_filterTab = tab;
    emit filterChanged();
    refresh();
}

void TarnListModel::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit filterChanged();
    refresh();
}

QVariantMap TarnListModel::get(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

QStringList TarnListModel::ids() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const QVariantMap& row : m_rows)
        out.append(rowId(row));
    return out;
}

int TarnListModel::indexOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (rowId(m_rows.at(i)) == id)
            return int(i);
    }
    return -1;
}

bool TarnListModel::linePasses(const QVariantMap& line, const QString& tab, const QString& search)
{
    // Protocol comparisons are exact and case-sensitive; only the OpenVPN tab ignores case (isOvpn).
    const QString protocol = line.value(QStringLiteral("protocol")).toString();
    // A tab name not listed below passes no line, so a misspelt tab shows an empty list.
    bool tabPasses = false;
    if (tab == QLatin1String("all"))
        tabPasses = true;
    else if (tab == QLatin1String("AnyTLS"))
        tabPasses = protocol == QLatin1String("AnyTLS");
    else if (tab == QLatin1String("QUIC"))
        tabPasses = protocol == QLatin1String("Hysteria2") || protocol.contains(QLatin1String("TUIC"));
    else if (tab == QLatin1String("CLASSIC"))
        tabPasses = protocol == QLatin1String("VLESS") || protocol == QLatin1String("Trojan");
    else if (tab == QLatin1String("OpenVPN"))
        tabPasses = line.value(QStringLiteral("isOvpn")).toBool();
    if (!tabPasses)
        return false;
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return true;
    // The fields are joined by spaces into one text, so a query can span two neighbours: protocol
    // "AnyTLS" with note "fast" is found by "tls fast".
    const QString haystack = line.value(QStringLiteral("name")).toString() + u' ' +
                             line.value(QStringLiteral("host")).toString() + u' ' + protocol + u' ' +
                             line.value(QStringLiteral("note")).toString();
    return haystack.toLower().contains(query);
}

QList<QVariantMap> TarnListModel::collect() const
{
    // The pointer is a QPointer and turns null when the controller is destroyed, so a later
    // refresh gives no rows.
    if (!m_controller)
        return {};
    const TarnController& c = *m_controller;
    if (m_source == QLatin1String("lines")) {
        QList<QVariantMap> rows;
        for (QVariantMap& row : toRows(c.lines())) {
            if (linePasses(row, m_filterTab, m_searchText))
                rows.append(std::move(row));
        }
        return rows;
    }
    if (m_source == QLatin1String("enabledLines"))
        return toRows(c.enabledLines());
    if (m_source == QLatin1String("customRules"))
        return toRows(c.customRules());
    if (m_source == QLatin1String("groups"))
        return toRows(c.groups());
    if (m_source == QLatin1String("devices"))
        return toRows(c.devices());
    return {};
}

void TarnListModel::refresh()
{
    setRows(collect());
}

// Walks the wanted rows from the front; after step i, rows 0 to i have their final ids and values.
// With A, B, C shown and C, A, D wanted, C moves to 0, A already fits, D is inserted at 2, and B,
// pushed to the end, is removed. Each edit sits between its begin and end call, as views require.
void TarnListModel::setRows(QList<QVariantMap> rows)
{
    const qsizetype before = m_rows.size();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString id = rowId(rows.at(i));
        if (i >= m_rows.size() || rowId(m_rows.at(i)) != id) {
            qsizetype found = -1;
            // Rows before i are settled, so the search starts behind i and a move always goes
            // towards the front. When i is past the last shown row, nothing is found and the row
            // is appended.
            for (qsizetype j = i + 1; j < m_rows.size(); ++j) {
                if (rowId(m_rows.at(j)) == id) {
                    found = j;
                    break;
                }
            }
            if (found >= 0) {
                beginMoveRows({}, int(found), int(found), {}, int(i));
                m_rows.move(found, i);
                endMoveRows();
            } else {
                beginInsertRows({}, int(i), int(i));
                m_rows.insert(i, rows.at(i));
                endInsertRows();
                // An inserted row already holds the new values, so it needs no comparison.
                continue;
            }
        }
        if (m_rows.at(i) != rows.at(i)) {
            m_rows[i] = rows.at(i);
            const QModelIndex at = index(int(i));
            // The id at this position is already equal, so RowRole is the one role reported as
            // changed.
            emit dataChanged(at, at, {RowRole});
        }
    }
    // Shown rows that matched no wanted row have been pushed behind the wanted ones, so one
    // removal at the end takes them out.
    if (m_rows.size() > rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size() - 1));
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    // Compared with the size at the start, so moves, updates or one row replacing another do not
    // report a new count.
    if (m_rows.size() != before)
        emit countChanged();
}

} // namespace tarnvale
