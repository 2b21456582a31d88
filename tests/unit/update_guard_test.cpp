// The pieces of a safe install taken one by one: which update addresses may be fetched, what a package
// signature must hold, the install lock between programs, the check of an expanded package against what
// its archive held, and the repair of a swap cut off halfway.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "services/updater/update_guard.h"
#include "services/updater/update_signature.h"
#include "services/updater/update_swap.h"

using namespace tarnvale;

namespace {

// Makes the parent folders first, so a test can name a deep path in an empty folder. A failed
// mkpath shows up as a failed open, and a write that takes fewer bytes than given counts as a
// failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Goes into the signed message as 64 lower-case hex digits. The signature test needs letters in
// it, as it checks an upper-case copy, and a first digit other than 0, as the row for another
// digest puts a 0 there.
const QString digest = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

} // namespace

// The tests share no state: each makes its own key pair or temporary folder, so any of them can be
// run alone by name. The refusal functions tested here answer with a text for the user, and an
// empty text means success.
class UpdateGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void addressRefusal_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("HTTPS to a LAN host") << "https://192.168.1.20/p.tar.gz" << true;
        QTest::addRow("HTTPS to a name") << "https://updates.example/p.tar.gz" << true;
        QTest::addRow("HTTP to 127.0.0.1") << "http://127.0.0.1:8787/p" << true;
        // Loopback is the whole 127 block, not just 127.0.0.1.
        QTest::addRow("HTTP to 127.8.9.1") << "http://127.8.9.1/p" << true;
        // Neither mixed case nor a port may hide the loopback name.
        QTest::addRow("HTTP to localhost") << "http://LocalHost:1/p" << true;
        // The brackets are URL syntax around an IPv6 address and do not belong to the host.
        QTest::addRow("HTTP to ::1") << "http://[::1]:8080/p" << true;
        QTest::addRow("HTTP to a LAN address") << "http://192.168.1.20/p" << false;
        QTest::addRow("HTTP to a public name") << "http://updates.example/p" << false;
        // A test on the start of the host would take this for loopback, but it is a DNS name that
        // can lead anywhere.
        QTest::addRow("HTTP to a name that starts like loopback") << "http://127.0.0.1.example/p" << false;
        // Only the host counts. A search through the whole address would find the loopback number
        // in the path.
        QTest::addRow("HTTP with loopback only in the path") << "http://evil.example/127.0.0.1/p" << false;
        // A loopback host excuses plain http, but not another scheme.
        QTest::addRow("another scheme") << "ftp://127.0.0.1/p" << false;
        // The third slash starts the path, so the host is empty and https alone is not enough.
        QTest::addRow("no host") << "https:///p" << false;
    }
    void addressRefusal()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        const QString refusal = UpdateGuard::addressRefusal(address);
        QCOMPARE(refusal.isEmpty(), accepted);
        // The refusal ends with the address exactly as it was given, so the user sees which one
        // was turned down.
        if (!accepted)
            QVERIFY2(refusal.endsWith(address), qPrintable(refusal));
    }

    void signature_data()
    {
        // Names the one thing to alter after signing. A new word here needs a branch in the test
        // below; without one nothing is altered and verify answers with an empty text.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Shared by five rows: the user is not told which part failed to match. A missing
        // signature, a missing key and a key of the wrong length have texts of their own.
        const QString invalid = "更新包签名无效，已拦截安装包";
        QTest::addRow("as signed") << ""
                                   << "";
        QTest::addRow("another version") << "version" << invalid;
        QTest::addRow("another digest") << "digest" << invalid;
        QTest::addRow("another key") << "key" << invalid;
        QTest::addRow("one byte of the signature") << "flip" << invalid;
        QTest::addRow("no signature") << "missing"
                                      << "更新包缺少签名，已拦截未签名的安装包";
        QTest::addRow("signature not base64") << "garbage" << invalid;
        QTest::addRow("no trusted key") << "noKey"
                                        << "未配置更新签名公钥，无法安装更新";
        QTest::addRow("key of the wrong length") << "shortKey"
                                                 << "更新签名公钥格式无效，无法安装更新";
    }
    void signature()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        // A new pair for each row, so no private key has to be kept in the sources.
        const auto pair = UpdateSignature::generateKeyPair();
        QCOMPARE(QByteArray::fromBase64(pair.publicKeyBase64).size(), 32);
        // The signed message joins version and digest, so a signature cannot be carried over to
        // another version or another package. The rows for these two changes rest on that.
        QByteArray signature =
            UpdateSignature::sign(pair.privateKeyBase64, UpdateSignature::signedMessage("1.4.1", digest));
        QCOMPARE(QByteArray::fromBase64(signature).size(), 64);
        QString key = QString::fromLatin1(pair.publicKeyBase64);
        QString version = "1.4.1";
        QString checked = digest.toUpper(); // digests compare without regard to case
        if (change == u"version")
            version = "1.4.2";
        else if (change == u"digest")
            checked.replace(0, 1, u'0');
        else if (change == u"key")
            key = QString::fromLatin1(UpdateSignature::generateKeyPair().publicKeyBase64);
        else if (change == u"flip") {
            // Flips one bit of the raw bytes and encodes them again. The text is still proper
            // base64 for 64 bytes, so neither the decoding nor the length gives the change away
            // and only the signature check can.
            QByteArray raw = QByteArray::fromBase64(signature);
            raw[5] = char(raw[5] ^ 0x01);
            signature = raw.toBase64();
        } else if (change == u"missing")
            signature = " \n";
        else if (change == u"garbage")
            signature = "not a signature!";
        else if (change == u"noKey")
            key.clear();
        else if (change == u"shortKey")
            key = QString::fromLatin1(QByteArray(31, 'k').toBase64());
        // The added newline shows that white space around a signature is accepted. In the row
        // without a signature the text is then white space only and has to count as missing.
        QCOMPARE(UpdateSignature::verify(key, signature + "\n", version, checked), message);
    }

    void installLockExcludesOtherHolders()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("tarnvale");
        QVERIFY(QDir().mkpath(folder));
        {
            // The lock lasts as long as this object. The inner block ends it, or the shared locks
            // taken afterwards would be refused.
            InstallLock install = InstallLock::tryTake(folder, InstallLock::Kind::exclusive);
            QVERIFY(install.held());
            // The lock file lies beside the installation folder and is named after it, so
            // replacing the folder does not take the lock away.
            QVERIFY(QFileInfo(tmp.filePath(".tarnvale.update-lock")).isFile());
            // Refused although the same process holds the lock: it works between holders, not only
            // between programs.
            const InstallLock check = InstallLock::tryTake(folder, InstallLock::Kind::shared);
            QVERIFY(!check.held());
            QCOMPARE(check.refusal(), "另一个更新正在进行，请稍后再试");
            QVERIFY(!InstallLock::tryTake(folder, InstallLock::Kind::exclusive).held());
        }
        // Two shared holders may stand side by side, and together they keep out an exclusive one.
        InstallLock first = InstallLock::tryTake(folder, InstallLock::Kind::shared);
        const InstallLock second = InstallLock::tryTake(folder, InstallLock::Kind::shared);
        QVERIFY(first.held() && second.held());
        QVERIFY2(!InstallLock::tryTake(folder, InstallLock::Kind::exclusive).held(),
                 "a check holds off an install");
        // Letting go of one shared lock must not end the hold of the other.
        first.release();
        QVERIFY(second.held());
    }

    void expandedFilesAreChecked_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::addRow("whole") << ""
                               << "";
        // The size is still 5000 bytes, so only a comparison of the content can find this.
        QTest::addRow("a byte changed") << "flip"
                                        << "解压后的文件与安装包不一致：lib/core.so";
        QTest::addRow("cut short") << "truncate"
                                   << "解压后的文件不完整：lib/core.so";
        // A missing file gets the same text as one that was cut short.
        QTest::addRow("missing") << "remove"
                                 << "解压后的文件不完整：lib/core.so";
        QTest::addRow("link gone") << "unlink"
                                   << "解压后的链接缺失：lib/current";
    }
    void expandedFilesAreChecked()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        const QString source = tmp.filePath("src");
        QVERIFY(writeFile(source + "/lib/core.so", QByteArray(5000, 'c')));
        QVERIFY(writeFile(source + "/tarnvale_client", "client"));
        // The target is relative and counts from the link's own folder, so it means lib/core.so.
        QVERIFY(QFile::link("core.so", source + "/lib/current"));
        QProcess tar;
        // Packing "." puts "./" before the names in the archive, while the expected messages name
        // the files without it.
        tar.start("tar", {"-czf", tmp.filePath("p.tar.gz"), "-C", source, "."});
        QVERIFY(tar.waitForFinished(20000) && tar.exitCode() == 0);

        const QString out = tmp.filePath("out");
        QVERIFY(QDir().mkpath(out));
        TarnUpdater::Manifest manifest;
        // Unpacking fills the manifest and verifyExpanded later compares the folder with it, so
        // the damage has to be done between these two calls.
        QCOMPARE(TarnUpdater::extractTarGz(tmp.filePath("p.tar.gz"), out, &manifest), QString());
        // Two files and one link: the folders in the archive are not counted.
        QCOMPARE(manifest.size(), 3);
        const QString core = out + "/lib/core.so";
        // For the flip, 4999 bytes of c and one x make 5000 again, with only the last byte
        // different.
        if (damage == u"flip")
            QVERIFY(writeFile(core, QByteArray(4999, 'c') + 'x'));
        else if (damage == u"truncate")
            QVERIFY(QFile::resize(core, 100));
        else if (damage == u"remove")
            QVERIFY(QFile::remove(core));
        else if (damage == u"unlink")
            QVERIFY(QFile::remove(out + "/lib/current"));
        QCOMPARE(UpdateSwap::verifyExpanded(out, manifest), message);
    }

    void recoverPutsTheOldVersionBack()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("tarnvale");
        // The rename pair was cut between its steps: the path is empty, the old version is beside it.
        QVERIFY(writeFile(UpdateGuard::previousFolder(folder) + "/tarnvale_client", "old"));
        // What is left of a half-made new version must go, since it was never complete.
        QVERIFY(writeFile(UpdateGuard::incomingFolder(folder) + "/half", "x"));
        // The old version moves back to the empty path, so its folder under the previous name is
        // gone afterwards.
        QCOMPARE(UpdateSwap::recover(folder), QString());
        QVERIFY(QFileInfo(folder + "/tarnvale_client").isFile());
        QVERIFY(!QFileInfo::exists(UpdateGuard::previousFolder(folder)));
        QVERIFY(!QFileInfo::exists(UpdateGuard::incomingFolder(folder)));

        // A whole installation is left alone, and so is the version kept beside it.
        QVERIFY(writeFile(UpdateGuard::previousFolder(folder) + "/tarnvale_client", "older"));
        // The first call left a whole installation, so this one has nothing to repair. It must not
        // put the older version over it or delete that version.
        QCOMPARE(UpdateSwap::recover(folder), QString());
        QVERIFY(QFileInfo(folder + "/tarnvale_client").isFile());
        QVERIFY(QFileInfo(UpdateGuard::previousFolder(folder) + "/tarnvale_client").isFile());
    }
};

QTEST_GUILESS_MAIN(UpdateGuardTest)
#include "update_guard_test.moc"
