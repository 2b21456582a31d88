// The updater against real peers: the check and the download against the local backend with its faults,
// the controller's update operations, and the command line's update and digest commands.

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "devserver_fixture.h"
#include "services/controller/tarn_controller.h"
#include "services/updater/tarn_updater.h"
#include "services/updater/update_signature.h"
#include "settings/deployment_settings.h"
#include "test_servers.h"

using namespace tarnvale;

namespace {

// QCoro::waitFor of this QCoro version never returns when the task throws; this carries the exception out.
template <typename T> T runTask(QCoro::Task<T> task)
{
    // QCoro::waitFor runs the event loop until guarded() has ended, so the coroutine may hold
    // these two locals by reference. Exactly one of them is filled: the result on success, the
    // exception otherwise.
    std::exception_ptr error;
    // An optional, so T needs no default constructor. T cannot be void here, which is why tasks
    // without a result need a wrapper of their own.
    std::optional<T> result;
    auto guarded = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(guarded());
    // This must come before the result is read: after an exception the optional is empty and
    // dereferencing it would be undefined.
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

// The message of the TarnUpdateError a task ends with; empty when it ends without one.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    // The result of a task that succeeds is thrown away. Exceptions other than TarnUpdateError
    // pass through and fail the calling test, so they cannot be mistaken for a refusal by the
    // updater.
    try {
        runTask(std::move(task));
    } catch (const TarnUpdateError& e) {
        return e.message();
    }
    return {};
}

// Creates missing parent folders and replaces earlier content. A short write counts as failure, so
// a test does not go on with a truncated package.
bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

// A missing or unreadable file gives the same empty array as an empty file, so callers that
// compare with known non-empty bytes also prove that the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The outcome of one finished program. When it did not start or ran out of time, the code stays -1
// and both texts stay empty; after a crash the code is -1 but the texts are filled.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Blocks in QProcess's own waiting functions, which do not turn this thread's event loop. The
// program can therefore talk to a server in another process, but not to a QTcpServer living in the
// test's thread.
Run runProgram(const QString& program, const QStringList& args, int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, args);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    if (!process.waitForFinished(timeoutMs)) {
        // The second wait lets the killed process be collected before the QProcess object goes out
        // of scope.
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // An exit code means something after a normal exit alone, so a crash is mapped to -1, which no
    // test expects.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

const QString linuxAsset = QStringLiteral("Tarnvale-Linux-x64.tar.gz");

// Lower-case hex, 64 characters. The tests compare the updater's digests with this text exactly,
// so the updater has to give them in lower case whatever case the source used.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// One call of the progress callback. The progress is a fraction from 0 to 1; the total is 0 for as
// long as the size of the package is unknown.
struct Report
{
    double progress;
    qint64 received;
    qint64 total;
};

} // namespace

// The tests share one backend, one HOME and the process-wide DeploymentSettings. The backend is
// reset before each test or data row, but the settings are not: a test that changes them has to
// put them back itself.
class UpdaterIntegrationTest : public QObject
{
    Q_OBJECT

private:
    testing::DevServerProcess m_server;
    // The folder the backend serves packages from; initTestCase fills it before the server starts.
    QTemporaryDir m_packages;
    // Becomes HOME for this process and the programs it starts. It also holds the key file and the
    // installation folder.
    QTemporaryDir m_home;
    // The installation the controllers' updates are about (inside the temporary home), so that their
    // install lock never meets another test's check of the build folder.
    QString installFolder() const { return m_home.filePath("opt/tarnvale"); }
    QByteArray m_package; // served as the Linux package
    QString m_publicKey;  // the server's package signing key
    QByteArray m_homeBefore;
    // Kept apart from the value because qgetenv gives an empty array both for an unset HOME and
    // for an empty one.
    bool m_homeWasSet = false;

    QString base() const { return m_server.baseUrl(); }

    // The record the update API gives for the served Linux package.
    TarnUpdateInfo packageInfo() const
    {
        // The digest and size come from the bytes in memory and not from the server, so comparing
        // the server's answers with the same values is a real check. Download tests start from
        // this record and change the one field they are about.
        TarnUpdateInfo info;
        info.latestVersion = "1.4.1";
        info.hasUpdate = true;
        info.fileName = linuxAsset;
        info.downloadUrl = base() + "/packages/" + linuxAsset;
        info.fallbackUrl = base() + "/mirror/packages/" + linuxAsset;
        info.sha256 = sha256Of(m_package);
        info.sizeBytes = m_package.size();
        return info;
    }

    // In the order the backend got them since its last reset, with repeats kept. Calls to the
    // control address are not listed, which the exact comparisons in checkUsesTheUpdateApi depend
    // on.
    QStringList requestedPaths() const
    {
        QStringList out;
        const auto requests = m_server.requests();
        if (requests.is_array()) {
            for (const auto& r : requests)
                out << QString::fromStdString(r.value("path", std::string()));
        }
        return out;
    }

    // Feeds the download a recorder and returns the stored file, or throws.
    QString download(TarnUpdateInfo info, const QString& folder, QList<Report>* reports,
                     TarnUpdater::DownloadLimits limits = {})
    {
        // The list is optional: tests about failures pass null. The pointer stays valid because
        // runTask does not return before the download has ended.
        auto record = [reports](double p, qint64 r, qint64 t) {
            if (reports)
                reports->append({p, r, t});
        };
        return runTask(TarnUpdater::downloadAndVerify(std::nullopt, std::move(info), record, folder, limits));
    }

private slots:
    // The order matters: HOME is redirected before any controller exists, the packages are on disk
    // before the server starts, and the settings come last because the server's address and key
    // are known only once it runs.
    void initTestCase()
    {
        QVERIFY(m_packages.isValid() && m_home.isValid());
        QVERIFY(QDir().mkpath(installFolder()));
        // The controller saves its preferences under HOME; keep them away from the user's.
        m_homeWasSet = qEnvironmentVariableIsSet("HOME");
        m_homeBefore = qgetenv("HOME");
        qputenv("HOME", m_home.path().toLocal8Bit());

        // 200 * 1024 + 321 = 205121 bytes. Other tests lean on this size: it must show as "0.2
        // MB", lie above the 100000-byte limit in downloadRefusals, and be longer than the 5000
        // bytes sent before a stall or a cut.
        m_package = QByteArray(200 * 1024 + 321, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(m_package.data()), m_package.size() / 4);
        QVERIFY(writeFile(m_packages.filePath(linuxAsset), m_package));
        // One file on each side of the smallest accepted package size, 1024 bytes.
        QVERIFY(writeFile(m_packages.filePath("p1023.bin"), QByteArray(1023, 'a')));
        QVERIFY(writeFile(m_packages.filePath("p1024.bin"), QByteArray(1024, 'a')));
        const QString keyFile = m_home.filePath("package-key");
        const QString error =
            m_server.start({"--test-control", "--packages", m_packages.path(), "--public-key-out", keyFile});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_publicKey = QString::fromLatin1(readFile(keyFile).trimmed());
        // 32 bytes take 44 characters in base64: 11 groups of four, the last one padded. An empty
        // or cut-off key file fails here instead of in every signature test.
        QCOMPARE(m_publicKey.size(), 44);

        // Starts from the current settings so that the fields not named here keep their values.
        // Updater calls that are given no feed address of their own use the feed set here.
        DeploymentSettings settings = DeploymentSettings::current();
        settings.updatePublicKey = m_publicKey;
        settings.apiBase = base();
        settings.releaseFeedUrl = base() + "/releases/latest";
        DeploymentSettings::setCurrent(settings);
    }

    void cleanupTestCase()
    {
        // Stopped by hand while the package folder still exists. Members are destroyed in reverse
        // order, so leaving it to the destructor would remove both folders first.
        m_server.stop();
        if (m_homeWasSet)
            qputenv("HOME", m_homeBefore);
        else
            qunsetenv("HOME");
    }

    // Qt Test calls this before each test function and before each data row, so faults, a changed
    // version and recorded requests do not carry over. Tests also call reset() halfway when they
    // need a clean record.
    void init() { QVERIFY(m_server.reset()); }

    // ----- check -----

    void checkUsesTheUpdateApi()
    {
        const TarnUpdateInfo info = runTask(TarnUpdater::checkForUpdate(base(), false));
        QCOMPARE(info.latestVersion, "1.4.1");
        QVERIFY(info.hasUpdate);
        QCOMPARE(info.fileName, linuxAsset);
        QCOMPARE(info.downloadUrl, base() + "/packages/" + linuxAsset);
        QCOMPARE(info.fallbackUrl, base() + "/mirror/packages/" + linuxAsset);
        QCOMPARE(info.sha256, sha256Of(m_package));
        QCOMPARE(info.sizeBytes, qint64(m_package.size()));
        // The exact list proves that a good answer from the update API is enough: one request, and
        // nothing to the release feed.
        QCOMPARE(requestedPaths(), QStringList{"/api/update/check"});
        // The query carries the client's own version. Several tests fix 1.4.0 as the running
        // version and 1.4.1 as the newer one, so raising the client's version means changing these
        // texts together.
        const auto requests = m_server.requests();
        QCOMPARE(QString::fromStdString(requests.at(0).value("query", std::string())),
                 "platform=linux&currentVersion=1.4.0");

        // An answer without anything newer is still the answer: the feed is not asked.
        QVERIFY(m_server.reset());
        QVERIFY(m_server.postJson("/__control/update", {{"latestVersion", "1.4.0"}}).status == 200);
        const TarnUpdateInfo same = runTask(TarnUpdater::checkForUpdate(base(), false));
        QVERIFY(!same.hasUpdate);
        QCOMPARE(same.latestVersion, "1.4.0");
        QCOMPARE(requestedPaths(), QStringList{"/api/update/check"});
    }

    void checkFallsBackToTheFeed_data()
    {
        QTest::addColumn<QString>("fault"); // JSON fault for the update API; empty: API unreachable
        QTest::addColumn<int>("proxyPort"); // -1: none
        QTest::addRow("status 404") << "{\"mode\":\"notFound\"}" << -1;
        QTest::addRow("ok false") << "{\"mode\":\"body\",\"body\":{\"ok\":false}}" << -1;
        QTest::addRow("not JSON") << "{\"mode\":\"malformed\"}" << -1;
        // The answer says ok and is valid JSON, but one field has the wrong type. The whole answer
        // is then dropped for the feed; it is not used in part.
        QTest::addRow("size as text")
            << "{\"mode\":\"body\",\"body\":{\"ok\":true,\"sizeBytes\":\"9\"}}" << -1;
        QTest::addRow("refused connection") << "" << -1;
        // Port 0 is handed over as a real value, unlike -1, which becomes nullopt below. Both must
        // end in a direct connection.
        QTest::addRow("proxy port 0 is direct") << "{\"mode\":\"notFound\"}" << 0;
        // The port is chosen while the rows are built and used later, when the row runs.
        // heldDeadPort keeps its socket until the application ends, so the port is still refusing
        // connections by then.
        QTest::addRow("dead proxy falls back to direct") << "{\"mode\":\"notFound\"}" << heldDeadPort();
    }
    void checkFallsBackToTheFeed()
    {
        QFETCH(QString, fault);
        QFETCH(int, proxyPort);
        QString apiBase = base();
        if (fault.isEmpty())
            apiBase = QStringLiteral("http://127.0.0.1:%1").arg(heldDeadPort());
        else
            QVERIFY(m_server.setFault("/api/update/check", ordered_json::parse(fault.toStdString())));

        // This carries the proxy port of the row: -1 becomes nullopt, while 0 and the dead port
        // are passed as they are.
        const TarnUpdateInfo info = runTask(TarnUpdater::checkForUpdate(
            apiBase, false, proxyPort < 0 ? std::nullopt : std::optional<int>(proxyPort)));
        QCOMPARE(info.latestVersion, "1.4.1"); // the feed's tag "v1.4.1" without its v
        QVERIFY(info.hasUpdate);
        QCOMPARE(info.fileName, linuxAsset);
        QCOMPARE(info.downloadUrl, base() + "/packages/" + linuxAsset);
        // The feed gives one address per asset, so it serves as both the first and the fallback
        // address.
        QCOMPARE(info.fallbackUrl, info.downloadUrl);
        QCOMPARE(info.sha256, sha256Of(m_package));
        QCOMPARE(info.sizeBytes, qint64(m_package.size()));
        // Tested with contains because the full list differs by row: a refused API connection does
        // not reach the backend, while a faulted API answer is on record before the feed.
        QVERIFY(requestedPaths().contains("/releases/latest"));
    }

    // An update answer in the clear over the network could be changed on the way: the update API off
    // this machine over plain HTTP is passed over for the feed, and such a feed is refused.
    void checkRefusesPlainHttpOffThisMachine()
    {
        const QString lan = QStringLiteral("http://192.168.77.10:8787");
        const TarnUpdateInfo info = runTask(TarnUpdater::checkForUpdate(lan, false));
        QCOMPARE(info.downloadUrl, base() + "/packages/" + linuxAsset);
        QVERIFY(requestedPaths().contains("/releases/latest"));
        // Plain HTTP to the loopback backend is accepted, so its API would answer and the feed
        // would not be asked. The fault forces the check on to the feed, whose address is the one
        // to be refused.
        QVERIFY(m_server.setFault("/api/update/check", {{"mode", "notFound"}}));
        QCOMPARE(
            failureOf(TarnUpdater::checkForUpdate(base(), false, std::nullopt, lan + "/releases/latest")),
            "更新地址必须使用 HTTPS：" + lan + "/releases/latest");
    }

    void checkFeedOutcomes()
    {
        // A feed that answers 404 counts as having no release: the check ends without an error and
        // reports the running version as the latest. The broken answers further down are errors
        // instead.
        QVERIFY(m_server.setFault("/api/update/check", {{"mode", "notFound"}}));
        QVERIFY(m_server.setFault("/releases/latest", {{"mode", "notFound"}}));
        const TarnUpdateInfo none = runTask(TarnUpdater::checkForUpdate(base(), false));
        QVERIFY(!none.hasUpdate);
        QCOMPARE(none.latestVersion, "1.4.0");
        QCOMPARE(none.notes, "当前已是最新版本");
        QVERIFY(none.downloadUrl.isEmpty());

        // The feed writes its digest as "sha256:" and hex. Upper case here, compared with lower
        // case below, shows that both the prefix is removed and the case is changed.
        const std::string upper = sha256Of(m_package).toUpper().toStdString();
        // The Windows asset comes first and has an unusable size, so the test fails if assets are
        // taken by position or if one for another platform can spoil the answer. The capital V in
        // the tag must be dropped like a small one.
        const ordered_json release{{"tag_name", "V1.5.0"},
                                   {"body", "notes"},
                                   {"assets",
                                    {{{"name", "Tarnvale-Windows-x64.zip"}, {"size", "not a number"}},
                                     {{"name", linuxAsset.toStdString()},
                                      {"browser_download_url", "http://mirror.invalid/p"},
                                      {"size", 12},
                                      {"digest", "sha256:" + upper}}}}};
        // This takes the place of the 404 set for the same path above; the fault on the update API
        // stays in force, so the check still goes to the feed.
        QVERIFY(m_server.setFault("/releases/latest", {{"mode", "body"}, {"body", release}}));
        const TarnUpdateInfo feed = runTask(TarnUpdater::checkForUpdate(base(), false));
        QCOMPARE(feed.latestVersion, "1.5.0");
        QCOMPARE(feed.sha256, sha256Of(m_package));
        QCOMPARE(feed.downloadUrl, "http://mirror.invalid/p");
        QCOMPARE(feed.notes, "notes");

        // Failures of the feed reach the caller.
        QVERIFY(m_server.setFault("/releases/latest", {{"mode", "malformed"}}));
        QVERIFY(!failureOf(TarnUpdater::checkForUpdate(base(), false)).isEmpty());
        // Valid JSON whose asset list is a plain text. For this and the other feed failures the
        // tests ask for some message, not for its wording.
        QVERIFY(m_server.setFault("/releases/latest", {{"mode", "body"}, {"body", {{"assets", "x"}}}}));
        QVERIFY(!failureOf(TarnUpdater::checkForUpdate(base(), false)).isEmpty());
        const QString dead = QStringLiteral("http://127.0.0.1:%1/releases/latest").arg(heldDeadPort());
        QVERIFY(!failureOf(TarnUpdater::checkForUpdate(base(), false, std::nullopt, dead)).isEmpty());
    }

    // ----- download -----

    void downloadStoresVerifiedPackage()
    {
        QTemporaryDir folder;
        QList<Report> reports;
        TarnUpdateInfo info = packageInfo();
        // Followed literally from new/stage, the two steps up would put the package directly into
        // the temporary folder, outside the stage.
        info.fileName = "../../" + linuxAsset; // only the last component is used
        info.sha256 = info.sha256.toUpper();   // digests compare without regard to case
        const QString path = download(info, folder.path() + "/new/stage", &reports);
        QCOMPARE(path, folder.path() + "/new/stage/" + linuxAsset);
        QCOMPARE(readFile(path), m_package);
        // Hidden files are included, so a partial or temporary file left beside the package and
        // its signature would make the list differ.
        QCOMPARE(QDir(folder.path() + "/new/stage").entryList(QDir::Files | QDir::Hidden),
                 QStringList({linuxAsset, linuxAsset + ".sig"}));
        // The order is fixed too: the package first, then its signature.
        QCOMPARE(requestedPaths(),
                 QStringList({"/packages/" + linuxAsset, "/packages/" + linuxAsset + ".sig"}));

        QVERIFY(reports.size() >= 2);
        // All reports but the last stay at 0.99 or below. Even when all 205121 bytes have arrived,
        // 1.0 is held back for the final report, so a progress bar is not full before the package
        // is accepted.
        for (qsizetype i = 0; i + 1 < reports.size(); ++i) {
            QVERIFY(reports[i].progress <= 0.99);
            QCOMPARE(reports[i].total, qint64(m_package.size()));
            if (i > 0)
                QVERIFY(reports[i].progress >= reports[i - 1].progress);
        }
        QCOMPARE(reports.last().progress, 1.0);
        QCOMPARE(reports.last().received, qint64(m_package.size()));
        QCOMPARE(reports.last().total, qint64(m_package.size()));
    }

    void downloadFallsBackAndRestartsProgress()
    {
        // The first address breaks off after half of the body; the second delivers.
        QVERIFY(m_server.setFault("/packages/" + linuxAsset, {{"mode", "shortBody"}, {"times", 1}}));
        QTemporaryDir folder;
        QList<Report> reports;
        QCOMPARE(readFile(download(packageInfo(), folder.path(), &reports)), m_package);
        // Qt's network layer may itself send the broken request once more when the connection drops
        // early; what counts is that the mirror came next and delivered, signature included.
        const QStringList paths = requestedPaths();
        QCOMPARE(paths.first(), "/packages/" + linuxAsset);
        QCOMPARE(paths.mid(paths.size() - 2),
                 QStringList({"/mirror/packages/" + linuxAsset, "/mirror/packages/" + linuxAsset + ".sig"}));
        // The first attempt reported its half; the second counted from zero again, so no report ever
        // exceeds the package and the bytes of the broken attempt are not carried over.
        QVERIFY(reports.size() >= 3);
        QVERIFY(reports.first().received > 0 && reports.first().received < m_package.size());
        // Carrying the broken half over would show up here: about 102560 bytes plus a full 205121
        // is 307681, more than the package has.
        for (const Report& r : reports)
            QVERIFY2(r.received <= m_package.size() && r.progress <= 1.0,
                     qPrintable(QString::number(r.received)));
        QCOMPARE(reports.last().received, qint64(m_package.size()));
    }

    void downloadWithoutLength()
    {
        QVERIFY(m_server.setFault("/packages/" + linuxAsset, {{"mode", "noContentLength"}}));
        QTemporaryDir folder;
        QList<Report> reports;
        TarnUpdateInfo info = packageInfo();
        // The response has no length and now the record has no size either, so no total is known.
        // The reports then hold at 0.5 with total 0, and the last one fills in the number of bytes
        // that really came.
        info.sizeBytes = 0;
        QCOMPARE(readFile(download(info, folder.path(), &reports)), m_package);
        QVERIFY(reports.size() >= 2);
        for (qsizetype i = 0; i + 1 < reports.size(); ++i) {
            QCOMPARE(reports[i].progress, 0.5);
            QCOMPARE(reports[i].total, qint64(0));
        }
        QCOMPARE(reports.last().progress, 1.0);
        QCOMPARE(reports.last().received, qint64(m_package.size()));
        QCOMPARE(reports.last().total, qint64(m_package.size()));
    }

    void downloadAddresses_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("requested");
        const QString pkg = "/packages/" + linuxAsset;
        const QString mirror = "/mirror/packages/" + linuxAsset;
        QTest::addRow("equal addresses: one attempt") << pkg << pkg << QStringList{pkg};
        QTest::addRow("only the fallback") << "" << mirror << QStringList{mirror};
        QTest::addRow("only the first") << pkg << "" << QStringList{pkg};
    }
    void downloadAddresses()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, requested);
        // Every attempt fails, so each address in the list is tried exactly once.
        QVERIFY(m_server.setFault("*", {{"mode", "notFound"}}));
        TarnUpdateInfo info = packageInfo();
        // An empty column must stay an empty address. Adding base() to it would make an address
        // the updater could try.
        info.downloadUrl = first.isEmpty() ? QString() : base() + first;
        info.fallbackUrl = second.isEmpty() ? QString() : base() + second;
        QTemporaryDir folder;
        // Reported once with the reason of the failed attempt, also when two addresses were given.
        QCOMPARE(failureOf(TarnUpdater::downloadAndVerify(std::nullopt, info, {}, folder.path())),
                 "更新包下载失败：Exception: 下载响应异常 (HTTP 404)");
        // The list holds no ".sig" path: a signature is not asked for when its package did not
        // arrive.
        QCOMPARE(requestedPaths(), requested);
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void downloadRefusals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fault");  // for the package path; empty: none
        QTest::addColumn<QString>("digest"); // "good", "none" or a digest
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("message"); // empty: the download succeeds
        const QString mismatch = "更新包下载失败：Exception: SHA-256 完整性校验失败，已拦截损坏安装包";
        QTest::addRow("1024 bytes pass") << "p1024.bin"
                                         << ""
                                         << "good" << qint64(0) << "";
        // The digest is right, so the size alone causes the refusal.
        QTest::addRow("1023 bytes are too few")
            << "p1023.bin"
            << ""
            << "good" << qint64(0) << "更新包下载失败：Exception: 下载包体不完整（仅 1023 字节）";
        QTest::addRow("flipped byte") << linuxAsset << "{\"mode\":\"wrongDigest\"}"
                                      << "good" << qint64(0) << mismatch;
        QTest::addRow("other digest") << linuxAsset << "" << QString(64, u'0') << qint64(0) << mismatch;
        // A missing digest is refused like a wrong one; it does not switch the check off.
        QTest::addRow("no digest published") << linuxAsset << ""
                                             << "none" << qint64(0) << mismatch;
        // 205121 bytes against a limit of 100000. The digest is right here as well, so the limit
        // is what stops the download.
        QTest::addRow("larger than allowed")
            << linuxAsset << ""
            << "good" << qint64(100000) << "更新包下载失败：Exception: 下载包体超出上限（100000 字节）";
        // The server sends 5000 bytes and then goes quiet, so the idle limit set below has to end
        // the attempt. For this row and the next, only the start of the message is fixed.
        QTest::addRow("stalls midway") << linuxAsset << "{\"mode\":\"stallMidway\",\"bytes\":5000}"
                                       << "good" << qint64(0) << "更新包下载失败：";
        QTest::addRow("connection cut") << linuxAsset << "{\"mode\":\"shortBody\",\"bytes\":5000}"
                                        << "good" << qint64(0) << "更新包下载失败：";
    }
    void downloadRefusals()
    {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        QFETCH(QString, digest);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, message);
        // Read from disk and not from the server, so a fault that changes the sent bytes leaves
        // the expected digest as it was.
        const QByteArray bytes = readFile(m_packages.filePath(file));
        if (!fault.isEmpty())
            QVERIFY(m_server.setFault("/packages/" + file, ordered_json::parse(fault.toStdString())));
        TarnUpdateInfo info;
        info.latestVersion = "1.4.1"; // the version the server signs its packages as
        info.fileName = file;
        // No fallback address is set, so the faulted path is the one place the package can come
        // from.
        info.downloadUrl = base() + "/packages/" + file;
        info.sha256 = digest == u"good" ? sha256Of(bytes) : digest == u"none" ? QString() : digest;
        TarnUpdater::DownloadLimits limits;
        // Half a second without data ends an attempt, which keeps the stalling row short.
        limits.idleTimeoutMs = 500;
        if (maxBytes > 0)
            limits.maxBytes = maxBytes;
        QTemporaryDir folder;
        // A stale package of the same name must not survive a failed attempt either.
        QVERIFY(writeFile(folder.filePath(file), "stale"));
        if (message.isEmpty()) {
            QCOMPARE(readFile(download(info, folder.path(), nullptr, limits)), bytes);
            return;
        }
        QString failure;
        try {
            download(info, folder.path(), nullptr, limits);
        } catch (const TarnUpdateError& e) {
            failure = e.message();
        }
        // If the download succeeded by mistake, the failure text would be empty and could not
        // start with the expected message, so this line catches that case too.
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
        // The stale file written above must be gone as well, so a caller who looks for the package
        // by name after a failure finds nothing.
        QVERIFY2(QDir(folder.path()).isEmpty(), "nothing is left behind after a refused download");
    }

    // A matching digest is not enough: the package must carry the publisher's signature for the version
    // it is offered as, checked against the deployment's key.
    void downloadRequiresSignature_data()
    {
        QTest::addColumn<QString>("sigFault"); // for the signature path; empty: none
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("otherKey");
        QTest::addColumn<QString>("message");
        const QString prefix = "更新包下载失败：Exception: ";
        const QString invalid = prefix + "更新包签名无效，已拦截安装包";
        QTest::addRow("unsigned") << "{\"mode\":\"notFound\"}"
                                  << "1.4.1" << false << prefix + "更新包缺少签名，已拦截未签名的安装包";
        // One character of the signature changed (a valid base64 text of the right length).
        QTest::addRow("tampered signature") << "tamper"
                                            << "1.4.1" << false << invalid;
        QTest::addRow("signed by another key") << ""
                                               << "1.4.1" << true << invalid;
        // Bytes, digest and key all match, but the server signed the package as 1.4.1. The version
        // is part of what is signed, so a signed package cannot be offered under another number.
        QTest::addRow("signed as another version") << ""
                                                   << "1.4.2" << false << invalid;
    }
    void downloadRequiresSignature()
    {
        QFETCH(QString, sigFault);
        QFETCH(QString, version);
        QFETCH(bool, otherKey);
        QFETCH(QString, message);
        const QString sigPath = "/packages/" + linuxAsset + ".sig";
        if (sigFault == u"tamper") {
            // Trimmed so that the length check and the index below apply to the signature text
            // alone.
            QByteArray good = m_server.get(sigPath).body.trimmed();
            // 64 bytes take 88 characters in base64: 22 groups of four, the last one padded.
            QCOMPARE(good.size(), 88);
            // Position 10 is far from the padding, so the text stays valid base64. An A becomes B
            // and anything else becomes A, so the character is sure to change.
            good[10] = good[10] == 'A' ? 'B' : 'A';
            QVERIFY(m_server.setFault(sigPath, {{"mode", "body"},
                                                {"status", 200},
                                                {"contentType", "text/plain"},
                                                {"body", good.toStdString()}}));
        } else if (!sigFault.isEmpty()) {
            QVERIFY(m_server.setFault(sigPath, ordered_json::parse(sigFault.toStdString())));
        }
        // The key is process-wide, so the old settings are kept to be put back after the attempt.
        const DeploymentSettings before = DeploymentSettings::current();
        if (otherKey) {
            DeploymentSettings other = before;
            other.updatePublicKey = QString::fromLatin1(UpdateSignature::generateKeyPair().publicKeyBase64);
            DeploymentSettings::setCurrent(other);
        }
        TarnUpdateInfo info = packageInfo();
        info.latestVersion = version;
        // The faults cover the first address only. With the mirror still listed, the unsigned and
        // tampered rows could get a good signature there and succeed.
        info.fallbackUrl.clear();
        QTemporaryDir folder;
        QString failure;
        try {
            download(info, folder.path(), nullptr);
        } catch (const TarnUpdateError& e) {
            failure = e.message();
        }
        // Put back before the checks: a failing QCOMPARE returns from the function at once, and
        // later tests would then run with the wrong key.
        DeploymentSettings::setCurrent(before);
        QCOMPARE(failure, message);
        QVERIFY2(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 "a refused package is not kept");
    }

    void downloadWithoutAddress()
    {
        QTemporaryDir folder;
        TarnUpdateInfo info = packageInfo();
        info.downloadUrl.clear();
        info.fallbackUrl.clear();
        // The message has no download prefix because no attempt was made, and the check below
        // shows that the target folder was not even created.
        QCOMPARE(failureOf(TarnUpdater::downloadAndVerify(std::nullopt, info, {}, folder.path() + "/never")),
                 "未找到该平台的更新安装包地址");
        QVERIFY(!QFileInfo::exists(folder.path() + "/never"));
    }

    // ----- the controller -----

    void controllerCheckStates()
    {
        TarnController controller;
        controller.setUpdateInstallFolder(installFolder());
        // Emptied so that the comparison further down proves the background check wrote nothing.
        controller.setLastMessage({});
        QVERIFY(m_server.setFault("/api/update/check",
                                  {{"mode", "body"}, {"body", {{"ok", true}, {"latestVersion", "1.4.0"}}}}));
        const auto upToDate = runTask(controller.checkForUpdate(false));
        QVERIFY(upToDate && !upToDate->hasUpdate);
        QCOMPARE(controller.updateStage(), UpdateStage::upToDate);
        QCOMPARE(controller.updateMessage(), "当前 v1.4.0 已是最新版本");
        QCOMPARE(controller.lastMessage(), ""); // background checks stay quiet
        // The same outcome asked for by the user: the argument true is what lets "up to date"
        // reach lastMessage.
        runTask(controller.checkForUpdate(true));
        QCOMPARE(controller.lastMessage(), "当前 v1.4.0 已是最新版本");

        QVERIFY(m_server.reset());
        const auto found = runTask(controller.checkForUpdate(false));
        QVERIFY(found && found->hasUpdate);
        QCOMPARE(controller.updateStage(), UpdateStage::available);
        QCOMPARE(controller.updateMessage(), "发现新版本 v1.4.1 (0.2 MB) · 校验摘要已就绪");
        // Finding an update is announced even by a background check; the quiet rule covers the
        // up-to-date outcome.
        QCOMPARE(controller.lastMessage(), "发现新版本 v1.4.1，点击即可一键升级");
        QVERIFY(controller.property("updateInfo").value<TarnUpdateInfo>().hasUpdate);

        // Both sources failing: the error state, and the last good answer stays.
        QVERIFY(m_server.setFault("*", {{"mode", "notFound"}}));
        // A 404 from the feed would count as up to date, so the feed needs a broken answer for the
        // check to fail. The fault for this path takes precedence over the one for "*".
        QVERIFY(m_server.setFault("/releases/latest", {{"mode", "malformed"}}));
        QVERIFY(!runTask(controller.checkForUpdate(true)));
        QCOMPARE(controller.updateStage(), UpdateStage::error);
        QCOMPARE(controller.updateMessage(), "检查更新失败，请检查网络连接");
        QCOMPARE(controller.lastMessage(), "检查更新失败，请检查网络连接");
        // The failed call itself returns nothing, but the controller still holds the update found
        // before, so it can still be offered.
        QVERIFY(controller.updateInfo() && controller.updateInfo()->latestVersion == "1.4.1");
    }

    void controllerSelfUpdate()
    {
        TarnController controller;
        controller.setUpdateInstallFolder(installFolder());
        int exitCode = -1;
        // Replaces the end of the process, which would otherwise end the test program. A code of 0
        // here is how the test knows that the update ran to its end.
        controller.setProcessExit([&](int code) { exitCode = code; });
        QString installedStage;
        QByteArray installedBytes;
        QByteArray installedSignature;
        // Stands in for the real install step. The files are read while the step runs, which shows
        // that package and signature are both in place when it is called.
        controller.setUpdateInstaller([&](QString stage, QString package) -> QCoro::Task<> {
            installedStage = stage;
            installedBytes = readFile(package);
            installedSignature = readFile(package + ".sig");
            co_return;
        });
        QList<UpdateStage> stages;
        QStringList messages;
        // Keeps a stage once however many progress signals it sends, together with the message
        // shown when the stage began. Index 2 in both lists is therefore the start of the
        // download.
        QObject::connect(&controller, &TarnController::changed, [&] {
            if (stages.isEmpty() || stages.last() != controller.updateStage()) {
                stages << controller.updateStage();
                messages << controller.updateMessage();
            }
        });

        // No update known yet: the install runs a user-asked check first.
        QVERIFY(!runTask(controller.performSelfUpdate()));
        QCOMPARE(exitCode, 0);
        QCOMPARE(installedBytes, m_package);
        QVERIFY2(!installedSignature.trimmed().isEmpty(),
                 "the verified signature is kept beside the package");
        QVERIFY(QFileInfo(installedStage).fileName().startsWith("tarn_upd_"));
        QCOMPARE(stages,
                 QList<UpdateStage>({UpdateStage::checking, UpdateStage::available, UpdateStage::downloading,
                                     UpdateStage::verifying, UpdateStage::installing}));
        QCOMPARE(messages.at(2), "正在下载 v1.4.1 安装包 (1%)...");
        QCOMPARE(messages.at(3), "正在校验 SHA-256 安装包完整性...");
        QCOMPARE(messages.at(4), "SHA-256 校验通过，正在安装并自动重启...");
        QCOMPARE(controller.updateProgress(), 1.0);
        // The replaced installer leaves the stage folder in place, so the test removes it.
        QDir(installedStage).removeRecursively();
    }

    void controllerSelfUpdateFailures()
    {
        TarnController controller;
        controller.setUpdateInstallFolder(installFolder());
        bool exited = false;
        bool installed = false;
        controller.setProcessExit([&](int) { exited = true; });
        controller.setUpdateInstaller([&](QString, QString) -> QCoro::Task<> {
            installed = true;
            co_return;
        });

        QVERIFY(m_server.setFault("/api/update/check",
                                  {{"mode", "body"}, {"body", {{"ok", true}, {"latestVersion", "1.4.0"}}}}));
        // With no update known, the install checks first, finds nothing newer and stops there with
        // a message.
        QVERIFY(!runTask(controller.performSelfUpdate()));
        QCOMPARE(controller.lastMessage(), "当前已是最新版本 v1.4.0");

        QVERIFY(m_server.reset());
        QVERIFY(runTask(controller.checkForUpdate(true)));
        // Both addresses need the fault: with one still good, the download would fall back to it
        // and succeed.
        QVERIFY(m_server.setFault("/packages/" + linuxAsset, {{"mode", "wrongDigest"}}));
        QVERIFY(m_server.setFault("/mirror/packages/" + linuxAsset, {{"mode", "wrongDigest"}}));
        QVERIFY(!runTask(controller.performSelfUpdate()));
        QCOMPARE(controller.updateStage(), UpdateStage::error);
        QCOMPARE(controller.updateProgress(), 0.0);
        const QString shown = "更新包下载失败：Exception: SHA-256 完整性校验失败，已拦截损坏安装包";
        QCOMPARE(controller.updateMessage(), shown);
        QCOMPARE(controller.lastMessage(), shown);
        QVERIFY(!installed && !exited);

        // A failed install step is shown the same way and the client keeps running.
        QVERIFY(m_server.reset());
        QString keptStage;
        controller.setUpdateInstaller([&](QString stage, QString) -> QCoro::Task<> {
            keptStage = stage;
            // The co_return after the throw is not reached, but it makes the lambda a coroutine.
            // The exception then travels in the returned task and comes out where the controller
            // awaits it, as with the real installer.
            throw TarnUpdateError("解压 Linux 更新包失败：安装包数据不完整");
            co_return;
        });
        QVERIFY(!runTask(controller.performSelfUpdate()));
        QCOMPARE(controller.updateMessage(), "解压 Linux 更新包失败：安装包数据不完整");
        QVERIFY(!exited);
        // Unlike a refused download, a failed install leaves the stage folder, so the package
        // already verified is not lost.
        QVERIFY2(QFileInfo(keptStage + "/" + linuxAsset).isFile(),
                 "a failed install keeps the verified package");
        QDir(keptStage).removeRecursively();
    }

    void controllerStageGuards()
    {
        TarnController controller;
        controller.setUpdateInstallFolder(installFolder());
        controller.setProcessExit([](int) {});
        controller.setUpdateInstaller([](QString stage, QString) -> QCoro::Task<> {
            QDir(stage).removeRecursively();
            co_return;
        });
        QVERIFY(runTask(controller.checkForUpdate(true)));
        const TarnUpdateInfo known = *controller.updateInfo();
        // The package answer is held back, so the download stays in progress for a while.
        QVERIFY(m_server.reset()); // clears the request record
        QVERIFY(m_server.setFault("/packages/" + linuxAsset, {{"mode", "delay"}, {"delayMs", 1500}}));
        // A QCoro task runs at once up to its first suspension, so the stage is already
        // "downloading" on the next line. The 1500 ms delay has to outlast both guarded calls
        // below.
        auto install = controller.performSelfUpdate();
        QCOMPARE(controller.updateStage(), UpdateStage::downloading);

        // During a download a check gives back the known update without asking the server, and the
        // stage stays as it is.
        const auto during = runTask(controller.checkForUpdate(true));
        QVERIFY(during && during->latestVersion == known.latestVersion);
        // A second install ends at once and must not start another download or disturb the first.
        QVERIFY(!runTask(controller.performSelfUpdate()));
        QVERIFY2(!requestedPaths().contains("/api/update/check"), "a guarded check sends nothing");
        QCOMPARE(controller.updateStage(), UpdateStage::downloading);

        // The first install is now awaited to its end; a task can only be moved. The stage then
        // stays at "installing" because the exit hook does nothing.
        QVERIFY(!runTask(std::move(install)));
        QCOMPARE(controller.updateStage(), UpdateStage::installing);
    }

    void controllerAutoUpdateSwitch()
    {
        ControllerTimings timings;
        // Shortens the wait before the first automatic check. That timer needs the event loop,
        // which does not turn before QTRY_COMPARE below, so switching off comes in time.
        timings.updateKickoffMs = 50;
        TarnController controller(timings);
        controller.setUpdateInstallFolder(installFolder());
        controller.scheduleAutoUpdatePatrol();
        QVERIFY(controller.updateKickoffTimer() && controller.updatePatrolTimer());

        controller.setAutoUpdateEnabled(false);
        // Both timers are gone at once, so a check already scheduled cannot run after the switch
        // is off.
        QVERIFY(!controller.updateKickoffTimer() && !controller.updatePatrolTimer());
        QCOMPARE(controller.updateMessage(), "已暂停后台自动检测更新");
        QCOMPARE(
            readFile(m_home.filePath(".tarnvale/client_prefs.json")).contains("\"autoUpdateEnabled\":false"),
            true);

        // Re-enabling restarts both timers, and the kick-off runs a background check.
        controller.setAutoUpdateEnabled(true);
        QCOMPARE(controller.updateMessage(), "自动检测更新已开启（每 4 小时后台巡检）");
        QVERIFY(controller.updateKickoffTimer() && controller.updatePatrolTimer());
        // The macro turns the event loop while it waits, which lets the kick-off timer fire and
        // its check finish.
        QTRY_COMPARE_WITH_TIMEOUT(controller.updateStage(), UpdateStage::available, 5000);
        QVERIFY(requestedPaths().contains("/api/update/check"));

        const QString known = controller.updateMessage();
        controller.setAutoUpdateEnabled(false);
        QCOMPARE(controller.updateMessage(), known); // a known update keeps its message
        controller.setAutoUpdateEnabled(true);
        // With an update already known, switching on names that version instead of the patrol
        // interval.
        QCOMPARE(controller.updateMessage(), "发现新版本 v1.4.1，可一键自动升级");
    }

    void cliUpdate()
    {
        QTemporaryDir tmp;
        const QString good = tmp.filePath("good.json");
        QVERIFY(writeFile(good, QByteArray::fromStdString(ordered_json{
                                    {"apiBase", base().toStdString()},
                                    {"releaseFeedUrl", (base() + "/releases/latest").toStdString()}}
                                                              .dump())));
        // Used for both the API and the feed, so the check has no second source to fall back on.
        const QString deadBase = QStringLiteral("http://127.0.0.1:%1").arg(heldDeadPort());
        const QString dead = tmp.filePath("dead.json");
        QVERIFY(writeFile(dead, QByteArray::fromStdString(ordered_json{
                                    {"apiBase", deadBase.toStdString()},
                                    {"releaseFeedUrl", (deadBase + "/releases/latest").toStdString()}}
                                                              .dump())));

        const Run check = runProgram(QStringLiteral(TARN_CLI), {"--deployment", good, "update", "--check"});
        QCOMPARE(check.code, 0);
        // Parsing without exceptions gives a discarded value for bad output, so the comparison
        // below fails with both texts shown.
        const ordered_json out = ordered_json::parse(check.out.toStdString(), nullptr, false);
        // Compared as text, so the order of the keys is part of what the command promises, as well
        // as their values.
        QCOMPARE(QString::fromStdString(out.dump()),
                 QString::fromStdString(
                     ordered_json{{"latestVersion", "1.4.1"},
                                  {"hasUpdate", true},
                                  {"sizeLabel", "0.2 MB"},
                                  {"notes", "修复若干问题，提升连接稳定性。"},
                                  {"downloadUrl", (base() + "/packages/" + linuxAsset).toStdString()}}
                         .dump()));

        const Run failed = runProgram(QStringLiteral(TARN_CLI), {"--deployment", dead, "update", "--check"});
        QCOMPARE(failed.code, 2);
        QCOMPARE(failed.err.trimmed(), "update: 检查更新失败，请检查网络连接");
        // Asking for a check and an install together is refused with code 2, the same code as for
        // a failed check.
        QCOMPARE(runProgram(QStringLiteral(TARN_CLI), {"update", "--check", "--install"}).code, 2);

        // Without options the command downloads and verifies but does not install. The path goes
        // to standard output and the progress to standard error, so a script can read the path
        // alone.
        const Run fetched = runProgram(QStringLiteral(TARN_CLI), {"--deployment", good, "update"});
        QCOMPARE(fetched.code, 0);
        const QString path = fetched.out.trimmed();
        QCOMPARE(QFileInfo(path).fileName(), linuxAsset);
        QVERIFY(QFileInfo(path).absolutePath().section(u'/', -1).startsWith("tarn_upd_"));
        QCOMPARE(readFile(path), m_package);
        QVERIFY(fetched.err.contains("正在校验 SHA-256 安装包完整性..."));
        // The command leaves the download folder to its caller, here the test.
        QDir(QFileInfo(path).absolutePath()).removeRecursively();

        // "*" covers the mirror as well, so no address delivers a package with the right digest.
        QVERIFY(m_server.setFault("*", {{"mode", "wrongDigest"}}));
        const Run refused = runProgram(QStringLiteral(TARN_CLI), {"--deployment", good, "update"});
        // Code 1 means that the package was refused, against 2 for a failed check. Standard output
        // stays empty, so a script gets no path to a file that was turned down.
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains("SHA-256 完整性校验失败，已拦截损坏安装包"), qPrintable(refused.err));
        QVERIFY(refused.out.isEmpty());
    }

    void cliDigestMatchesSystemTool()
    {
        const QString tool = QStandardPaths::findExecutable("sha256sum");
        if (tool.isEmpty())
            QSKIP("sha256sum is not installed");
        QTemporaryDir tmp;
        // 3145805 bytes are not a multiple of the 64-byte SHA-256 block (13 are left over), so the
        // end of the data goes through the padding step.
        QByteArray data(3 * 1024 * 1024 + 77, Qt::Uninitialized);
        // New data on each run; no fixed digest is needed because the system tool supplies the
        // expected one.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        QVERIFY(writeFile(tmp.path() + "/blob", data));
        const Run ours = runProgram(QStringLiteral(TARN_CLI), {"sha256", tmp.path() + "/blob"});
        const Run theirs = runProgram(tool, {tmp.path() + "/blob"});
        QCOMPARE(ours.code, 0);
        // sha256sum prints the digest, blanks and then the path, so the text before the first
        // blank is what has to match.
        QCOMPARE(ours.out.trimmed(), theirs.out.section(u' ', 0, 0));

        const Run missing = runProgram(QStringLiteral(TARN_CLI), {"sha256", tmp.path() + "/none"});
        QCOMPARE(missing.code, 2);
        QVERIFY(missing.err.startsWith("sha256: "));
        // A missing argument and an unreadable file both end with code 2.
        QCOMPARE(runProgram(QStringLiteral(TARN_CLI), {"sha256"}).code, 2);
    }
};

// Sets up a QCoreApplication without a display. The tests need it for the event loop and as the
// owner of the sockets that heldDeadPort keeps bound.
QTEST_GUILESS_MAIN(UpdaterIntegrationTest)
#include "updater_integration_test.moc"
