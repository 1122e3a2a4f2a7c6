#pragma once

#include "services/apis/service_result.h"

#include <QCoroTask>

// The day's exchange rates for the shop's currency from the public rate service. Create one per call.
class CurrencyApi
{
public:
    // None once the rates have been read and checked; a failure text when the shop's currency has
    // no code, or the download or its reading fails.
    QCoro::Task<ServiceResult> fetchCurrenciesExchange();
};
