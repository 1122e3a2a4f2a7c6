/*
 * Creates an Ed25519 key seed on disk and signs data with the key pair derived from it. Both
 * makeKey and sign go through fromSeed, so the public key given out belongs to the key that signs.
 * The secret key is never stored, only rebuilt from the seed for each call.
 */
#include "backend/endpoints/installer_signature.h"

#include <QFile>

#include <sodium.h>

namespace backend {

namespace {

struct KeyPair
{
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];

    // sodium_memzero is used because a plain memset before the end of an object's life may be
    // optimised away.
    ~KeyPair() { sodium_memzero(secretKey, sizeof secretKey); }
};

bool fromSeed(const QByteArray &hex, KeyPair &keys)
{
    unsigned char seed[crypto_sign_SEEDBYTES];
    size_t length = 0;
    const QByteArray text = hex.trimmed();
    // sodium_hex2bin also succeeds on shorter text, so the length must be compared as well.
    // Without that check the key would be derived from a partly unset seed.
    const bool ok
        = sodium_hex2bin(seed, sizeof seed, text.constData(), size_t(text.size()), nullptr, &length, nullptr)
            == 0
        && length == sizeof seed && crypto_sign_seed_keypair(keys.publicKey, keys.secretKey, seed) == 0;
    sodium_memzero(seed, sizeof seed);
    return ok;
}

} // namespace

std::optional<QByteArray> InstallerSignature::sign(const QByteArray &body, const QString &seedFile)
{
    QFile f(seedFile);
    if (sodium_init() < 0 || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    KeyPair keys;
    // 256 bytes leave ample room for the 64 hex digits and the newline that makeKey writes;
    // fromSeed trims the newline.
    if (!fromSeed(f.read(256), keys))
        return std::nullopt;
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(body.constData()), quint64(body.size()),
                         keys.secretKey);
    return signature;
}

std::optional<QString> InstallerSignature::makeKey(const QString &seedFile)
{
    if (sodium_init() < 0)
        return std::nullopt;
    unsigned char seed[crypto_sign_SEEDBYTES];
    randombytes_buf(seed, sizeof seed);
    char hex[2 * crypto_sign_SEEDBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, seed, sizeof seed);
    sodium_memzero(seed, sizeof seed);
    const QByteArray seedHex(hex, 2 * crypto_sign_SEEDBYTES);
    sodium_memzero(hex, sizeof hex);

    QFile f(seedFile);
    // NewOnly makes the open fail when the file exists, so a seed in use is never overwritten.
    // Permissions are narrowed before the seed is written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(seedHex + '\n') != seedHex.size() + 1)
        return std::nullopt;
    KeyPair keys;
    if (!fromSeed(seedHex, keys))
        return std::nullopt;
    char publicHex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(publicHex, sizeof publicHex, keys.publicKey, sizeof keys.publicKey);
    return QString::fromLatin1(publicHex);
}

} // namespace backend
