#pragma once
// Ed25519 signatures of update packages: what is signed, how a signature travels, and its check against
// the deployment's public key.

#include <QByteArray>
#include <QString>

namespace tarnvale {

class UpdateSignature
{
public:
    // The signature of a package travels as a small file at the package's address plus this suffix, and
    // is kept beside the downloaded package under the same suffix.
    static constexpr const char* fileSuffix = ".sig";
    static constexpr qint64 maxFileBytes = 4096;

    // The signed text binds the package bytes (by their SHA-256) to the version it claims to be, so an
    // older signed package cannot be offered as a newer one.
    [[nodiscard]] static QByteArray signedMessage(const QString& version, const QString& sha256Hex);

    // Checks a base64 signature (surrounding white space allowed) of the package with the given digest
    // against a base64 raw 32-byte public key. Returns the message to show, empty when the signature holds.
    [[nodiscard]] static QString verify(const QString& publicKeyBase64, const QByteArray& signatureFile,
                                        const QString& version, const QString& sha256Hex);

    // The package file's signature kept beside it: re-hashes the file and checks the signature file.
    [[nodiscard]] static QString verifyFile(const QString& publicKeyBase64, const QString& packageFile,
                                            const QString& version);

    // For packagers and the local backend: a fresh key pair as base64 (raw 32-byte keys), and a base64
    // signature made with the private key. Empty results on failure.
    struct KeyPair
    {
        QByteArray publicKeyBase64;
        QByteArray privateKeyBase64;
    };
    [[nodiscard]] static KeyPair generateKeyPair();
    [[nodiscard]] static QByteArray sign(const QByteArray& privateKeyBase64, const QByteArray& message);
};

} // namespace tarnvale
