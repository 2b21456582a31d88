// How the core's words for a failed connection are sorted: the messages are those the core logs.

#include <QTest>

#include "core/latency_tester.h"

using namespace tarnvale;

Q_DECLARE_METATYPE(tarnvale::LatencyFailure)

class LatencyClassifyTest : public QObject
{
    Q_OBJECT

private slots:
    void classify_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<LatencyFailure>("kind");
        QTest::addRow("hysteria2 wrong password")
            << "authentication failed, status code: 404" << LatencyFailure::auth;
        QTest::addRow("tcp port closed")
            << "dial tcp 127.0.0.1:41009: connect: connection refused" << LatencyFailure::refused;
        QTest::addRow("udp port closed")
            << "write udp 127.0.0.1:33297->127.0.0.1:41009: write: connection refused"
            << LatencyFailure::refused;
        QTest::addRow("untrusted certificate")
            << "tls: failed to verify certificate: x509: certificate signed by unknown authority"
            << LatencyFailure::tls;
        QTest::addRow("quic alpn mismatch")
            << "CRYPTO_ERROR 0x178 (remote): tls: no application protocol" << LatencyFailure::tls;
        QTest::addRow("name not found")
            << "lookup nonexistent.invalid: (exchange4: NXDOMAIN | exchange6: NXDOMAIN)"
            << LatencyFailure::unresolved;
        QTest::addRow("dial timeout") << "dial tcp 10.1.2.3:443: i/o timeout" << LatencyFailure::timeout;
        QTest::addRow("quic idle") << "timeout: no recent network activity" << LatencyFailure::timeout;
        QTest::addRow("session cut") << "read tcp 127.0.0.1:1->127.0.0.1:2: read: connection reset by peer"
                                     << LatencyFailure::closed;
        QTest::addRow("nothing said") << "" << LatencyFailure::none;
        QTest::addRow("unknown words") << "something odd happened" << LatencyFailure::none;
    }

    void classify()
    {
        QFETCH(QString, message);
        QFETCH(LatencyFailure, kind);
        QCOMPARE(LatencyTester::classifyCoreError(message), kind);
        // Every kind a line can fail with has a text for the user and a name for machines.
        if (kind != LatencyFailure::none) {
            QVERIFY(!LatencyTester::latencyFailureText(kind).isEmpty());
            QVERIFY(LatencyTester::latencyFailureName(kind) != u"none");
        }
    }

    void batchPairsInboundsWithOutbounds()
    {
        VpnLine a;
        a.id = QStringLiteral("a");
        a.scheme = QStringLiteral("trojan");
        a.host = QStringLiteral("127.0.0.1");
        a.port = 443;
        a.secret = QStringLiteral("pw");
        VpnLine b = a;
        b.id = QStringLiteral("b");
        b.scheme = QStringLiteral("hysteria2");
        const ordered_json document =
            ordered_json::parse(LatencyTester::batchConfig({a, b}, {20001, 20002}).toStdString());
        QCOMPARE(document["inbounds"].size(), std::size_t(2));
        QCOMPARE(document["outbounds"].size(), std::size_t(2));
        for (int i = 0; i < 2; ++i) {
            const auto& in = document["inbounds"][i];
            QCOMPARE(in["listen"].get<std::string>(), std::string("127.0.0.1"));
            QCOMPARE(in["listen_port"].get<int>(), 20001 + i);
            const auto& rule = document["route"]["rules"][i];
            QVERIFY(rule["inbound"][0] == in["tag"]);
            QVERIFY(rule["outbound"] == document["outbounds"][i]["tag"]);
        }
        QCOMPARE(document["outbounds"][1]["type"].get<std::string>(), std::string("hysteria2"));
        // No DNS section: server names go to the system's resolver, as a connect would.
        QVERIFY(!document.contains("dns"));
    }
};

QTEST_GUILESS_MAIN(LatencyClassifyTest)
#include "latency_classify_test.moc"
