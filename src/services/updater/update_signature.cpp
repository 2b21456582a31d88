// Ed25519 through OpenSSL's EVP interface (OpenSSL 3). Pure Ed25519 needs the whole message at once, so
// the package is signed through its SHA-256 digest, which the download computes as the bytes arrive.

#include "services/updater/update_signature.h"

#include <QCoreApplication>
#include <QFile>
#include <memory>
#include <openssl/evp.h>

#include "services/updater/tarn_sha256.h"

namespace tarnvale {

namespace {

// The raw public and private keys have the same length, so this one size serves checking,
// generating and signing.
constexpr qsizetype keyBytes = 32;
constexpr qsizetype signatureBytes = 64;

// These deleters let each early return below free its OpenSSL objects.
struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// Returns an empty array for malformed text, so the callers' length checks catch bad encoding and
// wrong size alike. Trimming permits a final newline, but white space inside the text fails the
// decoding.
QByteArray strictBase64(const QByteArray& text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

} // namespace

// Signer and verifier must build identical bytes, so both values are trimmed and the digest is
// lowercased: version " 2.1.0 " with digest "AB12" ends in "2.1.0\nab12\n". Changing the prefix or
// layout invalidates every signature already made.
QByteArray UpdateSignature::signedMessage(const QString& version, const QString& sha256Hex)
{
    return "tarnvale-update-package-v1\n" + version.trimmed().toUtf8() + '\n' +
           sha256Hex.trimmed().toLower().toLatin1() + '\n';
}

// Tests run from configuration to package, so a missing or malformed public key is reported before
// a missing signature. Every path that does not reach a successful check returns a message.
QString UpdateSignature::verify(const QString& publicKeyBase64, const QByteArray& signatureFile,
                                const QString& version, const QString& sha256Hex)
{
    const QByteArray rawKey = strictBase64(publicKeyBase64.toLatin1());
    if (publicKeyBase64.trimmed().isEmpty())
        return QCoreApplication::translate("Updater", "未配置更新签名公钥，无法安装更新");
    if (rawKey.size() != keyBytes)
        return QCoreApplication::translate("Updater", "更新签名公钥格式无效，无法安装更新");
    if (signatureFile.trimmed().isEmpty())
        return QCoreApplication::translate("Updater", "更新包缺少签名，已拦截未签名的安装包");
    const QByteArray signature = strictBase64(signatureFile);
    if (signature.size() != signatureBytes)
        return QCoreApplication::translate("Updater", "更新包签名无效，已拦截安装包");

    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(rawKey.constData()),
                                        std::size_t(rawKey.size())));
    Context context(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 hashes internally and OpenSSL rejects a
    // separate digest for it.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return QCoreApplication::translate("Updater", "更新签名公钥格式无效，无法安装更新");
    const QByteArray message = signedMessage(version, sha256Hex);
    const int ok = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
        std::size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
        std::size_t(message.size()));
    // Only 1 means the signature matches; 0 is a mismatch and a negative value an error, and both
    // are refused.
    return ok == 1 ? QString() : QCoreApplication::translate("Updater", "更新包签名无效，已拦截安装包");
}

QString UpdateSignature::verifyFile(const QString& publicKeyBase64, const QString& packageFile,
                                    const QString& version)
{
    QFile signature(packageFile + QLatin1String(fileSuffix));
    QByteArray signatureText;
    // A signature file that cannot be opened leaves the text empty, which verify() reports as a
    // missing signature. The read limit keeps an oversized file out of memory.
    if (signature.open(QIODevice::ReadOnly))
        signatureText = signature.read(maxFileBytes);
    QFile package(packageFile);
    if (!package.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("Updater", "无法读取安装包：%1").arg(package.errorString());
    TarnSha256 hasher;
    // Hashing in 64 KiB pieces keeps memory use independent of the package size.
    while (!package.atEnd()) {
        const QByteArray chunk = package.read(1 << 16);
        // An empty chunk with an error set is a failed read; without this return the loop might
        // never reach the end of the file.
        if (chunk.isEmpty() && package.error() != QFileDevice::NoError)
            return QCoreApplication::translate("Updater", "无法读取安装包：%1").arg(package.errorString());
        hasher.add(chunk);
    }
    // The digest comes from the bytes on disk now, so a package altered after its download no
    // longer matches its signature.
    return verify(publicKeyBase64, signatureText, version, hasher.closeHex());
}

UpdateSignature::KeyPair UpdateSignature::generateKeyPair()
{
    EVP_PKEY* made = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1)
        return {};
    // Takes ownership at once, so the returns below cannot leak the generated key.
    Key key(made);
    QByteArray publicKey(keyBytes, Qt::Uninitialized);
    QByteArray privateKey(keyBytes, Qt::Uninitialized);
    // The lengths go in as buffer capacity and come back as bytes written, so they must be set
    // before the calls.
    std::size_t publicLength = std::size_t(publicKey.size());
    std::size_t privateLength = std::size_t(privateKey.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(publicKey.data()),
                                    &publicLength) != 1 ||
        EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(privateKey.data()),
                                     &privateLength) != 1)
        return {};
    // Each 32-byte key becomes 44 base64 characters, the form verify() and sign() decode again.
    return {publicKey.toBase64(), privateKey.toBase64()};
}

// Counterpart of verify(): the message should come from signedMessage(), and the result can be
// written as the signature file unchanged. A bad key or an OpenSSL failure gives an empty array.
QByteArray UpdateSignature::sign(const QByteArray& privateKeyBase64, const QByteArray& message)
{
    const QByteArray rawKey = strictBase64(privateKeyBase64);
    if (rawKey.size() != keyBytes)
        return {};
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char*>(rawKey.constData()),
                                         std::size_t(rawKey.size())));
    Context context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    QByteArray signature(signatureBytes, Qt::Uninitialized);
    std::size_t length = std::size_t(signature.size());
    // Ed25519 signs in a single call over the whole message; OpenSSL offers no piecewise update
    // for it.
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       std::size_t(message.size())) != 1)
        return {};
    // Keeps just the bytes OpenSSL reports as written, since the buffer started uninitialized.
    signature.truncate(qsizetype(length));
    return signature.toBase64();
}

} // namespace tarnvale
