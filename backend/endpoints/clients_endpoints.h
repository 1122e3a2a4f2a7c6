#pragma once

#include "backend/backend_context.h"
#include "backend/http/reply.h"

namespace backend {

// clients/: clients and suppliers with their transactions, opening balances and deletion.
class ClientsEndpoints
{
public:
    explicit ClientsEndpoints(BackendContext &context)
        : m_ctx(context)
    { }

    Reply show(Call &call);
    Reply add(Call &call);
    Reply edit(Call &call);
    Reply remove(Call &call);

private:
    struct ClientInput
    {
        QString name, phone, phone2, email, address, gender, type;
    };
    static std::optional<Refusal> readInput(const Call &call, ClientInput &out);

    BackendContext &m_ctx;
};

} // namespace backend
