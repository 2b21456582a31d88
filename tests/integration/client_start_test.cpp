// The built tarnvale_client, offscreen: it starts, a second start only shows the first one's window and
// ends, and a request to end stops it with exit code 0.

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class ClientStartTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("TARNVALE_DEPLOYMENT"), m_home.filePath(QStringLiteral("tarnvale.json")));
        return env;
    }

    void start(QProcess& process) const
    {
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TARN_CLIENT), {});
        QVERIFY(process.waitForStarted(5000));
    }

    // The running client answers on its socket once its window is up.
    bool clientListening() const
    {
        QLocalSocket socket;
        socket.connectToServer(m_home.filePath(QStringLiteral("run/tarnvale_client.sock")));
        return socket.waitForConnected(200);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("run"))));
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile settings(m_home.filePath(QStringLiteral("tarnvale.json")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Nothing answers at this address, so the background sign-in fails quietly.
        settings.write("{\"apiBase\": \"http://127.0.0.1:9\"}");
    }

    void startSecondStartAndQuit()
    {
        QProcess first;
        start(first);
        QTRY_VERIFY_WITH_TIMEOUT(clientListening() || first.state() == QProcess::NotRunning, 20000);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        start(second);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(15000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY2(!clientListening(), "the socket goes away with the client");
    }

    void staleLockIsTakenOver()
    {
        // A client killed outright leaves its lock and socket behind; the next start runs anyway.
        QProcess crashed;
        start(crashed);
        QTRY_VERIFY_WITH_TIMEOUT(clientListening(), 20000);
        crashed.kill();
        QVERIFY(crashed.waitForFinished(5000));

        QProcess next;
        start(next);
        QTRY_VERIFY_WITH_TIMEOUT(clientListening() || next.state() == QProcess::NotRunning, 20000);
        QCOMPARE(next.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(next.processId()), SIGTERM);
        QVERIFY(next.waitForFinished(15000));
        QCOMPARE(next.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ClientStartTest)

#include "client_start_test.moc"
