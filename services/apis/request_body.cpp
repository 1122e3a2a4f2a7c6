#include "services/apis/request_body.h"

#include <QUrl>

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray formEncode(const QString &text)
{
    // Space is left alone by the percent-encoder, then written as "+"; "+" itself is encoded.
    QByteArray out = QUrl::toPercentEncoding(text, " ");
    out.replace(' ', '+');
    return out;
}

// Shortest round-trip text of a double, ".0" added to a whole number written without exponent.
QString shortestNumberText(double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("a number that is not finite cannot be sent");
    char buffer[64];
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto result = plain
        ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
        : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (plain) {
        if (text.find('.') == std::string::npos)
            text += ".0";
    } else {
        // "1e-07" is written "1e-7".
        const auto e = text.find('e');
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        const char sign = exponent[0];
        exponent.erase(0, 1);
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        text = mantissa + 'e' + sign + exponent;
    }
    return QString::fromStdString(text);
}

} // namespace

FormFields &FormFields::add(QString key, QString value)
{
    m_fields.append({std::move(key), std::move(value)});
    return *this;
}

FormFields &FormFields::add(QString key, const std::optional<QString> &value)
{
    if (!value)
        throw std::invalid_argument("form field \"" + key.toStdString() + "\" has no value");
    return add(std::move(key), *value);
}

QByteArray FormFields::encoded() const
{
    QByteArray out;
    for (const auto &[key, value] : m_fields) {
        if (!out.isEmpty())
            out += '&';
        out += formEncode(key);
        out += '=';
        out += formEncode(value);
    }
    return out;
}

MultipartFields multipartFieldsFromJson(const Json &object)
{
    if (!object.is_object())
        throw std::invalid_argument("multipart fields need a JSON object");
    MultipartFields fields;
    for (const auto &[key, value] : object.items()) {
        MultipartField field {QString::fromStdString(key), std::nullopt};
        switch (value.type()) {
        case Json::value_t::null:
            break;
        case Json::value_t::string:
            field.value = QString::fromStdString(value.get<std::string>());
            break;
        case Json::value_t::number_integer:
            field.value = QString::number(value.get<qint64>());
            break;
        case Json::value_t::number_unsigned:
            field.value = QString::number(value.get<quint64>());
            break;
        case Json::value_t::number_float:
            field.value = shortestNumberText(value.get<double>());
            break;
        case Json::value_t::boolean:
            field.value = value.get<bool>() ? u"true"_s : u"false"_s;
            break;
        default:
            throw std::invalid_argument("multipart field \"" + key + "\" is not a plain value");
        }
        fields.append(std::move(field));
    }
    return fields;
}
