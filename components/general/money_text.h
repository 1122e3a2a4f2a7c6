#pragma once

#include <QString>

// Money as every page, panel, dialog, receipt and payslip writes it.
namespace Money {

// The signed-in shop's currency symbol as stored, or "ج.م" when there is no shop record or its
// symbol is empty after trimming.
QString symbol();
// Two decimals rounded on the stored value (0.125 gives 0.13, 1.005 gives 1.00), no grouping; an
// amount that rounds to zero is 0.00, never -0.00.
QString plain(double amount);
// Rounded to a whole number, half-way away from zero; never -0.
QString whole(double amount);
// A figure already written (plain, whole, or a text as received), kept in its own order inside a
// right-to-left line, a blank and the symbol: a minus stays in front.
QString withSymbol(const QString &figure, const QString &symbol);
// plain(amount) with the symbol.
QString text(double amount, const QString &symbol);
// The same with the shop's symbol.
QString shop(double amount);

} // namespace Money
