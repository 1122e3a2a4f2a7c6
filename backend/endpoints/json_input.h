#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace backend {

// Reading values of a JSON request body by the same rules as form fields.
class JsonInput
{
public:
    static std::optional<nlohmann::json> parse(const QByteArray &text);
    static std::optional<nlohmann::json> parse(const QString &text) { return parse(text.toUtf8()); }

    // A JSON number or a numeric text; finite and not negative, in cents.
    static std::optional<qint64> amount(const nlohmann::json &value);
    // A JSON integer or a text of digits.
    static std::optional<qint64> whole(const nlohmann::json &value);
    // A JSON text; null or absent gives an empty text; anything else gives nothing.
    static std::optional<QString> text(const nlohmann::json &object, const char *key);
};

} // namespace backend
