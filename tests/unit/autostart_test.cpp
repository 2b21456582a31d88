// The autostart entry: written where the desktop looks for it (XDG_CONFIG_HOME, else ~/.config), naming
// the program so that no character of its path changes what runs, and gone again when turned off.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/autostart.h"
#include "services/controller/tarn_controller.h"

using namespace Qt::StringLiterals;
using namespace tarnvale;

// Turns the autostart entry on and off, first through Autostart with a chosen program path, then
// through TarnController for the running test program. Both tests work inside one temporary home
// and steer the entry's location through environment variables, which hold for the whole process.
// Each case therefore sets the variables it needs and leaves the entry switched off; two data rows
// share ~/.config, and a leftover file would break the second one's first check.
class AutostartTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Keeps the entry and the preferences out of the user's real home; the rows that fall back
        // to ~/.config depend on it.
        qputenv("HOME", m_home.path().toUtf8());
    }

    void entryAppearsAndDisappears_data()
    {
        QTest::addColumn<QString>("configHome"); // relative to the temporary home; "-" leaves it unset
        QTest::addColumn<QString>("expectedDir");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("execLine");

        QTest::addRow("XDG_CONFIG_HOME honoured, plain path")
            << u"cfg"_s << u"cfg"_s << u"/opt/tarnvale/tarnvale_client"_s
            << u"Exec=\"/opt/tarnvale/tarnvale_client\""_s;
        // Two layers of escaping meet here. Inside the quoted argument $, ` and " each get a
        // backslash, and the desktop file's string rules then double that backslash, so $HOME is
        // stored as \\$HOME. A percent sign would start a field code, so 100% becomes 100%%.
        QTest::addRow("unset: ~/.config, shell characters stay in the path")
            << u"-"_s << u".config"_s << u"/opt/my apps/$HOME `x` \"q\" 100%/client"_s
            << u"Exec=\"/opt/my apps/\\\\$HOME \\\\`x\\\\` \\\\\"q\\\\\" 100%%/client\""_s;
        QTest::addRow("relative XDG_CONFIG_HOME ignored")
            << u"relative/cfg"_s << u".config"_s << u"/usr/bin/tarnvale_client"_s
            << u"Exec=\"/usr/bin/tarnvale_client\""_s;
    }
    void entryAppearsAndDisappears()
    {
        QFETCH(QString, configHome);
        QFETCH(QString, expectedDir);
        QFETCH(QString, program);
        QFETCH(QString, execLine);

        // Only the "relative" value is passed on as it stands; an ordinary one is made absolute
        // under the temporary home.
        if (configHome == u"-")
            qunsetenv("XDG_CONFIG_HOME");
        else if (configHome.startsWith(u"relative"))
            qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        else
            qputenv("XDG_CONFIG_HOME", m_home.filePath(configHome).toUtf8());
        const QString entry = m_home.filePath(expectedDir + u"/autostart/tarnvale.desktop"_s);
        QCOMPARE(Autostart::linuxEntryPath(), entry);

        QVERIFY(!Autostart::isEnabled(program));
        QCOMPARE(Autostart::setEnabled(true, program), std::nullopt);
        QVERIFY(QFile::exists(entry));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Split into lines so that contains() compares whole lines; a correct Exec text with
        // anything before or after it fails.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        file.close();
        QVERIFY(lines.contains(u"[Desktop Entry]"_s));
        QVERIFY(lines.contains(u"Type=Application"_s));
        QVERIFY2(lines.contains(execLine), qPrintable(lines.join(u'\n')));
        QVERIFY(Autostart::isEnabled(program));
        // An entry only counts as enabled for the program it names.
        QVERIFY(!Autostart::isEnabled(u"/somewhere/else"_s));

        QCOMPARE(Autostart::setEnabled(false, program), std::nullopt);
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!Autostart::isEnabled(program));
        QCOMPARE(Autostart::setEnabled(false, program), std::nullopt); // already off is not a failure
        // A relative program path is refused with an error, and the check below shows that no file
        // is written.
        QVERIFY(Autostart::setEnabled(true, u"relative/client"_s).has_value());
        QVERIFY(!QFile::exists(entry));
    }

    void controllerTogglesTheEntryForItself()
    {
        qputenv("XDG_CONFIG_HOME", m_home.filePath(u"ctl"_s).toUtf8());
        TarnController controller;
        controller.applyStartupPrefs();
        // The folder "ctl" is used by no other test, so this is the state of a first start: both
        // switches off.
        QVERIFY(!controller.autostartEnabled());
        QVERIFY(!controller.connectAtStart());

        // An empty string means success here, where Autostart itself returns nullopt.
        QCOMPARE(controller.setAutostartEnabled(true), QString());
        QVERIFY(controller.autostartEnabled());
        QVERIFY(Autostart::isEnabled(QCoreApplication::applicationFilePath()));
        controller.setConnectAtStart(true);
        QVERIFY(QFile::exists(TarnController::startupPrefsFile()));

        QCOMPARE(controller.setAutostartEnabled(false), QString());
        QVERIFY(!controller.autostartEnabled());
        QVERIFY(!QFile::exists(Autostart::linuxEntryPath()));
        controller.setConnectAtStart(false);
        // A new start reads what was chosen (false here, so nothing connects).
        TarnController next;
        next.applyStartupPrefs();
        QVERIFY(!next.connectAtStart());
    }
};

QTEST_GUILESS_MAIN(AutostartTest)
#include "autostart_test.moc"
