#pragma once
// The doctor's own network looks, each bounded: a name lookup, a TCP connect, a QUIC version probe and
// a TLS handshake that records the server's certificate.

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarnvale::doctor {

struct Lookup
{
    QStringList addresses;
    QStringList resolvers; // the system's name servers, when it says
    QString error;         // "" when at least one address came back
    bool timedOut = false;
};

enum class Reach { open, refused, silent, failed };

struct ReachOutcome
{
    Reach reach = Reach::failed;
    QString error;
    int ms = 0;
};

struct TlsOutcome
{
    bool ok = false; // the handshake completed
    bool timedOut = false;
    QString error;
    QString subject;
    QString issuer;
    QDateTime expiry;
    QString sha256;           // of the certificate, lower-case hex
    QStringList verifyErrors; // what a verifying client would object to
    QString protocol;         // negotiated ALPN, when any
};

QCoro::Task<Lookup> lookUp(QString host, int boundMs);
QCoro::Task<ReachOutcome> reachTcp(QString address, int port, int boundMs);
// Sends a QUIC Initial of a version nobody speaks: a QUIC server answers with its version list, a closed
// port with "port unreachable", a filtered one not at all.
QCoro::Task<ReachOutcome> reachQuic(QString address, int port, int boundMs);
QCoro::Task<TlsOutcome> tlsHandshake(QString address, int port, QString serverName, QStringList alpn,
                                     int boundMs);

// "ab:cd:..." or "ABCD..." into plain lower-case hex, for comparing certificate pins.
[[nodiscard]] QString normalisedHex(const QString& text);

} // namespace tarnvale::doctor
