#pragma once

#include "models/transactions_model.h"

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

// Texts, colours and icons of a transaction, shared by the lists and detail panels that show
// transactions.
namespace TxTexts {

// The types beyond sales, purchases and returns that a list tells apart; the rest take the
// secondary text colour and the "other" icon.
enum Kind { Expense = 1, Deposit = 2, Cashout = 4, AllKinds = Expense | Deposit | Cashout };

// "sale" success, "inventory" information, both returns warning; of kinds, an expense and a
// cash-out error and a deposit light primary; anything else the secondary text colour.
QColor typeColor(const std::optional<QString> &type, const QWidget *context, int kinds);

// Material icon names by type: a cart, a box, the two returns' icons, and for kinds a crossed-out
// money sign, an arrow down and an arrow up; anything else the other icon.
struct TypeIcons
{
    QString saleReturn = QStringLiteral("assignment_return");
    QString inventoryReturn = QStringLiteral("undo");
    QString other = QStringLiteral("receipt");
};
QString typeIcon(const std::optional<QString> &type, int kinds, const TypeIcons &icons = {});

// Cash plus bank covers the price (to the cent); none when an amount is absent.
std::optional<bool> paidInFull(const Transactions &tx);
// "مكتملة" or "غير مكتملة" by paidInFull, an absent amount counting as unpaid.
QString statusText(const Transactions &tx);
// The amounts in the order the lists show them: 0 the price, 1 cash, 2 bank.
std::optional<double> figure(const Transactions &tx, int which);
// Two decimals; "-" when absent.
QString amount(const std::optional<double> &value);
// Two decimals, a blank and the currency symbol, the number kept in its own order.
QString money(double value, const QString &symbol);
// The first ten characters of the creation time, the whole text when shorter; "-" when absent (or
// empty, with emptyIsAbsent).
QString date(const Transactions &tx, bool emptyIsAbsent = false);
// The creator's name from the users list, else the stored creator id, else "-".
QString createdBy(const Transactions &tx);
// Whether a transaction passes a filter chip: "مبيعات" sales, "مشتريات" purchases, "مرتجع" both
// returns, "غير مكتملة" the unpaid; any other text everything.
bool passes(const Transactions &tx, const QString &filter);

// A product line: "×" and the quantity ("-" when absent), the unit price ("-" when absent), and
// unit price times quantity, a missing price counting as 0 and a missing quantity as 1.
QString quantityText(const TransactionItem &item);
QString priceText(const TransactionItem &item);
double lineTotal(const TransactionItem &item);
QString lineTotalText(const TransactionItem &item);

} // namespace TxTexts
