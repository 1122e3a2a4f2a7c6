/*
 * Parses JSON from requests and converts single values by the rules of InputRules. read first
 * scans the raw bytes for depth and only then parses, so an over-nested text never reaches the
 * parser. An empty value with tooDeep unset means malformed JSON, which lets callers answer the
 * two cases differently. Nothing here throws on bad syntax.
 */
#include "backend/endpoints/json_input.h"

#include "backend/endpoints/input_rules.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

// Nesting depth outside strings; -1 for a NUL byte, which the JSON reader takes for the end of the
// text and so would let bytes after it through unread.
int nesting(const QByteArray &text)
{
    int depth = 0, deepest = 0;
    // Brackets inside strings must not count, and an escaped quote must not end the string: the
    // text ["\"[["] has depth 1.
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (c == '\0')
            return -1;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Surplus closers may take depth below zero, but deepest stays at zero or more, so -1
            // keeps its one meaning. Unbalanced text is left for the parser to refuse.
            --depth;
        }
    }
    return deepest;
}

} // namespace

JsonInput::Read JsonInput::read(const QByteArray &text)
{
    const int depth = nesting(text);
    if (depth < 0)
        return {};
    if (depth > maxDepth)
        return {std::nullopt, true};
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    auto value = nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (value.is_discarded())
        return {};
    return {std::move(value)};
}

JsonInput::Read JsonInput::embedded(const nlohmann::json &value)
{
    // A string is taken as JSON text and gets the same depth and syntax checks as a request body.
    if (value.is_string())
        return read(QByteArray::fromStdString(value.get<std::string>()));
    return {value};
}

Refusal JsonInput::tooDeep()
{
    return {400, u"بيانات الطلب متداخلة أكثر من المسموح"_s};
}

std::optional<qint64> JsonInput::amount(const nlohmann::json &value)
{
    if (value.is_string())
        return InputRules::amountFromText(QString::fromStdString(value.get<std::string>()));
    if (value.is_number_unsigned() || value.is_number_integer())
        return InputRules::amountFromDouble(double(value.get<qint64>()));
    if (value.is_number_float())
        return InputRules::amountFromDouble(value.get<double>());
    return std::nullopt;
}

std::optional<qint64> JsonInput::whole(const nlohmann::json &value)
{
    if (value.is_number_unsigned() || value.is_number_integer()) {
        const qint64 v = value.get<qint64>();
        return v >= 0 ? std::optional<qint64>(v) : std::nullopt;
    }
    if (value.is_string())
        return InputRules::wholeFromText(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

std::optional<QString> JsonInput::text(const nlohmann::json &object, const char *key)
{
    // contains gives false for a value that is not an object, so the lookup by key is not reached
    // in that case.
    if (!object.contains(key) || object[key].is_null())
        return QString();
    if (!object[key].is_string())
        return std::nullopt;
    return QString::fromStdString(object[key].get<std::string>());
}

} // namespace backend
