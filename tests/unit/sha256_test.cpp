// Digest vectors, chunk boundaries and padding endings of the streaming hasher, and a cross-check of a large
// random file against the system's sha256sum.

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "services/updater/tarn_sha256.h"

using tarnvale::TarnSha256;

namespace {

// Checks an incremental SHA-256 hasher in two ways: against known digests, and against the
// system's own tool on random data. The table rows pair each message with several chunk sizes, and
// the helper below feeds the message to a new hasher piece by piece and closes it once for the hex
// digest. The random-file test writes the same chunks to disk and to a hasher, so both digests
// cover identical bytes.
QString digestInChunks(const QByteArray& message, qsizetype chunk)
{
    TarnSha256 hasher;
    // Zero has to be handled apart, since a step of 0 would keep the loop below from ever
    // advancing.
    if (chunk <= 0) {
        hasher.add(message);
    } else {
        // The last piece may be short: 65 bytes in chunks of 64 give pieces of 64 and 1. An empty
        // message gives no add() call at all.
        for (qsizetype at = 0; at < message.size(); at += chunk)
            hasher.add(message.mid(at, chunk));
    }
    return hasher.closeHex();
}

} // namespace

class Sha256Test : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot with the _data suffix first, then calls vectors() once per row.
    void vectors_data();
    void vectors();
    void largeFileMatchesSystemTool();
};

void Sha256Test::vectors_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QString>("expected");

    struct Vector
    {
        const char* name;
        QByteArray message;
        const char* digest;
    };
    const QList<Vector> vectors = {
        {"empty", QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448-bit", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896-bit",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        // 55 bytes leave room for the length in the same block; 56 and 64 need a second one.
        {"55 bytes", QByteArray(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"56 bytes", QByteArray(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"63 bytes", QByteArray(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {"64 bytes", QByteArray(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"65 bytes", QByteArray(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {"120 bytes", QByteArray(120, 'a'),
         "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
        {"one million a", QByteArray(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Chunk size 0 feeds the whole message at once.
    for (const Vector& v : vectors) {
        // Blocks are 64 bytes, so 63 and 65 drift across the block boundary while 64 stays on it.
        for (const int chunk : {0, 1, 63, 64, 65})
            QTest::addRow("%s, chunks of %d", v.name, chunk)
                << v.message << chunk << QString::fromLatin1(v.digest);
    }
}

void Sha256Test::vectors()
{
    QFETCH(QByteArray, message);
    QFETCH(int, chunk);
    QFETCH(QString, expected);
    QCOMPARE(digestInChunks(message, chunk), expected);
}

void Sha256Test::largeFileMatchesSystemTool()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    if (tool.isEmpty())
        QSKIP("sha256sum is not installed");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("random.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));

    // Uneven chunk sizes, including empty ones, so block boundaries fall everywhere.
    QRandomGenerator random(20240611);
    TarnSha256 hasher;
    qint64 written = 0;
    // The total passes 24 MiB by less than one chunk.
    while (written < 24 * 1024 * 1024) {
        // The upper bound is exclusive, so sizes run from 0 to 69999. The bytes start
        // uninitialized and are all set by the loop below.
        QByteArray chunk(random.bounded(0, 70000), Qt::Uninitialized);
        for (char& byte : chunk)
            byte = static_cast<char>(random.bounded(256));
        // A short write must stop the test here, or file and hasher would hold different data.
        QCOMPARE(file.write(chunk), chunk.size());
        hasher.add(chunk);
        written += chunk.size();
    }
    // Closing flushes buffered bytes, which the other process could not see otherwise.
    file.close();

    QProcess process;
    process.start(tool, {path});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // The tool prints the digest, blanks and then the path, so the text before the first space is
    // the digest.
    const QString reference =
        QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
    QCOMPARE(reference.size(), 64);
    QCOMPARE(hasher.closeHex(), reference);
}

QTEST_GUILESS_MAIN(Sha256Test)
#include "sha256_test.moc"
