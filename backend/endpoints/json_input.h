#pragma once

#include "backend/http/reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace backend {

// Reading values of a JSON request body by the same rules as form fields.
class JsonInput
{
public:
    // Deeper nesting is refused before parsing: the application sends three levels at most, and
    // copying or walking a value nested without bound overflows the stack.
    static constexpr int maxDepth = 64;

    struct Read
    {
        std::optional<nlohmann::json> value;
        bool tooDeep = false;
    };
    // One JSON value and nothing after it but white space, nested at most maxDepth deep.
    static Read read(const QByteArray &text);
    static std::optional<nlohmann::json> parse(const QByteArray &text) { return read(text).value; }
    static std::optional<nlohmann::json> parse(const QString &text) { return parse(text.toUtf8()); }
    // A value that the client sends either as such or as a JSON text holding it (a sale's lines).
    static Read embedded(const nlohmann::json &value);
    // The refusal of a body nested deeper than maxDepth.
    static Refusal tooDeep();

    // A JSON number or a numeric text; finite and not negative, in cents.
    static std::optional<qint64> amount(const nlohmann::json &value);
    // A JSON integer or a text of digits.
    static std::optional<qint64> whole(const nlohmann::json &value);
    // A JSON text; null or absent gives an empty text; anything else gives nothing.
    static std::optional<QString> text(const nlohmann::json &object, const char *key);
};

} // namespace backend
