// The connections model: the core's answer read into rows, and refreshes that change rows in place
// (a view keeps its rows and the user's place in them) instead of rebuilding the list.

#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include "core/connections_model.h"

using namespace Qt::StringLiterals;
using namespace tarnvale;

namespace {

// Checks the two halves of the connections list: parseConnections, which turns the core's JSON
// into ConnectionInfo entries, and ConnectionsModel, which takes such entries and updates its
// rows. The parser tests feed literal JSON, while the model test builds entries with this helper,
// whose fixed start time makes durations predictable. Model changes are judged by the signals a
// view would receive, not just by the final rows.
ConnectionInfo row(const QString& id, qint64 down)
{
    ConnectionInfo info;
    info.id = id;
    info.host = u"h.example:443"_s;
    info.download = down;
    info.start = QDateTime::fromSecsSinceEpoch(1000);
    return info;
}

} // namespace

class ConnectionsModelTest : public QObject
{
    Q_OBJECT

private slots:
    void parsesTheCoresAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows"); // -1: not an answer

        // A null list is a valid answer with no connections, unlike a missing member or a value of
        // another type, which are rejected below.
        QTest::addRow("nothing open")
            << QByteArray(R"({"downloadTotal":0,"uploadTotal":0,"connections":null})") << 0;
        QTest::addRow("entry without id skipped")
            << QByteArray(R"({"connections":[{"metadata":{}},{"id":"a","metadata":{"host":"x"}}]})") << 1;
        QTest::addRow("not json") << QByteArray("<html>") << -1;
        QTest::addRow("no connections member") << QByteArray(R"({"message":"Unauthorized"})") << -1;
        QTest::addRow("connections not a list") << QByteArray(R"({"connections":"many"})") << -1;
    }
    void parsesTheCoresAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        const auto parsed = parseConnections(body);
        // A negative row count marks a rejected body, so the size is compared only when there is a
        // result to look at.
        QCOMPARE(parsed.has_value(), rows >= 0);
        if (parsed)
            QCOMPARE(parsed->size(), rows);
    }

    void readsTheFieldsShown()
    {
        const auto parsed = parseConnections(R"({"connections":[{"id":"c1",
            "metadata":{"network":"tcp","host":"","destinationIP":"10.1.2.3","destinationPort":"8443"},
            "upload":12,"download":3145728,"start":"2026-12-31T11:40:00.123456789+08:00",
            "chains":["exit","entry"],"rule":"domain_suffix","rulePayload":"example.com"}]})");
        QVERIFY(parsed && parsed->size() == 1);
        const ConnectionInfo& info = parsed->first();
        // The host is empty in the input, so the destination address takes its place, followed by
        // the port.
        QCOMPARE(info.host, u"10.1.2.3:8443"_s);
        QCOMPARE(info.network, u"tcp"_s);
        // The input lists the exit first; the text shows the chain in the reverse order, the way
        // traffic passes through it.
        QCOMPARE(info.outbound, u"entry → exit"_s);
        QCOMPARE(info.rule, u"domain_suffix (example.com)"_s);
        QCOMPARE(info.upload, 12);
        QCOMPARE(info.download, 3145728);
        // The nine fractional digits are cut to milliseconds, and the +08:00 offset must be
        // honoured for the two times to match.
        QCOMPARE(info.start, QDateTime::fromString(u"2026-12-31T11:40:00.123+08:00"_s, Qt::ISODateWithMs));
        QCOMPARE(formatByteCount(info.download), u"3.0 MB"_s);
        QCOMPARE(formatDuration(185), u"3m 05s"_s);
    }

    void refreshesInPlace()
    {
        ConnectionsModel model;
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1010);
        model.update({row(u"a"_s, 1), row(u"b"_s, 1)}, now);
        QCOMPARE(model.rowCount(), 2);
        // A persistent index follows its row when rows above it go, but a model reset would
        // invalidate it.
        const QPersistentModelIndex b(model.index(1));

        // The spies are attached after the first update so that its insertions are not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changedRows(&model, &QAbstractItemModel::dataChanged);
        // Against the old rows, a is gone, b has a new download figure and c is new: one removal,
        // one change and one insertion.
        model.update({row(u"b"_s, 500), row(u"c"_s, 1)}, now.addSecs(1));

        QCOMPARE(resets.size(), 0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changedRows.size(), 1);
        QVERIFY(b.isValid());
        QCOMPARE(b.row(), 0);
        QCOMPARE(b.data(ConnectionsModel::idRole).toString(), u"b"_s);
        QCOMPARE(b.data(ConnectionsModel::downloadRole).toLongLong(), 500);
        // b started at second 1000 and this update runs at 1011, so the duration moves on with
        // each refresh.
        QCOMPARE(b.data(ConnectionsModel::durationRole).toLongLong(), 11);
        QCOMPARE(model.index(1).data(ConnectionsModel::idRole).toString(), u"c"_s);

        model.update({}, now);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(resets.size(), 0);
    }
};

QTEST_GUILESS_MAIN(ConnectionsModelTest)
#include "connections_model_test.moc"
