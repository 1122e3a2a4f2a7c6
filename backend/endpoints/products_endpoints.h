#pragma once

#include "backend/backend_context.h"
#include "backend/http/reply.h"

#include <optional>

namespace backend {

// products/: the catalogue with its counters and history, product changes and categories.
class ProductsEndpoints
{
public:
    explicit ProductsEndpoints(BackendContext &context)
        : m_ctx(context)
    { }

    Reply show(Call &call);
    Reply add(Call &call);
    Reply addBulk(Call &call);
    Reply update(Call &call);
    Reply addCategory(Call &call);
    Reply remove(Call &call);

    struct ProductInput
    {
        QString name;
        QString code;
        QString category;
        qint64 priceCents = 0;
        qint64 costCents = 0;
        qint64 quota = 0;
    };

    // Inserts products of one shop inside the caller's database transaction; codes already taken are
    // skipped and counted.
    int insertProducts(qint64 shopId, const QList<ProductInput> &products, const QString &stamp,
                       int *skipped);

private:
    static std::optional<Refusal> readInput(const QString &name, const QString &code, const QString &cost,
                                            const QString &price, const QString &category,
                                            const std::optional<QString> &quota, ProductInput &out);
    void ensureCategory(qint64 shopId, const QString &title, const QString &stamp);

    BackendContext &m_ctx;
};

} // namespace backend
