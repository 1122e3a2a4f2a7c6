/*
 * Reads values out of JSON objects under one set of rules and writes values back as text. Lookups
 * by key go through find, which tells an absent key from a value that is not an object. The
 * required readers turn the value into its text form and parse that text, so a number and a JSON
 * text spelling it read alike. The optional readers instead demand the right JSON kind, treat
 * absent and null the same, and throw TypeError for any other kind. Floating-point values get
 * their spelling from numberChars, whether they pass through textForm or encode.
 */
#include "models/json_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace JsonRules {

namespace {

std::string keyText(std::string_view key)
{
    return std::string(key);
}

// Gives null for an absent key, while a present JSON null comes back as a pointer to it, so
// callers must test both. The pointer refers into object and is good only while object lives
// unchanged.
const Json *find(const Json &object, std::string_view key)
{
    if (!object.is_object())
        throw TypeError("expected a JSON object while reading \"" + keyText(key) + "\"");
    const auto it = object.find(keyText(key));
    return it == object.end() ? nullptr : &*it;
}

// The value under key when present and not null, else null; a value that is() does not hold throws
// TypeError ("<key>" is not <kind>).
const Json *presentOfKind(const Json &object, std::string_view key, bool (Json::*is)() const noexcept,
                          const char *kind)
{
    const Json *v = find(object, key);
    if (!v || v->is_null())
        return nullptr;
    if (!(v->*is)())
        throw TypeError("\"" + keyText(key) + "\" is not " + kind);
    return v;
}

// The compact JSON text of a value, the same as dump(), built with a stack of its own: a reply
// may nest lists deeper than the call stack reaches.
std::string compactText(const Json &value)
{
    struct Level
    {
        // The list or object being written, and its next member still to write. Only non-empty
        // containers are pushed, so next starts on a real member.
        const Json *container;
        Json::const_iterator next;
    };
    std::string out;
    std::vector<Level> levels;
    const Json *current = &value;
    for (;;) {
        if (current) {
            // Empty containers take the dump() branch together with scalars; dump() therefore
            // never meets nested values here.
            if (current->is_structured() && !current->empty()) {
                out += current->is_array() ? '[' : '{';
                levels.push_back({current, current->cbegin()});
            } else {
                out += current->dump();
            }
            current = nullptr;
        }
        if (levels.empty())
            return out;
        // This reference is dropped before the next push_back, which may move the levels.
        Level &level = levels.back();
        if (level.next == level.container->cend()) {
            out += level.container->is_array() ? ']' : '}';
            levels.pop_back();
            continue;
        }
        // next is advanced only after its member is taken, so it equals cbegin() just once, before
        // the first member, and no comma is written there.
        if (level.next != level.container->cbegin())
            out += ',';
        if (level.container->is_object()) {
            // Going through a Json text gives the key its quotes and escapes.
            out += Json(level.next.key()).dump();
            out += ':';
        }
        current = &*level.next;
        ++level.next;
    }
}

// The shortest digits of an amount with at most three decimals (prices, quantities), found
// without the general conversion: the fewest decimals k whose nearest integer m to
// magnitude x 10^k gives back magnitude as m / 10^k. Below 10^12 the product is within a
// quarter of m, so no representation with fewer decimals is missed and m is the closest of its
// length, as the general conversion picks.
bool shortDecimal(double magnitude, char (&digits)[24], std::size_t &count, int &exp)
{
    // Written as a negated range so that NaN fails it too; zero also goes to the general
    // conversion.
    if (!(magnitude >= 1e-3 && magnitude < 1e12))
        return false;
    double scale = 1;
    // For 12.5, k = 0 gives m = 12, which does not give 12.5 back; k = 1 gives m = 125, and 125 /
    // 10 does. The digits are then "125" with exp = 3 - 1 - 1 = 1, meaning 1.25 x 10^1.
    for (int k = 0; k <= 3; ++k, scale *= 10) {
        const double m = std::nearbyint(magnitude * scale);
        if (m / scale != magnitude)
            continue;
        char text[24];
        const char *end = std::to_chars(text, text + sizeof text, static_cast<quint64>(m)).ptr;
        const auto length = std::size_t(end - text);
        count = length;
        // Trailing zeros are dropped from the digits, but exp is still taken from the full length:
        // 1500 becomes "15" with exp 3.
        while (count > 1 && text[count - 1] == '0')
            --count;
        std::copy(text, text + count, digits);
        exp = int(length) - 1 - k;
        return true;
    }
    return false;
}

} // namespace

// Returns the number of characters written, with no NUL after them. The longest results are
// negative numbers just above 1e-6: a sign, "0.", five zeros and 17 digits make 25 characters,
// within the 32 given.
std::size_t numberChars(double value, char (&out)[32])
{
    const auto literal = [&out](std::string_view text) {
        std::copy(text.begin(), text.end(), out);
        return text.size();
    };
    if (std::isnan(value))
        return literal("NaN");
    if (std::isinf(value))
        return literal(value < 0 ? "-Infinity" : "Infinity");

    // Shortest round-trip digits and their decimal exponent: d.ddd x 10^exp.
    const bool negative = std::signbit(value);
    // Both ways of finding the digits leave the same result: count digits without point or sign,
    // the first standing for 10^exp.
    char digits[24];
    std::size_t count = 0;
    int exp = 0;
    if (!shortDecimal(std::fabs(value), digits, count, exp)) {
        char sci[32];
        const char *end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
        const char *p = sci;
        // The sign is skipped here because it is written separately from negative, which also
        // keeps it for -0.0.
        if (*p == '-')
            ++p;
        count = 0;
        for (; *p != 'e'; ++p)
            if (*p != '.')
                digits[count++] = *p;
        ++p;
        const bool negativeExp = *p == '-';
        for (++p; p < end; ++p)
            exp = exp * 10 + (*p - '0');
        if (negativeExp)
            exp = -exp;
    }

    std::size_t n = 0;
    const auto put = [&](const char *from, std::size_t size) {
        std::copy(from, from + size, out + n);
        n += size;
    };
    const auto zeros = [&](std::size_t size) {
        std::fill(out + n, out + n + size, '0');
        n += size;
    };
    if (negative)
        out[n++] = '-';
    const double magnitude = std::fabs(value);
    // Plain notation from 1e-6 up to but not including 1e21, and for zero, which would otherwise
    // fail the lower bound; exponent notation elsewhere.
    if (magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        if (exp >= 0) {
            // Digits before the point. 12.5 has three digits and intLen 2, giving "12.5"; 1500 has
            // two digits and intLen 4, so two zeros and ".0" are added, giving "1500.0".
            const auto intLen = static_cast<std::size_t>(exp) + 1;
            if (count <= intLen) {
                put(digits, count);
                zeros(intLen - count);
                put(".0", 2);
            } else {
                put(digits, intLen);
                out[n++] = '.';
                put(digits + intLen, count - intLen);
            }
        } else {
            put("0.", 2);
            // 0.05 has digit "5" and exp -2, so one zero follows the point.
            zeros(static_cast<std::size_t>(-exp - 1));
            put(digits, count);
        }
    } else {
        // A lone digit gets no point: 1e21 is written "1e+21", and 1.5e-7 keeps its point as
        // "1.5e-7".
        out[n++] = digits[0];
        if (count > 1) {
            out[n++] = '.';
            put(digits + 1, count - 1);
        }
        put(exp < 0 ? "e-" : "e+", 2);
        char expText[8];
        const char *expEnd = std::to_chars(expText, expText + sizeof expText, exp < 0 ? -exp : exp).ptr;
        put(expText, std::size_t(expEnd - expText));
    }
    return n;
}

QString numberText(double value)
{
    char text[32];
    const std::size_t size = numberChars(value, text);
    return QString::fromLatin1(text, static_cast<qsizetype>(size));
}

QString moneyText(double value)
{
    return QString::number(value, 'f', 2);
}

// Integers keep no decimal point while floating-point values always show a point or an exponent: 5
// gives "5" but 5.0 gives "5.0". requiredWhole relies on this difference to refuse the second.
QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return u"null"_s;
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? u"true"_s : u"false"_s;
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return numberText(value.get<double>());
    default:
        // Numbers inside a list or object are spelled by dump(), not by numberText.
        return toQString(compactText(value));
    }
}

// An absent key, a JSON null and the text "null" all give the same result, so callers cannot tell
// them apart.
QString textForm(const Json &object, std::string_view key)
{
    const Json *v = find(object, key);
    return v ? textForm(*v) : u"null"_s;
}

std::optional<double> parseReal(const QString &text)
{
    // Allows "5." and ".5", but needs at least one digit. It also keeps out spellings such as
    // "inf" that std::from_chars would take by itself.
    static const QRegularExpression number(u"^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"_s);
    QString t = text.trimmed();
    if (t == u"NaN"_s)
        return std::nan("");
    if (t == u"Infinity"_s || t == u"+Infinity"_s)
        return HUGE_VAL;
    if (t == u"-Infinity"_s)
        return -HUGE_VAL;
    if (!number.match(t).hasMatch())
        return std::nullopt;
    // std::from_chars does not accept a leading plus.
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    const QByteArray bytes = t.toLatin1();
    double out = 0;
    const auto res = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), out);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow; the text still names a number.
        return std::strtod(bytes.constData(), nullptr);
    }
    if (res.ec != std::errc() || res.ptr != bytes.constData() + bytes.size())
        return std::nullopt;
    return out;
}

// Refuses "1.0" and "1e3" as well as whole numbers outside qint64, such as "9223372036854775808".
std::optional<qint64> parseWhole(const QString &text)
{
    static const QRegularExpression whole(u"^[+-]?[0-9]+$"_s);
    QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// Takes 12.5 and the text "12.5" alike. Absent or null becomes "null", which does not parse and
// ends in FormatError. The texts "NaN" and "Infinity" do parse, so the result need not be finite.
double requiredReal(const Json &object, std::string_view key)
{
    const QString text = textForm(object, key);
    const auto v = parseReal(text);
    if (!v)
        throw FormatError("\"" + keyText(key) + "\" is not a number: " + text.toStdString());
    return *v;
}

qint64 requiredWhole(const Json &object, std::string_view key)
{
    const QString text = textForm(object, key);
    const auto v = parseWhole(text);
    if (!v)
        throw FormatError("\"" + keyText(key) + "\" is not a whole number: " + text.toStdString());
    return *v;
}

// Unlike textForm, converts nothing: a number under key is a TypeError, and an empty text stays
// distinct from none.
std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    const Json *v = presentOfKind(object, key, &Json::is_string, "a text");
    if (!v)
        return std::nullopt;
    return toQString(v->get_ref<const std::string &>());
}

std::optional<qint64> optionalInt(const Json &object, std::string_view key)
{
    const Json *v = find(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_number_integer()) {
        // is_number_integer() holds for unsigned values too, and one above the qint64 maximum
        // would turn negative in the conversion below.
        if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            throw FormatError("\"" + keyText(key) + "\" is out of range");
        return v->get<qint64>();
    }
    throw TypeError("\"" + keyText(key) + "\" is not an integer");
}

std::optional<bool> optionalBool(const Json &object, std::string_view key)
{
    const Json *v = presentOfKind(object, key, &Json::is_boolean, "a boolean");
    if (!v)
        return std::nullopt;
    return v->get<bool>();
}

// The pointer refers into object, as the one from find does.
const Json *optionalObject(const Json &object, std::string_view key)
{
    return presentOfKind(object, key, &Json::is_object, "an object");
}

const Json *optionalArray(const Json &object, std::string_view key)
{
    return presentOfKind(object, key, &Json::is_array, "a list");
}

void requireObject(const Json &value, std::string_view what)
{
    if (!value.is_object())
        throw TypeError(keyText(what) + " is not an object");
}

namespace {

// Appends to out as it goes, so an exception leaves a partial text there; encode keeps that text
// local and loses it with the exception.
void encodeInto(const Json &value, std::string &out)
{
    switch (value.type()) {
    case Json::value_t::number_float: {
        const double v = value.get<double>();
        // numberText would spell these "NaN" or "Infinity", which JSON does not allow.
        if (!std::isfinite(v))
            throw FormatError("a number that is not finite has no JSON form");
        out += numberText(v).toStdString();
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto &element : value) {
            if (!first)
                out += ',';
            first = false;
            encodeInto(element, out);
        }
        out += ']';
        break;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto &[key, element] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            out += Json(key).dump();
            out += ':';
            encodeInto(element, out);
        }
        out += '}';
        break;
    }
    default:
        // Texts, integers, booleans and null; only floating-point values need a spelling other
        // than dump()'s.
        out += value.dump();
        break;
    }
}

} // namespace

QString encode(const Json &value)
{
    std::string out;
    encodeInto(value, out);
    return toQString(out);
}

Json toJson(const QString &text)
{
    return Json(text.toStdString());
}

// An empty text becomes an empty JSON text; only a missing one becomes null.
Json textOrNull(const std::optional<QString> &text)
{
    return text ? toJson(*text) : Json(nullptr);
}

// The size is passed along, so a NUL inside the text does not cut it short.
QString toQString(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace JsonRules
