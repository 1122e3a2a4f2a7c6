#pragma once

#include "backend/backend_context.h"
#include "backend/http/reply.h"

namespace backend {

// treasury/show_treasury: the cash-box movements and the balance they leave.
class TreasuryEndpoints
{
public:
    explicit TreasuryEndpoints(BackendContext &context)
        : m_ctx(context)
    { }

    Reply show(Call &call);

private:
    BackendContext &m_ctx;
};

} // namespace backend
