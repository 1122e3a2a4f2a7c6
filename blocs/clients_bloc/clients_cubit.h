#pragma once

#include "blocs/state_holder.h"
#include "models/clients_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

struct ClientsInitial {};
struct ClientsFailure { QString message; };

// Clients and suppliers, split from the shared clients list.
class ClientsCubit : public Cubit<ClientsInitial, ClientsFailure>
{
    Q_OBJECT
public:
    explicit ClientsCubit(QObject *parent = nullptr);

    // Sends the list request and completes at once; the reply is handled when it arrives.
    QCoro::Task<> fetchClient();

    const QList<Client> &clients() const { return _clients; }
    const QList<Client> &suppliers() const { return _suppliers; }

private:
    QCoro::Task<> receiveClients();

    QList<Client> _clients;
    QList<Client> _suppliers;
};
