/*
 * Builds model records for tests from plain arguments and puts some of them in AppGlobals. The
 * make functions only fill fields and check nothing, while signInAs and setCatalogue write shared
 * state that stays until something overwrites it, so a test that depends on the user or the
 * catalogue should set its own.
 */
#include "tests/support/records.h"

#include "src/app_globals.h"

Users makeUser(const QString &type, const QStringList &keys, const std::optional<QString> &name,
               std::optional<qint64> id)
{
    Users u;
    u.userId = id;
    u.userName = name;
    u.userType = type;
    u.userPermissions = keys;
    return u;
}

// The default id differs from makeUser's: left out, it is 1 here and unset there.
void signInAs(const QString &type, const QStringList &keys, const std::optional<QString> &name,
              std::optional<qint64> id)
{
    AppGlobals::currentUser = makeUser(type, keys, name, id);
}

// Price and cost, like quota and sales, are neighbours of the same type, so swapped arguments
// still compile.
Product makeProduct(std::optional<qint64> id, const std::optional<QString> &name,
                    const std::optional<QString> &code, const std::optional<QString> &category,
                    std::optional<double> price, std::optional<double> cost, std::optional<qint64> quota,
                    std::optional<qint64> sales)
{
    Product p;
    p.productId = id;
    p.productName = name;
    p.productCode = code;
    p.productCategory = category;
    p.productPrice = price;
    p.productCost = cost;
    p.productQuota = quota;
    p.productSales = sales;
    return p;
}

CategoryModel makeCategory(const QString &title, const QString &type)
{
    CategoryModel c;
    c.categoryTitle = title;
    c.categoryType = type;
    return c;
}

void setCatalogue(const QList<Product> &products, const QList<CategoryModel> &categories)
{
    ProductsModel model;
    model.products = products;
    model.categories = categories;
    // Replaces the whole model, so a call with products alone also clears the categories.
    AppGlobals::productsModel = model;
}

Client makeParty(const QString &id, const QString &name, const std::optional<QString> &phone,
                 const std::optional<QString> &type)
{
    Client c;
    c.clientId = id;
    c.clientName = name;
    c.clientPhone = phone;
    c.clientType = type;
    return c;
}

// The price is not derived from the amounts: 100 and 60 give price 100, cash 60 and bank 0.
Transactions makeTransaction(const QString &type, double price, double cash, double bank)
{
    Transactions t;
    t.transactionType = type;
    t.transactionPrice = price;
    t.transactionCashAmount = cash;
    t.transactionBankAmount = bank;
    return t;
}

AttendanceModel makeArrival(const std::optional<QString> &start, std::optional<bool> late,
                            const std::optional<QString> &end)
{
    AttendanceModel a;
    a.startDate = start;
    a.endDate = end;
    a.isLate = late;
    return a;
}
