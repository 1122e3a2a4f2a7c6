/*
 * Formats amounts as text and joins them to a currency symbol, with text() and shop() built on
 * plain() and withSymbol().
 */
#include "components/general/money_text.h"

#include "components/general/isolated.h"
#include "models/json_rules.h"
#include "src/app_globals.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace Money {

QString symbol()
{
    const std::optional<QString> stored
        = AppGlobals::currentVendor ? AppGlobals::currentVendor->gymCurrency : std::nullopt;
    // Trimming serves the test alone; a stored symbol is returned with its blanks.
    return stored && !stored->trimmed().isEmpty() ? *stored : u"ج.م"_s;
}

QString plain(double amount)
{
    QString shown = JsonRules::moneyText(amount);
    if (shown == u"-0.00"_s)
        shown.remove(0, 1);
    return shown;
}

QString whole(double amount)
{
    const double rounded = std::round(amount);
    // Rounding -0.4 gives -0.0, which equals 0 and is replaced by 0.0, so no "-0" is written.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

QString withSymbol(const QString &figure, const QString &symbol)
{
    return isolated(figure) + u' ' + symbol;
}

QString text(double amount, const QString &symbol)
{
    return withSymbol(plain(amount), symbol);
}

QString shop(double amount)
{
    return text(amount, symbol());
}

} // namespace Money
