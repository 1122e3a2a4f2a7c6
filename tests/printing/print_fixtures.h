/*
 * Builds the sample records that the print tests and the benchmark share, so a changed value here
 * also changes the texts and sums those tests expect. Each function returns a new object that the
 * caller may alter freely.
 */
#pragma once

#include "models/transactions_model.h"
#include "models/users_model.h"
#include "models/vendors_model.h"

#include <QMetaType>
#include <QString>

#include <optional>

using namespace Qt::Literals::StringLiterals;

// Lets the tests use these types as data columns and fetch them again.
Q_DECLARE_METATYPE(Transactions)
Q_DECLARE_METATYPE(Users)

// A shop, a transaction and an employee as the print tests and the benchmark use them.
inline Vendors sampleShop()
{
    Vendors shop;
    shop.gymName = u"متجر النور"_s;
    shop.gymPhone = u"01012345678"_s;
    shop.gymAddress = u"شارع التحرير، القاهرة"_s;
    shop.gymEmail = u"shop@example.com"_s;
    shop.gymCurrency = u"ج.م"_s;
    return shop;
}

inline TransactionItem sampleLine(const QString &name, qint64 quantity, double price)
{
    TransactionItem item;
    item.productName = name;
    item.itemQuantity = quantity;
    item.itemPrice = price;
    return item;
}

inline Transactions sampleTransaction(const QString &type = u"sale"_s)
{
    Transactions t;
    t.transactionId = 1042;
    t.transactionSeq = 17;
    t.transactionType = type;
    t.transactionDateCreated = u"2025-03-01 14:05:00"_s;
    t.transactionClientId = u"0"_s;
    t.clientName = u"نقدي"_s;
    // 3 x 2.5 + 1 x 10 = 17.5, the price below. Paid are 10 in cash and 2.5 by bank, which leaves
    // 5 open.
    t.items = {sampleLine(u"قهوة عربية"_s, 3, 2.5), sampleLine(u"سكر أبيض"_s, 1, 10)};
    t.transactionPrice = 17.5;
    t.transactionCashAmount = 10;
    t.transactionBankAmount = 2.5;
    return t;
}

inline Users sampleEmployee()
{
    Users u;
    u.userId = 7;
    u.userName = u"أحمد علي"_s;
    u.userType = u"employee"_s;
    u.userPhone = u"01198765432"_s;
    // The salary is text, unlike the amounts of a transaction.
    u.userSalary = u"900"_s;
    return u;
}
