// tarnvale-devserver: the local backend for the demo and the tests.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTextStream>
#include <cstdio>

#include "dev_server.h"

using namespace tarnvale::devserver;

// Exits with 2 for unusable arguments or an empty password and with 1 when the data, the key file
// or the listening socket fails. Everything that can fail is done before the port is printed, so a
// caller that reads a port has a server that is loaded, configured and listening.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnvale-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local Tarnvale backend for the demo and the tests."));
    parser.addHelpOption();
    QCommandLineOption listen(QStringLiteral("listen"),
                              QStringLiteral("Address and port to listen on; port 0 picks a free one."),
                              QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8787"));
    QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Port to listen on (overrides the port of --listen); 0 picks a free one."),
        QStringLiteral("PORT"));
    // The default is looked up beside the executable, so it does not depend on the working
    // directory.
    QCommandLineOption data(
        QStringLiteral("data"), QStringLiteral("Accounts and lines (JSON)."), QStringLiteral("FILE"),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("demo_data.json")));
    QCommandLineOption packages(QStringLiteral("packages"), QStringLiteral("Folder of update packages."),
                                QStringLiteral("DIR"));
    QCommandLineOption publicKeyOut(
        QStringLiteral("public-key-out"),
        QStringLiteral("Write the public key that signs this run's packages (base64) to FILE."),
        QStringLiteral("FILE"));
    QCommandLineOption testControl(QStringLiteral("test-control"),
                                   QStringLiteral("Enable the /__control/ endpoints (fault injection)."));
    QCommandLineOption hashPassword(QStringLiteral("hash-password"),
                                    QStringLiteral("Read a password from standard input and print its "
                                                   "\"password\" entry for the data file."));
    parser.addOptions({listen, port, data, packages, publicKeyOut, testControl, hashPassword});
    parser.process(app);

    // Handled before the address and data file are looked at, so a password entry can be made
    // while no data file exists yet.
    if (parser.isSet(hashPassword)) {
        QTextStream in(stdin);
        const QString password = in.readLine();
        if (password.isEmpty()) {
            std::fprintf(stderr, "tarnvale-devserver: empty password\n");
            return 2;
        }
        std::printf("%s\n", PasswordHash::make(password).toJson().dump(2).c_str());
        return 0;
    }

    const QString where = parser.value(listen);
    // The last colon separates the port, so an IPv6 host keeps its own: "::1:8787" splits into
    // "::1" and 8787.
    const qsizetype colon = where.lastIndexOf(u':');
    bool portOk = false;
    uint listenPort = colon < 0 ? 0 : where.mid(colon + 1).toUInt(&portOk);
    // This also replaces portOk, so a valid --port makes up for an unreadable port in --listen. It
    // does not make up for a missing colon: the host is then empty and is refused below.
    if (parser.isSet(port))
        listenPort = parser.value(port).toUInt(&portOk);
    QString hostText = colon < 0 ? QString() : where.left(colon);
    // QHostAddress parses literal addresses and resolves no names, so this one name is translated
    // by hand.
    if (hostText == QLatin1String("localhost"))
        hostText = QStringLiteral("127.0.0.1");
    const QHostAddress host(hostText);
    // The range has to be checked while the port is still a uint: the cast to quint16 further down
    // would turn 65537 into 1.
    if (!portOk || listenPort > 65535 || host.isNull()) {
        std::fprintf(stderr, "tarnvale-devserver: expected --listen HOST:PORT and --port 0-65535\n");
        return 2;
    }

    DevServer server;
    const QString error = server.loadDataFile(parser.value(data));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "tarnvale-devserver: %s\n", qPrintable(error));
        return 1;
    }
    if (parser.isSet(packages))
        server.setPackagesDir(parser.value(packages));
    server.setTestControl(parser.isSet(testControl));
    // The key pair is made together with the server and differs on each run, so a client needs the
    // key from this run. Writing it before start means the file is complete by the time the port
    // appears on standard output.
    if (parser.isSet(publicKeyOut)) {
        QFile keyFile(parser.value(publicKeyOut));
        const QByteArray key = server.packagePublicKey();
        // An empty key means that key generation failed. The expected length is one more than the
        // key because of the newline.
        if (key.isEmpty() || !keyFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            keyFile.write(key + '\n') != key.size() + 1) {
            std::fprintf(stderr, "tarnvale-devserver: cannot write the package key to %s\n",
                         qPrintable(keyFile.fileName()));
            return 1;
        }
        keyFile.close();
    }
    const quint16 chosen = server.start(host, quint16(listenPort));
    if (chosen == 0) {
        std::fprintf(stderr, "tarnvale-devserver: cannot listen on %s\n", qPrintable(where));
        return 1;
    }
    // Standard output carries exactly one line, the port, so callers of "--port 0" can read it.
    std::printf("%u\n", unsigned(chosen));
    // Standard output is usually buffered in full when it is a pipe, and exec does not return
    // while the server runs, so without the flush a waiting caller would not see the port.
    std::fflush(stdout);
    std::fprintf(stderr, "tarnvale-devserver: listening on http://%s:%u\n", qPrintable(host.toString()),
                 unsigned(chosen));
    return app.exec();
}
