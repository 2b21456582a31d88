// The local backend as the client and the update tests meet it: sign-in, bootstrap, heartbeat, TV pairing
// with its page, the probe, the update API with packages, and the injected faults.

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "dev_server.h"
#include "devserver_fixture.h"

using namespace tarnvale::testing;
using tarnvale::devserver::DevServer;

namespace {

// Returns an empty string for a non-object, a missing key or a value that is not a string, so a
// bad answer fails the caller's comparison instead of throwing out of the test. The contains()
// check must come before the const operator[], which requires the key to exist.
QString text(const ordered_json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return {};
    return QString::fromStdString(object[key].get<std::string>());
}

QByteArray randomBytes(int size)
{
    // Qt::Uninitialized leaves the contents undefined, so the loop has to write all of them.
    // bounded(256) excludes its limit, which gives values from 0 to 255.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Percent-encoding keeps a value from changing the structure of the form: an "@" becomes "%40",
// and an "&", "=" or "+" inside a password cannot start a new field or turn into a space. Text
// outside ASCII goes out as encoded UTF-8.
QByteArray formBody(const QString& email, const QString& password, const QString& code)
{
    return "email=" + QUrl::toPercentEncoding(email) + "&password=" + QUrl::toPercentEncoding(password) +
           "&code=" + QUrl::toPercentEncoding(code);
}

// Goes with the bodies from formBody(); the pairing test sends it with its POST requests to the
// page, while the JSON calls name their own content type.
const QList<QPair<QByteArray, QByteArray>> formHeaders{{"Content-Type", "application/x-www-form-urlencoded"}};

} // namespace

// The tests share one server process, which initTestCase() starts and init() resets, so a test may
// count on fresh accounts, no injected faults and an empty request record. Tests that need other
// arguments start a process of their own, and those about the data document use a DevServer object
// inside the test program.
class DevServerTest : public QObject
{
    Q_OBJECT

    DevServerProcess m_server;
    // Holds the package the server offers. The folder is not touched by init(), so a file that one
    // test writes here is still there for the tests after it.
    QTemporaryDir m_packages;
    // The bytes written to the package file, kept as the expected value for the downloads, the
    // reported size and the SHA-256 digests.
    QByteArray m_package;

private slots:
    // A failed check here makes Qt Test skip the test functions, since none of the shared requests
    // could work without the package and the running server.
    void initTestCase()
    {
        QVERIFY(m_packages.isValid());
        // Random bytes contain zeros and values that are not valid text, so a download that went
        // through a string conversion or stopped at a zero byte would not compare equal.
        m_package = randomBytes(70000);
        QFile file(m_packages.filePath(QStringLiteral("Tarnvale-Linux-x64.tar.gz")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_package);
        // Closing flushes QFile's buffer. The server is started afterwards, so it finds the
        // complete package on disk.
        file.close();
        // Without --test-control the server answers 404 to the reset call, as
        // testControlIsOffByDefault() shows, and init() would then fail before each test.
        const QString error = m_server.start(
            {QStringLiteral("--test-control"), QStringLiteral("--packages"), m_packages.path()});
        // start() reports failure as a text, and an empty one means success; the text becomes the
        // failure message.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Qt Test calls this before each test function and again before each row of a data-driven one.
    // It matters for the exact numbers below: the used traffic starts at 142.8, and the request
    // record must hold just the two calls its test makes.
    void init() { QVERIFY(m_server.reset()); }

    void probeAnswers204()
    {
        const HttpResult r = m_server.get(QStringLiteral("/generate_204"));
        QCOMPARE(r.status, 204);
        QVERIFY(r.body.isEmpty());
    }

    // The wrong-password and unknown-account rows expect the same status and the same text, so a
    // change that tells them apart fails here: the answer must not reveal whether an account
    // exists.
    void login_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // The column holds raw bytes rather than JSON, which lets the same table carry a body that
        // does not parse and an empty one for GET.
        auto body = [](const ordered_json& j) { return QByteArray::fromStdString(j.dump()); };
        QTest::addRow("right password")
            << QByteArray("POST") << body({{"email", demoEmail}, {"password", demoPassword}}) << 200
            << QString();
        QTest::addRow("e-mail in other letter case")
            << QByteArray("POST") << body({{"email", "Demo@Tarnvale.NET"}, {"password", demoPassword}}) << 200
            << QString();
        QTest::addRow("wrong password")
            << QByteArray("POST") << body({{"email", demoEmail}, {"password", "tarnvale-dem0"}}) << 401
            << QStringLiteral("邮箱或密码错误");
        QTest::addRow("unknown account")
            << QByteArray("POST") << body({{"email", "nobody@tarnvale.net"}, {"password", demoPassword}})
            << 401 << QStringLiteral("邮箱或密码错误");
        // A number in place of the password is a malformed request (400), not a failed sign-in
        // (401): the type is judged separately from the value.
        QTest::addRow("password not a text")
            << QByteArray("POST") << body({{"email", demoEmail}, {"password", 123456}}) << 400
            << QStringLiteral("请求格式错误");
        QTest::addRow("body not JSON")
            << QByteArray("POST") << QByteArray("email=demo") << 400 << QStringLiteral("请求格式错误");
        QTest::addRow("GET") << QByteArray("GET") << QByteArray() << 405
                             << QStringLiteral("method not allowed");
    }

    void login()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        // The content type carries a charset parameter, so the rows that expect 200 also show that
        // the server accepts one after the media type.
        const HttpResult r = m_server.call(method, QStringLiteral("/api/auth/login"), body,
                                           {{"Content-Type", "application/json; charset=utf-8"}});
        QCOMPARE(r.status, status);
        const ordered_json answer = r.json();
        QVERIFY(answer.is_object());
        // A missing "ok" is read as null, which does not equal true. Refusals may therefore carry
        // false or leave the key out, while a 200 must carry true.
        TARN_COMPARE_JSON(answer.value("ok", ordered_json()) == true, status == 200);
        QCOMPARE(text(answer, "error"), error);
        // A token is 64 lowercase hex digits, which is 32 bytes. Refused sign-ins have no token to
        // look at, so the check is limited to status 200.
        if (status == 200)
            QVERIFY(
                QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(text(answer, "token")).hasMatch());
    }

    void bootstrapNeedsAValidToken_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        QTest::addRow("no header") << QByteArray();
        QTest::addRow("unknown token") << QByteArray("Bearer 00000000");
        QTest::addRow("not a bearer") << QByteArray("Basic ZGVtbzpkZW1v");
    }

    void bootstrapNeedsAValidToken()
    {
        QFETCH(QByteArray, authorization);
        QList<QPair<QByteArray, QByteArray>> headers;
        // An empty value stands for a request without the header, which is a different case from a
        // header with nothing in it.
        if (!authorization.isEmpty())
            headers.append({"Authorization", authorization});
        const HttpResult r =
            m_server.call("GET", QStringLiteral("/api/client/bootstrap?mode=rule"), {}, headers);
        QCOMPARE(r.status, 401);
        // Stricter than the check in login(): a missing "ok" becomes null, and null is not false,
        // so the refusal has to state it.
        TARN_COMPARE_JSON(r.json().value("ok", ordered_json()), ordered_json(false));
    }

    void bootstrapCarriesTheAccount()
    {
        // The third argument is the device name that the loop at the end looks for in the
        // account's device list.
        const QByteArray token = m_server.signIn(QLatin1String(demoEmail), QLatin1String(demoPassword),
                                                 QStringLiteral("Tarnvale-linux"));
        QVERIFY(!token.isEmpty());
        // The mode in the query comes back in routingRules below. It is "global" here and "rule"
        // in the other tests, so a fixed answer would not pass.
        const HttpResult r = m_server.get(QStringLiteral("/api/client/bootstrap?mode=global"), token);
        QCOMPARE(r.status, 200);
        const ordered_json payload = r.json();
        TARN_COMPARE_JSON(payload["ok"], ordered_json(true));
        QCOMPARE(text(payload["user"], "email"), QLatin1String(demoEmail));
        TARN_COMPARE_JSON(payload["user"]["usedGb"], ordered_json(142.8));
        // The five loopback demo lines, each with its secret.
        QCOMPARE(payload["lines"].size(), size_t(5));
        // The ports are consecutive from the first line on: index 0 has 24431 and index 4 has
        // 24435. The order of the lines is part of the check.
        for (size_t i = 0; i < 5; ++i) {
            TARN_COMPARE_JSON(payload["lines"][i]["host"], ordered_json("127.0.0.1"));
            TARN_COMPARE_JSON(payload["lines"][i]["port"], ordered_json(24431 + int(i)));
            QVERIFY(!text(payload["lines"][i], "secret").isEmpty());
        }
        TARN_COMPARE_JSON(payload["routingRules"]["mode"], ordered_json("global"));
        QVERIFY(payload["bridge"].is_object());
        // The signing-in device joined the list and shows as online.
        bool seen = false;
        // The account may list other devices too, so the loop checks just the entry with this
        // name, and the flag makes the test fail if there is none.
        for (const auto& device : payload["devices"]) {
            if (device["name"] == "Tarnvale-linux") {
                seen = true;
                TARN_COMPARE_JSON(device["lastSeen"], ordered_json("当前在线"));
                TARN_COMPARE_JSON(device["os"], ordered_json("linux"));
            }
        }
        QVERIFY(seen);
    }

    void heartbeatAddsReportedBytes()
    {
        const QByteArray token = m_server.signIn(QLatin1String(demoEmail), QLatin1String(demoPassword));
        QVERIFY(!token.isEmpty());
        // The two counters add up to a round figure: 805306368 (768 MiB) + 268435456 (256 MiB) =
        // 1073741824 bytes. That makes the expected growth exactly 1.0 in usedGb.
        const ordered_json beat{
            {"deviceName", "Tarnvale-linux"}, {"osName", "linux"},       {"connected", true},
            {"lineId", "demo_hy2"},           {"routeMode", "rule"},     {"keepAliveCount", 0},
            {"downloadBytes", 805306368},     {"uploadBytes", 268435456}};
        // The answer already contains the new total, so the client need not fetch the bootstrap
        // again to see it.
        HttpResult r = m_server.postJson(QStringLiteral("/api/client/heartbeat"), beat, token);
        QCOMPARE(r.status, 200);
        TARN_COMPARE_JSON(r.json()["ok"], ordered_json(true));
        // 142.8 GB plus exactly 1 GiB.
        QCOMPARE(r.json()["user"]["usedGb"].get<double>(), 143.8);
        TARN_COMPARE_JSON(m_server.account(QLatin1String(demoEmail))["reportedBytes"],
                          ordered_json(1073741824));

        // The same body without a token is refused. The two bodies after it are sent with the
        // valid token and differ from the good one in a single field, so their 400 can only come
        // from that field.
        QCOMPARE(m_server.postJson(QStringLiteral("/api/client/heartbeat"), beat).status, 401);
        ordered_json negative = beat;
        negative["uploadBytes"] = -5;
        QCOMPARE(m_server.postJson(QStringLiteral("/api/client/heartbeat"), negative, token).status, 400);
        // The counters must be whole numbers; 1.5 is refused rather than rounded.
        ordered_json fractional = beat;
        fractional["downloadBytes"] = 1.5;
        QCOMPARE(m_server.postJson(QStringLiteral("/api/client/heartbeat"), fractional, token).status, 400);
        // Refused heartbeats add nothing.
        TARN_COMPARE_JSON(m_server.account(QLatin1String(demoEmail))["reportedBytes"],
                          ordered_json(1073741824));
    }

    // Walks one code through its whole life: pending after the start, still pending after a failed
    // sign-in, approved by a correct one, and gone after the poll that delivers the token. The
    // steps depend on each other and must stay in this order.
    void pairingIsApprovedOnThePage()
    {
        const HttpResult started =
            m_server.postJson(QStringLiteral("/api/tv/pair/start"), {{"tvName", "Tarnvale 客厅电视"}});
        QCOMPARE(started.status, 200);
        const QString code = text(started.json(), "code");
        // The pattern allows 100000 to 999999. The code "000000" used further down can therefore
        // never be the one just issued.
        QVERIFY2(QRegularExpression(QStringLiteral("^[1-9][0-9]{5}$")).match(code).hasMatch(),
                 qPrintable(code));
        const QString poll = QStringLiteral("/api/tv/pair/poll?code=") + code;
        TARN_COMPARE_JSON(m_server.get(poll).json()["status"], ordered_json("pending"));

        const HttpResult page = m_server.get(QStringLiteral("/pair?code=") + code);
        QCOMPARE(page.status, 200);
        QVERIFY(page.contentType.startsWith("text/html"));
        QVERIFY(page.body.contains("id=\"pair-form\""));
        // The page fills the code from the link into its form, so the user need not type it again.
        QVERIFY(page.body.contains("value=\"" + code.toLatin1() + "\""));

        // A wrong password must not use up the code: the answer is 401, and the poll that follows
        // still says "pending".
        HttpResult r = m_server.call(
            "POST", QStringLiteral("/pair"),
            formBody(QLatin1String(demoEmail), QStringLiteral("wrong-password"), code), formHeaders);
        QCOMPARE(r.status, 401);
        QVERIFY(r.body.contains(QStringLiteral("邮箱或密码错误").toUtf8()));
        TARN_COMPARE_JSON(m_server.get(poll).json()["status"], ordered_json("pending"));

        // The credentials are right here, so the 404 is about the unknown code alone.
        r = m_server.call(
            "POST", QStringLiteral("/pair"),
            formBody(QLatin1String(demoEmail), QLatin1String(demoPassword), QStringLiteral("000000")),
            formHeaders);
        QCOMPARE(r.status, 404);

        r = m_server.call("POST", QStringLiteral("/pair"),
                          formBody(QLatin1String(demoEmail), QLatin1String(demoPassword), code), formHeaders);
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.contains(QStringLiteral("已批准").toUtf8()));

        // The answer is stored because the approval can be read once; polling again for the token
        // would already get the 404 checked at the end.
        const ordered_json approved = m_server.get(poll).json();
        TARN_COMPARE_JSON(approved["status"], ordered_json("approved"));
        const QByteArray token = text(approved, "token").toLatin1();
        QVERIFY(!token.isEmpty());
        // The token works like one from a normal sign-in, although the TV never sent a password.
        QCOMPARE(m_server.get(QStringLiteral("/api/client/bootstrap?mode=rule"), token).status, 200);
        // The token is handed out once; the code is spent.
        QCOMPARE(m_server.get(poll).status, 404);
    }

    void pairPageEscapesWhatItEchoes()
    {
        // The query decodes to a double quote, a closing bracket and a script tag. The page puts
        // the code inside a quoted value attribute, so an unescaped quote would end the attribute
        // and let the rest become markup.
        const HttpResult page = m_server.get(QStringLiteral("/pair?code=%22%3E%3Cscript%3E"));
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("&quot;&gt;&lt;scr"));
        QVERIFY(!page.body.contains("<scr"));
    }

    void updateCheckDescribesThePackage()
    {
        // The reported version 1.4.0 is older than the offered 1.4.1, so the server has an update
        // to describe.
        const HttpResult r =
            m_server.get(QStringLiteral("/api/update/check?platform=linux&currentVersion=1.4.0"));
        QCOMPARE(r.status, 200);
        const ordered_json answer = r.json();
        TARN_COMPARE_JSON(answer["ok"], ordered_json(true));
        TARN_COMPARE_JSON(answer["latestVersion"], ordered_json("1.4.1"));
        QVERIFY(answer["buildNumber"].is_number());
        TARN_COMPARE_JSON(answer["fileName"], ordered_json("Tarnvale-Linux-x64.tar.gz"));
        // The digest is computed from the bytes in memory, not from the server's file, so it
        // checks the whole way from disk to answer.
        QCOMPARE(
            text(answer, "sha256"),
            QString::fromLatin1(QCryptographicHash::hash(m_package, QCryptographicHash::Sha256).toHex()));
        TARN_COMPARE_JSON(answer["sizeBytes"], ordered_json(m_package.size()));
        const QString download = text(answer, "downloadUrl");
        QCOMPARE(download, m_server.baseUrl() + QStringLiteral("/packages/Tarnvale-Linux-x64.tar.gz"));
        // The fallback must exist and be a different address, otherwise a client whose first
        // download failed would only repeat it.
        QVERIFY(!text(answer, "fallbackUrl").isEmpty() && text(answer, "fallbackUrl") != download);

        // The answer holds full addresses while get() takes a path, so the base address is cut off
        // the front. The fallback is cut the same way and has to start with the same base.
        const HttpResult package = m_server.get(download.mid(m_server.baseUrl().size()));
        QCOMPARE(package.status, 200);
        QCOMPARE(package.body, m_package);
        QCOMPARE(m_server.get(text(answer, "fallbackUrl").mid(m_server.baseUrl().size())).body, m_package);

        // A platform without a package is not offered anything.
        TARN_COMPARE_JSON(
            m_server.get(QStringLiteral("/api/update/check?platform=windows&currentVersion=1.4.0"))
                .json()["ok"],
            false);
    }

    void releaseFeedListsTheAssets()
    {
        const ordered_json release = m_server.get(QStringLiteral("/releases/latest")).json();
        TARN_COMPARE_JSON(release["tag_name"], ordered_json("v1.4.1"));
        // The folder holds one package at this point, hence one asset.
        QCOMPARE(release["assets"].size(), size_t(1));
        const ordered_json& asset = release["assets"][0];
        TARN_COMPARE_JSON(asset["name"], ordered_json("Tarnvale-Linux-x64.tar.gz"));
        TARN_COMPARE_JSON(asset["size"], ordered_json(m_package.size()));
        // The feed writes the digest with a "sha256:" prefix, whereas the update check gives the
        // bare hex digits.
        QCOMPARE(
            text(asset, "digest"),
            QStringLiteral("sha256:") +
                QString::fromLatin1(QCryptographicHash::hash(m_package, QCryptographicHash::Sha256).toHex()));
    }

    void packagesStayInsideTheirFolder_data()
    {
        QTest::addColumn<QString>("path");
        // A slash sent as %2F is no separator until the server decodes it. A check on the raw path
        // alone would miss this row, and one that looks only for encoded forms would miss the
        // next.
        QTest::addRow("encoded parent") << QStringLiteral("/packages/..%2Fdemo_data.json");
        QTest::addRow("parent") << QStringLiteral("/packages/../demo_data.json");
        QTest::addRow("hidden file") << QStringLiteral("/packages/.secret");
        // initTestCase() writes just the Linux package, so this well-formed name has no file
        // behind it. It must get the same 404 as the refused names.
        QTest::addRow("missing") << QStringLiteral("/packages/Tarnvale-Windows-x64.zip");
        QTest::addRow("empty name") << QStringLiteral("/packages/");
    }

    void packagesStayInsideTheirFolder()
    {
        QFETCH(QString, path);
        // The hidden file has to exist, otherwise its row would get a 404 merely because nothing
        // is there.
        QFile secret(m_packages.filePath(QStringLiteral(".secret")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("hidden");
        secret.close();
        QCOMPARE(m_server.get(path).status, 404);
    }

    // Each row holds a fault for the probe path and what a client then receives. The probe
    // normally answers 204 with no body, so a row that expects 200 or a body cannot pass unless
    // the fault took effect.
    void faults_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("status with an HTML page")
            << QByteArray(R"({"mode":"status","status":502,"body":"<html>bad gateway</html>",)"
                          R"("contentType":"text/html"})")
            << 502 << QByteArray("<html>bad gateway</html>");
        QTest::addRow("raw body") << QByteArray(R"({"mode":"body","body":"[1,2,3]"})") << 200
                                  << QByteArray("[1,2,3]");
        // The expected bytes include a zero, so the length 3 is given explicitly; without it the
        // array would end at the zero.
        QTest::addRow("raw bytes") << QByteArray(R"({"mode":"body","bodyBase64":"/wD+"})") << 200
                                   << QByteArray("\xff\x00\xfe", 3);
        // The expected body breaks off inside an object and is still sent with status 200, so a
        // client cannot rely on the status to know that the JSON is complete.
        QTest::addRow("malformed JSON") << QByteArray(R"({"mode":"malformed"})") << 200
                                        << QByteArray(R"({"ok": true, "user": {"email": )");
        // A delay postpones the route's own answer and leaves it unchanged, hence the normal 204
        // and the empty body.
        QTest::addRow("delay") << QByteArray(R"({"mode":"delay","delayMs":50})") << 204 << QByteArray();
        QTest::addRow("status for one request")
            << QByteArray(R"({"mode":"status","status":418,"body":"abc","times":1})") << 418
            << QByteArray("abc");
    }

    void faults()
    {
        QFETCH(QByteArray, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The fault stays attached to this path until it is used up or reset. The rows without
        // "times" leave theirs behind, and init() clears it before the next row.
        QVERIFY(m_server.setFault(QStringLiteral("/generate_204"), ordered_json::parse(fault.toStdString())));
        const HttpResult r = m_server.get(QStringLiteral("/generate_204"));
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, body);
    }

    void faultsCanBeCountedAndCleared()
    {
        // With "times" at 2 the first two requests get 500 and the third gets the route's own 204
        // again, without a reset.
        QVERIFY(m_server.setFault(QStringLiteral("/generate_204"),
                                  {{"mode", "status"}, {"status", 500}, {"times", 2}}));
        QCOMPARE(m_server.get(QStringLiteral("/generate_204")).status, 500);
        QCOMPARE(m_server.get(QStringLiteral("/generate_204")).status, 500);
        QCOMPARE(m_server.get(QStringLiteral("/generate_204")).status, 204);

        // A stalled request gets no answer until the faults are reset.
        QVERIFY(m_server.setFault(QStringLiteral("/generate_204"), {{"mode", "stall"}}));
        // The last argument limits the wait to 300 ms. Status 0 means that no HTTP answer arrived,
        // which no real response can report.
        QCOMPARE(m_server.call("GET", QStringLiteral("/generate_204"), {}, {}, 300).status, 0);
        // The reset has to get through although a request was left hanging on another path, so a
        // stall must not block the control calls.
        QVERIFY(m_server.reset());
        QCOMPARE(m_server.get(QStringLiteral("/generate_204")).status, 204);

        // A trickled body arrives whole, one byte at a time.
        QVERIFY(
            m_server.setFault(QStringLiteral("/api/tv/pair/poll"), {{"mode", "trickle"}, {"delayMs", 2}}));
        // No pairing has this code, so the route's own answer is 404 with "expired". The fault
        // changes the pace of the answer but neither its status nor its body.
        const HttpResult slow = m_server.get(QStringLiteral("/api/tv/pair/poll?code=1"));
        QCOMPARE(slow.status, 404);
        TARN_COMPARE_JSON(slow.json()["status"], ordered_json("expired"));

        // An unknown mode and a status outside the HTTP range are refused when the fault is set,
        // so a typing error in a test shows at once instead of acting as no fault.
        QVERIFY(!m_server.setFault(QStringLiteral("/x"), {{"mode", "explode"}}));
        QVERIFY(!m_server.setFault(QStringLiteral("/x"), {{"mode", "status"}, {"status", 42}}));
    }

    void recordKeepsNoSecrets()
    {
        const QByteArray token = m_server.signIn(QLatin1String(demoEmail), QLatin1String(demoPassword));
        QVERIFY(!token.isEmpty());
        QCOMPARE(m_server.get(QStringLiteral("/api/client/bootstrap?mode=rule"), token).status, 200);
        const ordered_json record = m_server.requests();
        // One entry for the sign-in and one for the bootstrap, in that order. The reset before the
        // test and the call that fetches the record are not counted.
        QCOMPARE(record.size(), size_t(2));
        TARN_COMPARE_JSON(record[0]["body"]["password"], ordered_json("<redacted>"));
        TARN_COMPARE_JSON(record[1]["authHeader"], ordered_json("bearer"));
        // The record names the account behind the token, so a test can tell who made a call
        // without the token being stored.
        TARN_COMPARE_JSON(record[1]["authAccount"], ordered_json(demoEmail));
        // Searching the whole dump also covers fields that the checks above do not name.
        const std::string dumped = record.dump();
        QVERIFY(dumped.find(demoPassword) == std::string::npos);
        QVERIFY(dumped.find(token.toStdString()) == std::string::npos);
    }

    // Runs a second server without the switch. The probe still answers 204 there, which shows that
    // the 404 belongs to the control path and not to a server that is failing altogether.
    void testControlIsOffByDefault()
    {
        DevServerProcess plain;
        const QString error = plain.start({});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(plain.call("POST", QStringLiteral("/__control/reset")).status, 404);
        QCOMPARE(plain.get(QStringLiteral("/generate_204")).status, 204);
    }

    void dataFileHoldsHashesOnly_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("error");
        QTest::addRow("clear password")
            << QByteArray(R"({"accounts":[{"email":"a@b.c","password":"secret1"}]})")
            << QStringLiteral("account a@b.c: \"password\" must hold a pbkdf2-sha256 hash");
        // The salt and the 64-digit hash are well formed, so the iteration count of 10 is what
        // makes the entry unacceptable. The message is the same as for a clear-text password.
        QTest::addRow("weak iterations")
            << QByteArray(
                   R"({"accounts":[{"email":"a@b.c","password":{"scheme":"pbkdf2-sha256","iterations":10,)"
                   R"("salt":"00112233445566778899aabbccddeeff","hash":")" +
                   QByteArray(64, 'a') + R"("}}]})")
            << QStringLiteral("account a@b.c: \"password\" must hold a pbkdf2-sha256 hash");
        QTest::addRow("no accounts") << QByteArray(R"({"update":{}})")
                                     << QStringLiteral("\"accounts\" must be an array");
        QTest::addRow("not JSON") << QByteArray("{") << QStringLiteral("the data document is not valid JSON");
    }

    void dataFileHoldsHashesOnly()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, error);
        DevServer server;
        QFile demo(demoDataFile());
        QVERIFY(demo.open(QIODevice::ReadOnly));
        // loadData() returns an empty text on success. This good document must be loaded first,
        // because the last checks ask whether it survives the bad one.
        QCOMPARE(server.loadData(demo.readAll()), QString());
        QCOMPARE(server.loadData(document), error);
        // The data loaded before stays in use.
        QVERIFY(server.store().authenticate(QLatin1String(demoEmail), QLatin1String(demoPassword)) !=
                nullptr);
        // The password from the refused document must not open the existing account.
        QVERIFY(server.store().authenticate(QLatin1String(demoEmail), QStringLiteral("secret1")) == nullptr);
    }

    // Takes the printed entry through a full circle: the program hashes a password, the output
    // goes into a data document as it is, and the store has to accept that password and no variant
    // of it.
    void hashPasswordPrintsAnEntryThatSignsIn()
    {
        QProcess hasher;
        hasher.start(devServerProgram(), {QStringLiteral("--hash-password")});
        QVERIFY(hasher.waitForStarted(5000));
        // The password goes through standard input, ended by a newline. Closing the write channel
        // then signals the end of input, so the program cannot wait for more.
        hasher.write("another-pass\n");
        hasher.closeWriteChannel();
        QVERIFY(hasher.waitForFinished(15000));
        QCOMPARE(hasher.exitCode(), 0);
        const QByteArray entry = hasher.readAllStandardOutput();
        QVERIFY(!entry.contains("another-pass"));
        DevServer server;
        // The output is inserted as a JSON value, so it has to be a complete one. A line break
        // after it does no harm, as JSON ignores white space between tokens.
        const QByteArray document =
            R"({"accounts":[{"email":"tv@tarnvale.net","password":)" + entry + R"(}]})";
        QCOMPARE(server.loadData(document), QString());
        QVERIFY(
            server.store().authenticate(QStringLiteral("tv@tarnvale.net"), QStringLiteral("another-pass")));
        // Differs from the right password in the case of its last letter: unlike the e-mail
        // address in login(), a password is compared exactly.
        QVERIFY(
            !server.store().authenticate(QStringLiteral("tv@tarnvale.net"), QStringLiteral("another-pasS")));
    }

    void badArgumentsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("missing data file")
            << QStringList{QStringLiteral("--data"), QStringLiteral("/nonexistent.json")};
        // A TCP port has 16 bits, so 65535 is the highest possible number.
        QTest::addRow("port out of range") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")};
        QTest::addRow("listen without port")
            << QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1")};
    }

    void badArgumentsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QProcess server;
        server.start(devServerProgram(), arguments);
        // The program must end by itself. If it accepted the arguments and began to serve, this
        // wait would run out after ten seconds and fail the test.
        QVERIFY(server.waitForFinished(10000));
        QVERIFY(server.exitCode() != 0);
        // Standard output stays empty on failure, so whoever reads it never takes an error text
        // for a result; the message goes to standard error with the program's name in front.
        QVERIFY(server.readAllStandardOutput().isEmpty());
        QVERIFY(server.readAllStandardError().startsWith("tarnvale-devserver: "));
    }
};

// Creates a QCoreApplication, which gives the processes and requests their event loop without
// needing a display.
QTEST_GUILESS_MAIN(DevServerTest)
#include "devserver_test.moc"
