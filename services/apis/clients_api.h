#pragma once

#include "models/clients_model.h"
#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The backend area "clients": the list, saving one client and deleting clients. Create one per call.
class ClientsApi
{
public:
    QCoro::Task<ServiceResult> fetchClients();
    // Edits the client when edit is set, otherwise adds it with the opening balance.
    QCoro::Task<ServiceResult> manageClients(QString balance, Client client, bool edit);
    QCoro::Task<ServiceResult> deleteClient(QList<qint64> ids);
};
