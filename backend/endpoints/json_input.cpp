#include "backend/endpoints/json_input.h"

#include "backend/endpoints/input_rules.h"

namespace backend {

std::optional<nlohmann::json> JsonInput::parse(const QByteArray &text)
{
    try {
        return nlohmann::json::parse(text.constData(), text.constData() + text.size());
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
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
    if (!object.contains(key) || object[key].is_null())
        return QString();
    if (!object[key].is_string())
        return std::nullopt;
    return QString::fromStdString(object[key].get<std::string>());
}

} // namespace backend
