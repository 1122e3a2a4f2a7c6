#pragma once

#include "backend/backend_context.h"
#include "backend/http/reply.h"

namespace backend {

// app/: the configuration record and support reports.
class AppEndpoints
{
public:
    explicit AppEndpoints(BackendContext &context)
        : m_ctx(context)
    { }

    Reply configs(Call &call);
    Reply sendTicket(Call &call);

    // Dotted version texts compared part by part as numbers ("1.10.0" after "1.9.2").
    static int compareVersions(const QString &a, const QString &b);

private:
    BackendContext &m_ctx;
};

} // namespace backend
