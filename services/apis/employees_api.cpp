#include "services/apis/employees_api.h"

#include "models/json_rules.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

QCoro::Task<ServiceResult> EmployeesApi::fetchEmployees()
{
    co_return co_await RequestFrame::send(EndpointId::ShowEmployees);
}

QCoro::Task<ServiceResult> EmployeesApi::manageEmployee(bool update, Users user)
{
    co_return co_await RequestFrame::send(
        update ? EndpointId::UpdateEmployee : EndpointId::CreateEmployee, [user] {
            return RequestBody(
                MultipartBody {multipartFieldsFromJson(user.manageEmployeeJson()), std::nullopt});
        });
}

QCoro::Task<ServiceResult> EmployeesApi::payEmployee(QString note, QString employeeId, double bank,
                                                     double cash, double price)
{
    co_return co_await RequestFrame::send(EndpointId::PayEmployee, [=] {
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
    co_return co_await RequestFrame::send(EndpointId::AttendEmployee, [id] {
        return RequestBody(FormFields {{u"user_id"_s, id}});
    });
}
