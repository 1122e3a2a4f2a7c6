#pragma once

#include "enums/transaction_kinds.h"
#include "models/list_reading.h"
#include "models/shared_list.h"
#include "services/apis/service_result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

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

    // The reply read straight from its UTF-8 bytes, on any thread: the records that
    // fromJson(Json::parse(bytes)) gives, and beside them the reply's "success" and "message" as a
    // small object. None when only the full decoding can settle the bytes (anything fromJson
    // refuses, a key given twice).
    static std::optional<std::pair<Json, TransactionsModel>> fromUtf8(const QByteArray &utf8);
};

// What the transactions page filters and searches on, per transaction of one list, in list order.
struct TransactionKeys
{
    using Kind = TransactionKinds::Id;

    // The Julian day of the first ten characters of the creation date; 0 when they are no date.
    QList<qint64> days;
    QList<Kind> kinds;
    // Every transaction's client name, comment and line names and categories, case-folded, each
    // after a separator; where each transaction's part starts (one more entry for the end).
    QString text;
    QList<qsizetype> starts;

    static Kind kindOf(const std::optional<QString> &type);
    // The Julian day of a "YYYY-MM-DD..." text, 0 when it does not start with a valid date.
    static qint64 dayOf(const std::optional<QString> &dateCreated);
    static std::shared_ptr<const TransactionKeys> of(const QList<Transactions> &list);

    // Positions, in order, of the transactions one of whose texts holds needle (case-folded).
    QList<qsizetype> matches(const QString &foldedNeedle, const QList<Transactions> &list) const;
};

// The transactions list as holders, pages and rows share it, with its filter and search keys.
using TransactionList = SharedList<Transactions, TransactionKeys>;
using TransactionRows = SharedRows<Transactions, TransactionKeys>;
using TransactionRecord = SharedRecord<Transactions, TransactionKeys>;

// The transactions list as read beside the decoding of its reply, off the user-interface thread.
using TransactionsReading
    = ListReading<TransactionsModel, Transactions, TransactionKeys, &TransactionsModel::transactions>;
