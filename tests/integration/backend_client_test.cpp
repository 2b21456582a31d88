// The controller's backend client against the local backend on a free port: sign-in, bootstrap, heartbeat,
// devices, TV pairing, and a table of hostile answers that must leave the state the failure rules say.

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "devserver_fixture.h"
#include "services/controller/tarn_controller.h"
#include "settings/deployment_settings.h"
#include "test_servers.h"

using namespace tarnvale;
using namespace tarnvale::testing;

namespace {

// Kept short so that the rows in which the backend stalls finish quickly. The limit for a whole
// call below follows from it: 1800 + 2 × 600 + 1500 = 4500 ms.
constexpr int replyBoundMs = 600;

// The short poll interval lets the pairing tests see several polls well within their five-second
// limits.
ControllerTimings fastTimings()
{
    ControllerTimings t;
    t.heartbeatMs = 3600 * 1000; // the tests send heartbeats themselves
    t.pairPollMs = 40;
    t.backendReplyMs = replyBoundMs;
    return t;
}

// The longest a backend call may take here: connection limit plus the reply bounds, and some slack.
constexpr int callLimitMs = 1800 + 2 * replyBoundMs + 1500;

// Blocks the calling test but not the event loop, so replies, timers and the controller's
// background work go on while it waits. A test must therefore expect other requests to reach the
// server during a wait. A Task<> takes the plain overload below, which has no result to return.
template <typename T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

void await(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// Everything a bootstrap or heartbeat may replace, in one comparable text; the account only when asked.
QString stateOf(const TarnController& c, bool withUser = true)
{
    // The ordered type keeps the keys as inserted, so equal states give equal text. The token, the
    // message and the traffic counters are left out, and tests that care about them check them
    // separately.
    ordered_json s = ordered_json::object();
    const UserAccount& u = c.user();
    if (withUser)
        s["user"] = {u.email.toStdString(), u.plan.toStdString(),     u.usedGb, u.quotaGb,
                     u.deviceLimit,         u.expiresAt.toStdString()};
    ordered_json lines = ordered_json::array();
    for (const VpnLine& line : c.lines())
        lines.push_back(line.toJson());
    s["lines"] = lines;
    const BridgeSettings& b = c.bridge();
    s["bridge"] = {b.enabled,   b.entryId.toStdString(), b.exitId.toStdString(), b.lanShare, b.lanPort,
                   b.lanGateway};
    ordered_json devices = ordered_json::array();
    for (const DeviceSession& d : c.devices())
        devices.push_back({d.id.toStdString(), d.name.toStdString(), d.lastSeen.toStdString(), d.isCurrent});
    s["devices"] = devices;
    s["routeMode"] = c.routeMode().toStdString();
    s["finalAction"] = c.finalAction().toStdString();
    // Rule groups and custom rules enter by number only, not by content.
    s["groups"] = c.groups().size();
    s["customRules"] = c.customRules().size();
    s["activeLineId"] = c.activeLineId().toStdString();
    return QString::fromStdString(s.dump());
}

// The .invalid ending is reserved, so this can be nobody's address. signedOut makes it the default
// account, and requestsTo drops its sign-ins, which keeps the exact counts in the tests
// independent of background activity.
constexpr const char* backgroundEmail = "background@tarnvale.invalid";

// Requests the server saw for one endpoint; for sign-ins, only those of the demo account.
std::vector<ordered_json> requestsTo(const DevServerProcess& server, const char* path)
{
    std::vector<ordered_json> out;
    for (const auto& r : server.requests()) {
        // A request without a JSON object as its body, such as a bootstrap, must be recognised
        // first, because value() throws on anything but an object. The remaining requests keep the
        // server's order, so tests can take the last one with back().
        if (r["path"] == path && !(r["body"].is_object() && r["body"].value("email", "") == backgroundEmail))
            out.push_back(r);
    }
    return out;
}

QByteArray approveForm(const QString& code)
{
    return "email=" + QUrl::toPercentEncoding(QLatin1String(demoEmail)) +
           "&password=" + QUrl::toPercentEncoding(QLatin1String(demoPassword)) + "&code=" + code.toLatin1();
}

const QList<QPair<QByteArray, QByteArray>> formHeaders{{"Content-Type", "application/x-www-form-urlencoded"}};

// Collects every message while a test runs, to check that no secret reaches the log.
QStringList g_messages;
// Kept so that messages can still be passed on, and so that cleanupTestCase can put the handler
// back.
QtMessageHandler g_previousHandler = nullptr;
void collectMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_messages.append(message);
    // Debug messages are recorded but not printed. The debug categories can then be switched on
    // for the secrecy check without filling the test output.
    if (g_previousHandler && type != QtDebugMsg)
        g_previousHandler(type, context, message);
}

} // namespace

// The tests share one backend process, and init brings it back to its starting state before each
// test and each data row. Controllers are made anew in the tests and take their backend address
// and default account from the global deployment settings. useBackend must therefore run before
// the controller is made.
class BackendClientTest : public QObject
{
    Q_OBJECT

    DevServerProcess m_server;
    QTemporaryDir m_home;
    // The settings as they were before the tests. useBackend starts from them each time, so
    // changes made by one test do not pile up in the next, and cleanupTestCase puts them back.
    DeploymentSettings m_settings;

    std::unique_ptr<TarnController> makeController()
    {
        return std::make_unique<TarnController>(fastTimings());
    }

    // Replaces the settings for the whole process, not for one controller. They hold until the
    // next call, which init makes before each test.
    void useBackend(const QString& apiBase, const QString& password = QLatin1String(demoPassword),
                    const QString& email = QLatin1String(demoEmail))
    {
        DeploymentSettings s = m_settings;
        s.apiBase = apiBase;
        s.defaultSignInEmail = email;
        s.defaultSignInPassword = password;
        DeploymentSettings::setCurrent(s);
    }

    // A controller on the login screen. Logging out disconnects, and the disconnect's heartbeat signs in
    // in the background: the default account here is one the backend refuses, so that cannot interfere.
    std::unique_ptr<TarnController> signedOut()
    {
        // The settings must change before logout, because the background sign-in takes the default
        // account from them. They stay changed for the rest of the test, so a test has to pass the
        // demo account to login explicitly.
        useBackend(m_server.baseUrl(), QStringLiteral("not-the-password"), QLatin1String(backgroundEmail));
        auto c = makeController();
        c->logout();
        return c;
    }

    // A controller signed in with the default account and holding the demo bootstrap.
    std::unique_ptr<TarnController> signedIn()
    {
        auto c = makeController();
        // One call signs in with the account from the settings and then loads the bootstrap, so
        // the token and the demo lines are both in place on return. It relies on useBackend having
        // set a valid account.
        await(c->trySyncFromServer());
        return c;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before the first controller exists, so what it looks up under HOME does not come
        // from the user's own directory.
        qputenv("HOME", m_home.path().toUtf8());
        m_settings = DeploymentSettings::current();
        const QString error = m_server.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // With debug output switched on, secretsStayOutOfTheLog also covers messages that are
        // normally suppressed.
        QLoggingCategory::setFilterRules(QStringLiteral("tarnvale.*.debug=true"));
        g_previousHandler = qInstallMessageHandler(collectMessages);
    }

    void cleanupTestCase()
    {
        // The message handler is global to the process, so the one from before goes back once the
        // tests are done.
        qInstallMessageHandler(g_previousHandler);
        DeploymentSettings::setCurrent(m_settings);
    }

    void init()
    {
        // Tests compare exact request counts, and some set faults without a limit on how often
        // they apply. Anything left from the previous test would break both.
        QVERIFY(m_server.reset());
        useBackend(m_server.baseUrl());
    }

    // Follows the start of a client with a default account: a single sign-in gives a token, the
    // bootstrap is requested with that token, and its answer replaces the built-in state. The
    // server's request log then shows what was really sent.
    void backgroundSignInAppliesTheBootstrap()
    {
        auto c = makeController();
        // A new controller already holds built-in lines and settings, so success has to show as a
        // change of this text.
        const QString before = stateOf(*c);
        QVERIFY(c->token().isEmpty());
        await(c->trySyncFromServer());

        QVERIFY(!c->token().isEmpty());
        QVERIFY(stateOf(*c) != before);
        QCOMPARE(c->lines().size(), 5);
        for (const VpnLine& line : c->lines())
            QVERIFY(!line.secret.isEmpty());
        QCOMPARE(c->lines().first().id, QStringLiteral("demo_anytls"));
        QCOMPARE(c->user().email, QLatin1String(demoEmail));
        QCOMPARE(c->bridge().exitId, QStringLiteral("demo_anytls"));
        // The device list marks this device, which the sign-in registered under its own name.
        bool current = false;
        // The mark must sit on the entry with this client's own name; a mark on another device
        // would not count.
        for (const DeviceSession& d : c->devices())
            current = current || (d.isCurrent && d.name == TarnController::currentDeviceName());
        QVERIFY(current);

        const auto logins = requestsTo(m_server, "/api/auth/login");
        QCOMPARE(logins.size(), size_t(1));
        TARN_COMPARE_JSON(logins[0]["contentType"], "application/json; charset=utf-8");
        // The request log keeps the keys in the order they were sent, so this comparison covers
        // the order as well as the names. A reordered request body fails here.
        QStringList keys;
        for (const auto& [key, value] : logins[0]["body"].items())
            keys.append(QString::fromStdString(key));
        QCOMPARE(keys, (QStringList{"email", "password", "deviceName", "osName"}));
        TARN_COMPARE_JSON(logins[0]["body"]["deviceName"], "Tarnvale-linux");
        TARN_COMPARE_JSON(logins[0]["body"]["osName"], "linux");
        TARN_COMPARE_JSON(logins[0]["authHeader"], "none");
        const auto boots = requestsTo(m_server, "/api/client/bootstrap");
        QCOMPARE(boots.size(), size_t(1));
        TARN_COMPARE_JSON(boots[0]["query"], "mode=rule");
        // The account is the one the server found for the request, which shows that the token from
        // the sign-in was sent along.
        TARN_COMPARE_JSON(boots[0]["authAccount"], demoEmail);
    }

    void deviceIdentityFollowsTvMode()
    {
        auto c = makeController();
        QCOMPARE(c->deviceName(), QStringLiteral("Tarnvale-linux"));
        QCOMPARE(c->osName(), QStringLiteral("linux"));
        c->setTvMode(true);
        QCOMPARE(c->deviceName(), QStringLiteral("Tarnvale-AndroidTV"));
        QCOMPARE(c->osName(), QStringLiteral("Android TV"));
        // This one is static and knows nothing of a controller's mode, so it keeps the desktop
        // name after the switch.
        QCOMPARE(TarnController::currentDeviceName(), QStringLiteral("Tarnvale-linux"));
    }

    void login_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message"); // empty: accepted
        // Zero means that the dev server saw no attempt. The two input checks refuse before
        // anything is sent, while in the unreachable row the request goes to a port where nothing
        // answers.
        QTest::addColumn<int>("loginRequests");
        QTest::addRow("e-mail without @") << QStringLiteral("demo.tarnvale.net") << QString(demoPassword)
                                          << true << QStringLiteral("请输入正确的邮箱") << 0;
        // The boundary case: five characters, one short of the required six.
        QTest::addRow("five-character password")
            << QString(demoEmail) << QStringLiteral("12345") << true << QStringLiteral("密码至少 6 位") << 0;
        QTest::addRow("refused by the backend") << QString(demoEmail) << QStringLiteral("not-the-password")
                                                << true << QStringLiteral("邮箱或密码错误") << 1;
        QTest::addRow("backend unreachable")
            << QString(demoEmail) << QString(demoPassword) << false << QStringLiteral("登录失败") << 0;
        QTest::addRow("accepted, e-mail trimmed")
            << QStringLiteral("  demo@tarnvale.net ") << QString(demoPassword) << true << QString() << 1;
        // The password goes as typed: a blank added to it makes it wrong.
        QTest::addRow("password not trimmed")
            << QString(demoEmail) << QString(demoPassword) + QLatin1Char(' ') << true
            << QStringLiteral("邮箱或密码错误") << 1;
    }

    void login()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, reachable);
        QFETCH(QString, message);
        QFETCH(int, loginRequests);
        auto c = signedOut();
        QVERIFY(!c->loggedIn());
        const QString before = stateOf(*c);
        // An empty address means that the one from the settings is kept. The dead port makes the
        // connection fail without a change to the running server.
        const QString address =
            reachable ? QString() : QStringLiteral("http://127.0.0.1:%1").arg(heldDeadPort());
        const std::optional<QString> outcome = await(c->login(email, password, address));

        // login returns no value when it accepts, and the text for the user when it refuses. The
        // table writes acceptance as an empty text, so the two forms are brought together here.
        QCOMPARE(outcome.value_or(QString()), message);
        QCOMPARE(c->loggedIn(), message.isEmpty());
        QCOMPARE(int(requestsTo(m_server, "/api/auth/login").size()), loginRequests);
        if (message.isEmpty()) {
            QVERIFY(!c->token().isEmpty());
            // The lines are there as soon as login returns, so the call includes the bootstrap and
            // not just the sign-in.
            QCOMPARE(c->lines().size(), 5);
            TARN_COMPARE_JSON(requestsTo(m_server, "/api/auth/login")[0]["body"]["email"], demoEmail);
        } else {
            QVERIFY(c->token().isEmpty());
            // A refused login must leave the account, lines, devices and rules exactly as they
            // were.
            QCOMPARE(stateOf(*c), before);
        }
    }

    void loginBackendAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Data functions run after initTestCase, so the backend is already up and its port is
        // known.
        const QString base = m_server.baseUrl();
        QTest::addRow("empty keeps the address") << QStringLiteral("   ") << base;
        QTest::addRow("blanks trimmed") << QStringLiteral("  ") + base + QStringLiteral("\t") << base;
        QTest::addRow("trailing slash dropped") << base + QStringLiteral("/") << base;
    }

    void loginBackendAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The controller starts out pointing at a dead port. A successful sign-in then proves that
        // the typed address was used, and a blank one shows itself by failing.
        useBackend(QStringLiteral("http://127.0.0.1:%1").arg(heldDeadPort()));
        auto c = makeController();
        const QString original = c->apiBase();
        const std::optional<QString> outcome =
            await(c->login(QLatin1String(demoEmail), QLatin1String(demoPassword), typed));
        if (typed.trimmed().isEmpty()) {
            QCOMPARE(c->apiBase(), original);
            QCOMPARE(outcome.value_or(QString()), QStringLiteral("登录失败"));
        } else {
            // The stored address is the cleaned form, without blanks around it and without the
            // slash at the end, so a path such as /api can be added directly.
            QCOMPARE(c->apiBase(), stored);
            QVERIFY(!outcome);
        }
    }

    // An accepted login resolves to an empty text in QML, where the C++ method returns no value.
    void qmlTwinsResolveForTheScreens_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("result");
        QTest::addRow("login refused by the input check")
            << QStringLiteral("controller.loginQml('nobody', 'tarnvale-demo', '')")
            << QStringLiteral("请输入正确的邮箱");
        QTest::addRow("login refused by the backend")
            << QStringLiteral("controller.loginQml('demo@tarnvale.net', 'wrong-password', '')")
            << QStringLiteral("邮箱或密码错误");
        QTest::addRow("login accepted")
            << QStringLiteral("controller.loginQml(' demo@tarnvale.net', 'tarnvale-demo', '')") << QString();
    }

    void qmlTwinsResolveForTheScreens()
    {
        QFETCH(QString, call);
        QFETCH(QString, result);
        auto c = signedOut();
        // Declared after the controller, so it is destroyed first and does not outlive the object
        // it exposes.
        QQmlEngine engine;
        // Without this the engine would take ownership of an object that has no parent, and both
        // its garbage collector and the unique_ptr would delete it.
        QQmlEngine::setObjectOwnership(c.get(), QQmlEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("controller"), engine.newQObject(c.get()));
        // The call returns a promise, so its result arrives later through then, while evaluate
        // only starts it. The closing true gives evaluate a plain value, so the next check reports
        // nothing but a script error.
        const QJSValue started = engine.evaluate(
            QStringLiteral("var out = undefined; %1.then(t => { out = t; }); true").arg(call));
        QVERIFY2(!started.isError(), qPrintable(started.toString()));
        // As long as out is undefined, the promise has not resolved. An empty text is a result of
        // its own and ends the wait. The event loop runs between the checks, which the request and
        // the promise both need.
        QTRY_VERIFY_WITH_TIMEOUT(!engine.globalObject().property(QStringLiteral("out")).isUndefined(),
                                 callLimitMs);
        QCOMPARE(engine.globalObject().property(QStringLiteral("out")).toString(), result);
        QCOMPARE(c->loggedIn(), result.isEmpty());
    }

    // Logging out changes what the client shows, but the token and the loaded state stay.
    // Heartbeats go on for the same account without a new sign-in.
    void logoutKeepsTokenAndHeartbeatsGoOn()
    {
        auto c = signedIn();
        const QString token = c->token();
        const QString state = stateOf(*c);
        QSignalSpy changed(c.get(), &TarnController::changed);
        c->logout();
        QVERIFY(!c->loggedIn());
        QVERIFY(changed.count() >= 1);
        QCOMPARE(c->token(), token);
        QCOMPARE(stateOf(*c), state);

        c->addTrafficBytes(4096, 1024);
        await(c->sendBackendHeartbeat());
        // The disconnect that logout starts sends one too; between them they carry the bytes once.
        const auto beats = requestsTo(m_server, "/api/client/heartbeat");
        QVERIFY(!beats.empty());
        // The bytes may travel in either heartbeat, depending on which goes out first, so the sum
        // is compared. A sum of 8192 would mean they were reported twice.
        qint64 reported = 0;
        for (const auto& beat : beats) {
            TARN_COMPARE_JSON(beat["authAccount"], demoEmail);
            reported += beat["body"]["downloadBytes"].get<qint64>();
        }
        QCOMPARE(reported, 4096);
        // No new sign-in: the old token was used.
        QCOMPARE(requestsTo(m_server, "/api/auth/login").size(), size_t(1));
        // A successful heartbeat refreshes the account but must not bring the user back past the
        // login screen.
        QVERIFY(!c->loggedIn());
    }

    void heartbeatReportsAndRefreshes()
    {
        auto c = signedIn();
        QCOMPARE(c->user().usedGb, 142.8);
        // 805306368 bytes down and 268435456 up make 1073741824, which is 768 + 256 = 1024 MiB.
        // The demo account's 142.8 GB used therefore become 143.8.
        c->addTrafficBytes(805306368, 268435456);
        QSignalSpy changed(c.get(), &TarnController::changed);
        await(c->sendBackendHeartbeat());
        QCOMPARE(c->downloadBytes(), 0);
        QCOMPARE(c->uploadBytes(), 0);
        // The backend added exactly 1 GiB, and the answer replaced the account.
        QCOMPARE(c->user().usedGb, 143.8);
        // One answer gives one notification, however many account fields it replaces.
        QCOMPARE(changed.count(), 1);

        const auto beats = requestsTo(m_server, "/api/client/heartbeat");
        QCOMPARE(beats.size(), size_t(1));
        QStringList keys;
        for (const auto& [key, value] : beats[0]["body"].items())
            keys.append(QString::fromStdString(key));
        // As with the sign-in, the order of the keys is compared too.
        QCOMPARE(keys, (QStringList{"deviceName", "osName", "connected", "lineId", "routeMode",
                                    "keepAliveCount", "downloadBytes", "uploadBytes"}));
        const ordered_json& body = beats[0]["body"];
        // No tunnel was started here, so the heartbeat reports no connection, yet it still names
        // the exit line.
        TARN_COMPARE_JSON(body["connected"], false);
        TARN_COMPARE_JSON(body["lineId"], c->activeExitLine().id.toStdString());
        TARN_COMPARE_JSON(body["routeMode"], "rule");
        TARN_COMPARE_JSON(body["uploadBytes"], 268435456);
        TARN_COMPARE_JSON(beats[0]["authHeader"], "bearer");
    }

    // The rows include other success codes, since 201 and 204 must not be taken for an accepted
    // heartbeat either.
    void heartbeatCountsOnlyStatus200_data()
    {
        QTest::addColumn<int>("status");
        QTest::addRow("204") << 204;
        QTest::addRow("201") << 201;
        QTest::addRow("500") << 500;
        QTest::addRow("401") << 401;
    }

    void heartbeatCountsOnlyStatus200()
    {
        QFETCH(int, status);
        auto c = signedIn();
        const QString before = stateOf(*c);
        // The body would be a fully acceptable answer with a different account. If the state stays
        // the same, the status code alone was the reason.
        const ordered_json answer = {{"ok", true},
                                     {"user", {{"email", "other@tarnvale.net"}, {"usedGb", 499.0}}}};
        QVERIFY(m_server.setFault(QStringLiteral("/api/client/heartbeat"),
                                  {{"mode", "body"}, {"status", status}, {"body", answer.dump()}}));
        c->addTrafficBytes(700, 300);
        await(c->sendBackendHeartbeat());
        QCOMPARE(stateOf(*c), before);
        // The counters went out with this heartbeat and are not sent again.
        QCOMPARE(c->downloadBytes(), 0);
        QCOMPARE(c->uploadBytes(), 0);
        // The heartbeat did reach the server with its 700 bytes; it is the answer that was not
        // used.
        TARN_COMPARE_JSON(requestsTo(m_server, "/api/client/heartbeat").back()["body"]["downloadBytes"], 700);
    }

    void heartbeatLosesCountersWhenItFails()
    {
        auto c = signedIn();
        const QString before = stateOf(*c);
        // The fault applies to one request. The second heartbeat below gets a normal answer and
        // shows what is left to report.
        QVERIFY(
            m_server.setFault(QStringLiteral("/api/client/heartbeat"), {{"mode", "stall"}, {"times", 1}}));
        c->addTrafficBytes(5000, 6000);
        QElapsedTimer clock;
        clock.start();
        await(c->sendBackendHeartbeat());
        QVERIFY2(clock.elapsed() < callLimitMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(c->downloadBytes(), 0);
        QCOMPARE(c->uploadBytes(), 0);
        QCOMPARE(stateOf(*c), before);

        await(c->sendBackendHeartbeat());
        const auto beats = requestsTo(m_server, "/api/client/heartbeat");
        QCOMPARE(beats.size(), size_t(2));
        // The 5000 and 6000 bytes of the stalled heartbeat are not carried over, since the
        // counters were already cleared when it failed.
        TARN_COMPARE_JSON(beats[1]["body"]["downloadBytes"], 0);
        TARN_COMPARE_JSON(beats[1]["body"]["uploadBytes"], 0);
    }

    // With no token, a heartbeat first signs in with the default account. The second column says
    // how many heartbeats follow: one if that works, none if it does not.
    void heartbeatWithoutTokenSignsInFirst_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("heartbeats");
        QTest::addRow("default account accepted") << QString(demoPassword) << 1;
        QTest::addRow("default account refused") << QStringLiteral("wrong-password") << 0;
        QTest::addRow("no default password") << QString() << 0;
    }

    void heartbeatWithoutTokenSignsInFirst()
    {
        QFETCH(QString, password);
        QFETCH(int, heartbeats);
        useBackend(m_server.baseUrl(), password);
        auto c = makeController();
        c->addTrafficBytes(10, 20);
        await(c->sendBackendHeartbeat());
        // Exactly one attempt is expected in all three rows, so an empty default password still
        // leads to a sign-in request.
        QCOMPARE(requestsTo(m_server, "/api/auth/login").size(), size_t(1));
        QCOMPARE(int(requestsTo(m_server, "/api/client/heartbeat").size()), heartbeats);
        // A token exists exactly when the sign-in succeeded, which is also when the heartbeat was
        // sent.
        QCOMPARE(c->token().isEmpty(), heartbeats == 0);
        // Without a heartbeat the counters wait for the next one.
        QCOMPARE(c->downloadBytes(), heartbeats ? 0 : 10);
    }

    void heartbeatsGoStraightToTheBackend()
    {
        // A proxy that does not exist, set for the whole application and in the environment: backend
        // requests must not use it.
        const QNetworkProxy previous = QNetworkProxy::applicationProxy();
        // The same dead port serves both proxy settings. The part after the colon is cut out again
        // below for the application proxy.
        const QString dead = QStringLiteral("127.0.0.1:%1").arg(heldDeadPort());
        QNetworkProxy::setApplicationProxy(QNetworkProxy(
            QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), dead.section(u':', 1).toUShort()));
        qputenv("http_proxy", ("http://" + dead).toUtf8());
        // The controller is made after both proxies are set, so its sign-in and bootstrap are put
        // to the test along with the heartbeat.
        auto c = signedIn();
        await(c->sendBackendHeartbeat());
        // Restored before the checks, because a failing check returns from the function at once
        // and would leave the dead proxy in place for the tests that follow.
        QNetworkProxy::setApplicationProxy(previous);
        qunsetenv("http_proxy");
        QVERIFY(!c->token().isEmpty());
        QCOMPARE(requestsTo(m_server, "/api/client/heartbeat").size(), size_t(1));
    }

    void removeDeviceIsLocal()
    {
        auto c = signedIn();
        // With two or more devices, the list is not empty after the removal and the loop below has
        // something to check.
        QVERIFY(c->devices().size() >= 2);
        // The count is taken after the sign-in and bootstrap, so a request caused by either
        // removal would show.
        const int requests = int(m_server.requests().size());
        const QString id = c->devices().first().id;
        QSignalSpy changed(c.get(), &TarnController::changed);
        c->removeDevice(id);
        QCOMPARE(changed.count(), 1);
        for (const DeviceSession& d : c->devices())
            QVERIFY(d.id != id);
        // An unknown id must be accepted without a crash and without a request.
        c->removeDevice(QStringLiteral("no-such-device"));
        QCOMPARE(int(m_server.requests().size()), requests);
        // The backend still lists it: the next bootstrap brings it back.
        await(c->fetchBootstrapWithToken());
        QCOMPARE(c->devices().first().id, id);
    }

    // The mode goes out as the query of the bootstrap and must also survive the answer.
    void bootstrapUsesTheRouteMode()
    {
        auto c = signedIn();
        c->setRouteMode(QStringLiteral("global"));
        await(c->fetchBootstrapWithToken());
        TARN_COMPARE_JSON(requestsTo(m_server, "/api/client/bootstrap").back()["query"], "mode=global");
        QCOMPARE(c->routeMode(), QStringLiteral("global"));
    }

    void applyBootstrapPayload_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("applied");
        // The field names are separated by commas. An entry such as lines:n also gives the id of
        // the one line that must be left, and none stands for a state that is unchanged as a
        // whole.
        QTest::addColumn<QString>("expect"); // which fields change, checked below
        // The plan Lite is the mark the check looks for when the account should have been
        // replaced.
        const QByteArray user = R"("user":{"email":"x@tarnvale.net","plan":"Lite","usedGb":1,"quotaGb":50})";
        // The flag must be the JSON value true; the text "true" is refused, although the user part
        // is valid.
        QTest::addRow("ok not true") << QByteArray(R"({"ok":"true",)" + user + "}") << false
                                     << QStringLiteral("none");
        QTest::addRow("ok without user") << QByteArray(R"({"ok":true,"lines":[{"id":"n","secret":"s"}]})")
                                         << false << QStringLiteral("none");
        QTest::addRow("user not an object")
            << QByteArray(R"({"ok":true,"user":[1]})") << false << QStringLiteral("none");
        // A wrong type inside the account refuses the whole payload, including a line that would
        // be usable by itself.
        QTest::addRow("usedGb not a number")
            << QByteArray(R"({"ok":true,"user":{"usedGb":"lots"},"lines":[{"id":"n","secret":"s"}]})")
            << false << QStringLiteral("none");
        // Lines without a secret are left out. As no line remains here, the old ones stay and the
        // payload still counts as applied.
        QTest::addRow("lines without secrets kept out")
            << QByteArray(R"({"ok":true,)" + user + R"(,"lines":[{"id":"a","secret":""},{"id":"b"}]})")
            << true << QStringLiteral("user");
        // An OpenVPN line may come without a secret. The line with id a has none either and is
        // dropped, so one line remains.
        QTest::addRow("OpenVPN line without secret kept")
            << QByteArray(R"({"ok":true,)" + user +
                          R"(,"lines":[{"id":"a"},{"id":"ovpn","protocol":"OpenVPN","scheme":"openvpn"}]})")
            << true << QStringLiteral("user,lines:ovpn");
        // An empty list is treated like an absent one and does not clear what the controller
        // holds.
        QTest::addRow("empty lines leave the lines")
            << QByteArray(R"({"ok":true,)" + user + R"(,"lines":[],"devices":[]})") << true
            << QStringLiteral("user");
        // The parts are applied in order, the account first. The text where a line should be then
        // ends the work, so the good line before it and the bridge after it have no effect.
        QTest::addRow("a bad line stops after the account")
            << QByteArray(R"({"ok":true,)" + user +
                          R"(,"lines":[{"id":"n","secret":"s"},"oops"],"bridge":{"enabled":true}})")
            << false << QStringLiteral("user");
        QTest::addRow("bridge not an object ignored")
            << QByteArray(R"({"ok":true,)" + user +
                          R"(,"bridge":"on","routingRules":{"finalAction":"direct"}})")
            << true << QStringLiteral("user,finalAction");
        // A null mode counts as absent, and the final action next to it is still taken.
        QTest::addRow("mode null keeps the mode")
            << QByteArray(R"({"ok":true,)" + user +
                          R"(,"routingRules":{"mode":null,"finalAction":"reject"}})")
            << true << QStringLiteral("user,finalAction");
        // A number is accepted as the mode and turned into text, so the mode changes.
        QTest::addRow("mode taken as text")
            << QByteArray(R"({"ok":true,)" + user + R"(,"routingRules":{"mode":7}})") << true
            << QStringLiteral("user,mode");
        QTest::addRow("everything")
            << QByteArray(
                   R"({"ok":true,)" + user +
                   R"(,"lines":[{"id":"n","secret":"s"}],"bridge":{"enabled":false,"entryId":"n","exitId":"n"},)"
                   R"("routingRules":{"mode":"global","finalAction":"direct","customRules":[{"id":"c9"}]},)"
                   R"("devices":[{"id":"d1","name":"Tarnvale-linux"},{"id":"d2","name":"TV"}]})")
            << true << QStringLiteral("user,lines:n,bridge,mode,finalAction,customRules,devices");
    }

    void applyBootstrapPayload()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, applied);
        QFETCH(QString, expect);
        auto c = makeController();
        const QString before = stateOf(*c);
        const UserAccount user = c->user();
        const QList<VpnLine> lines = c->lines();
        const QString mode = c->routeMode();
        const QString finalAction = c->finalAction();
        const int customRules = int(c->customRules().size());
        QSignalSpy changed(c.get(), &TarnController::changed);

        QCOMPARE(c->applyBootstrapPayload(ordered_json::parse(payload.toStdString())), applied);
        // The signal belongs to complete success. In the row with the bad line the account is
        // replaced, yet the result is false and no signal is sent.
        QCOMPARE(changed.count(), applied ? 1 : 0);
        const QStringList changes = expect.split(u',');
        if (expect == QLatin1String("none")) {
            QCOMPARE(stateOf(*c), before);
            return;
        }
        QCOMPARE(c->user().plan,
                 changes.contains(QLatin1String("user")) ? QStringLiteral("Lite") : user.plan);
        QString lineChange;
        // The prefix has six characters, so lines:ovpn leaves ovpn. If no entry starts with it,
        // the lines must be as they were before.
        for (const QString& change : changes) {
            if (change.startsWith(QLatin1String("lines:")))
                lineChange = change.mid(6);
        }
        if (lineChange.isEmpty()) {
            QCOMPARE(c->lines().size(), lines.size());
            QCOMPARE(c->lines().first().id, lines.first().id);
        } else {
            QCOMPARE(c->lines().size(), 1);
            QCOMPARE(c->lines().first().id, lineChange);
        }
        // A new controller's bridge uses builtin_6 as its exit, so that id must be found wherever
        // the payload carries no usable bridge.
        QCOMPARE(c->bridge().exitId, changes.contains(QLatin1String("bridge")) ? QStringLiteral("n")
                                                                               : QStringLiteral("builtin_6"));
        if (changes.contains(QLatin1String("mode")))
            QVERIFY(c->routeMode() != mode);
        else
            QCOMPARE(c->routeMode(), mode);
        if (changes.contains(QLatin1String("finalAction")))
            QVERIFY(c->finalAction() != finalAction);
        else
            QCOMPARE(c->finalAction(), finalAction);
        QCOMPARE(int(c->customRules().size()),
                 changes.contains(QLatin1String("customRules")) ? 1 : customRules);
        // The device whose name equals this client's own, Tarnvale-linux, is the one marked as
        // current. The payload itself carries no such mark.
        if (changes.contains(QLatin1String("devices"))) {
            QCOMPARE(c->devices().size(), 2);
            QVERIFY(c->devices()[0].isCurrent);
            QVERIFY(!c->devices()[1].isCurrent);
        }
        // Nothing of this touches the selection or the message.
        QCOMPARE(c->activeLineId(), QStringLiteral("builtin_6"));
        QVERIFY(c->lastMessage().isEmpty());
    }

    // Follows a TV from the code on the screen to the loaded account. Starting the pairing fetches
    // a code and sets a timer; each poll asks whether the code was approved, and the approved
    // answer brings the token with which the bootstrap is loaded.
    void pairingApprovedOnThePage()
    {
        auto c = makeController();
        c->setTvMode(true);
        await(c->startTvPairing());
        const QString code = c->pairCode();
        QCOMPARE(code.size(), 6);
        QVERIFY(c->pairPollTimer() && c->pairPollTimer()->isActive());
        QCOMPARE(c->pairPollTimer()->interval(), fastTimings().pairPollMs);
        // A few failed polls are retried.
        QVERIFY(
            m_server.setFault(QStringLiteral("/api/tv/pair/poll"), {{"mode", "malformed"}, {"times", 3}}));
        // Three answers are malformed, so the fourth request proves that polling went on after the
        // last of them. The code must stay the same meanwhile, because the user may be typing it.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(m_server, "/api/tv/pair/poll").size() >= 4, 5000);
        QVERIFY(c->token().isEmpty());
        QCOMPARE(c->pairCode(), code);

        // Approves the code the way the web page does, with a form post that signs in and names
        // the code.
        const HttpResult page =
            m_server.call("POST", QStringLiteral("/pair"), approveForm(code), formHeaders);
        QCOMPARE(page.status, 200);
        // The lines come with the bootstrap, which needs the token first, so once there are five
        // the token must be there too.
        QTRY_VERIFY_WITH_TIMEOUT(c->lines().size() == 5, 5000);
        QVERIFY(!c->token().isEmpty());
        QVERIFY(c->pairCode().isEmpty());
        // Whether the timer is deleted or only stopped does not matter, as long as it no longer
        // polls.
        QVERIFY(!c->pairPollTimer() || !c->pairPollTimer()->isActive());
        TARN_COMPARE_JSON(requestsTo(m_server, "/api/client/bootstrap").back()["authAccount"], demoEmail);
        QCOMPARE(c->user().email, QLatin1String(demoEmail));
    }

    void pairingFallsBackToALocalCode_data()
    {
        QTest::addColumn<QByteArray>("fault"); // empty: the backend is unreachable
        QTest::addRow("unreachable") << QByteArray();
        // The refused answer carries a code on purpose. Had the controller used it, the check on
        // the formula would catch it: 123456 - 100000 = 23456, and dividing that by 819 leaves
        // 524.
        QTest::addRow("refused") << QByteArray::fromStdString(
            ordered_json{{"mode", "body"}, {"body", R"({"ok":false,"code":"123456"})"}}.dump());
        QTest::addRow("HTML page") << QByteArray(R"({"mode":"status","status":502,"body":"<html></html>"})");
        QTest::addRow("never answers") << QByteArray(R"({"mode":"stall"})");
    }

    void pairingFallsBackToALocalCode()
    {
        QFETCH(QByteArray, fault);
        if (fault.isEmpty())
            useBackend(QStringLiteral("http://127.0.0.1:%1").arg(heldDeadPort()));
        else
            QVERIFY(m_server.setFault(QStringLiteral("/api/tv/pair/start"),
                                      ordered_json::parse(fault.toStdString())));
        auto c = makeController();
        c->setTvMode(true);
        QElapsedTimer clock;
        clock.start();
        await(c->startTvPairing());
        // The row that gets no answer is cut off by the reply bound, so the screen has a code
        // within the limit of an ordinary call.
        QVERIFY(clock.elapsed() < callLimitMs);
        const QString code = c->pairCode();
        bool digits = false;
        const int value = code.toInt(&digits);
        QVERIFY2(digits && code.size() == 6, qPrintable(code));
        // 100000 + milliseconds × 819, for some millisecond of the second.
        QCOMPARE((value - 100000) % 819, 0);
        // The largest value is 100000 + 999 × 819 = 918181, so a local code has six digits
        // whatever the time.
        QVERIFY(value >= 100000 && value <= 100000 + 999 * 819);
        // No poll timer is created for a local code.
        QVERIFY(!c->pairPollTimer());
    }

    void localCodeFormula_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("code");
        // Only the milliseconds count; hour, minute and second have no influence. Here 500 × 819 =
        // 409500 gives the code 509500, and a whole second gives the lowest code.
        QTest::addRow("12:00:00.500") << QTime(12, 0, 0, 500) << QString::number(100000 + 500 * 819);
        QTest::addRow("whole second") << QTime(8, 30, 15, 0) << QStringLiteral("100000");
        QTest::addRow("last millisecond") << QTime(23, 59, 59, 999) << QString::number(100000 + 999 * 819);
    }

    void localCodeFormula()
    {
        QFETCH(QTime, time);
        QFETCH(QString, code);
        QCOMPARE(TarnController::localPairCode(time), code);
    }

    void newPairingAndTvModeOffStopPolling()
    {
        auto c = makeController();
        c->setTvMode(true);
        await(c->startTvPairing());
        const QString first = c->pairCode();
        QVERIFY(c->pairPollTimer());
        // A second start must replace the first pairing, with a new code and a running timer.
        await(c->startTvPairing());
        QVERIFY(c->pairCode() != first || first.isEmpty());
        QVERIFY(c->pairPollTimer() && c->pairPollTimer()->isActive());
        // Leaving TV mode removes the timer altogether; it is not just stopped.
        c->setTvMode(false);
        QVERIFY(!c->pairPollTimer());
    }

    void hostileAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("message"); // login only: the text login returns

        // The answer travels to the dev server inside a JSON document, which can hold only valid
        // Unicode. Base64 lets a row send any bytes at all, broken UTF-8 included.
        auto body = [](const QByteArray& raw, int status = 200, const char* type = "application/json") {
            ordered_json f{{"mode", "body"},
                           {"status", status},
                           {"contentType", type},
                           {"bodyBase64", raw.toBase64().toStdString()}};
            return QByteArray::fromStdString(f.dump());
        };
        const QByteArray html = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>";
        // Valid JSON of a little over 5 MiB that says ok but holds no token.
        const QByteArray huge = "{\"ok\":true,\"pad\":\"" + QByteArray(5 * 1024 * 1024, 'x') + "\"}";
        // The list has 50001 entries and is well formed, but none of them has a secret, so the
        // lines must stay as they are.
        QByteArray hugeArray = R"({"ok":true,"user":{},"lines":[)";
        for (int i = 0; i < 50000; ++i)
            hugeArray += R"({"id":"x"},)";
        hugeArray += R"({"id":"x"}]})";
        // Brackets nested this deep can exhaust the stack of code that calls itself once per
        // level. The three variants put the nesting at the top of the document, inside the account
        // and inside a line's parameters, so that different steps of the processing meet it.
        const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
        const QByteArray deepInUser =
            R"({"ok":true,"user":{"plan":)" + QByteArray(100, '[') + QByteArray(100, ']') + "}}";
        const QByteArray deepParams =
            R"({"ok":true,"user":{},"lines":[{"id":"n","secret":"s","params":{"x":)" +
            QByteArray(1000000, '[') + QByteArray(1000000, ']') + "}}]}";
        const QByteArray stall = R"({"mode":"stall"})";
        // The delay of 150 ms is shorter than the reply bound of 600 ms. A limit on silence alone
        // would keep being renewed, so the bound has to cover the whole reply.
        const QByteArray trickle = R"({"mode":"trickle","delayMs":150})";
        const QByteArray cutShort = R"({"mode":"shortBody","bytes":10})";
        const QString failed = QStringLiteral("登录失败");

        const QString login = QStringLiteral("/api/auth/login");
        QTest::addRow("login: HTML error page") << login << body(html, 502, "text/html") << failed;
        QTest::addRow("login: truncated JSON") << login << body("{\"ok\":true,\"token\":\"ab") << failed;
        QTest::addRow("login: body cut short") << login << QByteArray(cutShort) << failed;
        QTest::addRow("login: array") << login << body(R"([{"ok":true,"token":"t"}])") << failed;
        QTest::addRow("login: ok as text") << login << body(R"({"ok":"true","token":"t"})") << failed;
        QTest::addRow("login: ok as 1") << login << body(R"({"ok":1,"token":"t"})") << failed;
        // An error that is not text is still shown, here as 403. Null and blank errors fall back
        // to the general message, as the next two rows check.
        QTest::addRow("login: error as number")
            << login << body(R"({"ok":false,"error":403})") << QStringLiteral("403");
        QTest::addRow("login: error null") << login << body(R"({"ok":false,"error":null})") << failed;
        QTest::addRow("login: error empty") << login << body(R"({"ok":false,"error":" "})") << failed;
        // The byte c3 announces a two-byte character, but 28 cannot be its second byte.
        QTest::addRow("login: invalid UTF-8")
            << login << body("{\"ok\":false,\"error\":\"\xc3\x28\"}") << failed;
        // These three bytes would encode U+D800, half of a surrogate pair, which UTF-8 does not
        // permit.
        QTest::addRow("login: UTF-16 surrogate in UTF-8")
            << login << body("{\"ok\":false,\"error\":\"\xed\xa0\x80\"}") << failed;
        QTest::addRow("login: empty body") << login << body("") << failed;
        QTest::addRow("login: huge body") << login << body(huge) << failed;
        QTest::addRow("login: deep nesting") << login << body(deep) << failed;
        QTest::addRow("login: never answers") << login << QByteArray(stall) << failed;
        QTest::addRow("login: trickles past the bound") << login << QByteArray(trickle) << failed;

        const QString boot = QStringLiteral("/api/client/bootstrap");
        QTest::addRow("bootstrap: HTML error page") << boot << body(html, 500, "text/html") << QString();
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        QTest::addRow("bootstrap: garbage bytes")
            << boot << body(QByteArray("\x00\xff\xfe{", 4)) << QString();
        QTest::addRow("bootstrap: ok missing")
            << boot << body(R"({"user":{},"lines":[{"id":"n","secret":"s"}]})") << QString();
        QTest::addRow("bootstrap: user is text") << boot << body(R"({"ok":true,"user":"demo"})") << QString();
        // The line is valid, so this also shows that a faulty account keeps the rest of the answer
        // from being used.
        QTest::addRow("bootstrap: usedGb is text")
            << boot << body(R"({"ok":true,"user":{"usedGb":"142"},"lines":[{"id":"n","secret":"s"}]})")
            << QString();
        QTest::addRow("bootstrap: quotaGb is object")
            << boot << body(R"({"ok":true,"user":{"quotaGb":{}}})") << QString();
        QTest::addRow("bootstrap: 50000 lines without secrets") << boot << body(hugeArray) << QString();
        QTest::addRow("bootstrap: deep nesting in user") << boot << body(deepInUser) << QString();
        QTest::addRow("bootstrap: line parameters a million levels deep")
            << boot << body(deepParams) << QString();
        QTest::addRow("bootstrap: never answers") << boot << QByteArray(stall) << QString();

        const QString beat = QStringLiteral("/api/client/heartbeat");
        QTest::addRow("heartbeat: garbage with 200") << beat << body("not json at all") << QString();
        QTest::addRow("heartbeat: user is a list") << beat << body(R"({"ok":true,"user":[]})") << QString();
        QTest::addRow("heartbeat: usedGb is text")
            << beat << body(R"({"ok":true,"user":{"usedGb":"9"}})") << QString();
        QTest::addRow("heartbeat: ok as text")
            << beat << body(R"({"ok":"yes","user":{"usedGb":9}})") << QString();
        QTest::addRow("heartbeat: trickles past the bound") << beat << QByteArray(trickle) << QString();

        const QString poll = QStringLiteral("/api/tv/pair/poll");
        // An approval counts only together with a token. These rows leave it out, send it as null,
        // or write the status in capitals, and none of them may end the pairing.
        QTest::addRow("poll: approved without token")
            << poll << body(R"({"status":"approved"})") << QString();
        QTest::addRow("poll: token null")
            << poll << body(R"({"status":"approved","token":null})") << QString();
        QTest::addRow("poll: status in capitals")
            << poll << body(R"({"status":"APPROVED","token":"t"})") << QString();
        QTest::addRow("poll: HTML page") << poll << body(html, 200, "text/html") << QString();
        QTest::addRow("poll: never answers") << poll << QByteArray(stall) << QString();
    }

    // Each endpoint has its own branch, and the poll rows fall through to the end. The controller
    // is first brought to the point where the call makes sense, and only then is the fault set, so
    // that the steps leading there are not disturbed.
    void hostileAnswers()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, fault);
        QFETCH(QString, message);
        const ordered_json faultJson = ordered_json::parse(fault.toStdString());
        QElapsedTimer clock;

        if (path == QLatin1String("/api/auth/login")) {
            auto c = signedOut();
            const QString before = stateOf(*c);
            QVERIFY(m_server.setFault(path, faultJson));
            clock.start();
            const std::optional<QString> outcome =
                await(c->login(QLatin1String(demoEmail), QLatin1String(demoPassword), QString()));
            QVERIFY2(clock.elapsed() < callLimitMs, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(outcome.value_or(QStringLiteral("<accepted>")), message);
            QVERIFY(!c->loggedIn());
            QVERIFY(c->token().isEmpty());
            QCOMPARE(stateOf(*c), before);
            return;
        }
        if (path == QLatin1String("/api/client/bootstrap")) {
            auto c = signedOut();
            // The account is left out of the comparison here, for the reason given at the checks
            // below.
            const QString before = stateOf(*c, false);
            QVERIFY(m_server.setFault(path, faultJson));
            clock.start();
            const std::optional<QString> outcome =
                await(c->login(QLatin1String(demoEmail), QLatin1String(demoPassword), QString()));
            QVERIFY2(clock.elapsed() < callLimitMs, qPrintable(QString::number(clock.elapsed())));
            // The sign-in itself went through; the bootstrap changed nothing. (The heartbeat that logging
            // out started may meet the new token and refresh the account from the backend: that is allowed.)
            QVERIFY(!outcome);
            QVERIFY(c->loggedIn());
            QVERIFY(!c->token().isEmpty());
            QCOMPARE(stateOf(*c, false), before);
            return;
        }
        if (path == QLatin1String("/api/client/heartbeat")) {
            auto c = signedIn();
            const QString before = stateOf(*c);
            QVERIFY(m_server.setFault(path, faultJson));
            c->addTrafficBytes(111, 222);
            clock.start();
            await(c->sendBackendHeartbeat());
            QVERIFY2(clock.elapsed() < callLimitMs, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(stateOf(*c), before);
            // The counters are cleared although the answer was unusable, as with a heartbeat that
            // fails.
            QCOMPARE(c->downloadBytes(), 0);
            QCOMPARE(c->uploadBytes(), 0);
            return;
        }
        // Polling: every poll gets the hostile answer; the code stays, nothing is signed in, polling goes on.
        auto c = makeController();
        c->setTvMode(true);
        await(c->startTvPairing());
        const QString code = c->pairCode();
        const QString before = stateOf(*c);
        // The fault must be in place before the approval. Otherwise a poll in between could fetch
        // the real token and end the pairing.
        QVERIFY(m_server.setFault(path, faultJson));
        // The code is approved on the server, so a normal poll would now succeed. If nothing is
        // signed in, it is because of the answer the controller got.
        QVERIFY(m_server.call("POST", QStringLiteral("/pair"), approveForm(code), formHeaders).status == 200);
        const size_t polls = requestsTo(m_server, "/api/tv/pair/poll").size();
        // Counting from here, three more requests show that polling survives the bad answers. In
        // the row without an answer each poll may take the full 600 ms, which still fits into five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(m_server, "/api/tv/pair/poll").size() >= polls + 3, 5000);
        QVERIFY(c->token().isEmpty());
        QCOMPARE(c->pairCode(), code);
        QCOMPARE(stateOf(*c), before);
        QVERIFY(c->pairPollTimer() && c->pairPollTimer()->isActive());
    }

    void controllerGoneWhileCallsRun()
    {
        // Calls still waiting when the controller goes away end without touching it.
        QVERIFY(m_server.setFault(QStringLiteral("/api/auth/login"), {{"mode", "delay"}, {"delayMs", 100}}));
        {
            // The three tasks are started and not awaited. They run up to their first wait, and
            // the controller is destroyed at the end of this block while they are pending;
            // dropping a task does not cancel it.
            auto c = makeController();
            c->trySyncFromServer();
            c->sendBackendHeartbeat();
            c->startTvPairing();
        }
        // Two sign-ins are expected, one from the sync and one from the heartbeat, which has no
        // token yet.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(m_server, "/api/auth/login").size() >= 2, 5000);
        // A later sign-in gets its delayed answer after the abandoned ones got theirs.
        auto later = makeController();
        await(later->trySyncFromServer());
        QVERIFY(!later->token().isEmpty());
        // The two abandoned sign-ins and the later one make three, so none of the abandoned calls
        // tried again.
        QCOMPARE(requestsTo(m_server, "/api/auth/login").size(), size_t(3));
    }

    void secretsStayOutOfTheLog()
    {
        auto c = signedIn();
        await(c->sendBackendHeartbeat());
        // A malformed answer makes the controller go through its failure handling as well, where a
        // message might quote what was sent or received.
        QVERIFY(m_server.setFault(QStringLiteral("/api/client/heartbeat"), {{"mode", "malformed"}}));
        await(c->sendBackendHeartbeat());
        const QString token = c->token();
        QVERIFY(!token.isEmpty());
        // If nothing had been collected, the loop below would pass without checking anything.
        QVERIFY(!g_messages.isEmpty());
        // The list also holds the messages of tests that ran earlier. The demo password is checked
        // against all of them, the token being the one from this test's own sign-in.
        for (const QString& line : std::as_const(g_messages)) {
            QVERIFY2(!line.contains(token), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String(demoPassword)), qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(BackendClientTest)
#include "backend_client_test.moc"
