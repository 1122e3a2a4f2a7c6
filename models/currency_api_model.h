#pragma once

#include "services/apis/service_result.h"

#include <QList>

#include <string_view>

// The rates from one base currency to every currency of the rate service, keyed by lower-case code.
// Read and checked, not kept.
class CurrencyModel
{
public:
    // The keys every table must hold, in reading order.
    static const QList<std::string_view> &rateKeys();

    // The value's text form as a number, rounded to three decimals. Throws JsonRules::FormatError when
    // the text is not a number ("null" for an absent key or null).
    static double toDouble(const Json &value);

    static CurrencyModel fromJson(const Json &json);
};

// The rate service's reply for one base currency. Holds nothing.
class CurrencyApiModel
{
public:
    static CurrencyApiModel fromJson(const QString &baseCode, const Json &json);
};
