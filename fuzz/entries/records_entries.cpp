#include "fuzz/entries/fuzz_entries.h"

#include "models/clients_model.h"
#include "models/configs_model.h"
#include "models/currency_api_model.h"
#include "models/json_rules.h"
#include "models/products_model.h"
#include "models/reports_model.h"
#include "models/transactions_model.h"
#include "models/treasury_model.h"
#include "models/users_model.h"
#include "models/vendors_model.h"
#include "services/apis/request_frame.h"

#include <QByteArray>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace FuzzEntries {

namespace {

// A reply as the request frame hands it to a service class's reader.
void decode(EndpointId endpoint, const std::uint8_t *data, std::size_t size,
            const RequestFrame::ReplyReader &reader)
{
    const QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    RequestFrame::decodeReply(endpoint, 200, "application/json; charset=utf-8", body, reader);
}

// Runs one step of a record's use; its documented failures end that step only.
template<class Step> void attempt(Step step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

// What the pages and request bodies derive from a read transaction.
void useTransaction(const Transactions &t)
{
    attempt([&] { JsonRules::encode(t.toJson()); });
    attempt([&] { t.statusAr(); });
    attempt([&] { t.createdByName(); });
    t.typeAR();
    for (const TransactionItem &item : t.items)
        attempt([&] { JsonRules::encode(item.toJson()); });
}

// A signed-in user and an employees list, so that the derived figures that need them run.
void signIn()
{
    Transactions::currentUserIdSource() = [] { return std::optional<qint64>(7); };
    Transactions::usersSource() = [] {
        return std::optional(QList<Transactions::UserEntry> {{7, u"أمين"_s}, {8, std::nullopt}});
    };
}

} // namespace

void recordsCatalogue(const std::uint8_t *data, std::size_t size)
{
    decode(EndpointId::ShowProducts, data, size, [](const Json &json) {
        const ProductsModel model = ProductsModel::fromJson(json);
        for (const Product &product : model.products.value_or(QList<Product>())) {
            attempt([&] { JsonRules::encode(product.addJson()); });
            attempt([&] { JsonRules::encode(product.updateJson()); });
            for (const ProductHistroyModel &line : product.history.value_or(QList<ProductHistroyModel>()))
                line.typeAR();
        }
    });
}

void recordsTransactions(const std::uint8_t *data, std::size_t size)
{
    signIn();
    decode(EndpointId::ShowTransactions, data, size, [](const Json &json) {
        const TransactionsModel model = TransactionsModel::fromJson(json);
        for (const Transactions &t : model.transactions.value_or(QList<Transactions>()))
            useTransaction(t);
    });
}

void recordsClients(const std::uint8_t *data, std::size_t size)
{
    signIn();
    decode(EndpointId::ShowClients, data, size, [](const Json &json) {
        const ClientsModel model = ClientsModel::fromJson(json);
        attempt([&] { JsonRules::encode(model.toJson()); });
        for (const Client &client : model.clients.value_or(QList<Client>())) {
            attempt([&] { JsonRules::encode(client.toJson(u"12.5"_s)); });
            client.totalPaid();
            client.totalPrice();
            client.totalLeft();
            client.totalReturned();
            client.isDebit();
            client.isSupplier();
            client.statusAr();
            client.typeAR();
            client.txs();
            for (const Transactions &t : client.transactions.value_or(QList<Transactions>()))
                useTransaction(t);
        }
    });
}

void recordsUsers(const std::uint8_t *data, std::size_t size)
{
    signIn();
    const auto useUser = [](const Users &user) {
        attempt([&] { JsonRules::encode(user.manageEmployeeJson()); });
        attempt([&] { JsonRules::encode(user.ownerCreationJson(u"العنوان"_s, u"المتجر"_s)); });
        attempt([&] { JsonRules::encode(user.loginJson()); });
        user.hasPermission(u"cashier"_s);
        user.allowedScreens();
        user.attStatus();
        user.getBalance();
        for (const Transactions &t : user.transactions)
            useTransaction(t);
    };
    // The employees list.
    decode(EndpointId::ShowEmployees, data, size, [&](const Json &json) {
        const UsersModel model = UsersModel::fromJson(json);
        for (const Users &user : model.employees.value_or(QList<Users>()))
            useUser(user);
    });
    // The token check: the signed-in user and the shop.
    decode(EndpointId::TokenChecker, data, size, [&](const Json &json) {
        JsonRules::requireObject(json, "the token check");
        if (const Json *user = JsonRules::optionalObject(json, "user"))
            useUser(Users::fromJson(*user));
        if (const Json *shop = JsonRules::optionalObject(json, "gym"))
            Vendors::fromJson(*shop);
    });
}

void recordsReports(const std::uint8_t *data, std::size_t size)
{
    decode(EndpointId::ShowReports, data, size, [](const Json &json) { ReportsModel::fromJson(json); });
    decode(EndpointId::ShowTreasury, data, size, [](const Json &json) {
        const TreasuryModel model = TreasuryModel::fromJson(json);
        for (const Treasury &movement : model.treasury.value_or(QList<Treasury>()))
            attempt([&] { JsonRules::encode(movement.toJson()); });
    });
}

void recordsConfigs(const std::uint8_t *data, std::size_t size)
{
    decode(EndpointId::Configs, data, size, [](const Json &json) { ConfigsModel::fromJson(json); });
}

void recordsCurrency(const std::uint8_t *data, std::size_t size)
{
    decode(EndpointId::CurrencyRates, data, size,
           [](const Json &json) { CurrencyApiModel::fromJson(u"egp"_s, json); });
}

} // namespace FuzzEntries
