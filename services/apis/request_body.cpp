/*
 * Builds request bodies: form fields are collected in order and written out as one encoded text,
 * and a JSON object is turned into multipart text fields. Values that cannot be sent throw, and
 * the exception reaches whoever runs the builder.
 */
#include "services/apis/request_body.h"

#include "models/json_rules.h"

#include <QUrl>

#include <stdexcept>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray formEncode(const QString &text)
{
    // Space is left alone by the percent-encoder, then written as "+"; "+" itself is encoded.
    QByteArray out = QUrl::toPercentEncoding(text, " ");
    // "a b+c" leaves the encoder as "a b%2Bc" and becomes "a+b%2Bc" here.
    out.replace(' ', '+');
    return out;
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
        // A written field holds at least "=", so out is empty only before the first one, even with
        // an empty key.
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
        if (value.is_array() || value.is_object())
            throw std::invalid_argument("multipart field \"" + key + "\" is not a plain value");
        // A null keeps the field with its value unset instead of dropping it.
        if (!value.is_null())
            field.value = JsonRules::textForm(value);
        fields.append(std::move(field));
    }
    return fields;
}
