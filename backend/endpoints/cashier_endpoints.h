#pragma once

#include "backend/backend_context.h"
#include "backend/http/reply.h"

namespace backend {

// cashier/: the transactions list, checkout, and further payments and deletions.
class CashierEndpoints
{
public:
    explicit CashierEndpoints(BackendContext &context)
        : m_ctx(context)
    { }

    Reply show(Call &call);
    Reply create(Call &call);
    Reply alter(Call &call);

private:
    BackendContext &m_ctx;
};

} // namespace backend
