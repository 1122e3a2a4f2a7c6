#pragma once

#include "backend/backend_context.h"
#include "backend/http/reply.h"

namespace backend {

// auth/: token check, sign-in, password reset and the sign-up of a shop with its owner.
class AuthEndpoints
{
public:
    explicit AuthEndpoints(BackendContext &context)
        : m_ctx(context)
    { }

    Reply tokenChecker(Call &call);
    Reply login(Call &call);
    Reply resetPassword(Call &call);
    Reply registerShop(Call &call);

    // The refusal of a sign-in from an address with too many recent failures.
    static QString tooManySignIns();

    // Issues a new bearer token for the user; only its digest is stored.
    QByteArray issueToken(qint64 userId, const QString &stamp);

private:
    BackendContext &m_ctx;
};

} // namespace backend
