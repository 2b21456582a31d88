// Every honoured share-link shape through tarnvale-cli: `config` writes what the real core accepts
// (`sing-box check`), and `parse-link` refuses the others with exit code 2 and the message on standard
// error, nothing on standard output.

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "../unit/link_shapes.h"

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    Run result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        result.err = "did not finish: " + process.errorString().toUtf8();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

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
        const Run config = run(QStringLiteral(TARN_CLI), {QStringLiteral("config"), link});
        QVERIFY2(config.exitCode == 0, config.err.constData());
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(config.out);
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
        QCOMPARE(QString::fromUtf8(parsed.err), message + u'\n');
        QCOMPARE(parsed.out, QByteArray());
    }
};

QTEST_GUILESS_MAIN(LinkShapesCoreTest)
#include "link_shapes_core_test.moc"
