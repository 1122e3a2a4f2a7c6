#pragma once

#include <QByteArray>
#include <QString>

namespace backend {

// Password hashing and bearer tokens, all through libsodium.
class Secrets
{
public:
    static bool init();

    // Argon2id with the interactive limits; the result carries its own salt and parameters.
    static QString hashPassword(const QString &password);
    static bool verifyPassword(const QString &storedHash, const QString &password);
    // Spends the same effort as a real check, so an unknown e-mail answers as slowly as a known one.
    static void verifyAgainstDummy(const QString &password);

    static QByteArray newToken(); // 256 random bits as 64 hex digits
    static QByteArray tokenDigest(const QByteArray &token); // what the database keeps
    static QString randomHex(int bytes);
};

} // namespace backend
