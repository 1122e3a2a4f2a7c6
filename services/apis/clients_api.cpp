#include "services/apis/clients_api.h"

#include "services/apis/request_frame.h"

QCoro::Task<ServiceResult> ClientsApi::fetchClients()
{
    co_return co_await RequestFrame::send(EndpointId::ShowClients);
}

QCoro::Task<ServiceResult> ClientsApi::manageClients(QString balance, Client client, bool edit)
{
    co_return co_await RequestFrame::send(
        edit ? EndpointId::EditClient : EndpointId::AddClient, [balance, client] {
            return RequestBody(MultipartBody {multipartFieldsFromJson(client.toJson(balance)), std::nullopt});
        });
}

QCoro::Task<ServiceResult> ClientsApi::deleteClient(QList<qint64> ids)
{
    co_return co_await RequestFrame::send(EndpointId::DeleteClient, [ids] {
        Json list = Json::array();
        for (const qint64 id : ids)
            list.push_back(id);
        Json body = Json::object();
        body["client_ids"] = std::move(list);
        return RequestBody(JsonBody {std::move(body)});
    });
}
