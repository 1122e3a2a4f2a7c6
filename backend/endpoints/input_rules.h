#pragma once

#include <QString>

#include <optional>

namespace backend {

// What the server accepts from a request: amounts finite and not negative (kept as whole cents),
// quantities whole and positive, texts of bounded length.
class InputRules
{
public:
    static constexpr qint64 maxCents = 100'000'000'000'000; // one trillion in the shop's currency
    static constexpr qint64 maxQuantity = 1'000'000;
    static constexpr int shortText = 200;
    static constexpr int longText = 2000;

    // The multipart bodies send an empty value as the text "null".
    static QString field(const QString &raw);

    // A decimal text such as "12", "12.5" or "12.50"; no sign, no exponent.
    static std::optional<qint64> amountFromText(const QString &text);
    static std::optional<qint64> amountFromDouble(double value);
    // A whole decimal text of digits only.
    static std::optional<qint64> wholeFromText(const QString &text);
    static std::optional<qint64> idFromText(const QString &text);

    static bool fits(const QString &text, int maxLength) { return text.size() <= maxLength; }
    // The refusal of a text over its limit: "<what> أطول من المسموح (<max> حرف)".
    static QString tooLong(const QString &what, int maxLength);
    static bool looksLikeEmail(const QString &text);
    static bool isDate(const QString &text); // YYYY-MM-DD
    static std::optional<int> minutesOfDay(const QString &text); // HH:MM
};

} // namespace backend
