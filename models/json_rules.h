#pragma once

#include "services/apis/service_result.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

// The reading rules that records apply key by key to a decoded reply, and the number forms that
// requests and pages share. A failed rule throws; the caller drops the whole record.
namespace JsonRules {

// A value whose text is not the number a rule asks for.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A value of the wrong JSON kind.
class TypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Shortest decimal text that reads back to the same double; a whole number ends in ".0".
// Outside 1e-6 <= |v| < 1e21 it uses an exponent: 1e-7, 1.5e+21.
QString numberText(double value);
// The same characters written into out; gives their count.
std::size_t numberChars(double value, char (&out)[32]);
// Two decimals, half-way cases rounded on the stored value (0.125 gives 0.13, 1.005 gives 1.00).
QString moneyText(double value);

// The plain text form of any JSON value: a text unchanged, a number in its shortest form
// (integers as digits), true/false, "null" for null.
QString textForm(const Json &value);
// The same for a key of an object; "null" when the key is absent.
QString textForm(const Json &object, std::string_view key);

// Parses a decimal number text (JSON number texts and numeric texts such as " 12.50").
std::optional<double> parseReal(const QString &text);
// Parses a whole decimal number text ("17", "-3"); "17.0" is not whole.
std::optional<qint64> parseWhole(const QString &text);

// Required number read from the value's text form: a JSON number or a numeric text.
double requiredReal(const Json &object, std::string_view key);
// Required whole number read from the value's text form: a JSON integer or a text of digits.
qint64 requiredWhole(const Json &object, std::string_view key);
// Absent or null gives none; a JSON text is returned as is; any other kind throws TypeError.
std::optional<QString> optionalText(const Json &object, std::string_view key);
// Absent or null gives none; a JSON integer is returned; any other kind throws TypeError.
std::optional<qint64> optionalInt(const Json &object, std::string_view key);
// Absent or null gives none; a JSON boolean is returned; any other kind throws TypeError.
std::optional<bool> optionalBool(const Json &object, std::string_view key);
// The value under key when present and not null; it must be of the kind named, else TypeError.
const Json *optionalObject(const Json &object, std::string_view key);
const Json *optionalArray(const Json &object, std::string_view key);

// The list under key read element by element with Record::fromJson; none when the key is absent
// or null, so readers can tell no list from an empty one.
template<class Record> std::optional<QList<Record>> optionalList(const Json &object, std::string_view key)
{
    const Json *list = optionalArray(object, key);
    if (!list)
        return std::nullopt;
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(list->size()));
    for (const Json &element : *list)
        records.append(Record::fromJson(element));
    return records;
}

// Throws TypeError unless value is a JSON object (records read only objects).
void requireObject(const Json &value, std::string_view what);

// Compact JSON text with every real in the numberText form (15.0, 1e-7, 100000000000000000000.0).
// NaN and infinities have no JSON form: FormatError.
QString encode(const Json &value);

// JSON text for a QString and back.
Json toJson(const QString &text);
// A JSON text, or JSON null when unset.
Json textOrNull(const std::optional<QString> &text);
QString toQString(const std::string &utf8);

} // namespace JsonRules
