// The connection doctor against real exit servers run by the real core: a healthy line of each protocol
// passes every step, and each kind of fault stops at its own step, within the bounds, with a report that
// never holds the credential.

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QTest>

#include "../integration/sync_wait.h"
#include "core/doctor_connection.h"
#include "exit_fixture.h"

using namespace tarnvale;
using namespace exitfixture;

namespace {

// The doctor gets both bounds through options(), and run() adds them to the slack for one limit on
// a step's reported time: 2000 + 5000 + 4000 = 11000 ms.
constexpr int stepBoundMs = 2000;
constexpr int probeBoundMs = 5000;
// A step's own work beyond its bound: the core's check and start for steps 4 and 5, on a loaded machine.
constexpr int slackMs = 4000;

} // namespace

Q_DECLARE_METATYPE(QJsonObject)

class DoctorE2eTest : public QObject
{
    Q_OBJECT

private:
    ExitFixture m_fx;
    // Set once in initTestCase(), which Qt Test runs before run_data(), so the rows can use it.
    QString m_pin;

    // Call only after the fixture has started: probeUrl() reads the port from the web server that
    // start() creates.
    DoctorOptions options() const
    {
        DoctorOptions o;
        o.corePath = m_fx.core;
        o.probeUrl = m_fx.probeUrl();
        o.stepTimeoutMs = stepBoundMs;
        o.probeTimeoutMs = probeBoundMs;
        o.localPort = 0;
        o.systemProxyBackend = QStringLiteral("none");
        return o;
    }

    // Takes the line by value, so the fixture's good line stays as it is for later rows. A key in
    // extra replaces the same key and the others stay: {"insecure": false} turns the fixture's
    // true to false and keeps sni.
    QJsonObject withParams(QJsonObject line, const QJsonObject& extra) const
    {
        QJsonObject params = line.value("params").toObject();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            params.insert(it.key(), it.value());
        // toObject() gave a copy, so the changed params must be put back into the line.
        line.insert("params", params);
        return line;
    }

private slots:
    void initTestCase()
    {
        const QString problem = m_fx.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Must come after start(), as the folder is the one handed to the exit server as --dir.
        // fromPath() gives an empty list when no certificate is there, so the count is checked
        // before first() is used.
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromPath(m_fx.dir.filePath(QStringLiteral("server/cert.pem")));
        QCOMPARE(certificates.size(), 1);
        // Written with colons and in capitals, as pins are often copied.
        const QByteArray digest =
            certificates.first().digest(QCryptographicHash::Sha256).toHex(':').toUpper();
        // 32 digest bytes become 64 hex digits and 31 colons, 95 characters in all.
        m_pin = QString::fromLatin1(digest);
    }

    void run_data()
    {
        QTest::addColumn<QJsonObject>("line"); // empty: use "link"
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("failsAt");    // 0: every step passes
        QTest::addColumn<QString>("advice"); // a part of the failing step's advice

        QTest::addRow("healthy trojan") << m_fx.good.value("trojan") << QString() << 0 << QString();
        QTest::addRow("healthy hysteria2") << m_fx.good.value("hysteria2") << QString() << 0 << QString();
        QTest::addRow("healthy tuic") << m_fx.good.value("tuic") << QString() << 0 << QString();
        QTest::addRow("pinned certificate matches")
            << withParams(m_fx.good.value("trojan"), {{"pinSHA256", m_pin}}) << QString() << 0 << QString();
        // The empty object makes run() pass the text as a link; with no line there is no secret to
        // look for in the report.
        QTest::addRow("not a link") << QJsonObject() << QStringLiteral("trojan://") << 1
                                    << QStringLiteral("链接");
        // The .invalid domain is reserved and never resolves, so the port number does not matter
        // here.
        QTest::addRow("name does not resolve")
            << lineObject("nx", "trojan", 443, "fx-nx-pw", QStringLiteral("no-such-host.invalid"))
            << QString() << 2 << QStringLiteral("域名无法解析");
        QTest::addRow("closed tcp port") << lineObject("closed", "trojan", m_fx.closedPort, "fx-closed-pw")
                                         << QString() << 3 << QStringLiteral("端口不可达");
        QTest::addRow("closed udp port")
            << lineObject("closed_udp", "hysteria2", freeUdpPort(), "fx-closed-pw") << QString() << 3
            << QStringLiteral("端口不可达");
        // The fixture's socket is bound but never read, so packets vanish without a refusal. That
        // separates this row from the closed UDP port, where nothing is bound.
        QTest::addRow("udp black hole")
            << lineObject("hole", "tuic", m_fx.blackHole.localPort(), tuicUuid + ":fx-hole-pw") << QString()
            << 3 << QStringLiteral("UDP");
        // Built by hand because lineObject() would label any scheme but trojan and tuic as
        // Hysteria2. The object and the profile's remote line name the same closed port.
        QTest::addRow("openvpn over tcp, closed port")
            << QJsonObject{{"id", "ovpn"},
                           {"scheme", "openvpn"},
                           {"protocol", "OpenVPN"},
                           {"host", "127.0.0.1"},
                           {"port", m_fx.closedPort},
                           {"ovpnContent",
                            QStringLiteral("client\nproto tcp\nremote 127.0.0.1 %1\n").arg(m_fx.closedPort)}}
            << QString() << 3 << QStringLiteral("端口不可达");
        // Differs from the matching row only in the pin, so step 4 must fail on the pin although
        // insecure is still true.
        QTest::addRow("another certificate under the pin")
            << withParams(m_fx.good.value("trojan"), {{"pinSHA256", QString(64, u'0')}}) << QString() << 4
            << QStringLiteral("指纹不匹配");
        // lineObject() sets insecure to true because the server's certificate is self-signed; with
        // that turned off, the same server must fail at step 4.
        QTest::addRow("untrusted certificate, not allowed")
            << withParams(m_fx.good.value("trojan"), {{"insecure", false}}) << QString() << 4
            << QStringLiteral("不受信任");
        // wrongSecret() keeps the host, port and params of a good line, so steps 1 to 4 have
        // nothing to fail on. For TUIC the UUID stays right and only the password is wrong.
        QTest::addRow("wrong trojan password")
            << m_fx.wrongSecret("trojan", "bad_trojan") << QString() << 5 << QStringLiteral("密码或 UUID");
        QTest::addRow("wrong hysteria2 password")
            << m_fx.wrongSecret("hysteria2", "bad_hy2") << QString() << 5 << QStringLiteral("认证被拒绝");
        QTest::addRow("wrong tuic password")
            << m_fx.wrongSecret("tuic", "bad_tuic") << QString() << 5 << QStringLiteral("密码或 UUID");
    }

    void run()
    {
        QFETCH(QJsonObject, line);
        QFETCH(QString, link);
        QFETCH(int, failsAt);
        QFETCH(QString, advice);

        DoctorInput input;
        QString secret;
        // Just one of the two inputs is filled: the raw link when the row has no line, otherwise
        // the parsed line.
        if (line.isEmpty()) {
            input.linkText = link;
        } else {
            input.line = toLine(line);
            secret = input.line->secret;
        }
        QList<int> streamed;
        const QList<DoctorStep> steps = syncWait(ConnectionDoctor::run(
            input, options(), [&streamed](const DoctorStep& step) { streamed.append(step.number); }));

        // Built before the checks, as it is both their failure message and the text searched for
        // the credential.
        QString report;
        for (const DoctorStep& step : steps)
            report += QStringLiteral("%1 %2 %3: %4 / %5\n")
                          .arg(step.number)
                          .arg(DoctorStep::statusName(step.status), step.title, step.evidence, step.advice);
        // A fault ends the list at its own step: failsAt 3 gives three steps, while a healthy line
        // gives all 7.
        QCOMPARE(steps.size(), failsAt == 0 ? 7 : failsAt);
        QCOMPARE(streamed.size(), steps.size());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const DoctorStep& step = steps.at(i);
            QCOMPARE(step.number, int(i) + 1);
            QVERIFY2(!step.evidence.isEmpty(), qPrintable(report));
            // Step numbers start at 1, so failsAt 0 matches none and no step may fail. In a faulty
            // row the earlier steps must have some status other than fail.
            const bool failing = step.number == failsAt;
            QVERIFY2((step.status == DoctorStatus::fail) == failing, qPrintable(report));
            QVERIFY2(step.ms <= stepBoundMs + probeBoundMs + slackMs, qPrintable(report));
        }
        QCOMPARE(ConnectionDoctor::passed(steps), failsAt == 0);
        // The size check above makes the last step the failing one.
        if (failsAt != 0)
            QVERIFY2(steps.last().advice.contains(advice), qPrintable(report));
        // contains() is true for an empty string, so a row without a secret must skip this.
        if (!secret.isEmpty()) {
            QVERIFY2(!report.contains(secret), qPrintable(report));
            // A TUIC secret is UUID:password, and a search for the whole would miss the password
            // alone. section() takes what follows the first colon, "fx-tuic-pw" for the good line.
            if (line.value("scheme").toString() == u"tuic")
                QVERIFY2(!report.contains(secret.section(u':', 1)), qPrintable(report));
        }
    }
};

QTEST_GUILESS_MAIN(DoctorE2eTest)
#include "doctor_e2e_test.moc"
