#pragma once

#include "backend/backend_context.h"
#include "backend/http/reply.h"

#include <QDate>
#include <QString>

namespace backend {

// Paths outside /backend/public/: the rate documents, the installer download and the shop logos.
class PublicFiles
{
public:
    static constexpr char installerPath[] = "/downloads/sorvanta_setup.exe";

    explicit PublicFiles(BackendContext &context)
        : m_ctx(context)
    { }

    // Gives nothing when the path is none of these.
    std::optional<Reply> serve(const QString &path, const QDate &today, QString *endpoint);

private:
    Reply installer();
    Reply installerSignature(); // detached Ed25519 signature of installer(), at installerPath + ".sig"
    Reply logo(const QString &key);

    BackendContext &m_ctx;
};

} // namespace backend
