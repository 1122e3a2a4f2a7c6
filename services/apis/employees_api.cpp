#include "services/apis/employees_api.h"

#include "models/json_rules.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

// These methods hand back the frame's task rather than awaiting it: the arguments live in the
// body builders, which the frame keeps until the call ends.

QCoro::Task<ServiceResult> EmployeesApi::fetchEmployees()
{
    return RequestFrame::send(EndpointId::ShowEmployees);
}

QCoro::Task<ServiceResult> EmployeesApi::manageEmployee(bool update, Users user)
{
    return RequestFrame::send(
        update ? EndpointId::UpdateEmployee : EndpointId::CreateEmployee, [user = std::move(user)] {
            return RequestBody(
                MultipartBody {multipartFieldsFromJson(user.manageEmployeeJson()), std::nullopt});
        });
}

QCoro::Task<ServiceResult> EmployeesApi::payEmployee(QString note, QString employeeId, double bank,
                                                     double cash, double price)
{
    return RequestFrame::send(
        EndpointId::PayEmployee,
        [note = std::move(note), employeeId = std::move(employeeId), bank, cash, price] {
            // Read when the body is built: without a signed-in user nothing is sent.
            if (!AppGlobals::currentUser || !AppGlobals::currentUser->userId)
                throw std::invalid_argument("no user is signed in");
            return RequestBody(FormFields {
                {u"transaction_price"_s, JsonRules::numberText(price)},
                {u"transaction_createdBy"_s, QString::number(*AppGlobals::currentUser->userId)},
                {u"transaction_cashAmount"_s, JsonRules::numberText(cash)},
                {u"transaction_moreInfo"_s, note},
                {u"transaction_bankAmount"_s, JsonRules::numberText(bank)},
                {u"transaction_clientId"_s, employeeId},
            });
        });
}

QCoro::Task<ServiceResult> EmployeesApi::attendEmployee(QString id)
{
    return RequestFrame::send(EndpointId::AttendEmployee, [id = std::move(id)] {
        return RequestBody(FormFields {{u"user_id"_s, id}});
    });
}
