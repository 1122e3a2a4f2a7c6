#include "blocs/employee_bloc/employees_cubit.h"

#include "services/apis/employees_api.h"
#include "src/app_globals.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

EmployeesCubit::EmployeesCubit(QObject *parent) : Cubit(parent) {}

QCoro::Task<> EmployeesCubit::fetchEmployees()
{
    QPointer<EmployeesCubit> self(this);
    try {
        const ServiceResult reply = co_await EmployeesApi().fetchEmployees();
        if (!self)
            co_return;
        if (reply.isNone() || reply.equalsError()) {
            emitState(EmployeesFailure{u"تحقق من الإتصال."_s});
            co_return;
        }
        if (reply.isFailure())
            throw std::runtime_error(reply.failureText().toStdString());
        if (reply.successIsFalse()) {
            emitState(EmployeesFailure{reply.message()});
            co_return;
        }
        AppGlobals::usersModel = UsersModel::fromJson(reply.json());
        emitState(EmployeesInitial{});
    } catch (const std::exception &e) {
        if (self)
            emitState(EmployeesFailure{u"خطأ "_s + QString::fromUtf8(e.what())});
    }
}
