#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace backend {

// Fixed exchange rates in the form of the public rate service: {"date":..., "<code>":{...}}.
class CurrencyRates
{
public:
    static const QStringList &codes(); // the 338 lower-case codes, alphabetical
    // The document for one base code, or nothing when the code is unknown.
    static std::optional<QByteArray> document(const QString &baseCode, const QDate &day);

private:
    static double unitsPerDollar(const QString &code);
};

} // namespace backend
