#pragma once

#include <QList>
#include <QString>

#include <optional>

// One currency: its ISO 4217 code and the symbol a shop's currency setting holds.
struct CurrencyData
{
    QString code;
    QString symbol;
};

// The fixed table of 88 currencies: the Arab states first (the Egyptian pound first), then the major
// world currencies, then the rest. Codes and symbols repeat.
const QList<CurrencyData> &allCurrencies();

// The first row, in table order, whose symbol equals the text exactly.
std::optional<CurrencyData> currencyBySymbol(const QString &symbol);
