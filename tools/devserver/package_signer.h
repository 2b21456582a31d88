#pragma once
// Signs the served update packages with an Ed25519 key made for this run of the server, as a publisher
// signs its releases: the signature covers the package's SHA-256 and the version it is offered as.

#include <QByteArray>
#include <QString>

namespace tarnvale::devserver {

class PackageSigner
{
public:
    // Makes a fresh key pair; valid() tells whether that worked.
    PackageSigner();

    [[nodiscard]] bool valid() const { return !m_privateKey.isEmpty(); }
    // Base64 of the raw 32-byte public key: the value a client's deployment trusts.
    [[nodiscard]] QByteArray publicKeyBase64() const { return m_publicKey; }
    // Base64 signature of the package with this digest as this version; empty on failure.
    [[nodiscard]] QByteArray sign(const QString& version, const QString& sha256Hex) const;

private:
    QByteArray m_publicKey;
    QByteArray m_privateKey; // raw
};

} // namespace tarnvale::devserver
