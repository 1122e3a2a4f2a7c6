#pragma once

#include "models/json_rules.h"

#include <QString>

#include <optional>

// Amounts on printed documents: two decimals, no grouping. A sum that rounds to zero prints as
// 0.00, never -0.00.
inline QString plainMoney(double amount)
{
    QString shown = JsonRules::moneyText(amount);
    if (shown == QStringLiteral("-0.00"))
        shown.remove(0, 1);
    return shown;
}

// The amount, a blank and the shop's symbol as stored (the pages' "ج.م" when the shop has none).
// The amount keeps its left-to-right order in right-to-left lines, so a minus stays in front.
inline QString moneyWithSymbol(double amount, const std::optional<QString> &symbol)
{
    const bool stored = symbol && !symbol->trimmed().isEmpty();
    return QChar(0x2066) + plainMoney(amount) + QChar(0x2069) + u' ' + (stored ? *symbol : QStringLiteral("ج.م"));
}
