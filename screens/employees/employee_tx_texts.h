#pragma once

#include "models/transactions_model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Texts, icons and colours of an employee's transactions, shared by the rows and the side panel.
namespace EmployeeTx {

// The filter chips, in order; "الكل" lists everything.
const QStringList &filters();
// Indexes into transactions of those that pass the filter, in list order.
QList<int> filtered(const QList<Transactions> &transactions, const QString &filter);

// "sale" green, "inventory" blue, both returns amber, "expense" red, anything else the secondary text.
QColor typeColor(const std::optional<QString> &type, const QWidget *context);
// Material icon names; the panel's differs from the row's for an expense only.
QString rowIcon(const std::optional<QString> &type);
QString panelIcon(const std::optional<QString> &type);

// "#" and the sequence number, or the id when there is none.
QString number(const Transactions &tx);
// The amount with two decimals, "-" when absent.
QString amount(const std::optional<double> &value);
// The first ten characters of the creation time, "-" when absent or empty.
QString date(const Transactions &tx);
// The client's name, "نقدي" when absent.
QString client(const Transactions &tx);
// Paid in full: cash plus bank is at least the price; none when an amount is absent.
std::optional<bool> paidInFull(const Transactions &tx);
// "مكتملة" / "غير مكتملة", "-" when an amount is absent.
QString status(const Transactions &tx);
// Unit price times quantity, a missing price counting as 0 and a missing quantity as 1.
double lineTotal(const TransactionItem &item);
// The cell widths for a row of width total, by the weights; the last takes what is left.
QList<int> columnWidths(int total, const int *shares, int count);

} // namespace EmployeeTx
