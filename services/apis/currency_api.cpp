#include "services/apis/currency_api.h"

#include "components/cashier_screen/cashier_currency_picker.h"
#include "models/currency_api_model.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"

using namespace Qt::Literals::StringLiterals;

QCoro::Task<ServiceResult> CurrencyApi::fetchCurrenciesExchange()
{
    // A shop whose currency has no code ends here with a failure text, so the preload goes on.
    if (!AppGlobals::currentVendor)
        co_return ServiceResult::failure(FailureText::described(u"no shop is signed in"_s));
    const std::optional<QString> symbol = AppGlobals::currentVendor->gymCurrency;
    if (!symbol)
        co_return ServiceResult::failure(FailureText::described(u"the shop has no currency"_s));
    const std::optional<CurrencyData> currency = currencyBySymbol(*symbol);
    if (!currency)
        co_return ServiceResult::failure(
            FailureText::described(u"no currency has the symbol \"%1\""_s.arg(*symbol)));

    const QString code = currency->code.toLower();
    // Built apart from the co_await: GCC 12 destroys temporaries of an awaited call twice.
    RequestFrame::Call call {
        EndpointId::CurrencyRates,
        {},
        [code](const Json &json) { CurrencyApiModel::fromJson(code, json); },
        code,
    };
    const ServiceResult result = co_await RequestFrame::send(std::move(call));
    if (result.isFailure())
        co_return result;
    co_return ServiceResult::none();
}
