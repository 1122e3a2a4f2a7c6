#pragma once

#include "blocs/state_holder.h"
#include "models/users_model.h"

#include <QCoroTask>
#include <QString>

struct EmployeesInitial {};
struct EmployeesLoading {};
struct EmployeesLoaded {};
struct EmployeesFailure { QString message; };

// The shop's users; the list lives in AppGlobals::usersModel.
class EmployeesCubit : public Cubit<EmployeesInitial, EmployeesLoading, EmployeesLoaded, EmployeesFailure>
{
    Q_OBJECT
public:
    explicit EmployeesCubit(QObject *parent = nullptr);

    // Completes once the reply has been handled; never fails.
    QCoro::Task<> fetchEmployees();
};
