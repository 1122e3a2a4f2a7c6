#pragma once

#include "services/apis/service_result.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// A value a record needs for a derived figure or a request body is unset.
class MissingFieldError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A look-up found no matching element (or had nothing to search).
class NoSuchElementError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One line of a transaction.
class TransactionItem
{
public:
    std::optional<qint64> itemProductId;
    std::optional<QString> productName;
    std::optional<QString> productCategory;
    std::optional<double> itemPrice;
    std::optional<double> itemCost;
    std::optional<qint64> itemQuantity;
    // As the backend sent it; a new line is sent with price x quantity instead.
    std::optional<double> itemTotalPrice;

    static TransactionItem fromJson(const Json &json);
    // JSON numbers; raises MissingFieldError without a unit price or quantity.
    Json toJson() const;
};

// One money movement of the shop.
class Transactions
{
public:
    std::optional<qint64> transactionId;
    std::optional<qint64> transactionSeq;
    QList<TransactionItem> items;
    std::optional<double> transactionPrice;
    std::optional<double> transactionCashAmount;
    std::optional<double> transactionBankAmount;
    std::optional<QString> transactionCreatedBy;
    std::optional<QString> transactionDateCreated;
    std::optional<QString> transactionDateModified;
    std::optional<QString> transactionType;
    std::optional<QString> transactionComment;
    std::optional<QString> transactionMoreInfo;
    // "0" for a cash customer.
    std::optional<QString> transactionClientId;
    // "نقدي" when the reply has none.
    std::optional<QString> clientName;

    static Transactions fromJson(const Json &json);

    // The create body. "transaction_items" holds the lines as one JSON text. Raises
    // MissingFieldError without the three amounts or a signed-in user, and JsonRules::FormatError
    // when a line holds a number JSON cannot carry.
    Json toJson() const;

    QString typeAR() const;
    // Raises MissingFieldError when an amount is unset.
    QString statusAr() const;
    // Name of the user who made it, from the employees list; raises NoSuchElementError when no list
    // is loaded or no user's id text equals the creator text.
    QString createdByName() const;

    // Whether cash plus bank covers the price, compared to the cent; false when a sum is not a number.
    static bool isPaidInFull(double cash, double bank, double price);

    // Where the records read the signed-in state; AppGlobals sets both. Unset means nobody is signed
    // in and no employees list is loaded.
    struct UserEntry
    {
        qint64 id = 0;
        std::optional<QString> name;
    };
    // The signed-in user's id, none when nobody is signed in.
    static std::function<std::optional<qint64>()> &currentUserIdSource();
    // The users of the last employees fetch in list order, none when no list is loaded.
    static std::function<std::optional<QList<UserEntry>>()> &usersSource();
};

// The transactions-list reply.
class TransactionsModel
{
public:
    // None when the reply has no "transactions" (not the same as an empty list).
    std::optional<QList<Transactions>> transactions;

    static TransactionsModel fromJson(const Json &json);
};
