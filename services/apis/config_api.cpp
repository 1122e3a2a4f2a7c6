#include "services/apis/config_api.h"

#include "services/apis/request_frame.h"

using namespace Qt::Literals::StringLiterals;

QCoro::Task<std::optional<ConfigsModel>> ConfigApi::fetchConfigs()
{
    std::optional<ConfigsModel> configs;
    // An unset version fails the body, so nothing is sent.
    const ServiceResult result = co_await RequestFrame::send(
        EndpointId::Configs,
        [] {
            return RequestBody(
                FormFields().add(u"platform"_s, u"desktop"_s).add(u"user_version"_s, appVersion));
        },
        [&configs](const Json &json) { configs = ConfigsModel::fromJson(json); });
    if (!result.hasValue())
        co_return std::nullopt;
    co_return configs;
}

QCoro::Task<ServiceResult> ConfigApi::sendTicket(QString body)
{
    co_return co_await RequestFrame::send(EndpointId::SendTicket, [body] {
        return RequestBody(FormFields {{u"body"_s, body}});
    });
}
