/*
 * Turns a JSON answer about open connections into rows of a list model, and formats byte counts
 * and durations for display. The parser is lenient: a field of the wrong type becomes empty or
 * zero instead of an error. Its result goes to ConnectionsModel::update, which matches rows by id
 * and changes them in place. data then derives texts and durations from the stored rows and the
 * time of the last update, so durations stand still between updates.
 */
#include "core/connections_model.h"

#include <QRegularExpression>
#include <QSet>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

// Accepts text and whole numbers, so a port reads the same whether it is written as 443 or "443";
// everything else, a missing field included, gives an empty string.
QString textOf(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<qint64>());
    return {};
}

qint64 countOf(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        return 0;
    // Unsigned values are tested first, since the library counts them as integers too; one above
    // the qint64 maximum is capped there instead of turning negative.
    if (it->is_number_unsigned())
        return qint64(std::min<quint64>(it->get<quint64>(), quint64(std::numeric_limits<qint64>::max())));
    if (it->is_number_integer())
        return std::max<qint64>(0, it->get<qint64>());
    const double value = it->get<double>();
    // The bound stays below the qint64 maximum of about 9.22e18, because converting a larger
    // double is undefined; NaN fails both comparisons and gives 0.
    return value > 0 && value < 9.0e18 ? qint64(value) : 0;
}

// The core writes nanoseconds ("2026-12-31T11:40:00.123456789+08:00"); Qt reads at most milliseconds.
QDateTime startOf(const QString& text)
{
    // Example: ".123456789" is cut to ".123", and the offset after it stays.
    static const QRegularExpression fraction(u"(\\.\\d{3})\\d+"_s);
    QString trimmed = text;
    trimmed.replace(fraction, u"\\1"_s);
    return QDateTime::fromString(trimmed, Qt::ISODateWithMs);
}

ConnectionInfo connectionOf(const nlohmann::json& entry)
{
    ConnectionInfo info;
    info.id = textOf(entry, "id");
    const auto metadata = entry.find("metadata");
    if (metadata != entry.end() && metadata->is_object()) {
        QString name = textOf(*metadata, "host");
        if (name.isEmpty())
            name = textOf(*metadata, "destinationIP");
        const QString port = textOf(*metadata, "destinationPort");
        info.host = port.isEmpty() ? name : name + u':' + port;
        info.network = textOf(*metadata, "network");
    }
    info.rule = textOf(entry, "rule");
    const QString payload = textOf(entry, "rulePayload");
    if (!payload.isEmpty())
        info.rule += u" ("_s + payload + u')';
    const auto chains = entry.find("chains");
    if (chains != entry.end() && chains->is_array()) {
        QStringList hops;
        for (const auto& hop : *chains) {
            // Prepending reverses the array: ["a", "b"] is shown as "b → a".
            if (hop.is_string())
                hops.prepend(QString::fromStdString(hop.get<std::string>()));
        }
        info.outbound = hops.join(u" → "_s);
    }
    info.upload = countOf(entry, "upload");
    info.download = countOf(entry, "download");
    info.start = startOf(textOf(entry, "start"));
    return info;
}

} // namespace

std::optional<QList<ConnectionInfo>> parseConnections(const QByteArray& body)
{
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so ends as
    // no answer.
    const nlohmann::json document = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    const auto list = document.find("connections");
    if (list == document.end())
        return std::nullopt;
    QList<ConnectionInfo> out;
    if (list->is_null()) // the core writes null while nothing is open
        return out;
    if (!list->is_array())
        return std::nullopt;
    for (const auto& entry : *list) {
        if (!entry.is_object())
            continue;
        ConnectionInfo info = connectionOf(entry);
        // update matches rows by id, so an entry without one could not be followed from refresh to
        // refresh.
        if (!info.id.isEmpty())
            out.append(std::move(info));
    }
    return out;
}

QString formatByteCount(qint64 bytes)
{
    if (bytes < 1024)
        return u"%1 B"_s.arg(bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Stops at TB however large the value is. Example: 1536 bytes stay at 1.5 KB, while 1048576
    // bytes reach 1024.0, are divided once more and read "1.0 MB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return u"%1 %2"_s.arg(value, 0, 'f', 1).arg(QLatin1StringView(units[unit]));
}

QString formatDuration(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    if (seconds < 60)
        return u"%1s"_s.arg(seconds);
    if (seconds < 3600)
        return u"%1m %2s"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Example: 7265 seconds hold 2 hours, and the 65 left over hold 1 minute, which gives "2h
    // 01m".
    return u"%1h %2m"_s.arg(seconds / 3600).arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
}

ConnectionsModel::ConnectionsModel(QObject* parent) : QAbstractListModel(parent) {}

int ConnectionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ConnectionsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ConnectionInfo& row = m_rows.at(index.row());
    // Without a valid start, or before the first update, this is 0. A start later than m_now makes
    // it negative, and both duration roles raise that to 0.
    const qint64 seconds = row.start.isValid() && m_now.isValid() ? row.start.secsTo(m_now) : 0;
    switch (role) {
    case idRole:
        return row.id;
    case Qt::DisplayRole:
    case hostRole:
        return row.host;
    case networkRole:
        return row.network;
    case ruleRole:
        return row.rule;
    case outboundRole:
        return row.outbound;
    case uploadRole:
        return row.upload;
    case downloadRole:
        return row.download;
    case uploadTextRole:
        return formatByteCount(row.upload);
    case downloadTextRole:
        return formatByteCount(row.download);
    case durationRole:
        return std::max<qint64>(0, seconds);
    case durationTextRole:
        return formatDuration(seconds);
    default:
        return {};
    }
}

QHash<int, QByteArray> ConnectionsModel::roleNames() const
{
    return {{idRole, "connectionId"},           {hostRole, "host"},
            {networkRole, "network"},           {ruleRole, "rule"},
            {outboundRole, "outbound"},         {uploadRole, "upload"},
            {downloadRole, "download"},         {uploadTextRole, "uploadText"},
            {downloadTextRole, "downloadText"}, {durationRole, "duration"},
            {durationTextRole, "durationText"}};
}

void ConnectionsModel::update(const QList<ConnectionInfo>& connections, const QDateTime& now)
{
    const int countBefore = int(m_rows.size());
    const bool clockMoved = now != m_now;
    m_now = now;
    QSet<QString> fresh;
    for (const ConnectionInfo& info : connections)
        fresh.insert(info.id);
    // Going from the last row down keeps the numbers of the rows still to be checked valid after a
    // removal.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (!fresh.contains(m_rows.at(row).id)) {
            beginRemoveRows({}, row, row);
            m_rows.removeAt(row);
            endRemoveRows();
        }
    }
    // Built only after the removals: from here on rows are added at the end alone, so the stored
    // numbers stay right.
    QHash<QString, int> known;
    for (int row = 0; row < m_rows.size(); ++row)
        known.insert(m_rows.at(row).id, row);
    for (const ConnectionInfo& info : connections) {
        const auto it = known.constFind(info.id);
        if (it == known.constEnd()) {
            const int row = int(m_rows.size());
            beginInsertRows({}, row, row);
            m_rows.append(info);
            endInsertRows();
            // A duplicate of this id later in the same list then updates this row instead of
            // adding a second one.
            known.insert(info.id, row);
            continue;
        }
        const int row = *it;
        // A moved clock changes the durations too, so even rows with equal data are announced.
        if (m_rows.at(row) != info || clockMoved) {
            m_rows[row] = info;
            emit dataChanged(index(row), index(row));
        }
    }
    if (m_rows.size() != countBefore)
        emit countChanged();
}

} // namespace tarnvale
