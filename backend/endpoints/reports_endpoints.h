#pragma once

#include "backend/backend_context.h"
#include "backend/http/reply.h"

#include <QDate>

#include <array>

namespace backend {

// reports/show_reports: the shop's figures over a date range, compared with the range before it.
class ReportsEndpoints
{
public:
    explicit ReportsEndpoints(BackendContext &context)
        : m_ctx(context)
    { }

    Reply show(Call &call);

    static constexpr int maxDays = 732;

private:
    struct Totals
    {
        // In the order of the reply's "totals" object.
        std::array<double, 18> values {};
    };
    Totals totals(qint64 shopId, const QDate &from, const QDate &to) const;

    BackendContext &m_ctx;
};

} // namespace backend
