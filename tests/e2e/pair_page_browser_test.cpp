// The pairing page in a real browser: a headless Chromium, driven over its DevTools protocol, signs in on
// the page and enters the code the TV shows; the TV side (the controller) then receives its token.

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include "devserver_fixture.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"

using namespace tarnvale;
using namespace tarnvale::testing;

namespace {

// Pairs a TV with an account from both sides at once: a TarnController in TV mode obtains a code
// and polls, while a Chromium process opens the server's /pair page, where the test fills in the
// form and approves. The server has to be running and the deployment settings pointed at it before
// the controller is built, which initTestCase sees to. The test finds the page's WebSocket address
// in the browser's HTTP target list, and DevToolsPage then runs JavaScript through it. Success is
// checked on both ends, in the page's notice and in the controller's token and lines.
QString findBrowser()
{
    // The path is returned without a look at the disk, so a wrong value fails the test at
    // waitForStarted, where finding no browser skips it.
    const QString chosen = qEnvironmentVariable("TARN_CHROMIUM");
    if (!chosen.isEmpty())
        return chosen;
    for (const char* name : {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// One DevTools session on a page: evaluates expressions and returns their values.
class DevToolsPage
{
public:
    bool open(const QString& webSocketUrl)
    {
        // Spy and message handler are connected before the socket opens, so no early signal is
        // lost. Call once per object: a second call would add a second handler and queue each
        // message twice.
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket,
                         [this](const QString& text) { m_messages.append(text); });
        m_socket.open(QUrl(webSocketUrl));
        return connected.wait(10000);
    }

    // The value of a JavaScript expression, or a discarded value when no answer came in time.
    ordered_json evaluate(const QString& expression)
    {
        // Ids start at 1 and are not reused, so neither an event, which has no id and reads as 0,
        // nor a late answer to a call that timed out can be taken for this call's answer.
        const int id = ++m_lastId;
        const ordered_json call{
            {"id", id},
            {"method", "Runtime.evaluate"},
            {"params", {{"expression", expression.toStdString()}, {"returnByValue", true}}}};
        m_socket.sendTextMessage(QString::fromStdString(call.dump()));
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            for (qsizetype i = 0; i < m_messages.size(); ++i) {
                const ordered_json answer = ordered_json::parse(m_messages[i].toStdString(), nullptr, false);
                if (answer.is_object() && answer.value("id", 0) == id) {
                    m_messages.removeAt(i);
                    // The value sits two levels down:
                    // {"id":3,"result":{"result":{"type":"boolean","value":true}}} gives true. A
                    // missing level becomes an empty object, so the outcome is null, not an
                    // exception.
                    const ordered_json result = answer.value("result", ordered_json::object());
                    return result.value("result", ordered_json::object()).value("value", ordered_json());
                }
            }
            // No event loop runs between the scan and this wait, so no message slips through. The
            // floor of 1 keeps the timeout positive when the deadline passes just here.
            QSignalSpy more(&m_socket, &QWebSocket::textMessageReceived);
            more.wait(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return ordered_json(ordered_json::value_t::discarded);
    }

private:
    QWebSocket m_socket;
    QStringList m_messages;
    int m_lastId = 0;
};

} // namespace

class PairPageBrowserTest : public QObject
{
    Q_OBJECT

    DevServerProcess m_server;
    QTemporaryDir m_home;
    QString m_browser;

private slots:
    void initTestCase()
    {
        m_browser = findBrowser();
        if (m_browser.isEmpty())
            QSKIP("no Chromium on this machine (scripts/setup installs it)");
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        const QString error = m_server.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        DeploymentSettings s = DeploymentSettings::current();
        s.apiBase = m_server.baseUrl();
        s.defaultSignInEmail = QLatin1String(demoEmail);
        DeploymentSettings::setCurrent(s);
    }

    void tvReceivesItsTokenAfterTheCodeIsEnteredInTheBrowser()
    {
        ControllerTimings timings;
        timings.pairPollMs = 100;
        TarnController tv(timings);
        tv.setTvMode(true);
        QCoro::waitFor(tv.startTvPairing());
        const QString code = tv.pairCode();
        QCOMPARE(code.size(), 6);
        QVERIFY(tv.pairPollTimer());

        // A fresh profile holds no earlier session and no old port file. Declared before the
        // browser and its guard, it is deleted only after the browser has been stopped.
        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        QProcess browser;
        browser.setProgram(m_browser);
        browser.setArguments({QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                              QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                              QStringLiteral("--disable-extensions"),
                              QStringLiteral("--remote-debugging-port=0"),
                              QStringLiteral("--user-data-dir=") + profile.path(),
                              m_server.baseUrl() + QStringLiteral("/pair")});
        browser.setStandardOutputFile(QProcess::nullDevice());
        browser.setStandardErrorFile(QProcess::nullDevice());
        browser.start();
        QVERIFY(browser.waitForStarted(10000));
        // A failed QVERIFY returns from the function, so the browser is stopped by a guard rather
        // than by code at the end.
        auto stopBrowser = qScopeGuard([&browser] {
            browser.terminate();
            if (!browser.waitForFinished(5000)) {
                browser.kill();
                browser.waitForFinished(5000);
            }
        });

        // The browser names its DevTools port in a file of its profile.
        const QString portFile = QDir(profile.path()).filePath(QStringLiteral("DevToolsActivePort"));
        // The file can exist before its content does, hence the size check.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(portFile) && QFileInfo(portFile).size() > 0, 30000);
        QFile file(portFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int devToolsPort = QString::fromLatin1(file.readLine()).trimmed().toInt();
        QVERIFY(devToolsPort > 0);

        // The page target opened on the pairing page.
        QString pageSocket;
        // Run again and again until it returns true: an unfinished reply, unreadable JSON or a
        // list without the page is just false. Other targets are passed over by type and URL.
        auto findPage = [&] {
            QNetworkAccessManager manager;
            manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
            QNetworkReply* reply = manager.get(
                QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(devToolsPort))));
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(5000);
            const ordered_json targets = ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
            delete reply;
            if (!targets.is_array())
                return false;
            for (const auto& t : targets) {
                if (t.value("type", "") == "page" &&
                    QString::fromStdString(t.value("url", "")).startsWith(m_server.baseUrl())) {
                    pageSocket = QString::fromStdString(t.value("webSocketDebuggerUrl", ""));
                    return !pageSocket.isEmpty();
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(findPage(), 20000);

        DevToolsPage page;
        QVERIFY(page.open(pageSocket));
        QTRY_VERIFY_WITH_TIMEOUT(page.evaluate(QStringLiteral("document.readyState === 'complete' && "
                                                              "!!document.getElementById('pair-form')")) ==
                                     true,
                                 20000);
        // Setting value from a script fires no input event, so one is dispatched for handlers that
        // listen. The texts land inside single-quoted JavaScript strings, so they must hold no
        // quote or backslash. A missing element throws before return true, and the check below
        // fails.
        const QString fill =
            QStringLiteral("(() => {"
                           "  const set = (id, v) => { const e = document.getElementById(id);"
                           "    e.focus(); e.value = v;"
                           "    e.dispatchEvent(new Event('input', {bubbles: true})); };"
                           "  set('email', '%1'); set('password', '%2'); set('code', '%3');"
                           "  document.getElementById('approve').click(); return true; })()")
                .arg(QLatin1String(demoEmail), QLatin1String(demoPassword), code);
        QVERIFY(page.evaluate(fill) == true);

        // The page reports the approval, and the TV's next poll brings the token and the account's lines.
        QTRY_VERIFY_WITH_TIMEOUT(
            page.evaluate(QStringLiteral("(document.getElementById('notice') || {}).textContent || ''")) ==
                "已批准，电视将自动登录",
            20000);
        QTRY_VERIFY_WITH_TIMEOUT(!tv.token().isEmpty(), 10000);
        QVERIFY(tv.pairCode().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(tv.lines().size(), 5, 10000);
        // first() needs a list that is not empty, which the wait for five lines has made certain.
        QCOMPARE(tv.lines().first().id, QStringLiteral("demo_anytls"));
    }
};

QTEST_GUILESS_MAIN(PairPageBrowserTest)
#include "pair_page_browser_test.moc"
