// The English translation: lupdate run over the sources finds no text that lacks its translation, the
// embedded translation is the one the app loads, and the language follows the system unless set.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/interface_language.h"

using namespace Qt::StringLiterals;
using namespace tarnvale;

class TranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void lupdateFindsNothingUnfinished()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ts = dir.filePath(u"tarnvale_en.ts"_s);
        QVERIFY(QFile::copy(QStringLiteral(SOURCE_DIR "/translations/tarnvale_en.ts"), ts));
        QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);

        // The same scan as the one the shipped file was made with: every C++ and QML source.
        QProcess lupdate;
        lupdate.setWorkingDirectory(QStringLiteral(SOURCE_DIR));
        lupdate.start(QStringLiteral(TARN_LUPDATE),
                      {u"-locations"_s, u"none"_s, u"-no-obsolete"_s, u"-source-language"_s, u"zh_CN"_s,
                       u"-target-language"_s, u"en"_s, u"src"_s, u"cli"_s, u"-ts"_s, ts});
        QVERIFY2(lupdate.waitForFinished(60000), "lupdate did not finish");
        const QString report =
            QString::fromUtf8(lupdate.readAllStandardOutput() + lupdate.readAllStandardError());
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, qPrintable(report));

        QFile file(ts);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.count("<message>") > 0, qPrintable(report));
        QVERIFY2(!text.contains("type=\"unfinished\""),
                 qPrintable(u"texts without an English translation (run lupdate and translate them):\n"_s +
                            report));
    }

    void theEmbeddedTranslationLoads()
    {
        QVERIFY(installUiTranslation(u"en"_s));
        QCOMPARE(QCoreApplication::translate("LogScreen", "日志"), u"Log"_s);
        QCOMPARE(QCoreApplication::translate("Autostart", "无法删除开机启动项：%1").arg(u"x"_s),
                 u"Could not remove the autostart entry: x"_s);
        QVERIFY(installUiTranslation(u"zh"_s));
        QCOMPARE(QCoreApplication::translate("LogScreen", "日志"), u"日志"_s);
    }

    void languageFollowsTheSystemUnlessSet_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("shown");
        QTest::addRow("Chinese system") << u"system"_s << u"zh_CN"_s << u"zh"_s;
        QTest::addRow("Taiwanese system") << u"system"_s << u"zh_TW"_s << u"zh"_s;
        QTest::addRow("German system gets English") << u"system"_s << u"de_DE"_s << u"en"_s;
        QTest::addRow("English chosen on a Chinese system") << u"en"_s << u"zh_CN"_s << u"en"_s;
        QTest::addRow("Chinese chosen on an English system") << u"zh"_s << u"en_US"_s << u"zh"_s;
        QTest::addRow("unknown setting follows the system") << u"fr"_s << u"en_GB"_s << u"en"_s;
        QTest::addRow("C locale gets English") << u"system"_s << u"C"_s << u"en"_s;
    }
    void languageFollowsTheSystemUnlessSet()
    {
        QFETCH(QString, setting);
        QFETCH(QString, system);
        QFETCH(QString, shown);
        QCOMPARE(resolveUiLanguage(setting, QLocale(system)), shown);
    }

    void messageLanguagesComeFirst()
    {
        // Run with LANGUAGE=zh_CN while LANG names no Chinese: the message language decides.
        if (qgetenv("LANGUAGE") != "zh_CN" || qgetenv("LANG").startsWith("zh") ||
            qgetenv("LC_ALL").startsWith("zh"))
            QSKIP("needs LANGUAGE=zh_CN without a Chinese LANG");
        QCOMPARE(resolveUiLanguage(u"system"_s), u"zh"_s);
    }
};

QTEST_GUILESS_MAIN(TranslationsTest)
#include "translations_test.moc"
