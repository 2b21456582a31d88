// The English translation: lupdate run over the sources finds no text that lacks its translation, the
// embedded translation is the one the app loads, texts made by the C++ code come out in English with it
// and in Chinese without it, and the language follows the system unless set.

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/doctor_connection.h"
#include "core/engine_errors.h"
#include "core/interface_language.h"
#include "core/protocol_engine.h"
#include "services/controller/tarn_controller.h"
#include "services/updater/update_guard.h"
#include "settings/deployment_settings.h"

using namespace Qt::StringLiterals;
using namespace tarnvale;

namespace {

// Two links the import accepts, with different schemes and servers, so joining them gives a
// message that counts 2 lines.
const QString kGoodLink = u"trojan://first-secret@a.example:443#A"_s;
const QString kOtherGoodLink = u"anytls://second-secret@b.example:443#B"_s;
// The parser refuses this one by its scheme. The expected texts quote only the word vmess from it.
const QString kOtherProtocol = u"vmess://eyJhZGQiOiJ4In0="_s;

// Where a text comes from: each one calls the real code that makes it, in the language installed now.
enum class Source {
    linkError,
    doctorTitle,
    doctorEvidence,
    doctorAdvice,
    updaterRefusal,
    controllerLastMessage,
    controllerImportRefusal,
};

// Builds the text afresh on each call, so it comes out in the language installed at that moment; a
// caller installs the language first and calls again after a change. The bracketed results such as
// "(no error)" mean that the path gave no message. They match no expected text, so the row fails
// with a readable value.
QString produce(Source source)
{
    switch (source) {
    case Source::linkError:
        // parseInput reports an unsupported scheme by throwing, so the text is taken from the
        // exception. Any type other than FormatError leaves the function.
        try {
            ProtocolEngine::parseInput(kOtherProtocol, {});
        } catch (const FormatError& e) {
            return e.message();
        }
        return u"(no error)"_s;
    case Source::doctorTitle:
    case Source::doctorEvidence:
    case Source::doctorAdvice: {
        // waitFor runs an event loop until the doctor's task is done, so the steps are complete
        // here. The three doctor sources share this run and differ only in the field taken from
        // the last step.
        const QList<DoctorStep> steps = QCoro::waitFor(
            ConnectionDoctor::run(DoctorInput{u"not a link"_s, std::nullopt}, DoctorOptions{}));
        if (steps.isEmpty())
            return u"(no step)"_s;
        const DoctorStep& last = steps.last();
        return source == Source::doctorTitle      ? last.title
               : source == Source::doctorEvidence ? last.evidence
                                                  : last.advice;
    }
    case Source::updaterRefusal:
        // Plain http to a host that is not loopback, which makes the guard answer with its HTTPS
        // refusal.
        return UpdateGuard::addressRefusal(u"http://updates.example/latest.json"_s);
    case Source::controllerLastMessage: {
        TarnController controller;
        // A refusal is returned in place of the last message, so a failed import shows its reason
        // in the comparison.
        if (const auto refused = controller.importLine(kGoodLink + u'\n' + kOtherGoodLink, {}))
            return *refused;
        return controller.lastMessage();
    }
    case Source::controllerImportRefusal: {
        TarnController controller;
        // One good link beside a refused one: the import takes both or none. If it went through,
        // value_or would give "(imported)" and the row would fail.
        return controller.importLine(kGoodLink + u'\n' + kOtherProtocol, {}).value_or(u"(imported)"_s);
    }
    }
    // Each case above returns, so only a value outside the enum gets here. With no default label,
    // a compiler can warn when a new Source has no case.
    return {};
}

} // namespace

// Lets Source travel in a QVariant, which the source column and its QFETCH need. It stands outside
// the unnamed namespace because the macro specializes a Qt template.
Q_DECLARE_METATYPE(Source)

class TranslationsTest : public QObject
{
    Q_OBJECT

private:
    // A member and not a local of initTestCase, because the folder is deleted together with this
    // object and has to last for the whole run.
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // The controller reads and writes its user data under HOME and talks to no backend.
        QVERIFY(m_home.isValid());
        // Set before the first controller is made, so that paths worked out from HOME lead into
        // the temporary folder.
        qputenv("HOME", m_home.path().toUtf8());
        // The settings file is looked for beside the test program, so the build has to put it
        // there. If initTestCase fails, Qt Test runs none of the tests.
        const auto loaded =
            DeploymentSettings::loadFile(QCoreApplication::applicationDirPath() + u"/tarnvale.json"_s);
        QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
        DeploymentSettings settings = loaded.settings;
        // Changed on the copy before setCurrent publishes it, so readers of the current settings
        // find this loopback address and not the one from the file.
        settings.apiBase = u"http://127.0.0.1:9"_s;
        DeploymentSettings::setCurrent(settings);
    }

    // Qt Test calls this after each test and each data row, failed ones included, so a test that
    // stopped in English does not hand that language to the next.
    void cleanup() { installUiTranslation(u"zh"_s); }

    void lupdateFindsNothingUnfinished()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // lupdate rewrites the file it is given, so it gets a copy and the source tree stays as it
        // is.
        const QString ts = dir.filePath(u"tarnvale_en.ts"_s);
        QVERIFY(QFile::copy(QStringLiteral(SOURCE_DIR "/translations/tarnvale_en.ts"), ts));
        // QFile::copy takes over the permissions of the original, which may be read-only, and
        // lupdate has to write the copy.
        QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);

        // The same scan as the one the shipped file was made with: every C++ and QML source.
        QProcess lupdate;
        // The folders src and cli are given as relative paths, so they need the source root as the
        // working folder.
        lupdate.setWorkingDirectory(QStringLiteral(SOURCE_DIR));
        // With -no-obsolete, entries whose text has left the sources are dropped, so an old
        // untranslated entry cannot fail the test.
        lupdate.start(QStringLiteral(TARN_LUPDATE),
                      {u"-locations"_s, u"none"_s, u"-no-obsolete"_s, u"-source-language"_s, u"zh_CN"_s,
                       u"-target-language"_s, u"en"_s, u"src"_s, u"cli"_s, u"-ts"_s, ts});
        // False after 60 seconds, and also when the program could not be started.
        QVERIFY2(lupdate.waitForFinished(60000), "lupdate did not finish");
        const QString report =
            QString::fromUtf8(lupdate.readAllStandardOutput() + lupdate.readAllStandardError());
        // The exit code means something only after a normal exit, so both are checked.
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, qPrintable(report));

        QFile file(ts);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Gives the next check its worth: a scan that wrote no message at all would have no
        // unfinished one either.
        QVERIFY2(text.count("<message>") > 0, qPrintable(report));
        // lupdate marks a text that has no translation yet as unfinished, so a single one is
        // enough to fail.
        QVERIFY2(!text.contains("type=\"unfinished\""),
                 qPrintable(u"texts without an English translation (run lupdate and translate them):\n"_s +
                            report));
    }

    void theEmbeddedTranslationLoads()
    {
        // translate gives back the source text when no installed translator knows the pair of
        // context and text. That is why the Chinese text returns after the change to zh.
        QVERIFY(installUiTranslation(u"en"_s));
        QCOMPARE(QCoreApplication::translate("LogScreen", "日志"), u"Log"_s);
        // arg fills %1 after the lookup, so a translation that lost the placeholder would lose the
        // x as well.
        QCOMPARE(QCoreApplication::translate("Autostart", "无法删除开机启动项：%1").arg(u"x"_s),
                 u"Could not remove the autostart entry: x"_s);
        QVERIFY(installUiTranslation(u"zh"_s));
        QCOMPARE(QCoreApplication::translate("LogScreen", "日志"), u"日志"_s);
    }

    // Texts from different areas, made by the code that shows them, including one composed of another
    // area's message: English once the translation is installed, the Chinese source texts without it.
    void codeTextsFollowTheLanguage_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // The last row quotes this same message inside its own, so a change of wording touches
        // both rows.
        QTest::addRow("link import error")
            << Source::linkError << u"Protocol not supported yet: vmess"_s << u"暂不支持协议: vmess"_s;
        QTest::addRow("doctor step title") << Source::doctorTitle << u"Line settings"_s << u"线路配置"_s;
        QTest::addRow("doctor evidence from the link parser")
            << Source::doctorEvidence
            << u"Unrecognized link format; check the scheme and the server address"_s
            << u"无法识别链接格式，请检查协议头与服务器地址"_s;
        QTest::addRow("doctor advice")
            << Source::doctorAdvice
            << u"The link is not recognized: copy the full line link from your provider again"_s
            << u"链接无法识别：请从服务商处重新复制完整的线路链接"_s;
        QTest::addRow("updater refusal")
            << Source::updaterRefusal
            << u"The update address must use HTTPS: http://updates.example/latest.json"_s
            << u"更新地址必须使用 HTTPS：http://updates.example/latest.json"_s;
        QTest::addRow("controller last message")
            << Source::controllerLastMessage << u"Lines imported: 2"_s << u"已导入 2 条线路"_s;
        // Counts the bad links and the total, then names the bad one by its position, starting
        // from 1. The vmess link stands second, so it is link 2. The quoted error must be in the
        // same language as the text around it.
        QTest::addRow("controller import refusal naming the link's error")
            << Source::controllerImportRefusal
            << u"1 of 2 links cannot be imported, so no line was imported:\nLink 2 (vmess://): Protocol not supported yet: vmess"_s
            << u"2 条链接中有 1 条无法导入，未导入任何线路：\n第 2 条（vmess://）：暂不支持协议: vmess"_s;
    }
    void codeTextsFollowTheLanguage()
    {
        QFETCH(Source, source);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // Covers CJK punctuation, ideographs and full-width forms, so a leftover full-width colon
        // in an English text is found too, although it is no ideograph.
        static const QRegularExpression cjk(u"[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"_s);

        QVERIFY(installUiTranslation(u"en"_s));
        const QString shownInEnglish = produce(source);
        QCOMPARE(shownInEnglish, english);
        // The comparison above relies on the table; this check also catches an expected English
        // text that itself holds Chinese.
        QVERIFY2(!cjk.match(shownInEnglish).hasMatch(), qPrintable(shownInEnglish));

        QVERIFY(installUiTranslation(u"zh"_s));
        // Made again after the change, since a text kept from the English pass would prove
        // nothing.
        QCOMPARE(produce(source), chinese);
    }

    // The controller makes its first update text before the start-up preferences install the
    // translation; a language change makes it again instead of leaving it in the other language.
    void theUpdateGreetingFollowsALanguageChange()
    {
        QVERIFY(installUiTranslation(u"zh"_s));
        TarnController controller;
        // Only the start is compared, so the version number after the v may change without
        // breaking the test.
        QVERIFY2(controller.updateMessage().startsWith(u"当前版本 v"_s),
                 qPrintable(controller.updateMessage()));

        // The change goes through the controller and not straight to installUiTranslation, because
        // the controller holds the finished text and has to build it again.
        controller.setLanguageSetting(u"en"_s);
        QCOMPARE(controller.uiLanguage(), u"en"_s);
        QVERIFY2(controller.updateMessage().startsWith(u"Version v"_s) &&
                     controller.updateMessage().endsWith(u" · automatic updates on"_s),
                 qPrintable(controller.updateMessage()));

        // Going back shows that the text is made again on a later change too, not just on the
        // first.
        controller.setLanguageSetting(u"zh"_s);
        QVERIFY2(controller.updateMessage().startsWith(u"当前版本 v"_s),
                 qPrintable(controller.updateMessage()));
    }

    void languageFollowsTheSystemUnlessSet_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("shown");
        QTest::addRow("Chinese system") << u"system"_s << u"zh_CN"_s << u"zh"_s;
        QTest::addRow("Taiwanese system") << u"system"_s << u"zh_TW"_s << u"zh"_s;
        // English is the answer for a system that is not Chinese, not just for an English one.
        QTest::addRow("German system gets English") << u"system"_s << u"de_DE"_s << u"en"_s;
        QTest::addRow("English chosen on a Chinese system") << u"en"_s << u"zh_CN"_s << u"en"_s;
        QTest::addRow("Chinese chosen on an English system") << u"zh"_s << u"en_US"_s << u"zh"_s;
        // The value fr is none of system, en and zh. It counts as system, so en_GB decides.
        QTest::addRow("unknown setting follows the system") << u"fr"_s << u"en_GB"_s << u"en"_s;
        QTest::addRow("C locale gets English") << u"system"_s << u"C"_s << u"en"_s;
    }
    void languageFollowsTheSystemUnlessSet()
    {
        QFETCH(QString, setting);
        QFETCH(QString, system);
        QFETCH(QString, shown);
        // The system locale is passed in, so these rows do not depend on the machine that runs
        // them.
        QCOMPARE(resolveUiLanguage(setting, QLocale(system)), shown);
    }

    void messageLanguagesComeFirst()
    {
        // Run with LANGUAGE=zh_CN while LANG names no Chinese: the message language decides.
        if (qgetenv("LANGUAGE") != "zh_CN" || qgetenv("LANG").startsWith("zh") ||
            qgetenv("LC_ALL").startsWith("zh"))
            QSKIP("needs LANGUAGE=zh_CN without a Chinese LANG");
        // With no locale passed, the function asks the system itself. The variables are only read
        // here, so whoever runs the test has to start the program with them, or it is skipped.
        QCOMPARE(resolveUiLanguage(u"system"_s), u"zh"_s);
    }
};

// Gives a main with a QCoreApplication and no GUI, which applicationDirPath and the event loop
// inside waitFor need.
QTEST_GUILESS_MAIN(TranslationsTest)
#include "translations_test.moc"
