/*
 * Makes one Ed25519 key pair at construction and signs package descriptions with it. The raw keys
 * are stored only when every generation step succeeded; otherwise both stay empty, valid() is
 * false and sign returns empty text. Each sign call rebuilds the OpenSSL key from the stored
 * bytes, so no OpenSSL object outlives a call.
 */
#include "package_signer.h"

#include <memory>
#include <openssl/evp.h>

namespace tarnvale::devserver {

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

} // namespace

PackageSigner::PackageSigner()
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* made = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1)
        return;
    // Owns the key from here on, so the early return below frees it too.
    Key key(made);
    QByteArray publicKey(32, Qt::Uninitialized);
    QByteArray privateKey(32, Qt::Uninitialized);
    std::size_t publicLength = 32;
    std::size_t privateLength = 32;
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(publicKey.data()),
                                    &publicLength) != 1 ||
        EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(privateKey.data()),
                                     &privateLength) != 1)
        return;
    m_publicKey = publicKey.toBase64();
    m_privateKey = privateKey;
}

QByteArray PackageSigner::sign(const QString& version, const QString& sha256Hex) const
{
    if (!valid())
        return {};
    QString bare = version.trimmed();
    if (bare.startsWith(u'v') || bare.startsWith(u'V'))
        bare.remove(0, 1);
    // The signed text is three lines, each ended by a newline. Versions "v1.2.0" and "1.2.0" give
    // the same text, as do upper-case and lower-case digests; a verifier must build exactly these
    // bytes.
    const QByteArray message =
        "tarnvale-update-package-v1\n" + bare.toUtf8() + '\n' + sha256Hex.toLower().toLatin1() + '\n';
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char*>(m_privateKey.constData()),
                                         std::size_t(m_privateKey.size())));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes internally, so no digest is named and the message goes through the one-shot
    // EVP_DigestSign.
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    QByteArray signature(64, Qt::Uninitialized);
    std::size_t length = 64;
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.constData()), message.size()) != 1)
        return {};
    return signature.left(qsizetype(length)).toBase64();
}

} // namespace tarnvale::devserver
