/*
 * Declares the request handlers for employees: each takes a Call and hands back a Reply, working
 * through one shared BackendContext. The two static helpers take no context, so they judge only
 * their arguments, and can report a Refusal.
 */
#pragma once

#include "backend/backend_context.h"
#include "backend/http/reply.h"

namespace backend {

// employees/: the shop's users with attendance and transactions, saving, salaries, attendance.
class EmployeesEndpoints
{
public:
    explicit EmployeesEndpoints(BackendContext &context)
        : m_ctx(context)
    { }

    Reply show(Call &call);
    Reply create(Call &call);
    Reply update(Call &call);
    Reply pay(Call &call);
    Reply attend(Call &call);

private:
    struct EmployeeInput
    {
        QString name, email, phone, address, country, dob, shift, type;
        qint64 salaryCents = 0;
        QStringList permissions;
    };
    static std::optional<Refusal> readInput(const Call &call, EmployeeInput &out);
    static std::optional<Refusal> checkGrant(const AuthUser &by, const QStringList &before,
                                             const QStringList &after);

    // A reference, so the context must outlive this object.
    BackendContext &m_ctx;
};

} // namespace backend
