#include "services/apis/config_api.h"

#include "services/apis/request_frame.h"

using namespace Qt::Literals::StringLiterals;

QCoro::Task<std::optional<ConfigsModel>> ConfigApi::fetchConfigs()
{
    std::optional<ConfigsModel> configs;
    // Built apart from the co_await: GCC 12 destroys temporaries of an awaited call twice.
    RequestFrame::Call call {
        EndpointId::Configs,
        // An unset version fails the body, so nothing is sent.
        [] {
            return RequestBody(
                FormFields().add(u"platform"_s, u"desktop"_s).add(u"user_version"_s, appVersion));
        },
        [&configs](const Json &json) { configs = ConfigsModel::fromJson(json); },
    };
    const ServiceResult result = co_await RequestFrame::send(std::move(call));
    if (!result.hasValue())
        co_return std::nullopt;
    co_return configs;
}

QCoro::Task<ServiceResult> ConfigApi::sendTicket(QString body)
{
    return RequestFrame::send(EndpointId::SendTicket, [body = std::move(body)] {
        return RequestBody(FormFields {{u"body"_s, body}});
    });
}
