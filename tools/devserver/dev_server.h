#pragma once
// The local development backend: the client's REST endpoints, TV pairing with its approval page, the
// connectivity probe, the update API, a release feed, package downloads and, for tests, injectable faults.

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QUrlQuery>
#include <optional>

#include "dev_store.h"
#include "package_signer.h"

class QTcpSocket;

namespace tarnvale::devserver {

enum class FaultMode {
    Status,          // answer with the given status (and body, when given)
    Stall,           // read the request, never answer
    Malformed,       // 200 with a body that is not valid JSON
    NotFound,        // 404
    NoContentLength, // the real answer without Content-Length, then close
    ShortBody,       // Content-Length of the full body, only `bytes` of it, then close
    WrongDigest,     // advertised package digests are wrong; a served package has a flipped byte
    StallMidway,     // headers and `bytes` of the body, then silence
    Body,            // the given status, content type and raw body
    Delay,           // the real answer after `delayMs`
    Trickle,         // the real answer, its body one byte every `delayMs` (default 200); not for packages
};

struct Fault
{
    FaultMode mode = FaultMode::Status;
    int status = 500;
    QByteArray body;
    bool hasBody = false;
    QByteArray contentType = "application/json; charset=utf-8";
    qint64 bytes = -1; // -1: half of the body
    int delayMs = 0;
    int times = -1; // requests left; -1 for every request

    // Reads a control request ({"path", "mode", ...}); throws std::invalid_argument with the reason.
    static Fault fromJson(const ordered_json& value);
};

struct Request
{
    QByteArray method;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    [[nodiscard]] QByteArray header(const char* name) const { return headers.value(QByteArray(name)); }
};

struct Reply
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QString filePath; // streamed from disk instead of `body` when set
    qint64 fileSize = 0;

    static Reply json(int status, const ordered_json& document);
};

class DevServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit DevServer(QObject* parent = nullptr);
    ~DevServer() override;

    // Both return an error text, empty on success; on failure the previous state stays.
    QString loadData(const QByteArray& document);
    QString loadDataFile(const QString& path);

    void setPackagesDir(const QString& dir) { m_packagesDir = dir; }
    void setTestControl(bool on) { m_testControl = on; }
    // The public half of this run's package signing key (base64 of the raw 32 bytes).
    [[nodiscard]] QByteArray packagePublicKey() const { return m_signer.publicKeyBase64(); }

    // Listens on the address; port 0 picks a free one. Returns the port, 0 when listening failed.
    quint16 start(const QHostAddress& address, quint16 port);

    DevStore& store() { return m_store; }
    void setFault(const QString& path, const Fault& fault) { m_faults.insert(path, fault); }
    // Faults, held connections and the request record are dropped; the data is loaded again.
    void reset();

    // SHA-256 (lowercase hex) and size of a package in the packages folder; nothing when absent.
    struct PackageInfo
    {
        QString path;
        qint64 size = 0;
        QString sha256;
    };
    std::optional<PackageInfo> package(const QString& name);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void dispatch(const Request& request, QTcpSocket* socket, const std::optional<Fault>& fault);
    Reply route(const Request& request, bool wrongDigest);
    Reply control(const Request& request);
    void send(QTcpSocket* socket, const Reply& reply, const std::optional<Fault>& fault);
    void hold(QTcpSocket* socket);
    std::optional<Fault> takeFault(const QString& path);
    void record(const Request& request);

    Reply login(const Request& request);
    Reply bootstrap(const Request& request);
    Reply heartbeat(const Request& request);
    Reply pairStart(const Request& request);
    Reply pairPoll(const Request& request);
    Reply pairPage(const Request& request);
    Reply updateCheck(const Request& request, bool wrongDigest);
    Reply releaseFeed(const Request& request, bool wrongDigest);
    Reply packageDownload(const QString& name);
    Reply packageSignature(const QString& name);

    // The session of a valid "Authorization: Bearer" header.
    const Session* authorised(const Request& request) const;
    [[nodiscard]] QString baseUrl(const Request& request) const;

    DevStore m_store;
    QByteArray m_data;
    QString m_packagesDir;
    bool m_testControl = false;
    quint16 m_port = 0;
    QHash<QString, Fault> m_faults;
    QList<QPointer<QTcpSocket>> m_held;
    ordered_json m_requests = ordered_json::array();
    QHash<QString, PackageInfo> m_packageCache;
    QHash<QString, qint64> m_packageStamp;
    PackageSigner m_signer;
};

} // namespace tarnvale::devserver
