#pragma once

#include "models/transactions_model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The employee profile's own choices among the transaction texts of the page kit (TxTexts).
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
// The first ten characters of the creation time, "-" when absent or empty.
QString date(const Transactions &tx);
// The client's name, "نقدي" when absent.
QString client(const Transactions &tx);
// "مكتملة" / "غير مكتملة", "-" when an amount is absent.
QString status(const Transactions &tx);

} // namespace EmployeeTx
