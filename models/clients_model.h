#pragma once

#include "enums/client_status.h"
#include "models/shared_list.h"
#include "models/transactions_model.h"
#include "services/apis/service_result.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A client or a supplier, with the transactions the backend embeds in it.
class Client
{
public:
    // The backend's id as text; none for a client not yet saved.
    std::optional<QString> clientId;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
    std::optional<QString> clientPhone2;
    std::optional<QString> clientEmail;
    std::optional<QString> clientAddress;
    std::optional<QString> clientGender;
    std::optional<QString> clientDateCreated;
    // "client" or "supplier".
    std::optional<QString> clientType;
    // None when the reply had no "transactions".
    std::optional<QList<Transactions>> transactions;

    // A text field as shown and searched: empty for one that arrived absent, which reads as the
    // text "null".
    static QString shown(const std::optional<QString> &field);

    // Text fields keep the text form of any value ("null" when absent). Throws
    // JsonRules::FormatError / TypeError when a key or an embedded transaction breaks its rule.
    static Client fromJson(const Json &json);
    // Fields of a save; "client_balance" only with a balance. Unset fields are null (sent as the
    // text "null").
    Json toJson(const std::optional<QString> &balance = std::nullopt) const;

    // Over sales and purchases: cash plus bank, and price. 0 without transactions.
    double totalPaid() const;
    double totalPrice() const;
    // What the party still owes: totalPrice() - totalPaid().
    double totalLeft() const;
    // Cash plus bank over sale returns and purchase returns.
    double totalReturned() const;
    // Whether any transaction's cash plus bank differs from its price, to the cent.
    bool isDebit() const;
    bool isSupplier() const;
    // Payment status: no transactions, payments due, or paid in full.
    ClientStatus::Id status() const;
    // Its text (ClientStatus).
    QString statusAr() const;
    // Supplier or client.
    QString typeAR() const;
    // The transactions of AppGlobals::transactionsModel made with this client, in list order.
    QList<Transactions> txs() const;
};

// The clients-list reply: clients and suppliers in one list.
class ClientsModel
{
public:
    std::optional<bool> success;
    std::optional<QString> message;
    // None when the reply had no "clients" (not the same as an empty list).
    std::optional<QList<Client>> clients;

    // Throws JsonRules::FormatError / TypeError when a key or a client breaks its rule.
    static ClientsModel fromJson(const Json &json);
    // "success", "message", "clients" (each client without balance, or null without a list).
    Json toJson() const;
};

// What the clients page's filters and search compare, per record of one list, in list order: the
// name and the phone as shown, trimmed and lower case, and the status.
struct ClientKeys
{
    QList<QString> names;
    QList<QString> phones;
    QList<ClientStatus::Id> statuses;

    static std::shared_ptr<const ClientKeys> of(const QList<Client> &clients);
};

// The clients list as holders, pages and rows share it, with its search keys.
using ClientList = SharedList<Client, ClientKeys>;
using ClientRows = SharedRows<Client, ClientKeys>;
using ClientRecord = SharedRecord<Client, ClientKeys>;
