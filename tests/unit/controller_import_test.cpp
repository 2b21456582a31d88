// The import command with a text of several links: each becomes its own line in the pasted order, or,
// when one is refused, none is added and the message names that one without its credential.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;

namespace {

QStringList lineNames(const TarnController& c)
{
    QStringList out;
    for (const VpnLine& l : c.lines())
        out << l.name;
    return out;
}

const QString kA = QStringLiteral("trojan://first-secret@a.example:443#A");
const QString kB = QStringLiteral("hy2://second-secret@b.example:8443?obfs=salamander&obfs-password=op#B");
const QString kC = QStringLiteral("anytls://third-secret@c.example:443#C");

} // namespace

class ControllerImportTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + "/tarnvale.json");
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings settings = loaded.settings;
        settings.apiBase = QStringLiteral("http://127.0.0.1:9");
        DeploymentSettings::setCurrent(settings);
    }

    void batch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("newNames");
        const QString list = kA + u'\n' + kB + u'\n' + kC;
        QTest::addRow("one per line") << "\n" + list + "\n"
                                      << "" << QStringList{"A", "B", "C"};
        QTest::addRow("base64 blob") << QString::fromLatin1(list.toUtf8().toBase64()) << ""
                                     << QStringList{"A", "B", "C"};
        QTest::addRow("a given name is numbered")
            << list << "Office" << QStringList{"Office 1", "Office 2", "Office 3"};
    }
    void batch()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QStringList, newNames);
        TarnController c;
        const QStringList before = lineNames(c);
        QSignalSpy changed(&c, &TarnController::changed);
        const std::optional<QString> result = c.importLine(text, name);
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(lineNames(c), newNames + before);
        QCOMPARE(c.lastMessage(), QStringLiteral("已导入 3 条线路"));
        // The second link's secret stays the credential of its own line, nowhere else.
        QCOMPARE(c.lines().at(1).secret, QStringLiteral("second-secret"));
        QCOMPARE(c.lines().at(1).scheme, QStringLiteral("hysteria2"));
        QVERIFY(!c.lines().at(0).name.contains(u"://"));
    }

    void refusedLinkNamesItselfAndAddsNothing()
    {
        TarnController c;
        const QStringList before = lineNames(c);
        QSignalSpy changed(&c, &TarnController::changed);
        const QString bad =
            QStringLiteral("vless://5b8f3c9e-2a41-4d7e-9c0b-7e1f2a3b4c5d@d.example:443?type=kcp#D");
        const QString text = kA + u'\n' + bad + u'\n' + kC + QStringLiteral("\nvmess://eyJpZCI6InNlY3JldCJ9");
        const QString message = c.importLine(text, {}).value_or(QString());
        QCOMPARE(message, QStringLiteral("4 条链接中有 2 条无法导入，未导入任何线路：\n"
                                         "第 2 条（vless://d.example:443）：暂不支持传输方式: kcp\n"
                                         "第 4 条（vmess://）：暂不支持协议: vmess"));
        QVERIFY(!message.contains(QStringLiteral("5b8f3c9e")));
        QCOMPARE(lineNames(c), before);
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(ControllerImportTest)
#include "controller_import_test.moc"
