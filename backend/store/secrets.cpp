/*
 * Makes and checks password hashes, and creates random tokens with their digests. init() has to
 * succeed before the other methods are used.
 */
#include "backend/store/secrets.h"

#include <sodium.h>

namespace backend {

bool Secrets::init()
{
    // sodium_init() returns 1 when the library is already set up, so a repeated call also counts
    // as success.
    return sodium_init() >= 0;
}

QString Secrets::hashPassword(const QString &password)
{
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Hashing fails mainly when its memory cannot be had; the caller then gets an empty string,
    // which verifyPassword() rejects.
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool Secrets::verifyPassword(const QString &storedHash, const QString &password)
{
    if (storedHash.isEmpty())
        return false;
    const QByteArray h = storedHash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size()))
        == 0;
}

void Secrets::verifyAgainstDummy(const QString &password)
{
    // Made once, on the first call, which therefore pays for a hash as well as a check.
    static const QString dummy = hashPassword(randomHex(16));
    verifyPassword(dummy, password);
}

QByteArray Secrets::newToken()
{
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    // 32 bytes give 64 digits, plus one place for the NUL that sodium_bin2hex writes and chop()
    // removes.
    QByteArray hex(int(sizeof raw) * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), size_t(hex.size()), raw, sizeof raw);
    hex.chop(1);
    sodium_memzero(raw, sizeof raw);
    return hex;
}

QByteArray Secrets::tokenDigest(const QByteArray &token)
{
    // No key or salt goes in, so equal tokens give equal digests.
    QByteArray digest(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(digest.data()), size_t(digest.size()),
                       reinterpret_cast<const unsigned char *>(token.constData()), size_t(token.size()),
                       nullptr, 0);
    return digest;
}

QString Secrets::randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    randombytes_buf(raw.data(), size_t(raw.size()));
    return QString::fromLatin1(raw.toHex());
}

} // namespace backend
