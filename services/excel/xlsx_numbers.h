#pragma once

// Numbers as cells and shared-string indexes write them: inline, they are read once a cell.

#include "services/excel/xlsx_parser_internal.h"

#include <QtGlobal>

#include <charconv>
#include <optional>
#include <system_error>

namespace XlsxInternal {

inline View trimmed(View v)
{
    while (!v.empty() && isSpace(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back()))
        v.remove_suffix(1);
    return v;
}

inline std::optional<qint64> wholeNumber(View v)
{
    v = trimmed(v);
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty() || v.front() == '+')
        return std::nullopt;
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end != v.data() + v.size())
        return std::nullopt;
    return value;
}

// Optional sign, digits with at most one point, optional exponent.
inline std::optional<double> decimalNumber(View v)
{
    v = trimmed(v);
    size_t i = 0;
    const size_t n = v.size();
    if (i < n && (v[i] == '+' || v[i] == '-'))
        ++i;
    const size_t mantissa = i;
    size_t digits = 0;
    while (i < n && isDigit(v[i]))
        ++i, ++digits;
    if (i < n && v[i] == '.') {
        ++i;
        while (i < n && isDigit(v[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < n && (v[i] == '+' || v[i] == '-'))
            ++i;
        const size_t expDigits = i;
        while (i < n && isDigit(v[i]))
            ++i;
        if (i == expDigits)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    const char *begin = v.data() + (v[0] == '+' ? mantissa : 0);
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, v.data() + n, value);
    if (ec != std::errc() || end != v.data() + n)
        return std::nullopt; // out of the range of a double: kept as text
    return value;
}

} // namespace XlsxInternal
