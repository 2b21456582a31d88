#pragma once
// TarnListModel: one of the controller's lists (lines, enabled lines, custom rules, rule groups, devices)
// as a list model whose rows keep their identity. A change of the controller compares the new list with
// the rows shown, by id: a row whose values changed is updated in place, a row that moved is moved, and
// only rows that came or went are inserted or removed. A view over it therefore keeps its delegates (and
// whatever the pointer or the keyboard focus is on) across every change that does not remove that row.
//
// Each row is one role, `row`: a map of the record's properties. The lines can be narrowed by a protocol
// tab and a search text, as the Lines screen offers them.

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "services/controller/tarn_controller.h"

namespace tarnvale {

class TarnListModel : public QAbstractListModel
{
    Q_OBJECT
    // "lines", "enabledLines", "customRules", "groups" or "devices".
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(tarnvale::TarnController* controller READ controller WRITE setController NOTIFY
                   controllerChanged FINAL)
    // Lines only: "all", "AnyTLS", "QUIC", "CLASSIC" or "OpenVPN".
    Q_PROPERTY(QString filterTab READ filterTab WRITE setFilterTab NOTIFY filterChanged FINAL)
    // Lines only: matched, trimmed and in lower case, against name, host, protocol and note.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filterChanged FINAL)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role { RowRole = Qt::UserRole + 1, RowIdRole };

    explicit TarnListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QString source() const { return m_source; }
    void setSource(const QString& source);
    [[nodiscard]] TarnController* controller() const { return m_controller; }
    void setController(TarnController* controller);
    [[nodiscard]] QString filterTab() const { return m_filterTab; }
    void setFilterTab(const QString& tab);
    [[nodiscard]] QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    // The row at a position, or an empty map.
    Q_INVOKABLE QVariantMap get(int row) const;
    // The ids of the rows, in order.
    Q_INVOKABLE QStringList ids() const;
    // The position of the row with this id, or -1.
    Q_INVOKABLE int indexOf(const QString& id) const;

    // Whether a line passes a protocol tab and a search text.
    [[nodiscard]] static bool linePasses(const QVariantMap& line, const QString& tab, const QString& search);

signals:
    void sourceChanged();
    void controllerChanged();
    void filterChanged();
    void countChanged();

private:
    // Shows these rows, keeping every row whose id is still there.
    void setRows(QList<QVariantMap> rows);
    void refresh();
    [[nodiscard]] QList<QVariantMap> collect() const;

    QString m_source = QStringLiteral("lines");
    QPointer<TarnController> m_controller;
    QMetaObject::Connection m_link;
    QString m_filterTab = QStringLiteral("all");
    QString m_searchText;
    QList<QVariantMap> m_rows;
};

} // namespace tarnvale
