#pragma once

#include "enums/transaction_kinds.h"
#include "models/transactions_model.h"

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

// Texts, colours and icons of a transaction, shared by the lists and detail panels that show
// transactions; the kinds' own are those of TransactionKinds.
namespace TxTexts {

// The cash-box kinds a list tells apart; the rest of them, and unknown types, take the secondary
// text colour and the "other" icon.
enum Kind {
    Expense = TransactionKinds::bit(TransactionKinds::expense),
    Deposit = TransactionKinds::bit(TransactionKinds::deposit),
    Cashout = TransactionKinds::bit(TransactionKinds::cashout),
    AllKinds = Expense | Deposit | Cashout
};

// The colour of an accent.
QColor accentColour(TransactionKinds::Accent accent);
// The kind's accent where the list tells it apart, else the secondary text colour.
QColor typeColor(const std::optional<QString> &type, const QWidget *context, int kinds);

// The kind's Material icon where the list tells it apart, a list's own for either return where it
// names one, and the other icon for the rest.
struct TypeIcons
{
    QString saleReturn {};
    QString inventoryReturn {};
    QString other = QStringLiteral("receipt");
};
QString typeIcon(const std::optional<QString> &type, int kinds, const TypeIcons &icons = {});

// Cash plus bank covers the price (to the cent); none when an amount is absent.
std::optional<bool> paidInFull(const Transactions &tx);
// "مكتملة" or "غير مكتملة" by paidInFull, an absent amount counting as unpaid.
QString statusText(const Transactions &tx);
// The amounts in the order the lists show them: 0 the price, 1 cash, 2 bank.
std::optional<double> figure(const Transactions &tx, int which);
// Two decimals (Money::plain); "-" when absent.
QString amount(const std::optional<double> &value);
// The first ten characters of the creation time, the whole text when shorter; "-" when absent (or
// empty, with emptyIsAbsent).
QString date(const Transactions &tx, bool emptyIsAbsent = false);
// The creator's name from the users list, else the stored creator id, else "-".
QString createdBy(const Transactions &tx);
// Whether a transaction passes a filter chip: a kind's chip (TransactionKinds) its kinds,
// "غير مكتملة" the unpaid; any other text everything.
bool passes(const Transactions &tx, const QString &filter);

// A product line: "×" and the quantity ("-" when absent), the unit price ("-" when absent), and
// unit price times quantity, a missing price counting as 0 and a missing quantity as 1.
QString quantityText(const TransactionItem &item);
QString priceText(const TransactionItem &item);
double lineTotal(const TransactionItem &item);
QString lineTotalText(const TransactionItem &item);

} // namespace TxTexts
