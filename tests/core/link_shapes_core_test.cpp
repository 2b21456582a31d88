// Every honoured share-link shape through tarnvale-cli: `config` writes what the real core accepts
// (`sing-box check`), and `parse-link` refuses the others with exit code 2 and the message on standard
// error, nothing on standard output. Mutated variants that the import still accepts pass the check too.

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "../unit/link_shapes.h"
#include "core/protocol_engine.h"

using namespace tarnvale;

namespace {

// The exit code starts at -1, a value that no expectation here uses, so a program that never ran,
// hung or crashed cannot pass for one that returned 0 or 2.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and hands back both output streams separately. It blocks the calling
// thread, which works here because the children need no answer from the test process.
Run run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    Run result;
    // The two waits run in turn: up to 10 seconds to start, then up to 30 to finish. On failure
    // the child is killed and waited for, so it is not still running when the QProcess is
    // destroyed, and the reason goes into err, which callers print.
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        result.err = "did not finish: " + process.errorString().toUtf8();
        return result;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1
    // as well.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

// Both table-driven tests take their rows from link_shapes and start tarnvale-cli as a child
// process. The variants test calls ProtocolEngine directly instead and starts one core process for
// the whole batch, which keeps hundreds of links affordable.
class LinkShapesCoreTest : public QObject
{
    Q_OBJECT

private:
    QString m_core;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        m_core = QStringLiteral(TARN_SING_BOX);
        // A missing core fails the run instead of skipping it. Qt Test runs no test functions
        // after a failed initTestCase, so the tests below can rely on m_core and m_dir.
        if (!QFileInfo(m_core).isExecutable())
            QFAIL(qPrintable(
                QStringLiteral("the real core is missing at %1 (scripts/setup builds it)").arg(m_core)));
        QVERIFY(m_dir.isValid());
    }

    void configPassesCheck_data()
    {
        QTest::addColumn<QString>("link");
        for (const link_shapes::Honoured& shape : link_shapes::honoured())
            QTest::addRow("%s", shape.name) << shape.link;
    }
    void configPassesCheck()
    {
        QFETCH(QString, link);
        // The link travels as one argument with no shell in between, so its ?, & and # reach the
        // program unchanged.
        const Run config = run(QStringLiteral(TARN_CLI), {QStringLiteral("config"), link});
        QVERIFY2(config.exitCode == 0, config.err.constData());
        // The row name becomes the file name, so each shape keeps its own config. A name added to
        // the table must therefore be usable as a file name.
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(config.out);
        // Closing flushes the buffered bytes; the core would otherwise read a short or empty file.
        file.close();
        const Run check = run(m_core, {QStringLiteral("check"), QStringLiteral("-c"), path});
        QVERIFY2(check.exitCode == 0, check.err.constData());
    }

    void parseLinkRefuses_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("message");
        for (const link_shapes::Refused& shape : link_shapes::refused())
            QTest::addRow("%s", shape.name) << shape.link << shape.message;
    }
    void parseLinkRefuses()
    {
        QFETCH(QString, link);
        QFETCH(QString, message);
        const Run parsed = run(QStringLiteral(TARN_CLI), {QStringLiteral("parse-link"), link});
        QCOMPARE(parsed.exitCode, 2);
        // The comparison is exact: the message, one newline and nothing else, so extra log output
        // on standard error fails the row.
        QCOMPARE(QString::fromUtf8(parsed.err), message + u'\n');
        QCOMPARE(parsed.out, QByteArray());
    }

    // Whatever the import accepts, the core must accept: shapes with parameters changed, dropped or
    // repeated, all checked as outbounds of one document.
    void acceptedVariantsPassCheck()
    {
        // The list mixes values that suit some parameters and not others, including an empty one.
        // The percent-encoded entry stands for /p?ed=9, escaped so that it remains a single value
        // inside the link.
        const QStringList values{"",
                                 "0",
                                 "1",
                                 "none",
                                 "tls",
                                 "reality",
                                 "ws",
                                 "grpc",
                                 "quic",
                                 "http",
                                 "h2",
                                 "httpupgrade",
                                 "tcp",
                                 "BBR",
                                 "cubic",
                                 "QUIC",
                                 "chrome",
                                 "/",
                                 "%2Fp%3Fed%3D9",
                                 "xtls-rprx-vision",
                                 "salamander",
                                 "h3,h2",
                                 "ab",
                                 "x"};
        QList<link_shapes::Honoured> shapes = link_shapes::honoured();
        // The fixed seed yields the same picks on each run, so a failure can be repeated. Adding
        // or reordering shapes or values changes which variants are built.
        QRandomGenerator rng(0x11a5u);
        // Group 1 is the separator, 2 the name and 3 the value, which ends before & or #. In
        // "?sni=a&type=ws#N" the matches are (?, sni, a) and (&, type, ws).
        static const QRegularExpression pair(QStringLiteral("([?&])([A-Za-z_-]+)=([^&#]*)"));
        ordered_json outbounds = ordered_json::array();
        QStringList links;
        // The loop stops at 400 accepted links or 3000 attempts, whichever comes first, since
        // refused variants add nothing.
        for (int i = 0; i < 3000 && links.size() < 400; ++i) {
            QString link = shapes.at(rng.bounded(int(shapes.size()))).link;
            QList<QRegularExpressionMatch> pairs;
            for (auto it = pair.globalMatch(link); it.hasNext();)
                pairs << it.next();
            // The captured offsets describe the unedited link, so a link gets one edit at most.
            // One without parameters goes through unchanged.
            if (!pairs.isEmpty()) {
                const QRegularExpressionMatch chosen = pairs.at(rng.bounded(int(pairs.size())));
                const QString value = values.at(rng.bounded(int(values.size())));
                switch (rng.bounded(3)) {
                case 0: // another value
                    link.replace(chosen.capturedStart(3), chosen.capturedLength(3), value);
                    break;
                case 1: // dropped
                    link.remove(chosen.capturedStart(2) - 1, chosen.capturedLength(0));
                    link.replace(QStringLiteral("&&"), QStringLiteral("&"));
                    break;
                default: // a parameter of another shape
                    // The inserted pair is picked from this link's own matches, so a parameter
                    // occurs twice. With &b=2 chosen and ?a=1 picked, "?a=1&b=2" becomes
                    // "?a=1&a=1&b=2"; turning ? into & keeps the query well formed there.
                    link.insert(chosen.capturedStart(0),
                                pairs.at(rng.bounded(int(pairs.size()))).captured(0).replace(u'?', u'&'));
                    break;
                }
            }
            try {
                // Both calls can throw before either list grows, so outbounds[i], the tag "v" plus
                // i and links[i] describe the same variant. The lookup of a failing link depends
                // on that.
                const VpnLine line = ProtocolEngine::parseInput(link, {});
                outbounds.push_back(
                    ProtocolEngine::toSingBoxOutbound(line, QStringLiteral("v%1").arg(links.size())));
                links << link;
            } catch (const FormatError&) {
            }
        }
        // Without this floor the test would pass with next to nothing checked if the import began
        // to refuse nearly all variants.
        QVERIFY2(links.size() > 100, qPrintable(QString::number(links.size())));
        // Appended last, so it does not shift the indexes of the variants.
        outbounds.push_back({{"type", "direct"}, {"tag", "direct"}});
        const QString path = m_dir.filePath(QStringLiteral("variants.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(ordered_json{{"outbounds", outbounds}}.dump(2)));
        file.close();
        const Run check = run(m_core, {QStringLiteral("check"), QStringLiteral("-c"), path});
        // An error that mentions outbound[17] leads to links[17], which is added to the failure
        // text. QList::value returns an empty string for an index out of range, such as that of
        // the direct outbound.
        static const QRegularExpression index(QStringLiteral("outbound\\[(\\d+)\\]"));
        const QRegularExpressionMatch failed = index.match(QString::fromUtf8(check.err));
        QVERIFY2(check.exitCode == 0,
                 (check.err + (failed.hasMatch() ? links.value(failed.captured(1).toInt()).toUtf8() : ""))
                     .constData());
    }
};

QTEST_GUILESS_MAIN(LinkShapesCoreTest)
#include "link_shapes_core_test.moc"
