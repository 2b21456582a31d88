// The doctor's bounded network looks. Each one waits on a timer that the awaited event cuts short, so
// the bound holds whatever the peer does.
#include "core/doctor_network.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <optional>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace tarnvale::doctor {

namespace {

// Gathers the second word of each "nameserver" line, in file order, so a lookup can report which
// resolvers the system was set to use. A file that cannot be opened gives an empty list, just as
// on systems other than Unix.
QStringList systemResolvers()
{
#ifdef Q_OS_UNIX
    QFile file(u"/etc/resolv.conf"_s);
    QStringList servers;
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (const QString& line : lines) {
            // simplified() turns tabs and runs of blanks into single spaces, so the address is
            // always word 1. A blank line yields one empty word and fails the size check, and a
            // line starting with "#" fails the keyword check.
            const QStringList words = line.simplified().split(u' ');
            if (words.size() >= 2 && words.first() == u"nameserver")
                servers.append(words.at(1));
        }
    }
    return servers;
#else
    return {};
#endif
}

int elapsedMs(const QElapsedTimer& stopwatch)
{
    // Narrowed from 64 bits so it can be compared with the int bounds; an int holds about 24 days
    // of milliseconds.
    return int(stopwatch.elapsed());
}

} // namespace

// Lets fingerprints written in different styles be compared as plain text: "AB:CD 01" becomes
// "abcd01", the same form as the sha256 that tlsHandshake reports.
QString normalisedHex(const QString& text)
{
    QString hex = text.toLower();
    // Must follow the lowering, since the pattern would otherwise strip the capitals A to F as
    // well.
    hex.remove(QRegularExpression(u"[^0-9a-f]"_s));
    return hex;
}

// Resolves the host through the system and waits once on a timer. The answer or the bound ends
// that wait, and an unset info afterwards means the bound came first.
QCoro::Task<Lookup> lookUp(QString host, int boundMs)
{
    Lookup result;
    result.resolvers = systemResolvers();
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(boundMs);
    std::optional<QHostInfo> info;
    // The timer is also the context object, so an answer arriving after this coroutine has ended
    // is dropped instead of writing to locals that are gone. Restarting it at 0 ends the wait on
    // the next turn of the event loop.
    const int id = QHostInfo::lookupHost(host, &wake, [&info, &wake](const QHostInfo& answer) {
        info = answer;
        wake.start(0);
    });
    co_await wake;
    if (!info) {
        QHostInfo::abortHostLookup(id);
        result.timedOut = true;
        result.error = QCoreApplication::translate("Doctor", "解析超时");
        co_return result;
    }
    for (const QHostAddress& address : info->addresses())
        result.addresses.append(address.toString());
    // An answer can arrive without addresses. The resolver's own message is preferred, and the
    // general text is used only when that is empty.
    if (result.addresses.isEmpty())
        result.error = info->errorString().isEmpty() ? QCoreApplication::translate("Doctor", "没有地址")
                                                     : info->errorString();
    co_return result;
}

// Tries one TCP connection and sorts the result into four cases: open, refused, silent (still
// connecting at the bound) and failed (any other error). No data is sent, and the socket is
// dropped afterwards whatever the result.
QCoro::Task<ReachOutcome> reachTcp(QString address, int port, int boundMs)
{
    QTcpSocket socket;
    QElapsedTimer stopwatch;
    stopwatch.start();
    QTimer wake;
    wake.setSingleShot(true);
    // Every state change ends the wait, including those on the way to a connection, so the loop
    // below has to check the state again after each wake.
    QObject::connect(&socket, &QAbstractSocket::stateChanged, &wake, [&wake] { wake.start(0); });
    socket.connectToHost(address, quint16(port));
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState && elapsedMs(stopwatch) < boundMs) {
        // Waits only for what is left of the bound. With a bound of 5000 and a state change at 3
        // ms, the next wait is 4997 ms, so intermediate states do not extend the total.
        wake.start(boundMs - elapsedMs(stopwatch));
        co_await wake;
    }
    ReachOutcome outcome;
    outcome.ms = elapsedMs(stopwatch);
    if (socket.state() == QAbstractSocket::ConnectedState) {
        outcome.reach = Reach::open;
    } else if (socket.state() != QAbstractSocket::UnconnectedState) {
        outcome.reach = Reach::silent;
        outcome.error = QCoreApplication::translate("Doctor", "连接超时");
    } else {
        outcome.reach =
            socket.error() == QAbstractSocket::ConnectionRefusedError ? Reach::refused : Reach::failed;
        outcome.error = socket.errorString();
    }
    socket.abort();
    co_return outcome;
}

// Sends a QUIC-style packet with a version no server supports and waits for the version
// negotiation reply, which shows that a QUIC server listens without starting a handshake. The
// address must be a literal IP, because QHostAddress parses text and resolves no names.
QCoro::Task<ReachOutcome> reachQuic(QString address, int port, int boundMs)
{
    // Long header, a version of the reserved 0x?a?a?a?a pattern, random connection ids, padded to the
    // 1200 bytes below which a server must not answer.
    QByteArray packet;
    packet.append(char(0xc0));
    packet.append(QByteArray::fromHex("1a2a3a4a"));
    for (int part = 0; part < 2; ++part) {
        // Each connection id is preceded by its length. The header comes to 1 + 4 + 2 × (1 + 8) =
        // 23 bytes, which leaves 1177 bytes of padding.
        packet.append(char(8));
        for (int i = 0; i < 8; ++i)
            packet.append(char(QRandomGenerator::global()->bounded(256)));
    }
    packet.append(QByteArray(1200 - packet.size(), '\0'));

    ReachOutcome outcome;
    QElapsedTimer stopwatch;
    stopwatch.start();
    bool answered = false;
    bool refused = false;
    QString error;
#ifdef Q_OS_UNIX
    // A socket of our own: Qt's UDP socket does not pass on the "port unreachable" of a connected socket,
    // and a closed port must read as closed, not as silent.
    const QHostAddress host(address);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* six = reinterpret_cast<sockaddr_in6*>(&storage);
        six->sin6_family = AF_INET6;
        six->sin6_port = htons(quint16(port));
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        std::memcpy(&six->sin6_addr, &bytes, sizeof bytes);
        length = sizeof(sockaddr_in6);
    } else {
        auto* four = reinterpret_cast<sockaddr_in*>(&storage);
        four->sin_family = AF_INET;
        four->sin_port = htons(quint16(port));
        four->sin_addr.s_addr = htonl(host.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    // Non-blocking, because the receive loop below reads until nothing is left and would otherwise
    // stall the event loop. Connecting a UDP socket sends nothing; it fixes the peer, so that an
    // ICMP "port unreachable" comes back as ECONNREFUSED from send or recv.
    const int fd = ::socket(storage.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        if (fd >= 0)
            ::close(fd);
        outcome.reach = Reach::failed;
        outcome.error = QString::fromLocal8Bit(std::strerror(errno));
        co_return outcome;
    }
    QTimer wake;
    wake.setSingleShot(true);
    QSocketNotifier readable(qintptr(fd), QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, &wake, [&] {
        char buffer[2048];
        for (;;) {
            // Drains the queue until recv fails. EAGAIN simply means it is empty, while another
            // error is kept as text but does not end the wait, so a later answer still counts.
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got < 0) {
                if (errno == ECONNREFUSED)
                    refused = true;
                else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    error = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            // A version negotiation packet: long header with version 0.
            if (got >= 5 && (quint8(buffer[0]) & 0x80) && !buffer[1] && !buffer[2] && !buffer[3] &&
                !buffer[4])
                answered = true;
        }
        if (answered || refused)
            wake.start(0);
    });
    // Datagrams get lost: send again a few times within the bound.
    const int tries = 3;
    // The time left is shared among the tries left. With a bound of 5000 the first wait is 5000 /
    // 3 = 1666 ms, the second about 3334 / 2 = 1667 ms, and the third takes the rest.
    for (int attempt = 0; attempt < tries && !answered && !refused && elapsedMs(stopwatch) < boundMs;
         ++attempt) {
        // A refusal caused by an earlier packet may surface here rather than in recv. Other send
        // errors are passed over, and the next try follows after its wait.
        if (::send(fd, packet.constData(), size_t(packet.size()), 0) < 0 && errno == ECONNREFUSED) {
            refused = true;
            break;
        }
        wake.start(std::max(1, (boundMs - elapsedMs(stopwatch)) / (tries - attempt)));
        co_await wake;
    }
    // The notifier must stop watching before the descriptor is closed, as the system may hand the
    // same number to another file.
    readable.setEnabled(false);
    ::close(fd);
#else
    QUdpSocket socket;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&socket, &QIODevice::readyRead, &wake, [&] {
        while (socket.hasPendingDatagrams()) {
            const QByteArray datagram = socket.receiveDatagram().data();
            if (datagram.size() >= 5 && (quint8(datagram.at(0)) & 0x80) &&
                datagram.mid(1, 4) == QByteArray(4, '\0'))
                answered = true;
        }
        if (answered)
            wake.start(0);
    });
    socket.connectToHost(QHostAddress(address), quint16(port));
    const int tries = 3;
    for (int attempt = 0; attempt < tries && !answered && elapsedMs(stopwatch) < boundMs; ++attempt) {
        socket.write(packet);
        wake.start(std::max(1, (boundMs - elapsedMs(stopwatch)) / (tries - attempt)));
        co_await wake;
    }
    refused = socket.error() == QAbstractSocket::ConnectionRefusedError;
    socket.abort();
#endif
    outcome.ms = elapsedMs(stopwatch);
    // The order sets the priority: a valid answer outweighs a refusal, and a refusal outweighs any
    // other recorded error. Silence remains when nothing at all was seen.
    if (answered) {
        outcome.reach = Reach::open;
    } else if (refused) {
        outcome.reach = Reach::refused;
        outcome.error = QCoreApplication::translate("Doctor", "端口不可达（ICMP）");
    } else if (!error.isEmpty()) {
        outcome.reach = Reach::failed;
        outcome.error = error;
    } else {
        outcome.reach = Reach::silent;
        outcome.error = QCoreApplication::translate("Doctor", "UDP 无应答");
    }
    co_return outcome;
}

// Connects to the address while using serverName for SNI and the certificate check, so a name can
// be tested against one chosen IP. ok means that encryption was reached; it can be true with
// verifyErrors filled, so callers must look at both.
QCoro::Task<TlsOutcome> tlsHandshake(QString address, int port, QString serverName, QStringList alpn,
                                     int boundMs)
{
    // Declared before the socket so that it outlives it: the sslErrors handler writes here by
    // reference for as long as the socket exists.
    TlsOutcome outcome;
    if (!QSslSocket::supportsSsl()) {
        outcome.error = QCoreApplication::translate("Doctor", "本机缺少 TLS 支持");
        co_return outcome;
    }
    QSslSocket socket;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!alpn.isEmpty()) {
        QList<QByteArray> protocols;
        for (const QString& protocol : alpn)
            protocols.append(protocol.toUtf8());
        configuration.setAllowedNextProtocols(protocols);
    }
    socket.setSslConfiguration(configuration);
    // The handshake goes on past verification errors, which are recorded: the line may allow them.
    socket.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QObject::connect(&socket, &QSslSocket::sslErrors, &socket, [&](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            outcome.verifyErrors.append(error.errorString());
        // Has to be called within this handler, as Qt closes the connection if the errors have not
        // been ignored when the signal returns.
        socket.ignoreSslErrors();
    });
    QElapsedTimer stopwatch;
    stopwatch.start();
    QTimer wake;
    wake.setSingleShot(true);
    bool ended = false;
    QObject::connect(&socket, &QSslSocket::encrypted, &wake, [&] {
        ended = true;
        wake.start(0);
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &wake, [&](QAbstractSocket::SocketError) {
        // Keeps the first error, which is nearest to the cause, if others follow.
        if (outcome.error.isEmpty())
            outcome.error = socket.errorString();
        ended = true;
        wake.start(0);
    });
    socket.connectToHostEncrypted(address, quint16(port), serverName);
    wake.start(boundMs);
    // Qt's default coarse timers may fire slightly early, so a wake without an ending starts
    // another wait for the remainder, at least 1 ms.
    while (!ended && elapsedMs(stopwatch) < boundMs) {
        co_await wake;
        if (!ended)
            wake.start(std::max(1, boundMs - elapsedMs(stopwatch)));
    }
    outcome.ok = socket.isEncrypted();
    outcome.timedOut = !ended;
    if (outcome.timedOut && outcome.error.isEmpty())
        outcome.error = QCoreApplication::translate("Doctor", "握手超时");
    // Read whatever the result, so a handshake that failed after the certificate arrived still
    // reports whose it was.
    const QSslCertificate certificate = socket.peerCertificate();
    if (!certificate.isNull()) {
        outcome.subject = certificate.subjectInfo(QSslCertificate::CommonName).join(u", "_s);
        outcome.issuer = certificate.issuerInfo(QSslCertificate::CommonName).join(u", "_s);
        outcome.expiry = certificate.expiryDate();
        outcome.sha256 = QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
    }
    // Empty when no ALPN protocol was agreed, for instance when the caller offered none.
    outcome.protocol = QString::fromUtf8(socket.sslConfiguration().nextNegotiatedProtocol());
    socket.abort();
    co_return outcome;
}

} // namespace tarnvale::doctor
