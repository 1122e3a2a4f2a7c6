/*
 * Reads clients and the list reply from JSON, writes them back, and derives totals, payment status
 * and search keys. A client caches nothing derived: each call walks its embedded transactions
 * again, which is why ClientKeys::of works out the statuses of a list once. The totals count one
 * group of transaction kinds, while the debit check looks at transactions of any kind. Only txs()
 * leaves the embedded list and reads the shared transactions model.
 */
#include "models/clients_model.h"

#include "enums/transaction_kinds.h"
#include "models/json_rules.h"
#include "src/app_globals.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace JsonRules;

namespace {

// A missing part counts as 0: cash 50 without a bank amount pays 50.
double paidOf(const Transactions &tx)
{
    return tx.transactionCashAmount.value_or(0.0) + tx.transactionBankAmount.value_or(0.0);
}

// A type without a known kind belongs to no group, so its transaction is left out of the totals.
bool inGroup(const Transactions &tx, TransactionKinds::Group group)
{
    const TransactionKinds::Kind *kind = TransactionKinds::of(tx.transactionType);
    return kind && kind->group == group;
}

double priceOf(const Transactions &tx)
{
    return tx.transactionPrice.value_or(0.0);
}

// The amount of every transaction of the group, summed in list order; 0 without a list.
double sumOf(const std::optional<QList<Transactions>> &transactions, TransactionKinds::Group group,
             double (*amount)(const Transactions &))
{
    double sum = 0.0;
    if (transactions) {
        for (const Transactions &tx : *transactions) {
            if (inGroup(tx, group))
                sum += amount(tx);
        }
    }
    return sum;
}

// Amounts are money: 0.1 + 0.2 pays 0.3.
bool differsToTheCent(double a, double b)
{
    // Both sides become whole cents first: 99.999 and 100 both give 10000 and match, while 99.99
    // gives 9999 and differs.
    return std::round(a * 100.0) != std::round(b * 100.0);
}

} // namespace

QString Client::shown(const std::optional<QString> &field)
{
    if (!field || *field == "null"_L1)
        return {};
    return *field;
}

Client Client::fromJson(const Json &json)
{
    requireObject(json, "a client");
    Client c;
    c.clientId = textForm(json, "client_id");
    c.clientName = textForm(json, "client_name");
    c.clientPhone = textForm(json, "client_phone");
    c.clientPhone2 = textForm(json, "client_phone2");
    c.clientAddress = textForm(json, "client_address");
    c.clientEmail = textForm(json, "client_email");
    c.clientGender = textForm(json, "client_gender");
    // The result is dropped; the call only applies the rule check to the key.
    optionalText(json, "client_image");
    // Unlike its neighbours, an absent type stays unset instead of becoming the text "null".
    c.clientType = optionalText(json, "client_type");
    c.clientDateCreated = textForm(json, "client_dateCreated");
    c.transactions = optionalList<Transactions>(json, "transactions");
    return c;
}

Json Client::toJson(const std::optional<QString> &balance) const
{
    Json json = Json::object();
    json["client_id"] = textOrNull(clientId);
    json["client_name"] = textOrNull(clientName);
    json["client_phone"] = textOrNull(clientPhone);
    json["client_phone2"] = textOrNull(clientPhone2);
    json["client_address"] = textOrNull(clientAddress);
    json["client_email"] = textOrNull(clientEmail);
    json["client_gender"] = textOrNull(clientGender);
    json["client_type"] = textOrNull(clientType);
    // The qualified name is needed: within the class, plain toJson finds the member function,
    // which hides the one in JsonRules.
    if (balance)
        json["client_balance"] = JsonRules::toJson(*balance);
    return json;
}

double Client::totalPaid() const
{
    return sumOf(transactions, TransactionKinds::Group::trade, paidOf);
}

double Client::totalPrice() const
{
    return sumOf(transactions, TransactionKinds::Group::trade, priceOf);
}

// Negative after an overpayment: a price of 100 with 120 paid gives -20.
double Client::totalLeft() const
{
    return totalPrice() - totalPaid();
}

double Client::totalReturned() const
{
    return sumOf(transactions, TransactionKinds::Group::returned, paidOf);
}

bool Client::isDebit() const
{
    if (!transactions)
        return false;
    for (const Transactions &tx : *transactions) {
        // Each transaction is judged alone and in either direction: two sales of 100 paid with 80
        // and 120 leave totalLeft() at 0, yet the client still counts as debit.
        if (differsToTheCent(paidOf(tx), priceOf(tx)))
            return true;
    }
    return false;
}

bool Client::isSupplier() const
{
    return clientType == u"supplier"_s;
}

ClientStatus::Id Client::status() const
{
    // Tested before isDebit(), which returns false without transactions and would make such a
    // client read as paid.
    if (!transactions || transactions->isEmpty())
        return ClientStatus::none;
    return isDebit() ? ClientStatus::due : ClientStatus::paid;
}

QString Client::statusAr() const
{
    return ClientStatus::status(status()).text;
}

QString Client::typeAR() const
{
    return isSupplier() ? u"مورد"_s : u"عميل"_s;
}

QList<Transactions> Client::txs() const
{
    QList<Transactions> mine;
    const auto &model = AppGlobals::transactionsModel;
    // An unsaved client has no id to match, so its list is empty even when the shared model is
    // loaded.
    if (!model || !model->transactions || !clientId)
        return mine;
    for (const Transactions &tx : *model->transactions) {
        if (tx.transactionClientId == clientId)
            mine.append(tx);
    }
    return mine;
}

std::shared_ptr<const ClientKeys> ClientKeys::of(const QList<Client> &clients)
{
    auto keys = std::make_shared<ClientKeys>();
    keys->names.reserve(clients.size());
    keys->phones.reserve(clients.size());
    keys->statuses.reserve(clients.size());
    for (const Client &c : clients) {
        // The three lists gain one entry per client, even for an absent name, so an index means
        // the same client in each.
        keys->names.append(Client::shown(c.clientName).trimmed().toLower());
        keys->phones.append(Client::shown(c.clientPhone).trimmed().toLower());
        keys->statuses.append(c.status());
    }
    return keys;
}

ClientsModel ClientsModel::fromJson(const Json &json)
{
    requireObject(json, "the clients reply");
    ClientsModel m;
    m.success = optionalBool(json, "success");
    m.message = optionalText(json, "message");
    m.clients = optionalList<Client>(json, "clients");
    return m;
}

Json ClientsModel::toJson() const
{
    Json json = Json::object();
    json["success"] = success ? Json(*success) : Json(nullptr);
    json["message"] = textOrNull(message);
    // A missing list is written as null and an empty one as [], which keeps the two apart.
    if (clients) {
        Json list = Json::array();
        for (const Client &c : *clients)
            list.push_back(c.toJson());
        json["clients"] = list;
    } else {
        json["clients"] = nullptr;
    }
    return json;
}
