/*
 * Reads the current vendor on each call; trimming only tests for a blank symbol, which is
 * otherwise returned untrimmed.
 */
#include "components/general/shop_currency.h"

#include "src/app_globals.h"

using namespace Qt::Literals::StringLiterals;

QString shopCurrency()
{
    const std::optional<QString> symbol =
        AppGlobals::currentVendor ? AppGlobals::currentVendor->gymCurrency : std::nullopt;
    return symbol && !symbol->trimmed().isEmpty() ? *symbol : u"ج.م"_s;
}
