#include "services/apis/clients_api.h"

#include "services/apis/request_frame.h"

// These methods hand back the frame's task rather than awaiting it: the arguments live in the
// body builders, which the frame keeps until the call ends.

QCoro::Task<ServiceResult> ClientsApi::fetchClients()
{
    return RequestFrame::send(EndpointId::ShowClients);
}

QCoro::Task<ServiceResult> ClientsApi::manageClients(QString balance, Client client, bool edit)
{
    return RequestFrame::send(
        edit ? EndpointId::EditClient : EndpointId::AddClient,
        [balance = std::move(balance), client = std::move(client)] {
            return RequestBody(MultipartBody {multipartFieldsFromJson(client.toJson(balance)), std::nullopt});
        });
}

QCoro::Task<ServiceResult> ClientsApi::deleteClient(QList<qint64> ids)
{
    return RequestFrame::send(EndpointId::DeleteClient, [ids = std::move(ids)] {
        Json list = Json::array();
        for (const qint64 id : ids)
            list.push_back(id);
        Json body = Json::object();
        body["client_ids"] = std::move(list);
        return RequestBody(JsonBody {std::move(body)});
    });
}
