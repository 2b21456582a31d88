// The pure parts of the updater: version comparison, the two answers a check reads, package names, the
// Windows install (script text, arguments, quoting) through a recording launcher, and the safe .tar.gz
// expansion.

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include "services/updater/tarn_updater.h"

using namespace tarnvale;

namespace {

// QCoro::waitFor of this QCoro version never returns when the task throws; this carries the exception out.
void runTask(QCoro::Task<> task)
{
    // Filled inside the coroutine through a reference. That holds because waitFor returns only
    // when the coroutine has ended, so this frame outlives it.
    std::exception_ptr error;
    // Kept in a named variable because a coroutine lambda reaches its captures through the closure
    // object, which has to live as long as the coroutine runs.
    auto guarded = [&]() -> QCoro::Task<> {
        try {
            // A QCoro task can be moved but not copied, so the caller gives its task away here.
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(guarded());
    // Thrown again outside the coroutine with its type kept, so callers can use a plain try or
    // QVERIFY_THROWS_EXCEPTION.
    if (error)
        std::rethrow_exception(error);
}

// parse throws on malformed text, so a slip in a test's own JSON shows up as an exception and not
// as an odd result.
ordered_json json(const char* text)
{
    return ordered_json::parse(text);
}

// Records what an install would run, without running anything.
class RecordingLauncher final : public ProcessLauncher
{
public:
    struct Call
    {
        QString program;
        QStringList arguments;
    };
    // Programs that were waited for and programs that were left running go into separate lists, so
    // a test can tell the expansion from the swap script.
    QList<Call> runs;
    QList<Call> detached;
    // The answer to each run, a success unless a test changes it. windowsExpandFailure sets the
    // second field to 1 and the third to an error text to make the expansion fail.
    Outcome runOutcome{true, 0, {}, {}};
    // Empty means that the program was started, otherwise it says why it was not.
    QString detachError;

    // The arguments are taken by value, as the coroutine keeps its own copies of them. The answer
    // is ready at once, so no event is waited for.
    QCoro::Task<Outcome> run(QString program, QStringList arguments, int) override
    {
        runs.append({program, arguments});
        co_return runOutcome;
    }
    QString startDetached(const QString& program, const QStringList& arguments) override
    {
        detached.append({program, arguments});
        return detachError;
    }
};

// ----- a small tar writer, so the tests can build archives that no honest tool would produce -----

struct TarEntry
{
    TarEntry() = default;
    // Only the name is required. The order is fixed, so a link without data needs an empty third
    // value, as in {"etc", '2', {}, "/etc"}.
    TarEntry(QByteArray name, char type = '0', QByteArray data = {}, QByteArray link = {}, int mode = 0644)
        : name(std::move(name)), type(type), data(std::move(data)), link(std::move(link)), mode(mode)
    {
    }
    QByteArray name;
    // The type flag of the tar format: '0' a file, '1' a hard link, '2' a symbolic link, '3' and
    // '4' devices, '5' a folder, '6' a fifo.
    char type = '0';
    QByteArray data;
    QByteArray link;
    int mode = 0644;
};

// Fills the field with width - 1 octal digits, zeros on the left, and a NUL at the end. Mode 0644
// in a field of 8 becomes "0000644" and a NUL. The value must fit in those digits, since a longer
// number would keep only its leading ones.
void putOctal(char* field, int width, qint64 value)
{
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    memcpy(field, digits.constData(), size_t(width - 1));
    field[width - 1] = '\0';
}

// Writes a 512-byte header for each entry, then its data filled up to a full block, and closes the
// archive. Names, links and types are not checked, so a test can ask for an absolute name or a
// path that climbs out.
QByteArray tarOf(const QList<TarEntry>& entries)
{
    QByteArray out;
    for (const TarEntry& e : entries) {
        // Starts as zeros, so a field that is not written reads as an empty string.
        QByteArray header(512, '\0');
        char* h = header.data();
        // The name field holds 100 bytes. A longer name is cut, as no long-name extension is
        // written here.
        memcpy(h, e.name.constData(), size_t(std::min<qsizetype>(e.name.size(), 100)));
        putOctal(h + 100, 8, e.mode);
        putOctal(h + 108, 8, 0);
        putOctal(h + 116, 8, 0);
        // The size tells a reader where the next header starts. Links and folders have no data, so
        // theirs is 0 and the next header follows at once.
        putOctal(h + 124, 12, e.data.size());
        putOctal(h + 136, 12, 0);
        h[156] = e.type;
        memcpy(h + 157, e.link.constData(), size_t(std::min<qsizetype>(e.link.size(), 100)));
        // Six bytes, so the NUL at the end of the literal is copied too. Together with the version
        // "00" this is the POSIX form of the mark.
        memcpy(h + 257, "ustar", 6);
        memcpy(h + 263, "00", 2);
        // The checksum is counted with its own eight bytes taken as spaces, so the spaces go in
        // first, then the sum is made, then the digits are written. A field changed after that
        // would make the header invalid.
        memset(h + 148, ' ', 8);
        unsigned sum = 0;
        // Added as unsigned bytes: char can be signed, and a byte above 127 would then lower the
        // sum.
        for (char c : header)
            sum += static_cast<unsigned char>(c);
        // Width 7 gives six digits and a NUL. The eighth byte keeps its space, which is the
        // customary form of this field.
        putOctal(h + 148, 7, sum);
        out += header;
        out += e.data;
        // Fills the data up to a multiple of 512. For 5000 bytes the remainder is 392, so 120
        // zeros follow. The outer remainder turns 512 into 0 when the data is empty or already
        // fills its blocks.
        out += QByteArray((512 - e.data.size() % 512) % 512, '\0');
    }
    // Two empty blocks mark the end of a tar archive.
    out += QByteArray(1024, '\0');
    return out;
}

QByteArray gzipOf(const QByteArray& data)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the most that one pass can produce, so a single deflate call with Z_FINISH
    // is enough and needs no loop. The buffer is cut to the real length afterwards.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, '\0');
    // zlib's input pointer is not const by default, though deflate only reads through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// Makes no folders, so the parent has to exist already. A short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty. The tests compare with content that is not empty,
// so a missing file still fails them.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the paths relative to root, sorted because the iterator promises no order. The System flag
// brings in broken links as well, and links to folders are listed but not entered. A root that
// does not exist gives an empty list.
QStringList treeOf(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(root).relativeFilePath(it.next()));
    out.sort();
    return out;
}

} // namespace

// Lets a list of entries travel in a QVariant, for the column that refusesUnsafeArchive fetches.
Q_DECLARE_METATYPE(QList<TarEntry>)

class UpdaterTest : public QObject
{
    Q_OBJECT

private slots:
    // Each version is compared with the program's own, which is 1.4.0 for these rows: 1 means
    // newer, 0 equal, -1 older. Other tests in this file rest on the same number, so a new program
    // version changes their expected values too.
    void compareSemver_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("expected");
        QTest::addRow("newer patch with capital V") << "V1.4.1" << 1;
        // A missing part counts as 0, so 1.4 equals 1.4.0, and the 2 further down is newer as
        // 2.0.0.
        QTest::addRow("two parts equal") << "1.4" << 0;
        QTest::addRow("build metadata ignored") << "1.4.0+7" << 0;
        QTest::addRow("older") << "1.3.9" << -1;
        QTest::addRow("major only") << "2" << 1;
        // A text without a number comes out as older, and so does an empty one, so a useless
        // answer does not offer an update.
        QTest::addRow("no digits") << "latest" << -1;
        QTest::addRow("pre-release piece counts as 0") << "1.5.0-beta" << 1;
        // A pre-release equals its release here, while strict semantic versioning would place it
        // below.
        QTest::addRow("same with pre-release") << "1.4.0-rc1" << 0;
        QTest::addRow("white space and v") << "  v1.4.0  " << 0;
        QTest::addRow("fourth part ignored") << "1.4.0.9" << 0;
        // Compared as text, 1.10 would sort before 1.4. As numbers, 10 is greater than 4.
        QTest::addRow("numeric not lexical") << "1.10.0" << 1;
        QTest::addRow("empty") << "" << -1;
    }
    void compareSemver()
    {
        QFETCH(QString, version);
        QFETCH(int, expected);
        QCOMPARE(TarnUpdater::compareSemver(version), expected);
    }

    void sizeLabel_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("label");
        // Zero stands for an unknown size and gives an empty label, not "0.0 MB".
        QTest::addRow("unknown") << qint64(0) << "";
        QTest::addRow("negative") << qint64(-5) << "";
        QTest::addRow("one MiB") << qint64(1048576) << "1.0 MB";
        // The unit is 1048576 bytes. 314573 of them are just over 0.3 of a unit, so the whole is
        // shown as 12.3.
        QTest::addRow("rounds to one decimal") << qint64(12 * 1048576 + 314573) << "12.3 MB";
        // About 0.001 of a unit. It rounds to 0.0 but keeps its label, as the size is known.
        QTest::addRow("small") << qint64(1024) << "0.0 MB";
    }
    void sizeLabel()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, label);
        TarnUpdateInfo info;
        info.sizeBytes = bytes;
        QCOMPARE(info.sizeLabel(), label);
    }

    void platformAndAsset()
    {
        // True asks for the television variant whatever system runs the test. The plain key
        // depends on the system, so it is compared on Linux only.
        QCOMPARE(TarnUpdater::platformKey(true), "android_tv");
        QCOMPARE(TarnUpdater::assetName("android_tv"), "Tarnvale-AndroidTV.apk");
        QCOMPARE(TarnUpdater::assetName("windows"), "Tarnvale-Windows-x64.zip");
        QCOMPARE(TarnUpdater::assetName("linux"), "Tarnvale-Linux-x64.tar.gz");
        QCOMPARE(TarnUpdater::assetName("ios"), "Tarnvale-iOS-unsigned.ipa");
        // A key that is not known gets the macOS package.
        QCOMPARE(TarnUpdater::assetName("something else"), "Tarnvale-macOS-arm64.zip");
#ifdef Q_OS_LINUX
        QCOMPARE(TarnUpdater::platformKey(false), "linux");
#endif
        // No port and port 0 both mean a direct connection. With a port, the list still ends in
        // DIRECT, which is tried when the proxy does not answer.
        QCOMPARE(TarnUpdater::proxyRule(std::nullopt), "DIRECT");
        QCOMPARE(TarnUpdater::proxyRule(0), "DIRECT");
        QCOMPARE(TarnUpdater::proxyRule(7890), "PROXY 127.0.0.1:7890; DIRECT");
    }

    void updateApiAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<qint64>("size");

        // The digest comes out in lower case, and the size 2048.9 is cut to 2048, not rounded up
        // to 2049.
        QTest::addRow("full answer")
            << "{\"ok\":true,\"latestVersion\":\"1.5.0\",\"buildNumber\":150,\"forceUpdate\":false,"
               "\"notes\":\"n\",\"fileName\":\"pkg.zip\",\"downloadUrl\":\"http://a/"
               "p\",\"fallbackUrl\":\"http://b/p\","
               "\"sha256\":\"ABCDEF\",\"sizeBytes\":2048.9}"
            << true << "1.5.0" << true << "pkg.zip"
            << "abcdef" << qint64(2048);
        // ASSET is the name the test passes in. It is used when the answer names no file.
        QTest::addRow("same version, nothing newer")
            << "{\"ok\":true,\"latestVersion\":\"1.4.0\"}" << true << "1.4.0" << false << "ASSET"
            << "" << qint64(0);
        // A null counts like a missing field: the version falls back to the program's own 1.4.0,
        // so there is no update.
        QTest::addRow("defaults")
            << "{\"ok\":true,\"latestVersion\":null,\"sizeBytes\":null,\"buildNumber\":null}" << true
            << "1.4.0" << false << "ASSET"
            << "" << qint64(0);
        // The number 2 is read as the text "2", which compares as 2.0.0 and is newer.
        QTest::addRow("number as text")
            << "{\"ok\":true,\"latestVersion\":2}" << true << "2" << true << "ASSET"
            << "" << qint64(0);
        // Only a real JSON true makes an answer usable. False, the text "true" and a missing field
        // do not, even with version 9.0.0 beside them.
        QTest::addRow("ok false") << "{\"ok\":false,\"latestVersion\":\"9.0.0\"}" << false << "" << false
                                  << ""
                                  << "" << qint64(0);
        QTest::addRow("ok as text") << "{\"ok\":\"true\",\"latestVersion\":\"9.0.0\"}" << false << "" << false
                                    << ""
                                    << "" << qint64(0);
        QTest::addRow("ok missing") << "{\"latestVersion\":\"9.0.0\"}" << false << "" << false << ""
                                    << "" << qint64(0);
        // A number given as text makes the whole answer unusable, unlike null, which is read as 0.
        QTest::addRow("size as text") << "{\"ok\":true,\"sizeBytes\":\"12\"}" << false << "" << false << ""
                                      << "" << qint64(0);
        QTest::addRow("build number as text")
            << "{\"ok\":true,\"buildNumber\":\"150\"}" << false << "" << false << ""
            << "" << qint64(0);
        QTest::addRow("not an object") << "[{\"ok\":true}]" << false << "" << false << ""
                                       << "" << qint64(0);
    }
    void updateApiAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, usable);
        const auto info = TarnUpdater::fromUpdateApi(ordered_json::parse(answer.toStdString()), "ASSET");
        QCOMPARE(info.has_value(), usable);
        // There is no record to look into, so the test ends before info is used. The other columns
        // of such a row are not compared.
        if (!usable)
            return;
        QFETCH(QString, version);
        QFETCH(bool, hasUpdate);
        QFETCH(QString, fileName);
        QFETCH(QString, sha256);
        QFETCH(qint64, size);
        QCOMPARE(info->latestVersion, version);
        QCOMPARE(info->hasUpdate, hasUpdate);
        QCOMPARE(info->fileName, fileName);
        QCOMPARE(info->sha256, sha256);
        QCOMPARE(info->sizeBytes, size);
    }

    void releaseFeedAnswer()
    {
        const QString asset = "Tarnvale-Linux-x64.tar.gz";
        // The list holds entries to be passed over: a 7 that is no object, and a Windows package
        // whose bad size does not matter because its name does not match. Of the two entries with
        // the right name, the first one wins.
        const auto info = TarnUpdater::fromReleaseFeed(
            json("{\"tag_name\":\"v1.6.0\",\"body\":\"notes here\","
                 "\"assets\":[7, "
                 "{\"name\":\"Tarnvale-Windows-x64.zip\",\"browser_download_url\":\"http://x/"
                 "win\",\"size\":\"bad\"},"
                 "{\"name\":\"Tarnvale-Linux-x64.tar.gz\",\"browser_download_url\":\"http://x/"
                 "linux\",\"size\":4096,"
                 "\"digest\":\"sha256:ABCDEF0123\"},"
                 "{\"name\":\"Tarnvale-Linux-x64.tar.gz\",\"browser_download_url\":\"http://x/second\"}]}"),
            asset);
        // The v before the number is dropped, so the version can be shown and compared as it
        // stands.
        QCOMPARE(info.latestVersion, "1.6.0");
        QVERIFY(info.hasUpdate);
        QCOMPARE(info.notes, "notes here");
        QCOMPARE(info.fileName, asset);
        QCOMPARE(info.downloadUrl, "http://x/linux");
        // The feed has one address for a package, so both fields hold it.
        QCOMPARE(info.fallbackUrl, "http://x/linux");
        // The prefix with the algorithm's name is cut off and the rest is put in lower case, the
        // same form that fromUpdateApi gives.
        QCOMPARE(info.sha256, "abcdef0123");
        QCOMPARE(info.sizeBytes, qint64(4096));

        // A digest of another algorithm is left out, since it would never match as a SHA-256. A
        // null size becomes 0.
        const auto otherDigest =
            TarnUpdater::fromReleaseFeed(json("{\"tag_name\":\"1.4.0\",\"assets\":[{\"name\":\"A\",\"size\":"
                                              "null,\"digest\":\"md5:abc\"}]}"),
                                         "A");
        QCOMPARE(otherDigest.sha256, "");
        QCOMPARE(otherDigest.sizeBytes, qint64(0));
        QVERIFY(!otherDigest.hasUpdate);

        // A newer version is reported even when it has no package for this system. hasUpdate alone
        // does not promise a download address.
        const auto noAsset =
            TarnUpdater::fromReleaseFeed(json("{\"tag_name\":\"V2.0.0\",\"assets\":null}"), "A");
        QVERIFY(noAsset.hasUpdate);
        QCOMPARE(noAsset.latestVersion, "2.0.0");
        QCOMPARE(noAsset.downloadUrl, "");
        QCOMPARE(noAsset.sha256, "");

        const auto bare = TarnUpdater::fromReleaseFeed(json("{}"), "A");
        QCOMPARE(bare.latestVersion, "1.4.0");
        QVERIFY(!bare.hasUpdate);
    }

    void releaseFeedRefusals_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addRow("not an object") << "[\"tag_name\"]";
        QTest::addRow("assets not a list") << "{\"tag_name\":\"1.5.0\",\"assets\":{\"name\":\"A\"}}";
        // The size is judged only on the entry that matches by name; here it does, so the whole
        // answer is refused.
        QTest::addRow("matched size not a number")
            << "{\"tag_name\":\"1.5.0\",\"assets\":[{\"name\":\"A\",\"size\":\"1\"}]}";
    }
    void releaseFeedRefusals()
    {
        QFETCH(QString, answer);
        // A feed that cannot be read is an exception, whereas fromUpdateApi answers a bad reply
        // with an empty optional.
        QVERIFY_THROWS_EXCEPTION(
            TarnUpdateError, TarnUpdater::fromReleaseFeed(ordered_json::parse(answer.toStdString()), "A"));
    }

    void noUpdateRecord()
    {
        const TarnUpdateInfo info = TarnUpdater::noUpdate("A");
        QCOMPARE(info.latestVersion, "1.4.0");
        QVERIFY(!info.hasUpdate);
        QCOMPARE(info.notes, "当前已是最新版本");
        QCOMPARE(info.fileName, "A");
        QVERIFY(info.downloadUrl.isEmpty() && info.fallbackUrl.isEmpty() && info.sha256.isEmpty());
        QCOMPARE(info.sizeBytes, qint64(0));
        // text() puts "Exception: " before the message and what() gives the same in UTF-8, while
        // message() leaves the prefix out, as windowsExpandFailure expects.
        QCOMPARE(TarnUpdateError("x").text(), "Exception: x");
        QCOMPARE(QString::fromUtf8(TarnUpdateError("x").what()), "Exception: x");
    }

    void packageFileName_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        // Worked out and not written down, because the fallback name differs from system to
        // system.
        const QString fallback = TarnUpdater::assetName(TarnUpdater::platformKey(false));
        QTest::addRow("plain") << "pkg.zip"
                               << "pkg.zip";
        QTest::addRow("forward slashes") << "../../etc/pkg.zip"
                                         << "pkg.zip";
        // Backslashes separate folders on each system. On Linux they are legal in a file name, so
        // the whole text would otherwise be kept as one name.
        QTest::addRow("backslashes") << "..\\..\\Windows\\pkg.zip"
                                     << "pkg.zip";
        QTest::addRow("mixed") << "a\\b/c.tar.gz"
                               << "c.tar.gz";
        QTest::addRow("empty") << "" << fallback;
        // The last piece is itself a step up and no file name, so the fallback is used. The same
        // goes for the empty piece after a trailing slash.
        QTest::addRow("dot dot") << "x/.." << fallback;
        QTest::addRow("trailing slash") << "folder/" << fallback;
    }
    void packageFileName()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        QCOMPARE(TarnUpdater::packageFileName(given), stored);
    }

    // ----- Windows install -----

    void windowsSwapScriptText()
    {
        // The script waits for the old program to end, at most 40 times 250 ms or 10 seconds,
        // because Windows does not let a running program be overwritten; after that it goes on in
        // any case. The stage folder is removed last, as the new files are copied from inside it.
        // The order of the parameters must match windowsSwapArguments.
        const QString expected =
            QStringLiteral("param([int]$OldPid, [string]$SrcDir, [string]$DestDir, [string]$ExePath, "
                           "[string]$StageDir)\n") +
            "for ($i = 0; $i -lt 40; $i++) {\n" +
            "  if (-not (Get-Process -Id $OldPid -ErrorAction SilentlyContinue)) { break }\n" +
            "  Start-Sleep -Milliseconds 250\n" + "}\n" +
            "Copy-Item -Path \"$SrcDir\\*\" -Destination \"$DestDir\" -Recurse -Force\n" +
            "Start-Process -FilePath $ExePath\n" +
            "Remove-Item -LiteralPath $StageDir -Recurse -Force -ErrorAction SilentlyContinue\n";
        const QString script = TarnUpdater::windowsSwapScript();
        QCOMPARE(script, expected);
        QCOMPARE(script.size(), 418);
        QCOMPARE(script.count(u'\n'), 8);
        // The lines end in a bare line feed on each system.
        QVERIFY(!script.contains(u'\r'));
    }

    void windowsQuoting_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("command");
        QTest::addRow("plain") << "C:\\Temp\\tarn_upd_1\\pkg.zip"
                               << "C:\\Temp\\tarn_upd_1\\extracted"
                               << "Expand-Archive -LiteralPath 'C:\\Temp\\tarn_upd_1\\pkg.zip' "
                                  "-DestinationPath 'C:\\Temp\\tarn_upd_1\\extracted' -Force";
        // Inside a single-quoted PowerShell string a quote is written twice, so O'Brien becomes
        // O''Brien.
        QTest::addRow("single quote in the user name")
            << "C:\\Users\\O'Brien\\tarn_upd_2\\pkg.zip"
            << "C:\\Users\\O'Brien\\tarn_upd_2\\extracted"
            << "Expand-Archive -LiteralPath 'C:\\Users\\O''Brien\\tarn_upd_2\\pkg.zip' -DestinationPath "
               "'C:\\Users\\O''Brien\\tarn_upd_2\\extracted' -Force";
        // Doubling keeps the whole path one literal. Without it the quote after x would end the
        // string and Remove-Item would run as a command of its own.
        QTest::addRow("a path that tries to end the quote")
            << "C:\\x'; Remove-Item C:\\ -Recurse; '.zip"
            << "C:\\e"
            << "Expand-Archive -LiteralPath 'C:\\x''; Remove-Item C:\\ -Recurse; ''.zip' -DestinationPath "
               "'C:\\e' -Force";
    }
    void windowsQuoting()
    {
        QFETCH(QString, package);
        QFETCH(QString, folder);
        QFETCH(QString, command);
        QCOMPARE(TarnUpdater::windowsExpandCommand(package, folder), command);
    }

    void windowsSwapArgumentList()
    {
        // Once PowerShell has read -File and the script path, it hands the rest to the script, so
        // the options come before it. The last five fill the parameters by position: 4242 becomes
        // $OldPid, the extracted folder $SrcDir, and so on. Paths with spaces stay single items of
        // the list and need no quotes.
        const QStringList args = TarnUpdater::windowsSwapArguments(
            "C:\\T\\s\\swap_win.ps1", 4242, "C:\\T\\s\\extracted", "C:\\Program Files\\Tarnvale",
            "C:\\Program Files\\Tarnvale\\tarnvale_client.exe", "C:\\T\\s");
        const QStringList expected = {"-NoProfile",
                                      "-WindowStyle",
                                      "Hidden",
                                      "-ExecutionPolicy",
                                      "Bypass",
                                      "-File",
                                      "C:\\T\\s\\swap_win.ps1",
                                      "4242",
                                      "C:\\T\\s\\extracted",
                                      "C:\\Program Files\\Tarnvale",
                                      "C:\\Program Files\\Tarnvale\\tarnvale_client.exe",
                                      "C:\\T\\s"};
        QCOMPARE(args, expected);
    }

    void windowsInstallSteps()
    {
        QTemporaryDir tmp;
        // The apostrophe sends a path that needs quoting through the whole install.
        const QString stage = tmp.path() + "/tarn_upd_it's";
        QVERIFY(QDir().mkpath(stage + "/extracted/stale"));
        const QString package = stage + "/Tarnvale-Windows-x64.zip";
        // This is no real archive. The launcher only records the expansion, so nothing ever opens
        // it.
        QVERIFY(writeFile(package, "zip"));

        auto launcher = std::make_shared<RecordingLauncher>();
        // The number 777 comes back below as the process to wait for, and the folder of the
        // program path as the place to copy to. Neither has to exist, as nothing is really
        // started.
        InstallTarget target{tmp.path() + "/app/tarnvale_client", 777, launcher, {}};
        runTask(TarnUpdater::applyWindowsSelfUpdate(stage, package, target));

        const QString sep = QDir::separator();
        const QString extracted = QDir::toNativeSeparators(stage) + sep + "extracted";
        // The script copies whatever the extraction folder holds, so a file left from an earlier
        // try would end up in the installation.
        QVERIFY2(!QFileInfo::exists(stage + "/extracted/stale"), "the extraction folder starts empty");
        QVERIFY(QFileInfo(stage + "/extracted").isDir());
        QCOMPARE(launcher->runs.size(), 1);
        QCOMPARE(launcher->runs[0].program, "powershell");
        QCOMPARE(
            launcher->runs[0].arguments,
            QStringList({"-NoProfile", "-Command",
                         TarnUpdater::windowsExpandCommand(QDir::toNativeSeparators(package), extracted)}));
        // The comparison above takes its expected text from the same function as the install does,
        // so the doubled quote is looked for on its own.
        QVERIFY(launcher->runs[0].arguments[2].contains("tarn_upd_it''s"));

        const QString script = QDir::toNativeSeparators(stage) + sep + "swap_win.ps1";
        QCOMPARE(readFile(script), TarnUpdater::windowsSwapScript().toUtf8());
        QCOMPARE(launcher->detached.size(), 1);
        QCOMPARE(launcher->detached[0].program, "powershell");
        // The script works in the stage folder and deletes it at the end, so that folder is passed
        // as well as the extracted one inside it.
        QCOMPARE(launcher->detached[0].arguments,
                 TarnUpdater::windowsSwapArguments(
                     script, 777, extracted, QDir::toNativeSeparators(tmp.path() + "/app"),
                     QDir::toNativeSeparators(tmp.path() + "/app/tarnvale_client"),
                     QDir::toNativeSeparators(stage)));
    }

    void windowsExpandFailure()
    {
        QTemporaryDir tmp;
        auto launcher = std::make_shared<RecordingLauncher>();
        // The third field is the error text of the program. The install puts it behind its own
        // message.
        launcher->runOutcome = {true, 1, "archive is damaged", {}};
        InstallTarget target{tmp.path() + "/app/x", 1, launcher, {}};
        try {
            runTask(TarnUpdater::applyWindowsSelfUpdate(tmp.path(), tmp.path() + "/p.zip", target));
            // Reached only when nothing was thrown.
            QFAIL("a failed expansion must throw");
        } catch (const TarnUpdateError& e) {
            QCOMPARE(e.message(), "解压 Windows 更新包失败：archive is damaged");
        }
        QVERIFY2(launcher->detached.isEmpty(), "nothing is started after a failed expansion");
        // The script is written only after a good expansion, so a failed one leaves none behind.
        QVERIFY(
            !QFileInfo::exists(QDir::toNativeSeparators(tmp.path()) + QDir::separator() + "swap_win.ps1"));

        // An Outcome with its default values has to stop the install too: the task throws and no
        // script is started.
        launcher->runOutcome = {};
        launcher->detachError = "no such program";
        QVERIFY_THROWS_EXCEPTION(TarnUpdateError, runTask(TarnUpdater::applyWindowsSelfUpdate(
                                                      tmp.path(), tmp.path() + "/p.zip", target)));
        QVERIFY(launcher->detached.isEmpty());
    }

    // ----- .tar.gz expansion -----

    void extractsRealArchive()
    {
        QTemporaryDir tmp;
        const QString src = tmp.path() + "/src";
        QVERIFY(QDir().mkpath(src + "/lib/plugins"));
        QVERIFY(writeFile(src + "/tarnvale_client", "#!/bin/sh\necho v2\n"));
        QFile(src + "/tarnvale_client")
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // 300000 is no multiple of 512: the last block holds 480 bytes and 32 of padding, which
        // must not end up in the file.
        QVERIFY(writeFile(src + "/lib/libcore.so.1.2", QByteArray(300000, 'x')));
        QVERIFY(QFile::link("libcore.so.1.2", src + "/lib/libcore.so"));
        // With 120 letters the name is longer than the 100 bytes of the header field, so tar has
        // to store it in another way, which the small writer above cannot do.
        QVERIFY(writeFile(src + "/lib/plugins/" + QString(120, u'p') + ".so", "long name"));
        QVERIFY(writeFile(src + "/.hidden", "dot"));
        const QString archive = tmp.path() + "/pkg.tar.gz";
        QProcess tar;
        tar.start("tar", {"-czf", archive, "-C", src, "."});
        QVERIFY(tar.waitForFinished(20000));
        QCOMPARE(tar.exitCode(), 0);

        const QString out = tmp.path() + "/out";
        QVERIFY(QDir().mkpath(out));
        QCOMPARE(TarnUpdater::extractTarGz(archive, out), QString());
        // Compares the names only, links and hidden files included. Content, link target and
        // permissions are checked on single files below.
        QCOMPARE(treeOf(out), treeOf(src));
        QCOMPARE(readFile(out + "/lib/libcore.so.1.2"), QByteArray(300000, 'x'));
        // symLinkTarget gives an absolute path, so this shows that the relative target still
        // counts from the link's own folder.
        QCOMPARE(QFileInfo(out + "/lib/libcore.so").symLinkTarget(), out + "/lib/libcore.so.1.2");
        QVERIFY(QFileInfo(out + "/tarnvale_client").isExecutable());
        // The library was packed without the execute bit and must not get one, so the permissions
        // follow the archive and not one fixed mode.
        QVERIFY(!QFileInfo(out + "/lib/libcore.so.1.2").isExecutable());
    }

    void extractsHandMadeArchive()
    {
        QTemporaryDir tmp;
        const QString archive = tmp.path() + "/pkg.tar.gz";
        // The order matters. bin/copy is a hard link to the first bin/app, which is then replaced.
        // It keeps "binary" only if the second bin/app is a new file and not written into the old
        // one, which both names share. The symbolic link share/up follows the name and so reads
        // "replaced". The folders bin and share have no entry, so the expansion has to make them.
        QVERIFY(writeFile(archive, gzipOf(tarOf({{"./", '5', {}, {}, 0755},
                                                 {"bin/app", '0', "binary", {}, 0755},
                                                 {"bin/copy", '1', {}, "bin/app", 0755},
                                                 {"share/up", '2', {}, "../bin/app", 0777},
                                                 {"bin/app", '0', "replaced", {}, 0755}}))));
        const QString out = tmp.path() + "/out";
        QVERIFY(QDir().mkpath(out));
        QCOMPARE(TarnUpdater::extractTarGz(archive, out), QString());
        QCOMPARE(readFile(out + "/bin/app"), QByteArray("replaced"));
        QCOMPARE(readFile(out + "/bin/copy"), QByteArray("binary"));
        QCOMPARE(readFile(out + "/share/up"), QByteArray("replaced"));
    }

    void refusesUnsafeArchive_data()
    {
        QTest::addColumn<QList<TarEntry>>("entries");
        QTest::addColumn<QString>("reason");
        QTest::addRow("absolute name") << QList<TarEntry>{{"/tmp/evil", '0', "x"}} << "绝对路径";
        // One step into a and two steps up end one level above the target folder.
        QTest::addRow("climbs out") << QList<TarEntry>{{"a/../../evil", '0', "x"}} << "越出";
        QTest::addRow("link to an absolute place") << QList<TarEntry>{{"etc", '2', {}, "/etc"}} << "之外";
        // A link's target counts from the folder the link is in: from a, two steps up lead above
        // the target folder.
        QTest::addRow("link climbing out") << QList<TarEntry>{{"a/up", '2', {}, "../../outside"}} << "之外";
        // The link itself stays inside and would be accepted. It is the file written through it
        // that is refused.
        QTest::addRow("write through a link")
            << QList<TarEntry>{{"sub/", '5'}, {"l", '2', {}, "sub"}, {"l/f", '0', "x"}} << "经由链接";
        // The first link, d/e/l1, points to the top folder, which is still inside. Read as plain
        // text, the second one, e/l1/.. seen from d, means d/e and looks harmless. Followed on
        // disk, it goes to the top folder and then one step above it. So the check has to follow
        // earlier links and cannot just shorten the text.
        QTest::addRow("links that lead out together") << QList<TarEntry>{{"d/", '5'},
                                                                         {"d/e/", '5'},
                                                                         {"d/e/l1", '2', {}, "../.."},
                                                                         {"d/l2", '2', {}, "e/l1/.."}}
                                                      << "之外";
        // The target of a hard link counts from the top of the archive, so a single step up is
        // already outside.
        QTest::addRow("hard link out") << QList<TarEntry>{{"h", '1', {}, "../outside/victim"}} << "越出";
        // Refused although both names stay inside the folder.
        QTest::addRow("hard link to a link")
            << QList<TarEntry>{{"t", '0', "x"}, {"s", '2', {}, "t"}, {"h", '1', {}, "s"}} << "硬链接";
        QTest::addRow("character device") << QList<TarEntry>{{"null", '3'}} << "设备";
        QTest::addRow("block device") << QList<TarEntry>{{"sda", '4'}} << "设备";
        QTest::addRow("fifo") << QList<TarEntry>{{"pipe", '6'}} << "管道";
        // An entry of an unknown kind ends the expansion; it is not passed over in silence.
        QTest::addRow("unknown type") << QList<TarEntry>{{"x", 'Z'}} << "不支持";
    }
    void refusesUnsafeArchive()
    {
        QFETCH(QList<TarEntry>, entries);
        // A piece of the message, enough to tell the reasons apart while the rest of the wording
        // may change.
        QFETCH(QString, reason);
        QTemporaryDir tmp;
        const QString outside = tmp.path() + "/outside";
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(writeFile(outside + "/victim", "keep"));
        const QString archive = tmp.path() + "/pkg.tar.gz";
        // A harmless first entry proves that a refusal also takes back what was already written.
        QList<TarEntry> all{{"readme", '0', "ok"}};
        // The bad entries come after the good one, so a file has already been written when the
        // refusal comes.
        all += entries;
        QVERIFY(writeFile(archive, gzipOf(tarOf(all))));
        // One level deeper than the other folders, so the last check can show that nothing was
        // left beside the target either.
        const QString out = tmp.path() + "/work/out";
        QVERIFY(QDir().mkpath(out));

        const QString refused = TarnUpdater::extractTarGz(archive, out);
        // An accepted archive gives an empty text, which contains no reason, so it fails here too.
        QVERIFY2(refused.contains(reason), qPrintable(refused));
        QVERIFY2(!QFileInfo::exists(out), "the refused archive leaves nothing behind");
        QCOMPARE(treeOf(outside), QStringList{"victim"});
        // A write through a link or a hard link could change the file without adding a name, so
        // its content is compared as well.
        QCOMPARE(readFile(outside + "/victim"), QByteArray("keep"));
        QCOMPARE(treeOf(tmp.path() + "/work"), QStringList());
    }

    void refusesDamagedArchive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = gzipOf(tarOf({{"a", '0', QByteArray(5000, 'a')}}));
        QTest::addRow("not gzip") << QByteArray("PK\x03\x04 this is a zip");
        // Half of the stream starts out right, so the damage shows only when the data runs out
        // before its end mark.
        QTest::addRow("cut short") << good.left(good.size() / 2);
        QTest::addRow("empty") << QByteArray();
        QByteArray badSum = tarOf({{"a", '0', "x"}});
        // The first letter of the name changes after the checksum was stored, so the real sum is
        // one higher than the header says. The gzip layer around it is whole, which leaves only
        // the tar check to notice.
        badSum[0] = 'b';
        QTest::addRow("header checksum") << gzipOf(badSum);
    }
    void refusesDamagedArchive()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir tmp;
        QVERIFY(writeFile(tmp.path() + "/p.tar.gz", bytes));
        QVERIFY(QDir().mkpath(tmp.path() + "/out"));
        // The reason may be any text that is not empty. The target folder has to be gone here as
        // well, even when nothing could be read.
        QVERIFY(!TarnUpdater::extractTarGz(tmp.path() + "/p.tar.gz", tmp.path() + "/out").isEmpty());
        QVERIFY(!QFileInfo::exists(tmp.path() + "/out"));
    }
};

// Gives the tests a QCoreApplication without a GUI, which the event loop inside runTask needs.
QTEST_GUILESS_MAIN(UpdaterTest)
#include "updater_test.moc"
