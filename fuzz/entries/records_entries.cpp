/*
 * Feeds arbitrary bytes to the record models as if they were a successful JSON reply. Each entry
 * passes the bytes through decode(), whose reader builds a model and, for most records, then calls
 * the derived figures and encoders, so that faults there surface too. Results are mostly thrown
 * away, since running the code is the point. The catalogue entry goes further: it reads the same
 * bytes in two ways and aborts when they disagree. Entries that walk transactions call signIn()
 * first, because some derived values need a user.
 */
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

#include <cstdlib>
#include <exception>
#include <optional>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace FuzzEntries {

namespace {

// A reply as the request frame hands it to a service class's reader.
void decode(EndpointId endpoint, const std::uint8_t *data, std::size_t size,
            const RequestFrame::ReplyReader &reader)
{
    const QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The status and content type are fixed, so just the body varies; frameReply() varies the
    // other two.
    RequestFrame::decodeReply(endpoint, 200, "application/json; charset=utf-8", body, reader);
}

// Runs one step of a record's use; its documented failures end that step only.
template<class Step> void attempt(Step step)
{
    // A throw here must not hide the steps after it: if encoding a transaction fails, its items
    // are still encoded. Exceptions not derived from std::exception pass through.
    try {
        step();
    } catch (const std::exception &) { }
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

// What the products page derives from a read catalogue.
void useCatalogue(const ProductsModel &model)
{
    // An unset product list counts as empty, so the loop does not run; the histories below are
    // treated alike.
    for (const Product &product : model.products.value_or(QList<Product>())) {
        attempt([&] { JsonRules::encode(product.addJson()); });
        attempt([&] { JsonRules::encode(product.updateJson()); });
        for (const ProductHistroyModel &line : product.history.value_or(QList<ProductHistroyModel>()))
            line.typeAR();
    }
}

// Every field of a catalogue as one text, to compare two readings of a reply.
QString describe(const ProductsModel &model)
{
    QString out;
    // Seventeen significant digits tell any two different finite doubles apart, and as text two
    // NaN values compare equal, which == would deny.
    const auto add = [&](const auto &value) {
        using T = std::decay_t<decltype(value)>;
        // A value of any other type adds just its comma, so a field of a new type needs its own
        // branch to be compared.
        if constexpr (std::is_same_v<T, QString>)
            out += u'"' + value + u'"';
        else if constexpr (std::is_same_v<T, double>)
            out += QString::number(value, 'g', 17);
        else if constexpr (std::is_same_v<T, qint64>)
            out += QString::number(value);
        out += u',';
    };
    const auto maybe = [&](const auto &value) {
        // An unset field becomes a dash while an empty text becomes a pair of quotes, so one
        // reading cannot pass the first for the second.
        if (value)
            add(*value);
        else
            out += u"-,"_s;
    };
    // Keeps an unset list apart from an empty one: "no products[" against "products[".
    out += model.products ? u"products["_s : u"no products["_s;
    for (const Product &p : model.products.value_or(QList<Product>())) {
        maybe(p.productId);
        maybe(p.productName);
        maybe(p.productCode);
        maybe(p.productCategory);
        maybe(p.productPrice);
        maybe(p.productCost);
        maybe(p.productQuota);
        maybe(p.productSales);
        maybe(p.productRevenue);
        maybe(p.productProfit);
        maybe(p.productDateCreated);
        maybe(p.productDateModified);
        out += p.history ? u"history("_s : u"no history("_s;
        for (const ProductHistroyModel &line : p.history.value_or(QList<ProductHistroyModel>())) {
            add(line.transactionType);
            maybe(line.transactionDateCreated);
            add(line.itemQuantity);
            add(line.itemTotalPrice);
        }
        out += u");"_s;
    }
    out += u"]categories["_s;
    for (const CategoryModel &c : model.categories) {
        maybe(c.categoryTitle);
        maybe(c.categoryType);
    }
    return out + u']';
}

// A signed-in user and an employees list, so that the derived figures that need them run.
void signIn()
{
    // The ids matter: 7 is the signed-in user and has a name, 8 is listed without one, so lookups
    // can meet both cases.
    Transactions::currentUserIdSource() = [] {
        return std::optional<qint64>(7);
    };
    Transactions::usersSource() = [] {
        return std::optional(QList<Transactions::UserEntry> {{7, u"أمين"_s}, {8, std::nullopt}});
    };
}

} // namespace

void recordsCatalogue(const std::uint8_t *data, std::size_t size)
{
    // Both are filled inside the reader and compared after decode() returns; full stays empty when
    // the reader did not run or got no model.
    std::optional<ProductsModel> full;
    std::optional<Json> fullReply;
    decode(EndpointId::ShowProducts, data, size, [&](const Json &json) {
        fullReply = json;
        const CatalogueReading reading = CatalogueReading::read(json);
        if (!reading.model)
            return;
        full = reading.whole();
        useCatalogue(*full);
    });
    // The catalogue request reads the bytes themselves first: what that gives must be what the
    // full decoding gives, or the page shows another catalogue than the reply holds.
    const auto fast = CatalogueReading::read(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    // The fast reading may decline the bytes, and then there is nothing to compare. The reverse is
    // a fault: a fast result without a full one aborts below.
    if (!fast)
        return;
    if (!full || describe(fast->second.whole()) != describe(*full))
        std::abort();
    // fullReply is known to be set here, as the reader fills it before full. For each key both
    // readings must agree on its presence and, if present, on its value.
    for (const char *key : {"success", "message"}) {
        const bool had = fullReply->is_object() && fullReply->contains(key);
        if (had != fast->first.contains(key) || (had && fast->first[key] != (*fullReply)[key]))
            std::abort();
    }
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
            // These calls run outside attempt(), so a throw from one would leave the reader and
            // skip the remaining clients.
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
        // A null pointer from either lookup just skips that record.
        if (const Json *user = JsonRules::optionalObject(json, "user"))
            useUser(Users::fromJson(*user));
        if (const Json *shop = JsonRules::optionalObject(json, "gym"))
            Vendors::fromJson(*shop);
    });
}

void recordsReports(const std::uint8_t *data, std::size_t size)
{
    // The same bytes are tried as two different replies, each decoded from scratch, so one input
    // serves both readers.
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
    // The currency is passed beside the JSON and fixed to egp, so just the reply varies.
    decode(EndpointId::CurrencyRates, data, size,
           [](const Json &json) { CurrencyApiModel::fromJson(u"egp"_s, json); });
}

} // namespace FuzzEntries
