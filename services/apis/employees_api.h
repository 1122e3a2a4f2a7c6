#pragma once

#include "models/users_model.h"
#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QString>

// The backend area "employees": the list, saving an employee, salary payments and attendance.
// Create one per call.
class EmployeesApi
{
public:
    QCoro::Task<ServiceResult> fetchEmployees();
    // Updates the employee when update is set, otherwise creates it.
    QCoro::Task<ServiceResult> manageEmployee(bool update, Users user);
    // Recorded as a transaction of the employee, made by the signed-in user.
    QCoro::Task<ServiceResult> payEmployee(QString note, QString employeeId, double bank, double cash,
                                           double price);
    QCoro::Task<ServiceResult> attendEmployee(QString id);
};
