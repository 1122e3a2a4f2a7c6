#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace backend {

// The Ed25519 signature of the installer download. The key file holds the 32-byte seed as hex; the
// application carries only the matching public key.
class InstallerSignature
{
public:
    // The 64-byte detached signature of body, or none when the key file cannot be read.
    static std::optional<QByteArray> sign(const QByteArray &body, const QString &seedFile);
    // Writes a new seed to seedFile (owner-only) and gives the public key as hex, or none.
    static std::optional<QString> makeKey(const QString &seedFile);
};

} // namespace backend
