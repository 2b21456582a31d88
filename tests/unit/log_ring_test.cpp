// The log ring: secrets in core and client lines are masked before an entry is stored, levels are read
// from the core's lines, the ring and the screen's model keep their bound, and the model's filter, search
// and pause.

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "core/log_list_model.h"
#include "core/log_ring.h"

using namespace Qt::StringLiterals;
using namespace tarnvale;

namespace {

Q_LOGGING_CATEGORY(lcLogTest, "tarnvale.logtest")

const QString linePassword = u"Zq8!pass-word_77"_s;
const QString lineUuid = u"9b2f6c1e-4d3a-4e8b-a1f0-5c7d2e9b8a64"_s;

} // namespace

class LogRingTest : public QObject
{
    Q_OBJECT

private slots:
    void coreLineIsMaskedWhenStored_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("level");

        const int info = int(LogLevel::info);
        QTest::addRow("known line password")
            << u"+0000 2026-12-31 11:00:00 ERROR [1234 5ms] outbound/trojan[proxy]: auth %1 rejected"_s.arg(
                   linePassword)
            << linePassword << u"rejected"_s << int(LogLevel::error);
        QTest::addRow("known password, url-encoded")
            << u"INFO dial trojan://%1@exit.example:443"_s.arg(
                   QString::fromLatin1(QUrl::toPercentEncoding(linePassword)))
            << QString::fromLatin1(QUrl::toPercentEncoding(linePassword)) << u"exit.example:443"_s << info;
        QTest::addRow("uuid of a vless line")
            << u"WARN [77 0ms] outbound/vless[proxy]: user %1 flow xtls-rprx-vision"_s.arg(lineUuid)
            << lineUuid << u"xtls-rprx-vision"_s << int(LogLevel::warn);
        QTest::addRow("userinfo of a share link")
            << u"DEBUG import hysteria2://s3cr3tUser:hunter2pass@h.example:8443?sni=h.example"_s
            << u"hunter2pass"_s << u"h.example:8443"_s << int(LogLevel::debug);
        QTest::addRow("subscription query token")
            << u"INFO fetch https://sub.example/api/v1/client/subscribe?token=a8F3kQ9zW2&flag=1"_s
            << u"a8F3kQ9zW2"_s << u"flag=1"_s << info;
        QTest::addRow("subscription path token")
            << u"INFO fetch https://sub.example/s/Kp29xQm4Vb7Tz81LwRt5/clash"_s << u"Kp29xQm4Vb7Tz81LwRt5"_s
            << u"sub.example/s/"_s << info;
        QTest::addRow("bearer secret")
            << u"ERROR clash-api: Authorization: Bearer 6bQ7yZ1mN0xE returned 401"_s << u"6bQ7yZ1mN0xE"_s
            << u"returned 401"_s << int(LogLevel::error);
        QTest::addRow("password field of a document")
            << u"FATAL[0000] decode config: {\"type\":\"trojan\",\"password\":\"pl41nText\"}"_s
            << u"pl41nText"_s << u"FATAL"_s << int(LogLevel::error);
        QTest::addRow("no secret, nothing hidden")
            << u"INFO [5 1ms] inbound/mixed[mixed-in]: inbound connection from 127.0.0.1:50312"_s << QString()
            << u"inbound connection from 127.0.0.1:50312"_s << info;
    }
    void coreLineIsMaskedWhenStored()
    {
        QFETCH(QString, line);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        QFETCH(int, level);

        LogRing ring(50);
        ring.setKnownSecrets(u"lines"_s, {linePassword, lineUuid});
        QSignalSpy announced(&ring, &LogRing::entryAdded);
        const QString shown = ring.appendCoreLine(line);

        const QList<LogEntry> stored = ring.entries();
        QCOMPARE(stored.size(), 1);
        const LogEntry& entry = stored.first();
        if (!secret.isEmpty()) {
            QVERIFY2(!entry.text.contains(secret), qPrintable(entry.text));
            QVERIFY2(entry.text.contains(u"***"_s), qPrintable(entry.text));
        }
        QVERIFY2(entry.text.contains(kept), qPrintable(entry.text));
        QCOMPARE(int(entry.level), level);
        QCOMPARE(entry.source, u"core"_s);
        // What goes out to the screen and the command line is the stored, masked entry.
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.first().first().value<LogEntry>().text, entry.text);
        // The whole line handed back for failure messages is masked the same way.
        QVERIFY2(shown.endsWith(entry.text), qPrintable(shown));
        if (!secret.isEmpty())
            QVERIFY2(!shown.contains(secret), qPrintable(shown));
    }

    void clientMessagesEnterTheRingMasked()
    {
        installLogMessageHandler();
        LogRing::global().setKnownSecrets(u"test"_s, {u"sessionSecret42"_s});
        const quint64 before =
            LogRing::global().entries().isEmpty() ? 0 : LogRing::global().entries().last().seq;
        qCWarning(lcLogTest) << "controller answered with sessionSecret42 for" << lineUuid;
        qCDebug(lcLogTest) << "plain debug line";
        QLoggingCategory other("elsewhere.logtest");
        qCWarning(other) << "not ours";
        LogRing::global().setKnownSecrets(u"test"_s, {});

        QList<LogEntry> fresh;
        for (const LogEntry& entry : LogRing::global().entries()) {
            if (entry.seq > before)
                fresh.append(entry);
        }
        QCOMPARE(fresh.size(), 2);
        QCOMPARE(fresh.at(0).level, LogLevel::warn);
        QCOMPARE(fresh.at(0).source, u"logtest"_s);
        QVERIFY(!fresh.at(0).text.contains(u"sessionSecret42"_s));
        QVERIFY(!fresh.at(0).text.contains(lineUuid));
        QCOMPARE(fresh.at(1).level, LogLevel::debug);
    }

    void ringAndModelHoldTheirBound()
    {
        constexpr int bound = 5;
        LogRing ring(bound);
        LogListModel model(ring);
        for (int i = 1; i <= 12; ++i)
            ring.append(LogLevel::info, u"test"_s, u"entry %1"_s.arg(i));
        QCOMPARE(ring.size(), bound);
        const QList<LogEntry> kept = ring.entries();
        QCOMPARE(kept.first().text, u"entry 8"_s);
        QCOMPARE(kept.last().text, u"entry 12"_s);
        QCOMPARE(ring.oldestSeq(), quint64(8));
        // The model learns of entries queued; once it has seen them all it shows the ring's last five.
        QTRY_COMPARE_WITH_TIMEOUT(
            model.data(model.index(model.rowCount() - 1), LogListModel::textRole).toString(), u"entry 12"_s,
            5000);
        QCOMPARE(model.rowCount(), bound);
        QCOMPARE(model.data(model.index(0), LogListModel::textRole).toString(), u"entry 8"_s);
    }

    void modelFiltersSearchesAndPauses()
    {
        LogRing ring(100);
        ring.append(LogLevel::debug, u"tunnel"_s, u"probe sent"_s);
        ring.append(LogLevel::warn, u"core"_s, u"dial tcp timeout"_s);
        ring.append(LogLevel::error, u"core"_s, u"handshake failed"_s);
        LogListModel model(ring);
        QCOMPARE(model.rowCount(), 3);

        model.setMinimumLevel(u"warn"_s);
        QCOMPARE(model.rowCount(), 2);
        model.setSearch(u"HANDSHAKE"_s);
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(model.visibleText().contains(u"error core: handshake failed"_s));
        model.setMinimumLevel(u"nonsense"_s);
        QCOMPARE(model.minimumLevel(), u"warn"_s);
        model.setSearch({});
        model.setMinimumLevel(u"debug"_s);

        model.setPaused(true);
        ring.append(LogLevel::info, u"core"_s, u"arrived while paused"_s);
        QCoreApplication::processEvents();
        QCOMPARE(model.rowCount(), 3);
        model.setPaused(false);
        QCOMPARE(model.rowCount(), 4);
        // The queued announcement of the entry picked up on resume must not add it a second time.
        QCoreApplication::processEvents();
        QCOMPARE(model.rowCount(), 4);
    }
};

QTEST_GUILESS_MAIN(LogRingTest)
#include "log_ring_test.moc"
