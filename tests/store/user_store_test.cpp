// The user's data across restarts and subscriptions, against a loopback HTTP server, the real keychain
// (run under a private session bus with an unlocked keyring) or no keychain at all (no session bus).

#include <QCoroTask>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "devserver_fixture.h"
#include "services/controller/tarn_controller.h"
#include "services/store/subscription_book.h"
#include "services/store/user_store.h"
#include "settings/deployment_settings.h"

#include "../integration/test_servers.h"

using namespace tarnvale;
using namespace tarnvale::testing;

namespace {

const QString trojanA = QStringLiteral("trojan://secret-alpha-7@a.example.test:443?sni=a.example.test#Alpha");
const QString hy2B = QStringLiteral("hy2://secret-bravo-8@b.example.test:8443?sni=b.example.test#Bravo");
const QString tuicC =
    QStringLiteral("tuic://1b4e28ba-2fa1-11d2-883f-0016d3cca427:secret-charlie-9@c.example.test:443"
                   "?sni=c.example.test&congestion_control=bbr&alpn=h3#Charlie");

// The keychain entry of the account's sign-in, as the controller writes it.
const QString signInKey = QStringLiteral("account-token");

QString signInEntry(const QString& backend, const QString& token)
{
    ordered_json entry = {
        {"backend", backend.toStdString()}, {"email", demoEmail}, {"token", token.toStdString()}};
    return QString::fromStdString(entry.dump());
}

// Answers every request with the body and headers it holds at that moment.
class SubscriptionServer : public QTcpServer
{
public:
    SubscriptionServer()
    {
        QObject::connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_heads[socket] += socket->readAll();
                    if (!m_heads[socket].contains("\r\n\r\n"))
                        return;
                    ++hits;
                    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) +
                                       " X\r\nContent-Length: " + QByteArray::number(body.size()) +
                                       "\r\nConnection: close\r\n";
                    if (!userInfo.isEmpty())
                        reply += "subscription-userinfo: " + userInfo + "\r\n";
                    socket->write(reply + "\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    m_heads.remove(socket);
                    socket->deleteLater();
                });
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/sub/t0ken").arg(serverPort());
    }

    int status = 200;
    QByteArray body;
    QByteArray userInfo;
    int hits = 0;

private:
    QHash<QTcpSocket*, QByteArray> m_heads;
};

QByteArray lines(const QStringList& links)
{
    return links.join(QLatin1Char('\n')).toUtf8();
}

// Every file under the folder, read whole, that holds the text.
QStringList filesHolding(const QString& folder, const QByteArray& text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found.append(file.fileName());
    }
    return found;
}

QStringList ids(const QList<VpnLine>& lines)
{
    QStringList out;
    for (const VpnLine& line : lines)
        out.append(line.id);
    return out;
}

// Runs tarnvale-cli while this process keeps serving (its loopback server answers the command).
struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

CliRun runCli(const QStringList& args)
{
    QProcess cli;
    QSignalSpy finished(&cli, &QProcess::finished);
    cli.start(QStringLiteral(TARN_CLI), args);
    CliRun run;
    if (!finished.wait(30000)) {
        cli.kill();
        cli.waitForFinished(5000);
        return run;
    }
    run.exitCode = cli.exitCode();
    run.out = cli.readAllStandardOutput();
    run.err = cli.readAllStandardError();
    return run;
}

} // namespace

class UserStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    bool m_keychain = qEnvironmentVariableIsSet("TARN_EXPECT_KEYCHAIN");

    QString storePath() const { return m_home.filePath(QStringLiteral("config/Tarnvale/user_data.json")); }

    DevServerProcess m_server;
    DeploymentSettings m_settings;

    // A store given is shared as within one run (the same vault); none stands for a new run.
    std::unique_ptr<TarnController> controllerWithStore(std::shared_ptr<UserStore> store = nullptr)
    {
        ControllerTimings timings;
        timings.subscriptionCheckMs = 3600 * 1000;
        timings.heartbeatMs = 3600 * 1000;
        auto controller = std::make_unique<TarnController>(timings);
        controller->useUserStore(store ? std::move(store) : std::make_shared<UserStore>(storePath()));
        return controller;
    }

    // Controllers made from now on talk to this backend; no default account signs in behind the test.
    void useBackend(const QString& apiBase)
    {
        DeploymentSettings s = m_settings;
        s.apiBase = apiBase;
        s.defaultSignInEmail.clear();
        s.defaultSignInPassword.clear();
        DeploymentSettings::setCurrent(s);
    }

    // What the keychain holds for the sign-in, read as a new run would (nothing without a keychain).
    static std::optional<QString> keychainEntry()
    {
        SecretVault vault;
        return QCoro::waitFor(vault.read(signInKey));
    }

    int requestsTo(const char* path) const
    {
        int count = 0;
        for (const auto& r : m_server.requests())
            count += r["path"] == path ? 1 : 0;
        return count;
    }

    // Sign-ins with the demo account's password (the heartbeat of a controller without a token tries the
    // default account, which has none here).
    int passwordsSent() const
    {
        int count = 0;
        for (const auto& r : m_server.requests()) {
            const bool demo = r["body"].is_object() && r["body"].value("email", "") == demoEmail;
            count += r["path"] == "/api/auth/login" && demo ? 1 : 0;
        }
        return count;
    }

    // The store has written what the controller holds now (its file no longer changes).
    static bool settled(TarnController& controller, const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll() == UserStore::document(controller.userData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        if (!m_keychain)
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        m_settings = DeploymentSettings::current();
        const QString error = m_server.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void init()
    {
        QFile::remove(storePath());
        SecretVault vault;
        QCoro::waitFor(vault.remove(signInKey));
        QVERIFY(m_server.reset());
        useBackend(m_server.baseUrl());
    }

    void cleanupTestCase() { DeploymentSettings::setCurrent(m_settings); }

    void decodesEachShape_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("skipped");
        const QByteArray plain = lines({trojanA, hy2B, tuicC});
        QTest::addRow("a link per line") << plain << QStringList{"Alpha", "Bravo", "Charlie"} << 0;
        QTest::addRow("base64 of it") << plain.toBase64() << QStringList{"Alpha", "Bravo", "Charlie"} << 0;
        QTest::addRow("url-safe base64, unpadded, wrapped")
            << plain.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                   .insert(40, "\r\n")
            << QStringList{"Alpha", "Bravo", "Charlie"} << 0;
        QTest::addRow("an unsupported scheme is skipped, not weakened")
            << lines({trojanA, QStringLiteral("vmess://eyJhZGQiOiJ4In0="), QStringLiteral("# comment")})
            << QStringList{"Alpha"} << 1;
        QTest::addRow("the core's outbounds") << QByteArray(R"({"outbounds":[
                {"type":"trojan","tag":"Delta","server":"d.example.test","server_port":443,"password":"pw-d",
                 "tls":{"enabled":true,"server_name":"d.example.test"}},
                {"type":"hysteria2","tag":"Echo","server":"e.example.test","server_port":8443,"password":"pw-e",
                 "tls":{"enabled":true,"server_name":"e.example.test"}},
                {"type":"trojan","tag":"Muxed","server":"m.example.test","server_port":443,"password":"pw-m",
                 "multiplex":{"enabled":true},"tls":{"enabled":true}},
                {"type":"selector","tag":"select","outbounds":["Delta","Echo"]},
                {"type":"direct","tag":"direct"}]})")
                                              << QStringList{"Delta", "Echo"} << 1;
        QTest::addRow("a proxies list") << QByteArray(R"({"proxies":[
                {"name":"Foxtrot","type":"trojan","server":"f.example.test","port":443,"password":"pw-f",
                 "sni":"f.example.test"},
                {"name":"Golf","type":"ss","server":"g.example.test","port":8388,"cipher":"aes-128-gcm",
                 "password":"pw-g"}]})") << QStringList{"Foxtrot"}
                                        << 1;
    }

    void decodesEachShape()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        QFETCH(int, skipped);
        const DecodedSubscription decoded = decodeSubscription(body, QStringLiteral("s"));
        QStringList got;
        for (const VpnLine& line : decoded.lines) {
            got.append(line.name);
            QVERIFY(line.id.startsWith(u"sub_"));
            QVERIFY(!line.secret.isEmpty());
        }
        QCOMPARE(got, names);
        QCOMPARE(decoded.skipped, skipped);
        QCOMPARE(decoded.reasons.size(), skipped);
    }

    void readsUsageHeader()
    {
        const auto usage = parseSubscriptionUserInfo("upload=455727941; download=6174315083; "
                                                     "total=1073741824000; expire=1893456000");
        QVERIFY(usage);
        QCOMPARE(usage->upload, 455727941);
        QCOMPARE(usage->download, 6174315083);
        QCOMPARE(usage->total, 1073741824000);
        QCOMPARE(usage->expire, 1893456000);
        QVERIFY(!parseSubscriptionUserInfo("nonsense"));
    }

    void refusesPlainHttpElsewhere()
    {
        QVERIFY(!SubscriptionBook::checkAddress(QUrl(QStringLiteral("https://sub.example.test/x"))));
        QVERIFY(!SubscriptionBook::checkAddress(QUrl(QStringLiteral("http://127.0.0.1:1/x"))));
        QVERIFY(SubscriptionBook::checkAddress(QUrl(QStringLiteral("http://192.168.1.9/x"))));
        QVERIFY(SubscriptionBook::checkAddress(QUrl(QStringLiteral("ftp://sub.example.test/x"))));
    }

    // Add from one process, list from another, refresh after the provider dropped a line, a failed
    // refresh, remove: the same store throughout, and the running client follows each change.
    void subscriptionLifecycle()
    {
        SubscriptionServer server;
        server.body = lines({trojanA, hy2B, tuicC}).toBase64();
        server.userInfo = "upload=1073741824; download=2147483648; total=10737418240; expire=1893456000";
        auto client = controllerWithStore();

        const CliRun added =
            runCli({"subscription", "add", "--name", "Provider", "--interval", "360", server.url()});
        QVERIFY2(added.exitCode == 0, added.err.constData());
        QVERIFY(added.out.contains("3"));

        // The running client reads the change back.
        QTRY_COMPARE_WITH_TIMEOUT(client->subscriptions().size(), 1, 10000);
        const Subscription& sub = client->subscriptions().first();
        QCOMPARE(sub.lineCount(), 3);
        QCOMPARE(sub.intervalMinutes, 360);
        QCOMPARE(sub.usageText(), QStringLiteral("已用 3.0 GB / 10.0 GB"));
        QCOMPARE(sub.expireText(), QStringLiteral("到期 2030-01-01"));
        QVERIFY(!sub.displayUrl().contains(u"t0ken"));
        const QStringList first = sub.lineIds;

        const QByteArray listed = runCli({"subscription", "list"}).out;
        QVERIFY2(listed.contains("Provider") && listed.contains("3 lines") &&
                     listed.contains("every 360 min"),
                 listed.constData());
        QVERIFY(!listed.contains("t0ken"));

        // The provider drops Bravo: Alpha and Charlie keep their ids, so a chosen line stays chosen.
        client->selectLine(first.at(0));
        server.body = lines({trojanA, tuicC});
        QVERIFY(!QCoro::waitFor(client->refreshSubscription(QStringLiteral("Provider"))));
        const QStringList second = client->subscriptions().first().lineIds;
        QCOMPARE(second, (QStringList{first.at(0), first.at(2)}));
        QCOMPARE(client->activeExitLine().id, first.at(0));
        QVERIFY(!ids(client->lines()).contains(first.at(1)));

        // A failing provider leaves the lines as they were and says why.
        server.status = 500;
        const auto failed = QCoro::waitFor(client->refreshSubscription(QStringLiteral("Provider")));
        QVERIFY(failed && failed->contains(u"500"));
        QCOMPARE(client->subscriptions().first().lineIds, second);
        for (const QString& id : second)
            QVERIFY(ids(client->lines()).contains(id));

        QTRY_VERIFY_WITH_TIMEOUT(settled(*client, storePath()), 10000);
        QCOMPARE(runCli({"subscription", "remove", "Provider"}).exitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(client->subscriptions().isEmpty(), 10000);
        for (const QString& id : second)
            QVERIFY(!ids(client->lines()).contains(id));

        QCOMPARE(runCli({"subscription", "refresh", "Provider"}).exitCode, 2);
    }

    // A restart brings back what the user added; no secret is ever in a file under the home folder.
    void restartKeepsUserData()
    {
        SubscriptionServer server;
        server.body = lines({hy2B});
        {
            // Imported before the store's first read has finished: kept all the same.
            auto client = controllerWithStore();
            QVERIFY(!client->importLine(trojanA, QString()));
            QVERIFY(!client->addCustomRule(QStringLiteral("DOMAIN-SUFFIX"),
                                           QStringLiteral("keep.example.test"), QStringLiteral("direct"),
                                           QString()));
            client->setLanPort(17999);
            client->setTunMode(true);
            QVERIFY(!QCoro::waitFor(client->addSubscription(QStringLiteral("Prov"), server.url())));
            QTRY_VERIFY_WITH_TIMEOUT(settled(*client, storePath()), 10000);
        }
        QCOMPARE(QFileInfo(storePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        for (const char* secret : {"secret-alpha-7", "secret-bravo-8"})
            QCOMPARE(filesHolding(m_home.path(), QByteArray(secret)), QStringList());

        auto again = controllerWithStore();
        QTRY_COMPARE_WITH_TIMEOUT(again->userData().lines.size(), 2, 10000);
        QVERIFY(std::any_of(again->customRules().cbegin(), again->customRules().cend(),
                            [](const CustomRuleItem& r) { return r.pattern == u"keep.example.test"; }));
        QCOMPARE(again->bridge().lanPort, 17999);
        QVERIFY(again->tunMode());
        QCOMPARE(again->subscriptions().size(), 1);
        for (const VpnLine& line : again->userData().lines) {
            // With a keychain the secrets come back; without one they were never written anywhere.
            QCOMPARE(line.secret.isEmpty(), !m_keychain);
            QCOMPARE(line.enabled, m_keychain);
        }
        if (!m_keychain)
            QVERIFY(again->lastMessage().contains(u"钥匙串"));
    }

    void damagedFileKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        QTest::addRow("not JSON") << QByteArray("{\"format\": \"tarnvale-user-da")
                                  << QStringLiteral("已损坏");
        QTest::addRow("a newer version")
            << QByteArray(R"({"format":"tarnvale-user-data","version":99,"lines":[]})")
            << QStringLiteral("来自更新的版本");
    }

    void damagedFileKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const QDir folder = QFileInfo(storePath()).absoluteDir();
        for (const QString& name : folder.entryList({QStringLiteral("user_data.json.kept-*")}))
            QFile::remove(folder.filePath(name));
        QVERIFY(QDir().mkpath(folder.path()));
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        auto client = controllerWithStore();
        QTRY_VERIFY_WITH_TIMEOUT(client->lastMessage().contains(why), 10000);
        const QStringList kept = folder.entryList({QStringLiteral("user_data.json.kept-*")});
        QCOMPARE(kept.size(), 1);
        QFile aside(folder.filePath(kept.first()));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);
        // The client goes on with its own data; the next write does not touch what was kept.
        QVERIFY(!client->importLine(trojanA, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*client, storePath()), 10000);
        QCOMPARE(folder.entryList({QStringLiteral("user_data.json.kept-*")}), kept);
    }

    // Signed in once, the account's token comes back without a password: in a new run with a keychain,
    // within the run without one. Logging out forgets it for the next start.
    void signInSurvivesRestart()
    {
        const auto store = std::make_shared<UserStore>(storePath());
        QString token;
        {
            auto first = controllerWithStore(store);
            QTRY_VERIFY_WITH_TIMEOUT(!first->storedSignInPending(), 10000);
            QVERIFY(first->token().isEmpty());
            QVERIFY(!QCoro::waitFor(
                first->login(QLatin1String(demoEmail), QLatin1String(demoPassword), QString())));
            QVERIFY(first->loggedIn());
            token = first->token();
            QVERIFY(!token.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(settled(*first, storePath()), 10000);
        }
        QCOMPARE(passwordsSent(), 1);

        auto sameRun = controllerWithStore(store);
        QTRY_VERIFY_WITH_TIMEOUT(!sameRun->storedSignInPending(), 10000);
        QCOMPARE(sameRun->token(), token);
        QCOMPARE(sameRun->user().email, QLatin1String(demoEmail));
        sameRun.reset();

        auto restarted = controllerWithStore();
        QTRY_VERIFY_WITH_TIMEOUT(!restarted->storedSignInPending(), 10000);
        QCOMPARE(restarted->token(), m_keychain ? token : QString());
        QCOMPARE(keychainEntry().has_value(), m_keychain);
        // No password was sent again, and the token is in no file of the user's (nor the keyring's).
        QCOMPARE(passwordsSent(), 1);
        QCOMPARE(filesHolding(m_home.path(), token.toUtf8()), QStringList());
        // The keyring runs in a home folder of its own, made for this test.
        if (m_keychain)
            QCOMPARE(filesHolding(QDir::homePath(), token.toUtf8()), QStringList());

        restarted->logout();
        QVERIFY(!restarted->loggedIn());
        QTRY_VERIFY_WITH_TIMEOUT(!keychainEntry(), 10000);
        auto afterLogout = controllerWithStore();
        QTRY_VERIFY_WITH_TIMEOUT(!afterLogout->storedSignInPending(), 10000);
        QVERIFY(afterLogout->token().isEmpty());
        QCOMPARE(passwordsSent(), 1);
    }

    // A stored sign-in is used only on the backend that issued it and only once that backend accepted it;
    // one it refuses is removed, one that could not be checked is kept for the next start.
    void storedSignInChecked_data()
    {
        QTest::addColumn<QString>("backend"); // "" for the server, "closed" for an address nobody serves
        QTest::addColumn<QString>("entryBackend");
        QTest::addColumn<bool>("forged");
        QTest::addColumn<bool>("serverForgets");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("checks");
        QTest::addRow("accepted") << ""
                                  << "" << false << false << true << true << 1;
        QTest::addRow("token edited in the keychain") << ""
                                                      << "" << true << false << false << false << 1;
        QTest::addRow("backend started afresh") << ""
                                                << "" << false << true << false << false << 1;
        QTest::addRow("issued by another backend") << ""
                                                   << "closed" << false << false << false << true << 0;
        QTest::addRow("backend unreachable") << "closed"
                                             << "closed" << false << false << false << true << 0;
    }

    void storedSignInChecked()
    {
        QFETCH(QString, backend);
        QFETCH(QString, entryBackend);
        QFETCH(bool, forged);
        QFETCH(bool, serverForgets);
        QFETCH(bool, signedIn);
        QFETCH(bool, kept);
        QFETCH(int, checks);
        const DeadPort nobody;
        QVERIFY(nobody.port() > 0);
        const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(nobody.port());
        const auto address = [&](const QString& which) {
            return which.isEmpty() ? m_server.baseUrl() : closed;
        };
        const QString token =
            forged
                ? QStringLiteral("0123456789abcdef")
                : QString::fromLatin1(m_server.signIn(QLatin1String(demoEmail), QLatin1String(demoPassword)));
        QVERIFY(!token.isEmpty());
        if (serverForgets)
            QVERIFY(m_server.reset());
        const auto store = std::make_shared<UserStore>(storePath());
        const QString entry = signInEntry(address(entryBackend), token);
        QCoro::waitFor(store->vault().write(signInKey, entry));
        useBackend(address(backend));
        const int signIns = passwordsSent();

        auto c = controllerWithStore(store);
        QTRY_VERIFY_WITH_TIMEOUT(!c->storedSignInPending(), 10000);
        QCOMPARE(c->token(), signedIn ? token : QString());
        QCOMPARE(c->user().email, signedIn ? QString::fromLatin1(demoEmail) : QString());
        QCOMPARE(requestsTo("/api/client/bootstrap"), checks);
        QCOMPARE(passwordsSent(), signIns);
        const std::optional<QString> left = QCoro::waitFor(store->vault().read(signInKey));
        QCOMPARE(left.value_or(QString()), kept ? entry : QString());
        // The user is told why the kept sign-in was not used.
        QCOMPARE(c->lastMessage() == QStringLiteral("登录已失效，请重新登录"), !signedIn && !kept);
    }
};

QTEST_GUILESS_MAIN(UserStoreTest)
#include "user_store_test.moc"
