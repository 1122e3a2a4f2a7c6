#include "models/transactions_model.h"

#include "models/json_rules.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace JsonRules;

namespace {

double required(const std::optional<double> &value, const char *what)
{
    if (!value)
        throw MissingFieldError(std::string(what) + " is unset");
    return *value;
}

} // namespace

TransactionItem TransactionItem::fromJson(const Json &json)
{
    requireObject(json, "a transaction line");
    TransactionItem item;
    item.itemProductId = requiredWhole(json, "item_productId");
    item.productName = optionalText(json, "product_name");
    item.productCategory = optionalText(json, "product_category");
    item.itemPrice = requiredReal(json, "item_price");
    item.itemCost = requiredReal(json, "item_cost");
    item.itemQuantity = requiredWhole(json, "item_quantity");
    item.itemTotalPrice = requiredReal(json, "item_totalPrice");
    optionalInt(json, "item_id"); // checked, not kept
    return item;
}

Json TransactionItem::toJson() const
{
    const double price = required(itemPrice, "item_price");
    if (!itemQuantity)
        throw MissingFieldError("item_quantity is unset");
    Json json = Json::object();
    json["item_cost"] = itemCost ? Json(*itemCost) : Json(nullptr);
    json["item_price"] = price;
    json["item_quantity"] = *itemQuantity;
    json["item_productId"] = itemProductId ? Json(*itemProductId) : Json(nullptr);
    json["item_totalPrice"] = price * static_cast<double>(*itemQuantity);
    return json;
}

Transactions Transactions::fromJson(const Json &json)
{
    requireObject(json, "a transaction");
    Transactions t;
    t.transactionId = requiredWhole(json, "transaction_id");
    t.items = optionalList<TransactionItem>(json, "items").value_or(QList<TransactionItem>());
    t.transactionPrice = requiredReal(json, "transaction_price");
    t.transactionBankAmount = requiredReal(json, "transaction_bankAmount");
    t.transactionCashAmount = requiredReal(json, "transaction_cashAmount");
    t.transactionComment = optionalText(json, "transaction_comment");
    t.transactionMoreInfo = optionalText(json, "transaction_moreInfo");
    t.transactionClientId = optionalText(json, "transaction_clientId");
    t.transactionType = optionalText(json, "transaction_type");
    t.transactionCreatedBy = optionalText(json, "transaction_createdBy");
    t.transactionDateCreated = optionalText(json, "transaction_dateCreated");
    t.transactionDateModified = optionalText(json, "transaction_dateModified");
    t.transactionSeq = requiredWhole(json, "transaction_seq");
    t.clientName = optionalText(json, "client_name").value_or(u"نقدي"_s);
    return t;
}

Json Transactions::toJson() const
{
    const double price = required(transactionPrice, "transaction_price");
    const double bank = required(transactionBankAmount, "transaction_bankAmount");
    const double cash = required(transactionCashAmount, "transaction_cashAmount");
    const auto &userId = currentUserIdSource();
    const std::optional<qint64> creator = userId ? userId() : std::nullopt;
    if (!creator)
        throw MissingFieldError("no signed-in user");

    Json lines = Json::array();
    for (const TransactionItem &item : items)
        lines.push_back(item.toJson());

    Json json = Json::object();
    if (transactionDateCreated)
        json["transaction_dateCreated"] = JsonRules::toJson(*transactionDateCreated);
    json["transaction_price"] = JsonRules::toJson(moneyText(price));
    json["transaction_bankAmount"] = JsonRules::toJson(moneyText(bank));
    json["transaction_cashAmount"] = JsonRules::toJson(moneyText(cash));
    json["transaction_comment"] = textOrNull(transactionComment);
    if (transactionMoreInfo)
        json["transaction_moreInfo"] = JsonRules::toJson(*transactionMoreInfo);
    json["transaction_clientId"] = JsonRules::toJson(transactionClientId.value_or(u"null"_s));
    json["transaction_type"] = textOrNull(transactionType);
    json["transaction_createdBy"] = JsonRules::toJson(QString::number(*creator));
    json["transaction_items"] = JsonRules::toJson(encode(lines));
    return json;
}

QString Transactions::typeAR() const
{
    if (!transactionType)
        return u"مشتريات"_s;
    const QString &type = *transactionType;
    if (type == u"sale"_s)
        return transactionMoreInfo ? u"مبيعات أجنبية"_s : u"مبيعات"_s;
    if (type == u"expense"_s)
        return u"مصروفات"_s;
    if (type == u"deposit"_s)
        return u"إيداع"_s;
    if (type == u"cashout"_s)
        return u"سحب"_s;
    if (type == u"sale_return"_s)
        return u"مرتجع مبيعات"_s;
    if (type == u"inventory_return"_s)
        return u"مرتجع مشتريات"_s;
    return u"مشتريات"_s;
}

bool Transactions::isPaidInFull(double cash, double bank, double price)
{
    // Amounts are money: 0.1 + 0.2 pays 0.3.
    return std::round((cash + bank) * 100.0) >= std::round(price * 100.0);
}

QString Transactions::statusAr() const
{
    const double cash = required(transactionCashAmount, "transaction_cashAmount");
    const double bank = required(transactionBankAmount, "transaction_bankAmount");
    const double price = required(transactionPrice, "transaction_price");
    return isPaidInFull(cash, bank, price) ? u"مكتملة"_s : u"غير مكتملة"_s;
}

QString Transactions::createdByName() const
{
    const auto &source = usersSource();
    const std::optional<QList<UserEntry>> users = source ? source() : std::nullopt;
    if (!users)
        throw NoSuchElementError("no employees list is loaded");
    const QString creator = transactionCreatedBy.value_or(u"null"_s);
    for (const UserEntry &user : *users) {
        if (QString::number(user.id) == creator)
            return user.name.value_or(creator);
    }
    throw NoSuchElementError("no such element");
}

std::function<std::optional<qint64>()> &Transactions::currentUserIdSource()
{
    static std::function<std::optional<qint64>()> source;
    return source;
}

std::function<std::optional<QList<Transactions::UserEntry>>()> &Transactions::usersSource()
{
    static std::function<std::optional<QList<UserEntry>>()> source;
    return source;
}

TransactionsModel TransactionsModel::fromJson(const Json &json)
{
    requireObject(json, "the transactions reply");
    optionalBool(json, "success");
    optionalText(json, "message");
    TransactionsModel model;
    model.transactions = optionalList<Transactions>(json, "transactions");
    return model;
}
