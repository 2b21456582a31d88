#pragma once
// The open connections the core reports on its statistics API, as rows that stay in place: a refresh
// updates the rows it knows, removes those that ended and appends new ones, so a view never rebuilds.

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tarnvale {

struct ConnectionInfo
{
    QString id;
    QString host;    // "name:port", or the address when the core saw no name
    QString network; // "tcp", "udp"
    QString rule;    // the rule that matched, with its payload when it has one
    QString outbound;
    qint64 upload = 0;   // bytes so far
    qint64 download = 0; // bytes so far
    QDateTime start;     // invalid when the core gave none

    bool operator==(const ConnectionInfo&) const = default;
};

// The "connections" of a /connections answer; none when the text is not such an answer. Entries without
// an id are skipped.
[[nodiscard]] std::optional<QList<ConnectionInfo>> parseConnections(const QByteArray& body);
// "512 B", "1.5 KB", "3.2 MB", "1.1 GB".
[[nodiscard]] QString formatByteCount(qint64 bytes);
// "42s", "3m 05s", "2h 01m".
[[nodiscard]] QString formatDuration(qint64 seconds);

class ConnectionsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role {
        idRole = Qt::UserRole + 1,
        hostRole,
        networkRole,
        ruleRole,
        outboundRole,
        uploadRole,
        downloadRole,
        uploadTextRole,
        downloadTextRole,
        durationRole,
        durationTextRole,
    };

    explicit ConnectionsModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Brings the rows to this list, in place; `now` gives the durations.
    void update(const QList<ConnectionInfo>& connections, const QDateTime& now);
    [[nodiscard]] const QList<ConnectionInfo>& connections() const { return m_rows; }

signals:
    void countChanged();

private:
    QList<ConnectionInfo> m_rows;
    QDateTime m_now;
};

} // namespace tarnvale
