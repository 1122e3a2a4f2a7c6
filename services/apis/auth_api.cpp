#include "services/apis/auth_api.h"

#include "models/json_rules.h"
#include "services/apis/request_frame.h"

using namespace Qt::Literals::StringLiterals;

// These methods hand back the frame's task rather than awaiting it: the arguments live in the
// body builders, which the frame keeps until the call ends.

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
    return RequestFrame::send(EndpointId::TokenChecker);
}

QCoro::Task<ServiceResult> AuthApi::loginUser(Users user)
{
    return RequestFrame::send(
        EndpointId::Login, [user = std::move(user)] { return RequestBody(formFromJson(user.loginJson())); });
}

QCoro::Task<ServiceResult> AuthApi::resetPassword(QString email)
{
    return RequestFrame::send(EndpointId::ResetPassword, [email = std::move(email)] {
        return RequestBody(FormFields {{u"user_email"_s, email}});
    });
}

QCoro::Task<ServiceResult> AuthApi::createOwner(QString address, QString shopName,
                                                std::optional<QString> logoPath, Users user)
{
    return RequestFrame::send(
        EndpointId::Register,
        [address = std::move(address), shopName = std::move(shopName), logoPath = std::move(logoPath),
         user = std::move(user)] {
            return RequestBody(
                MultipartBody {multipartFieldsFromJson(user.ownerCreationJson(address, shopName)), logoPath});
        });
}
