// tarnvale-demo-exit: a loopback exit server for the demo lines of the local backend, run by the real core.
// It prints one "READY" line once every inbound listens and stops the core on SIGINT or SIGTERM.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#include "exit_config.h"

using tarnvale::demo::ordered_json;

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &byte, 1);
}

void fail(const QString& message)
{
    std::fprintf(stderr, "demo-exit: %s\n", qPrintable(message));
}

std::optional<ordered_json> readJson(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    ordered_json document = ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    if (document.is_discarded()) {
        *error = QStringLiteral("%1 is not valid JSON").arg(path);
        return std::nullopt;
    }
    return document;
}

bool writeText(const QString& path, const QByteArray& text, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString findCore(const QString& given)
{
    if (!given.isEmpty())
        return given;
    const QString fromEnv = qEnvironmentVariable("TARN_SING_BOX");
    if (!fromEnv.isEmpty() && QFileInfo(fromEnv).isExecutable())
        return fromEnv;
    return QStandardPaths::findExecutable(QStringLiteral("sing-box"));
}

// Runs a short core command to its end, bounded.
bool runCore(const QString& core, const QStringList& args, const QString& dir, QByteArray* out,
             QString* error)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(core, args);
    if (!process.waitForStarted(5000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(core, process.errorString());
        return false;
    }
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(2000);
        *error = QStringLiteral("%1 %2 did not finish").arg(core, args.join(' '));
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3")
                     .arg(core, args.join(' '), QString::fromUtf8(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// Probing by binding instead of connecting keeps the server's log free of aborted handshakes.
bool tcpListens(int port)
{
    QTcpServer probe;
    return !probe.listen(QHostAddress::LocalHost, quint16(port)) &&
           probe.serverError() == QAbstractSocket::AddressInUseError;
}

int writeDeployment(const QCommandLineParser& args, const QString& exeDir)
{
    QString error;
    const QString base = args.isSet("base") ? args.value("base") : exeDir + "/tarnvale.json";
    auto settings = readJson(base, &error);
    if (!settings || !settings->is_object()) {
        fail(error.isEmpty() ? base + " does not hold an object" : error);
        return 2;
    }
    const std::string probe = args.value("probe-url").toStdString();
    (*settings)["probeHttpsUrl"] = probe;
    (*settings)["probeHttpUrl"] = probe;
    if (args.isSet("api-base"))
        (*settings)["apiBase"] = args.value("api-base").toStdString();
    if (!writeText(args.value("write-deployment"), QByteArray::fromStdString(settings->dump(2) + "\n"),
                   &error)) {
        fail(error);
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Serves the loopback demo lines of a backend data file with the real core."));
    args.addHelpOption();
    args.addOptions({
        {"data", "Backend data file whose loopback lines are served (default: demo_data.json beside).",
         "file"},
        {"core", "The core program (default: $TARN_SING_BOX, then sing-box on the search path).", "path"},
        {"dir", "Folder for the certificate and the configuration (default: a temporary one).", "dir"},
        {"probe-name", "A name the server resolves to 127.0.0.1 (default: probe.tarnvale.test).", "name"},
        {"print-config", "Print the server configuration and exit."},
        {"write-deployment", "Write a deployment settings file for the demo and exit.", "file"},
        {"base", "Deployment settings the demo file starts from (default: tarnvale.json beside).", "file"},
        {"probe-url", "Probe URL written into the demo settings.", "url",
         "http://probe.tarnvale.test:8787/generate_204"},
        {"api-base", "Backend address written into the demo settings.", "url"},
    });
    args.process(app);
    const QString exeDir = QCoreApplication::applicationDirPath();

    if (args.isSet("write-deployment"))
        return writeDeployment(args, exeDir);

    QString error;
    const QString dataPath = args.isSet("data") ? args.value("data") : exeDir + "/demo_data.json";
    const auto data = readJson(dataPath, &error);
    if (!data) {
        fail(error);
        return 2;
    }
    QStringList probeNames = args.values("probe-name");
    if (probeNames.isEmpty())
        probeNames << QStringLiteral("probe.tarnvale.test");

    std::optional<QTemporaryDir> temp;
    QString dir = args.value("dir");
    if (dir.isEmpty()) {
        temp.emplace(QDir::tempPath() + "/tarnvale-demo-exit-XXXXXX");
        if (!temp->isValid()) {
            fail(QStringLiteral("cannot create a temporary folder"));
            return 2;
        }
        dir = temp->path();
    } else if (!QDir().mkpath(dir)) {
        fail(QStringLiteral("cannot create %1").arg(dir));
        return 2;
    }
    const QString certPath = dir + "/cert.pem";
    const QString keyPath = dir + "/key.pem";
    const auto config =
        tarnvale::demo::buildExitConfig(tarnvale::demo::collectLines(*data), certPath, keyPath, probeNames);
    if (!config.error.isEmpty()) {
        fail(config.error);
        return 2;
    }
    const QByteArray configText = QByteArray::fromStdString(config.document.dump(2) + "\n");
    if (args.isSet("print-config")) {
        std::fwrite(configText.constData(), 1, size_t(configText.size()), stdout);
        return 0;
    }

    const QString core = findCore(args.value("core"));
    if (core.isEmpty()) {
        fail(QStringLiteral("no sing-box found: pass --core or run scripts/setup"));
        return 3;
    }
    QByteArray pair;
    if (!runCore(core, {"generate", "tls-keypair", "demo.tarnvale.test"}, dir, &pair, &error)) {
        fail(error);
        return 3;
    }
    const qsizetype certAt = pair.indexOf("-----BEGIN CERTIFICATE-----");
    if (certAt <= 0) {
        fail(QStringLiteral("the core printed no key pair"));
        return 3;
    }
    const QString configPath = dir + "/exit.json";
    if (!writeText(keyPath, pair.left(certAt), &error) || !writeText(certPath, pair.mid(certAt), &error) ||
        !writeText(configPath, configText, &error) ||
        !runCore(core, {"check", "-c", configPath}, dir, nullptr, &error)) {
        fail(error);
        return 3;
    }

    if (::pipe(g_signalPipe) != 0) {
        fail(QStringLiteral("cannot create the signal pipe"));
        return 2;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    QProcess server;
    server.setWorkingDirectory(dir);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // The core goes with this server even when the server is killed outright (a failing test's clean-up
    // does that): a core left behind would go on holding the exit's ports.
    server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    server.start(core, {"run", "-c", configPath});
    if (!server.waitForStarted(5000)) {
        fail(QStringLiteral("cannot start %1: %2").arg(core, server.errorString()));
        return 3;
    }

    int exitCode = 0;
    bool stopping = false;
    auto stop = [&](int code) {
        if (stopping)
            return;
        stopping = true;
        exitCode = code;
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(3000)) {
                server.kill();
                server.waitForFinished(2000);
            }
        }
        app.exit(exitCode);
    };
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, [&] { stop(0); });
    QObject::connect(&server, &QProcess::finished, [&](int code, QProcess::ExitStatus) {
        if (!stopping) {
            fail(QStringLiteral("the core ended (exit %1)").arg(code));
            stopping = true;
            app.exit(code == 0 ? 4 : code);
        }
    });

    // TCP inbounds are polled; UDP ones start with the same core, so a listening TCP set means the core is
    // up.
    QStringList summary;
    QList<int> tcpPorts;
    for (const auto& inbound : config.inbounds) {
        summary << QStringLiteral("%1:%2").arg(inbound.scheme).arg(inbound.port);
        if (!inbound.udp)
            tcpPorts << inbound.port;
    }
    int polls = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        bool all = true;
        for (int port : tcpPorts)
            all = all && tcpListens(port);
        if (all) {
            poll.stop();
            std::printf("READY %s\n", qPrintable(summary.join(' ')));
            std::fflush(stdout);
        } else if (++polls > 100) {
            poll.stop();
            fail(QStringLiteral("the inbounds did not start listening within 10 seconds"));
            stop(5);
        }
    });
    poll.start(100);
    return app.exec();
}
