// The desktop proxy backends against their real tools (gsettings on its keyfile backend, kwriteconfig5 in
// a private config home, the stand-in "reg"): every value comes back as the user had it, compared as
// text; a desktop that keeps nothing is reported, never taken for set.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "desktop_proxy_fixture.h"
#include "sync_wait.h"
#include "test_servers.h"

using namespace tarnvale;
using desktop_proxy::Desktop;
using desktop_proxy::Start;

// Lets the enum travel through addColumn<Start> and QFETCH as a QVariant. The macro has to stand
// outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(desktop_proxy::Start)

namespace {

// The alive test of the supervisor, reduced to "is it the listening port".
SystemProxy::AliveTest listeningAt(int live)
{
    // The coroutine's frame copies host and port, but live stays in the closure object. The body
    // has no co_await, so live is read before the call returns and the closure need not outlast
    // it.
    return [live](QString host, int port) -> QCoro::Task<bool> {
        co_return host == QLatin1String("127.0.0.1") && port == live;
    };
}

} // namespace

// Drives the proxy backends from outside: a fixture desktop sets and dumps the settings, syncWait
// runs each coroutine to its end, and lastChange() tells how it went. The slots share one
// temporary home, one listening port and one dead port, all set up in initTestCase. They also
// share the process environment, so a slot that changes it has to put it back for those that
// follow.
class SystemProxyTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTcpServer m_live; // a previous proxy that answers
    DeadPort m_deadHolder;
    // Stays 0 until initTestCase fills it in; the test functions pass it to prepare() as the port
    // of a proxy that is gone.
    int m_dead = 0;

private slots:
    void initTestCase()
    {
        // Checked first because the paths below are built from this directory.
        QVERIFY(m_dir.isValid());
        // These variables are set before any tool is started, since child processes inherit the
        // environment as it is at their start. They point the tools at the temporary directory,
        // away from the settings of whoever runs the tests.
        qputenv("FAKE_REG_STATE", m_dir.filePath(QStringLiteral("reg.json")).toUtf8());
        qputenv("HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("home/.config")).toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("home/.config"))));
        // Port 0 lets the system choose a free port; the tests then ask serverPort() for the real
        // number.
        QVERIFY(m_live.listen(QHostAddress::LocalHost, 0));
        // Held for the whole run: a port that was merely free when chosen could be taken by another
        // program and answer.
        m_dead = m_deadHolder.port();
        QVERIFY(m_dead > 0);
    }

    // apply, the patrol's apply, the restart's restore that keeps the snapshot, the new tunnel's apply,
    // the final restore: after each restore every value is the user's again.
    void everyValueComesBack_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<Start>("start");
        const QList<std::pair<const char*, Start>> starts{{"none", Start::none},
                                                          {"manual, alive", Start::manualLive},
                                                          {"manual, dead", Start::manualDead},
                                                          {"auto-config URL", Start::autoConfig},
                                                          {"non-ASCII ignore list", Start::nonAsciiIgnore}};
        // Three backends times five starts give 15 rows, with names such as "reg, manual, dead".
        for (const char* backend : {"gsettings", "kioslaverc", "reg"}) {
            for (const auto& [name, start] : starts)
                QTest::addRow("%s, %s", backend, name) << QString::fromLatin1(backend) << start;
        }
    }

    void everyValueComesBack()
    {
        QFETCH(QString, backend);
        QFETCH(Start, start);
        const Desktop desktop(backend, QStringLiteral(FAKE_REG));
        // A tool that is not installed fails the row instead of skipping it, so a gap in the setup
        // cannot pass for success.
        QVERIFY2(desktop.missingTool().isEmpty(), qPrintable(desktop.missingTool() + " is not installed"));
        desktop.prepare(start, m_live.serverPort(), m_dead);
        const QMap<QString, QString> before = desktop.dump();
        // Worked out from the dump and the start together, because what a restore should leave may
        // depend on the start and need not equal the earlier dump. It is computed before the first
        // apply touches anything.
        const QMap<QString, QString> expected = desktop.expectedAfter(before, start);

        auto proxy = desktop.backend();
        syncWait(proxy->apply(17890));
        ProxyChange change = proxy->lastChange();
        QVERIFY2(change.ok, qPrintable(change.reason));
        QVERIFY(proxy->applied());
        // Asked twice on purpose: here the fixture looks at the desktop, on the next line the
        // backend judges for itself.
        QVERIFY(desktop.pointsAtTunnel(17890));
        QVERIFY(syncWait(proxy->pointsAt(17890)));
        // The settings already point at 17890 here. A backend that took a new snapshot now would
        // record the tunnel as the user's own proxy, and the dump after the restore would show it.
        syncWait(proxy->apply(17890)); // the patrol
        QVERIFY(proxy->lastChange().ok);

        // In the "manual, dead" row the recorded port is m_dead, which differs from the listening
        // port, so this alive test answers false for it.
        syncWait(proxy->restoreForRestart(listeningAt(m_live.serverPort())));
        change = proxy->lastChange();
        QVERIFY2(change.ok, qPrintable(change.reason));
        QCOMPARE(desktop.dump(), expected);
        QVERIFY(!syncWait(proxy->pointsAt(17890)));

        // A different port from the first apply makes a leftover 17890 visible to the next check.
        syncWait(proxy->apply(17891)); // the restarted tunnel, on another port
        QVERIFY(proxy->lastChange().ok);
        QVERIFY(desktop.pointsAtTunnel(17891));
        syncWait(proxy->restore(listeningAt(m_live.serverPort())));
        change = proxy->lastChange();
        QVERIFY2(change.ok, qPrintable(change.reason));
        QVERIFY(!proxy->applied());
        QCOMPARE(desktop.dump(), expected);

        // Used up: a second restore changes nothing, even after someone else set the proxy.
        desktop.prepare(Start::manualLive, m_live.serverPort(), m_dead);
        // Taken after prepare() has played the part of the other program. A restore that replayed
        // the old snapshot would differ from this in the rows that did not start as manualLive.
        const QMap<QString, QString> theirs = desktop.dump();
        syncWait(proxy->restore(listeningAt(m_live.serverPort())));
        QVERIFY(proxy->lastChange().ok);
        QCOMPARE(desktop.dump(), theirs);
    }

    // Without a session bus the dconf backend of gsettings stores nothing and says nothing: only the
    // read-back finds out.
    void desktopThatKeepsNothing()
    {
        const Desktop desktop(QStringLiteral("gsettings"), QString());
        QVERIFY2(desktop.missingTool().isEmpty(), qPrintable(desktop.missingTool() + " is not installed"));
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Set up before the variables are removed, because a failing QVERIFY returns from the
        // function at once. Later tests rely on the keyfile backend; the bus address is put back
        // only if there was one.
        const auto putBack = qScopeGuard([bus] {
            qputenv("GSETTINGS_BACKEND", "keyfile");
            if (!bus.isEmpty())
                qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        });
        qunsetenv("GSETTINGS_BACKEND");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto proxy = desktop.backend();
        syncWait(proxy->apply(17890));
        const ProxyChange change = proxy->lastChange();
        QVERIFY(!change.ok);
        // The expected words mean "there is no session bus". Only this part is looked for, so the
        // rest of the message may change.
        QVERIFY2(change.reason.contains(QStringLiteral("没有会话总线")), qPrintable(change.reason));
        // An apply that did not take hold must not count as applied.
        QVERIFY(!proxy->applied());
        QVERIFY(!desktop.pointsAtTunnel(17890));
    }

    void missingToolChangesNothing_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("reason");
        QTest::addRow("gsettings") << "gsettings"
                                   << "无法运行 gsettings";
        // The name in the message is the reading tool, although the writing tool is missing too:
        // the backend has to fail on the read, before it tries to write.
        QTest::addRow("kwriteconfig5") << "kioslaverc"
                                       << "无法运行 missing-kreadconfig5";
        QTest::addRow("reg") << "reg"
                             << "无法运行 reg";
    }

    void missingToolChangesNothing()
    {
        QFETCH(QString, backend);
        QFETCH(QString, reason);
        const Desktop desktop(backend, QStringLiteral(FAKE_REG));
        desktop.prepare(Start::manualLive, m_live.serverPort(), m_dead);
        const QMap<QString, QString> before = desktop.dump();
        auto runner = std::make_shared<ProcessCommandRunner>();
        // A path prefix inside the temporary directory, giving for example "missing-reg" there. No
        // such program exists, so starting it fails whatever is installed on the machine.
        const QString missing = m_dir.filePath(QStringLiteral("missing-"));
        std::shared_ptr<SystemProxy> proxy;
        if (backend == QLatin1String("gsettings"))
            proxy = std::make_shared<GsettingsSystemProxy>(runner, missing + "gsettings");
        else if (backend == QLatin1String("kioslaverc"))
            proxy =
                std::make_shared<KdeSystemProxy>(runner, missing + "kwriteconfig5", missing + "kreadconfig5");
        else
            proxy = std::make_shared<RegSystemProxy>(runner, missing + "reg");
        syncWait(proxy->apply(17890));
        QVERIFY(!proxy->lastChange().ok);
        QCOMPARE(proxy->lastChange().reason, reason);
        QVERIFY(!proxy->applied());
        // Nothing was applied, so there is nothing to undo: the restore has to report success even
        // though its tool cannot be started.
        syncWait(proxy->restore(listeningAt(m_live.serverPort())));
        QVERIFY(proxy->lastChange().ok);
        QCOMPARE(desktop.dump(), before);
    }

    // On a session bus, programs that use KIO hear that the proxy changed, after the apply and after the
    // restore.
    void plasmaIsToldToReload()
    {
        const Desktop desktop(QStringLiteral("kioslaverc"), QString());
        QVERIFY2(desktop.missingTool().isEmpty(), qPrintable(desktop.missingTool() + " is not installed"));
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString monitor = QStandardPaths::findExecutable(QStringLiteral("dbus-monitor"));
        const QString send = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
        QVERIFY2(!daemon.isEmpty() && !monitor.isEmpty() && !send.isEmpty(),
                 "dbus-daemon and dbus-bin are needed");
        QProcess bus;
        // Without forking, the daemon stays the direct child of this QProcess, so killing it ends
        // the bus. The address is printed to descriptor 1, standard output, where it is read
        // below.
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted(5000));
        // The address may arrive in pieces. The condition below is evaluated again and again, each
        // time appending what is new, and holds only once the closing newline has come, so a
        // cut-off address is never used.
        QString address;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(address += QString::fromUtf8(bus.readAllStandardOutput())).trimmed().isEmpty() &&
                address.endsWith(QLatin1Char('\n')),
            20000);
        const QByteArray previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed().toUtf8());
        // Guards run in reverse order of declaration: the monitor is stopped first, then the
        // environment is put back and the bus ended.
        const auto putBack = qScopeGuard([&] {
            if (previousBus.isEmpty())
                qunsetenv("DBUS_SESSION_BUS_ADDRESS");
            else
                qputenv("DBUS_SESSION_BUS_ADDRESS", previousBus);
            bus.kill();
            bus.waitForFinished(5000);
        });
        QProcess watch;
        watch.start(monitor,
                    {QStringLiteral("--session"), QStringLiteral("interface='org.kde.KIO.Scheduler'")});
        QVERIFY(watch.waitForStarted(5000));
        const auto stopWatch = qScopeGuard([&] {
            watch.kill();
            watch.waitForFinished(5000);
        });
        // Collects the monitor's output over the whole test, so the counts below are totals and
        // not counts per step.
        QString seen;
        // dbus-monitor prints its own subscription first: from then on it hears every signal.
        QTRY_VERIFY_WITH_TIMEOUT((seen += QString::fromUtf8(watch.readAllStandardOutput()))
                                     .contains(QStringLiteral("NameAcquired")),
                                 20000);

        desktop.prepare(Start::manualLive, m_live.serverPort(), m_dead);
        auto proxy = std::make_shared<KdeSystemProxy>(
            std::make_shared<ProcessCommandRunner>(),
            QStandardPaths::findExecutable(QStringLiteral("kwriteconfig5")),
            QStandardPaths::findExecutable(QStringLiteral("kreadconfig5")), send);
        syncWait(proxy->apply(17890));
        QVERIFY2(proxy->lastChange().ok, qPrintable(proxy->lastChange().reason));
        // The signal arrives some time after apply() has finished, hence the wait. Seeing exactly
        // 1 before the restore begins ties this signal to the apply; the restore then has to bring
        // the total to 2.
        QTRY_COMPARE_WITH_TIMEOUT((seen += QString::fromUtf8(watch.readAllStandardOutput()))
                                      .count(QStringLiteral("reparseSlaveConfiguration")),
                                  1, 20000);
        syncWait(proxy->restore(listeningAt(m_live.serverPort())));
        QTRY_COMPARE_WITH_TIMEOUT((seen += QString::fromUtf8(watch.readAllStandardOutput()))
                                      .count(QStringLiteral("reparseSlaveConfiguration")),
                                  2, 20000);
    }

    void regQueryKeepsDataExactly()
    {
        // Four spaces separate the type from the data, and anything beyond them belongs to the
        // value. ProxyServer has five spaces and a trailing one, so its data is " proxy.lan:3128 "
        // with both outer spaces kept.
        const ProxySettings found = RegSystemProxy::parseQuery(QStringLiteral(
            "\r\nHKEY_CURRENT_USER\\...\\Internet Settings\r\n    ProxyEnable    REG_DWORD    0x1\r\n"
            "    ProxyServer    REG_SZ     proxy.lan:3128 \r\n    ProxyOverride    REG_SZ    \r\n"
            "    MigrateProxy    REG_DWORD    0x1\r\n    AutoConfigURL    REG_SZ\r\n\r\n"));
        QCOMPARE(settingValue(found, QStringLiteral("ProxyEnable")), QStringLiteral("REG_DWORD 0x1"));
        QCOMPARE(settingValue(found, QStringLiteral("ProxyServer")),
                 QStringLiteral("REG_SZ  proxy.lan:3128 "));
        // Empty data reads the same whether the separator is present, as here, or missing, as for
        // AutoConfigURL: the type followed by one space.
        QCOMPARE(settingValue(found, QStringLiteral("ProxyOverride")), QStringLiteral("REG_SZ "));
        QCOMPARE(settingValue(found, QStringLiteral("AutoConfigURL")), QStringLiteral("REG_SZ "));
        QCOMPARE(found.size(), 4); // MigrateProxy is not the client's
        // Text without any value line gives an empty result, not an error entry.
        QVERIFY(RegSystemProxy::parseQuery(QStringLiteral("ERROR: nothing\r\n")).isEmpty());
    }

    void plasmaDetection_data()
    {
        // The value is a colon-separated list. An entry has to match as a whole and in any letter
        // case: "ubuntu:kde" counts, "KDEish" does not, and an empty value means no Plasma.
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<bool>("plasma");
        QTest::addRow("KDE") << "KDE" << true;
        QTest::addRow("in a list") << "ubuntu:kde" << true;
        QTest::addRow("GNOME") << "ubuntu:GNOME" << false;
        QTest::addRow("a name that only contains it") << "KDEish" << false;
        QTest::addRow("unset") << "" << false;
    }

    void plasmaDetection()
    {
        QFETCH(QString, currentDesktop);
        QFETCH(bool, plasma);
        QCOMPARE(KdeSystemProxy::isPlasma(currentDesktop), plasma);
    }
};

// Creates a QCoreApplication, which the nested event loops and QProcess need, without asking for a
// display. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(SystemProxyTest)
#include "system_proxy_test.moc"
