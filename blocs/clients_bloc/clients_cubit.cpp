#include "blocs/clients_bloc/clients_cubit.h"

#include "services/apis/clients_api.h"
#include "src/app_globals.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

ClientsCubit::ClientsCubit(QObject *parent) : Cubit(parent) {}

QCoro::Task<> ClientsCubit::fetchClient()
{
    _clients.clear();
    _suppliers.clear();
    // Not awaited: the fetch counts as done once its request is on its way.
    receiveClients();
    co_return;
}

QCoro::Task<> ClientsCubit::receiveClients()
{
    QPointer<ClientsCubit> self(this);
    ServiceResult reply;
    try {
        reply = co_await ClientsApi().fetchClients();
    } catch (const std::exception &e) {
        if (self)
            emitState(ClientsFailure{u"تحقق من الإتصال."_s});
        co_return;
    }
    if (!self)
        co_return;
    if (reply.isNone() || reply.containsError()) {
        emitState(ClientsFailure{u"تحقق من الإتصال."_s});
        co_return;
    }
    if (reply.successIsFalse()) {
        emitState(ClientsFailure{reply.message()});
        co_return;
    }
    try {
        ClientsModel model = ClientsModel::fromJson(reply.json());
        AppGlobals::clientsModel = model;
        _clients.clear();
        _suppliers.clear();
        for (const Client &c : model.clients.value_or(QList<Client>())) {
            if (c.clientType == u"supplier"_s)
                _suppliers.append(c);
            else if (c.clientType == u"client"_s)
                _clients.append(c);
        }
        emitState(ClientsInitial{});
    } catch (const std::exception &e) {
        emitState(ClientsFailure{u"تحقق من الإتصال."_s});
    }
}
