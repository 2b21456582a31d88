// tarnvale-cli ping against real exit servers: one JSON object a line, the exit codes, bad input.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "exit_fixture.h"

using namespace exitfixture;

// The fixture supplies working lines, lines with a wrong password and a closed port. Tests turn
// these into a lines file or links, run the client through cli() and judge its exit code and
// output: 0 for success, 1 for a measured failure, 2 for input it refuses.
class CliLatencyE2eTest : public QObject
{
    Q_OBJECT

private:
    ExitFixture m_fx;
    // Starts as a copy of the current environment; initTestCase then adds the paths of the
    // fixture, which are not known before it has started.
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();

    struct Run
    {
        // Stays -1 when the client does not start or finish in time, which matches none of the
        // expected codes.
        int code = -1;
        QByteArray out;
        QByteArray err;
    };

    Run cli(const QStringList& args)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(QStringLiteral(TARNVALE_CLI), args);
        Run run;
        // The probe server lives in this process: wait in the event loop, not blocked.
        QSignalSpy finished(&process, &QProcess::finished);
        // The outer limit of 30 seconds is a safeguard against a hang. The tests pass their own,
        // smaller --timeout, so the client is expected to give up first.
        if (!process.waitForStarted(5000) || !finished.wait(30000)) {
            process.kill();
            process.waitForFinished(2000);
            run.err = "did not finish";
            return run;
        }
        run.code = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // The path is returned even if the file could not be opened; the client then finds no file and
    // the calling test fails on its exit code.
    QString writeLines(const QString& name, const QList<QJsonObject>& lines)
    {
        QJsonArray array;
        for (const QJsonObject& line : lines)
            array.append(line);
        const QString path = m_fx.dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(array).toJson());
        return path;
    }

    // The password goes into the link without escaping, so the fixture's secret must hold no
    // character with a meaning in a URL.
    QString goodLink() const
    {
        const QJsonObject line = m_fx.good.value("trojan");
        return QStringLiteral("trojan://%1@127.0.0.1:%2?sni=%3&insecure=1#Live")
            .arg(line.value("secret").toString())
            .arg(line.value("port").toInt())
            .arg(sni);
    }

private slots:
    void initTestCase()
    {
        // The fixture reports trouble as text, and an empty string means that it is up. Its core
        // and dir are read after this point.
        const QString problem = m_fx.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Puts the fixture's core ahead of others on the search path of the client.
        m_env.insert(QStringLiteral("PATH"), QFileInfo(m_fx.core).absolutePath() + QLatin1Char(':') +
                                                 m_env.value(QStringLiteral("PATH")));
        m_env.insert(QStringLiteral("HOME"), m_fx.dir.path());
        m_env.insert(QStringLiteral("TMPDIR"), m_fx.dir.path());
    }

    void ping_data()
    {
        QTest::addColumn<QString>("source"); // "lines:<which>" or "links:<which>"
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("answering"); // the one id with a figure ("" for none, "*" for any one)
        QTest::addRow("file, one answers") << "lines:mixed" << 0 << "good_hy2";
        QTest::addRow("file, none answers") << "lines:dead" << 1 << "";
        // The star is used because the id of a line made from a link is not fixed by this test,
        // unlike good_hy2 in the lines file.
        QTest::addRow("links, one answers") << "links:mixed" << 0 << "*";
    }

    void ping()
    {
        QFETCH(QString, source);
        QFETCH(int, code);
        QFETCH(QString, answering);
        const QJsonObject closed = lineObject("closed", "trojan", m_fx.closedPort, "pw");
        const QJsonObject bad = m_fx.wrongSecret("hysteria2", "bad_hy2");
        QStringList args{"ping", "--timeout", "4000", "--probe", m_fx.probeUrl()};
        // One row is expected for each line given, including those that fail, so a line silently
        // left out is noticed.
        int expectedLines = 0;
        if (source == u"lines:mixed") {
            args << "--lines" << writeLines("mixed.json", {m_fx.good.value("hysteria2"), bad, closed});
            expectedLines = 3;
        } else if (source == u"lines:dead") {
            args << "--lines" << writeLines("dead.json", {bad, closed});
            expectedLines = 2;
        } else {
            args << "--link" << goodLink()
                 << QStringLiteral("trojan://pw@127.0.0.1:%1?sni=%2&insecure=1#Closed")
                        .arg(m_fx.closedPort)
                        .arg(sni);
            expectedLines = 2;
        }
        const Run run = cli(args);
        QVERIFY2(run.code == code, (run.out + run.err).constData());
        // Trimming removes the final newline, which would otherwise produce an empty last row.
        // Empty output still splits into one empty row, which fails the count.
        const QList<QByteArray> rows = run.out.trimmed().split('\n');
        QCOMPARE(rows.size(), expectedLines);
        QStringList withFigure;
        for (const QByteArray& row : rows) {
            QJsonParseError error;
            const QJsonObject object = QJsonDocument::fromJson(row, &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError && object.contains("id"), row.constData());
            if (object.contains("ms")) {
                withFigure.append(object.value("id").toString());
                // QJsonObject returns its keys sorted, so the expected list is in alphabetical
                // order and not in the order of printing. Comparing the whole list also rejects
                // extra fields, so a row cannot hold both a figure and an error.
                QCOMPARE(object.keys(), (QStringList{"id", "ms"}));
                QVERIFY(object.value("ms").toInt() > 0);
            } else {
                QCOMPARE(object.keys(), (QStringList{"error", "id", "kind"}));
                QVERIFY(!object.value("error").toString().isEmpty());
            }
        }
        // An empty expectation means no row may have a figure, the star means exactly one, and a
        // name means that id alone.
        if (answering.isEmpty())
            QCOMPARE(withFigure, QStringList());
        else if (answering == u"*")
            QCOMPARE(withFigure.size(), 1);
        else
            QCOMPARE(withFigure, QStringList{answering});
        // Results may be copied elsewhere, so passwords must not appear in them, whether the line
        // answered or not.
        QVERIFY(!run.out.contains("fx-trojan-pw") && !run.out.contains("fx-hy2-pw") &&
                !run.out.contains("not-the-password"));
    }

    void pingBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("nothing to measure") << QStringList{"ping"};
        QTest::addRow("both sources") << QStringList{"ping", "--lines", "x.json", "--link", "trojan://a@b:1"};
        QTest::addRow("missing file") << QStringList{"ping", "--lines", "/nonexistent/lines.json"};
        QTest::addRow("not a link") << QStringList{"ping", "--link", "hello"};
        QTest::addRow("zero timeout") << QStringList{"ping", "--timeout", "0", "--link", "trojan://a@b:1"};
        QTest::addRow("unknown option") << QStringList{"ping", "--fast"};
    }

    // Code 2 keeps a wrong call apart from code 1, where the measurement ran and nothing answered.
    // Standard output must be empty, so a script reading rows never meets the error text there.
    void pingBadInput()
    {
        QFETCH(QStringList, args);
        const Run run = cli(args);
        QCOMPARE(run.code, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains("ping:"));
    }

    void doctor_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("json");
        QTest::addColumn<int>("code");
        // The number of steps reported, which shows where the diagnosis stops: 7 when healthy, 5
        // with a wrong password and 3 with a closed port.
        QTest::addColumn<int>("steps");
        QTest::addRow("healthy link, text") << "good-link" << false << 0 << 7;
        QTest::addRow("healthy line by id, json") << "good-line" << true << 0 << 7;
        QTest::addRow("wrong password by id, json") << "bad-line" << true << 1 << 5;
        QTest::addRow("closed port link, text") << "closed-link" << false << 1 << 3;
    }

    void doctor()
    {
        QFETCH(QString, which);
        QFETCH(bool, json);
        QFETCH(int, code);
        QFETCH(int, steps);
        // The file holds the good and the bad line in each case, so the two id cases also show
        // that --line selects the right one.
        const QString file = writeLines(
            "doctor.json", {m_fx.good.value("hysteria2"), m_fx.wrongSecret("hysteria2", "bad_hy2")});
        QStringList args{"doctor", "--timeout", "4000", "--probe", m_fx.probeUrl()};
        if (json)
            args << "--json";
        if (which == u"good-link")
            args << "--link" << goodLink();
        else if (which == u"closed-link")
            args << "--link"
                 << QStringLiteral("trojan://fx-closed-pw@127.0.0.1:%1?sni=%2&insecure=1#Closed")
                        .arg(m_fx.closedPort)
                        .arg(sni);
        else
            args << "--lines" << file << "--line" << (which == u"good-line" ? "good_hy2" : "bad_hy2");
        const Run run = cli(args);
        QVERIFY2(run.code == code, (run.out + run.err).constData());
        const QList<QByteArray> rows = run.out.trimmed().split('\n');
        if (json) {
            QCOMPARE(rows.size(), steps);
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const QJsonObject object = QJsonDocument::fromJson(rows.at(i)).object();
                // Steps are numbered from 1, so the row at index 0 must carry step 1.
                QCOMPARE(object.value("step").toInt(), int(i) + 1);
                QCOMPARE(object.keys(),
                         (QStringList{"advice", "evidence", "ms", "name", "status", "step", "title"}));
                // Only the last row may fail, because the diagnosis ends at the first failure. For
                // the wrong password, rows 1 to 4 pass and row 5 fails; with exit code 0 the last
                // row passes too.
                const bool last = i == rows.size() - 1;
                QCOMPARE(object.value("status").toString(), last && code != 0 ? u"fail"_qs : u"pass"_qs);
            }
        } else {
            const QByteArray text = run.out;
            // The first step heading opens the output with no newline before it, hence the added
            // 1: seven steps contain "\n[" six times. Other text lines must not begin with a
            // bracket, or they would be counted as steps.
            QCOMPARE(int(text.count("\n[")) + 1, steps);
            // The failure mark must be present exactly when the exit code is not 0.
            QCOMPARE(text.contains("[失败]"), code != 0);
            if (code != 0)
                QVERIFY(text.contains("建议："));
        }
        // Both streams are searched, since diagnostic evidence could leak a password through
        // either. On failure the message names the string that was found.
        for (const char* secret : {"fx-trojan-pw", "fx-hy2-pw", "fx-closed-pw", "not-the-password"})
            QVERIFY2(!run.out.contains(secret) && !run.err.contains(secret), secret);
    }

    void doctorBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("nothing") << QStringList{"doctor"};
        QTest::addRow("both") << QStringList{"doctor", "--link", "trojan://a@b:1", "--line", "x"};
        QTest::addRow("unknown line") << QStringList{"doctor", "--line", "no-such-line"};
        QTest::addRow("stray argument") << QStringList{"doctor", "--line", "x", "extra"};
    }

    // Standard output is not checked here; the error must name the subcommand and the exit code
    // must be 2.
    void doctorBadInput()
    {
        QFETCH(QStringList, args);
        const Run run = cli(args);
        QCOMPARE(run.code, 2);
        QVERIFY(run.err.contains("doctor:"));
    }
};

QTEST_GUILESS_MAIN(CliLatencyE2eTest)
#include "cli_latency_e2e_test.moc"
