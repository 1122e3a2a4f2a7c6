#include "services/apis/auth_api.h"

#include "models/json_rules.h"
#include "services/apis/request_frame.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// A record's JSON form as form fields; a field that is not a text cannot be sent.
FormFields formFromJson(const Json &object)
{
    FormFields form;
    for (const auto &[key, value] : object.items()) {
        std::optional<QString> text;
        if (value.is_string())
            text = JsonRules::toQString(value.get_ref<const std::string &>());
        form.add(JsonRules::toQString(key), text);
    }
    return form;
}

} // namespace

QCoro::Task<ServiceResult> AuthApi::tokenChecker()
{
    co_return co_await RequestFrame::send(EndpointId::TokenChecker);
}

QCoro::Task<ServiceResult> AuthApi::loginUser(Users user)
{
    co_return co_await RequestFrame::send(EndpointId::Login,
                                          [user] { return RequestBody(formFromJson(user.loginJson())); });
}

QCoro::Task<ServiceResult> AuthApi::resetPassword(QString email)
{
    co_return co_await RequestFrame::send(EndpointId::ResetPassword, [email] {
        return RequestBody(FormFields {{u"user_email"_s, email}});
    });
}

QCoro::Task<ServiceResult> AuthApi::createOwner(QString address, QString shopName,
                                                std::optional<QString> logoPath, Users user)
{
    co_return co_await RequestFrame::send(EndpointId::Register, [address, shopName, logoPath, user] {
        return RequestBody(
            MultipartBody {multipartFieldsFromJson(user.ownerCreationJson(address, shopName)), logoPath});
    });
}
