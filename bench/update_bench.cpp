// Updater benchmark: SHA-256 throughput of TarnSha256 against the system's sha256sum on the same file in
// the same run, the peak memory of downloading a large package from the local backend (which must stay
// flat: the package is written and hashed chunk by chunk, never held), and the time of a whole atomic
// install (signature, expansion, check of every file, swap, confirmed start) against a plain "tar xzf" of
// the same package.
//
//   update_bench [--mib N] [--download-mib N] [--swap-mib N] [--no-download] [--no-swap]

#include <QCoreApplication>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <array>
#include <csignal>
#include <cstdio>

#include "services/updater/tarn_sha256.h"
#include "services/updater/tarn_updater.h"
#include "services/updater/update_signature.h"
#include "services/updater/update_swap.h"

using namespace tarnvale;

namespace {

// Fills the file with random data, 1 MiB at a time, so memory use stays at one block whatever the
// size. Returns false when the file can't be opened or a block is written short. The parent folder
// must already exist, which is why downloadBench creates its folder first.
bool writeLargeFile(const QString& path, qint64 mib)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Left uninitialised because fillRange overwrites the whole block before each write: 1 << 20
    // bytes are 262144 words of four bytes.
    QByteArray block(1 << 20, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint32*>(block.data());
    for (qint64 i = 0; i < mib; ++i) {
        QRandomGenerator::global()->fillRange(words, block.size() / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// Hashes a file with TarnSha256 through a 64 KiB buffer and returns the hex digest, or an empty
// string if the file can't be opened. Because it streams, downloadBench can hash its package
// without raising the memory peak that it measures afterwards.
QString oursOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TarnSha256 hasher;
    std::array<char, 1 << 16> buffer{};
    for (qint64 n; (n = file.read(buffer.data(), qint64(buffer.size()))) > 0;)
        hasher.add(buffer.data(), std::size_t(n));
    return hasher.closeHex();
}

// Peak resident memory of this process so far, in KiB (Linux).
qint64 peakRssKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(status.readAll());
    const auto match = QRegularExpression(QStringLiteral(R"(VmHWM:\s+(\d+) kB)")).match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Times both hashers on one file of random data and fails if their digests differ, so a rate is
// printed only for a correct result. Returns 0 or 1, which main passes on as the exit code.
int hashBench(const QString& folder, qint64 mib)
{
    const QString path = folder + QStringLiteral("/blob");
    if (!writeLargeFile(path, mib)) {
        std::fprintf(stderr, "update_bench: cannot write %s\n", qPrintable(path));
        return 1;
    }
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    if (tool.isEmpty()) {
        std::fprintf(stderr, "update_bench: sha256sum not found\n");
        return 1;
    }
    // One warm-up read of the file so both sides read from the page cache.
    oursOf(path);

    QElapsedTimer clock;
    clock.start();
    const QString ours = oursOf(path);
    const double oursSeconds = double(clock.nsecsElapsed()) / 1e9;

    QProcess process;
    // The clock restarts before the process does, so the sha256sum time includes starting the
    // program. That fixed cost weighs more on small files.
    clock.restart();
    process.start(tool, {path});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "update_bench: sha256sum failed\n");
        return 1;
    }
    const double theirSeconds = double(clock.nsecsElapsed()) / 1e9;
    // sha256sum prints the digest, then spaces and the file name; only the part before the first
    // space is compared.
    const QString theirs = QString::fromLatin1(process.readAllStandardOutput()).section(u' ', 0, 0);
    if (ours != theirs) {
        std::fprintf(stderr, "update_bench: digests differ: %s vs %s\n", qPrintable(ours),
                     qPrintable(theirs));
        return 1;
    }
    // For example, 512 MiB in 2 s is 256 MiB/s. In the ratio below, a value above 1 means
    // TarnSha256 was faster.
    const double oursRate = double(mib) / oursSeconds;
    const double theirRate = double(mib) / theirSeconds;
    std::printf("sha256 %lld MiB: TarnSha256 %.1f MiB/s, sha256sum %.1f MiB/s\n", static_cast<long long>(mib),
                oursRate, theirRate);
    std::printf("sha256 throughput ratio (TarnSha256 / sha256sum): %.2f\n", oursRate / theirRate);
    // Frees the disk space before the next benchmark writes its own package; the temporary folder
    // itself lives until main returns.
    QFile::remove(path);
    return 0;
}

// Serves a random package from a local server process and downloads it through TarnUpdater,
// comparing this process's peak memory before and after. The server runs separately, so its memory
// isn't counted.
int downloadBench(const QString& folder, qint64 mib)
{
    const QString packages = folder + QStringLiteral("/packages");
    QDir().mkpath(packages);
    const QString name = QStringLiteral("Tarnvale-Linux-x64.tar.gz");
    if (!writeLargeFile(packages + u'/' + name, mib))
        return 1;
    // Computed before the clock starts, so this pass over the file isn't part of the download
    // time.
    const QString digest = oursOf(packages + u'/' + name);

    QProcess server;
    server.start(QStringLiteral(DEVSERVER_PROGRAM),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--packages"), packages});
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(15000)) {
        std::fprintf(stderr, "update_bench: the local backend did not start\n");
        return 1;
    }
    // The server is started with port 0, and the port it really listens on is read from the first
    // line of its output.
    const int port = QString::fromLatin1(server.readLine()).trimmed().toInt();

    TarnUpdateInfo info;
    info.fileName = name;
    info.downloadUrl = QStringLiteral("http://127.0.0.1:%1/packages/%2").arg(port).arg(name);
    info.sha256 = digest;
    // Shifting by 20 turns MiB into bytes: 1024 becomes 1073741824.
    info.sizeBytes = mib << 20;

    // The peak is a high-water mark that doesn't drop when memory is freed, so only growth beyond
    // earlier use shows up. Anything memory-hungry that runs before this point would hide growth
    // in the download.
    const qint64 before = peakRssKib();
    QElapsedTimer clock;
    clock.start();
    bool ok = true;
    // The closure is kept in a named variable because the coroutine reaches its captures through
    // it and needs it alive until waitFor returns. Exceptions are caught inside and turned into a
    // flag, so the server is still stopped after a failed download.
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await TarnUpdater::downloadAndVerify(std::nullopt, info, {},
                                                    folder + QStringLiteral("/stage"));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "update_bench: download failed: %s\n", e.what());
            ok = false;
        }
    };
    QCoro::waitFor(run());
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const qint64 after = peakRssKib();
    server.terminate();
    server.waitForFinished(5000);
    if (!ok)
        return 1;
    const double growthMib = double(after - before) / 1024.0;
    std::printf("download %lld MiB from loopback: %.1f MiB/s, peak RSS %.1f MiB before, %.1f MiB after\n",
                static_cast<long long>(mib), double(mib) / seconds, double(before) / 1024.0,
                double(after) / 1024.0);
    // Near 0 means the package wasn't held in memory: 8 MiB of growth for 1024 MiB prints 0.0078,
    // while holding it all would give about 1.
    std::printf("download peak RSS growth ratio (growth / package size): %.4f\n", growthMib / double(mib));
    return 0;
}

// Replaces the file with the given bytes, creating missing parent folders first. False means it
// couldn't be opened or was written short.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Builds and signs a package, times plain tar on it, then times UpdateSwap::install on the same
// package. It reads the whole package into memory to hash it, so it must run after downloadBench,
// whose peak reading it would otherwise distort.
int swapBench(const QString& folder, qint64 mib)
{
    // A package of 1 MiB files of random bytes, with a client that confirms its start and stays up.
    const QString source = folder + QStringLiteral("/swap-src");
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 i = 0; i < mib; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (!writeBytes(source + QStringLiteral("/lib/part%1.bin").arg(i), block))
            return 1;
    }
    const QString client = source + QStringLiteral("/tarnvale_client");
    // The script writes its process id to a side file and renames it into place, so a reader never
    // finds a half-written confirmation. exec keeps the same process id for the sleep, so the
    // process confirmed is the one that stays up.
    if (!writeBytes(client,
                    "#!/bin/sh\necho $$ > \"$TARNVALE_UPDATE_CONFIRM.t\" && "
                    "mv \"$TARNVALE_UPDATE_CONFIRM.t\" \"$TARNVALE_UPDATE_CONFIRM\"\nexec sleep 30\n"))
        return 1;
    // The file is created without execute permission; it is set before packing so that tar records
    // it.
    QFile::setPermissions(client, QFile::permissions(client) | QFile::ExeOwner | QFile::ExeUser);
    const QString package = folder + QStringLiteral("/swap.tar.gz");
    QProcess tar;
    // With -C and "." the files sit at the root of the archive, without the swap-src folder around
    // them.
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("-czf"), package, QStringLiteral("-C"), source, QStringLiteral(".")});
    if (!tar.waitForFinished(600000) || tar.exitCode() != 0)
        return 1;
    QFile hashed(package);
    hashed.open(QIODevice::ReadOnly);
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(hashed.readAll(), QCryptographicHash::Sha256).toHex());
    const auto keys = UpdateSignature::generateKeyPair();
    // The signature covers version and digest together and is stored next to the package under the
    // suffix. The version signed here must stay the same as plan.version below.
    writeBytes(package + QLatin1String(UpdateSignature::fileSuffix),
               UpdateSignature::sign(keys.privateKeyBase64,
                                     UpdateSignature::signedMessage(QStringLiteral("1.4.1"), digest)));

    // Baseline: the same package expanded by tar, with nothing checked.
    const QString plain = folder + QStringLiteral("/plain");
    QDir().mkpath(plain);
    QElapsedTimer clock;
    clock.start();
    tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), package, QStringLiteral("-C"), plain});
    if (!tar.waitForFinished(600000) || tar.exitCode() != 0)
        return 1;
    const double tarSeconds = double(clock.nsecsElapsed()) / 1e9;

    const QString install = folder + QStringLiteral("/inst/tarnvale");
    // An existing installation, so the install has something to replace.
    writeBytes(install + QStringLiteral("/tarnvale_client"), "old");
    SwapPlan plan;
    plan.installFolder = install;
    plan.version = QStringLiteral("1.4.1");
    plan.publicKey = QString::fromLatin1(keys.publicKeyBase64);
    qint64 clientPid = 0;
    bool ok = true;
    clock.restart();
    auto run = [&]() -> QCoro::Task<> {
        try {
            clientPid = (co_await UpdateSwap::install(package, plan)).clientPid;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "update_bench: install failed: %s\n", e.what());
            ok = false;
        }
    };
    QCoro::waitFor(run());
    const double swapSeconds = double(clock.nsecsElapsed()) / 1e9;
    // The id stays 0 if the install threw. The check matters because kill with 0 would signal this
    // program's whole process group.
    if (clientPid > 0)
        ::kill(pid_t(clientPid), SIGKILL);
    if (!ok)
        return 1;
    std::printf("install %lld MiB: atomic install %.2f s, tar xzf %.2f s\n", static_cast<long long>(mib),
                swapSeconds, tarSeconds);
    std::printf("install time ratio (atomic install / tar xzf): %.2f\n", swapSeconds / tarSeconds);
    return 0;
}

} // namespace

// Runs the hash, download and swap benchmarks in that order and stops at the first failure.
// Returns 2 for bad arguments and 1 for a failed benchmark.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 mib = 512;
    qint64 downloadMib = 1024;
    qint64 swapMib = 64;
    bool download = true;
    bool swap = true;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // A size option given last, without a value, fails this test and falls through to the
        // usage message.
        if (args[i] == u"--mib" && i + 1 < args.size())
            mib = args[++i].toLongLong();
        else if (args[i] == u"--download-mib" && i + 1 < args.size())
            downloadMib = args[++i].toLongLong();
        else if (args[i] == u"--swap-mib" && i + 1 < args.size())
            swapMib = args[++i].toLongLong();
        else if (args[i] == u"--no-download")
            download = false;
        else if (args[i] == u"--no-swap")
            swap = false;
        else {
            std::fprintf(stderr, "usage: update_bench [--mib N] [--download-mib N] [--swap-mib N] "
                                 "[--no-download] [--no-swap]\n");
            return 2;
        }
    }
    // Also catches text that isn't a number, since toLongLong then gives 0: "--mib abc" ends here.
    if (mib < 1 || downloadMib < 1 || swapMib < 1) {
        std::fprintf(stderr, "update_bench: sizes must be at least 1 MiB\n");
        return 2;
    }
    // Holds the files of all three benchmarks and is deleted with its contents when main returns.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    if (const int rc = hashBench(folder.path(), mib); rc != 0)
        return rc;
    if (download) {
        if (const int rc = downloadBench(folder.path(), downloadMib); rc != 0)
            return rc;
    }
    if (swap)
        return swapBench(folder.path(), swapMib);
    return 0;
}
