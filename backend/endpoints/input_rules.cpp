/*
 * Turns request text into checked values, or into an empty result when the text breaks a rule.
 * Number texts must match a pattern before they are converted, so signs, exponents and stray
 * characters never reach the conversion. amountFromText ends in amountFromDouble, so text and JSON
 * numbers share one range check and one rounding.
 */
#include "backend/endpoints/input_rules.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace backend {

QString InputRules::field(const QString &raw)
{
    const QString t = raw.trimmed();
    return t == u"null"_s ? QString() : t;
}

std::optional<qint64> InputRules::amountFromText(const QString &text)
{
    // Up to 17 decimals: the shortest round-trip text of a double such as 0.30000000000000004.
    static const QRegularExpression pattern(u"^\\d{1,15}(\\.\\d{1,17})?$"_s);
    const QString t = text.trimmed();
    if (!pattern.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return amountFromDouble(v);
}

std::optional<qint64> InputRules::amountFromDouble(double value)
{
    if (!std::isfinite(value) || value < 0)
        return std::nullopt;
    // Rounding absorbs binary error: 0.29 * 100 comes out just under 29, and a plain cast would
    // give 28.
    const double cents = std::round(value * 100.0);
    // Checked before the cast, because converting a double outside the qint64 range is undefined.
    if (cents > double(maxCents))
        return std::nullopt;
    return qint64(cents);
}

std::optional<qint64> InputRules::wholeFromText(const QString &text)
{
    static const QRegularExpression pattern(u"^\\d{1,15}$"_s);
    const QString t = text.trimmed();
    if (!pattern.match(t).hasMatch())
        return std::nullopt;
    // The pattern allows at most 15 digits, which fit in a qint64, so overflow cannot occur here.
    return t.toLongLong();
}

std::optional<qint64> InputRules::idFromText(const QString &text)
{
    const auto v = wholeFromText(text);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

QString InputRules::tooLong(const QString &what, int maxLength)
{
    // The counted noun as Arabic wants it after the number.
    const int lastTwo = maxLength % 100;
    // For example 10 takes the first form, 64 the second, and 100 or 200 the third.
    const QString noun = (lastTwo >= 3 && lastTwo <= 10)      ? u"أحرف"_s
        : (lastTwo >= 11 || (maxLength < 100 && lastTwo < 3)) ? u"حرفاً"_s
                                                              : u"حرف"_s;
    return u"%1 أطول من المسموح (%2 %3)"_s.arg(what).arg(maxLength).arg(noun);
}

bool InputRules::looksLikeEmail(const QString &text)
{
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return text.size() <= 254 && pattern.match(text).hasMatch();
}

bool InputRules::isDate(const QString &text)
{
    // An impossible day such as 2023-02-30 is refused too.
    return text.size() == 10 && QDate::fromString(text, u"yyyy-MM-dd"_s).isValid();
}

std::optional<int> InputRules::minutesOfDay(const QString &text)
{
    static const QRegularExpression pattern(u"^([01]\\d|2[0-3]):([0-5]\\d)$"_s);
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // 23:59 gives 23 * 60 + 59 = 1439, the largest result.
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

} // namespace backend
