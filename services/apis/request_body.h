#pragma once

#include "services/apis/service_result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>

// Form fields in the order they were added, sent as application/x-www-form-urlencoded.
class FormFields
{
public:
    using Field = std::pair<QString, QString>;

    FormFields() = default;
    FormFields(std::initializer_list<Field> fields)
        : m_fields(fields)
    { }

    FormFields &add(QString key, QString value);
    // A field whose value is unset cannot be sent: throws std::invalid_argument naming the key,
    // which the request frame turns into the endpoint's failure.
    FormFields &add(QString key, const std::optional<QString> &value);

    const QList<Field> &fields() const { return m_fields; }
    bool isEmpty() const { return m_fields.isEmpty(); }

    // UTF-8 percent-encoding of each key and value, spaces as "+", joined with "&" and "=".
    QByteArray encoded() const;

private:
    QList<Field> m_fields;
};

// One text part of a multipart body; an unset value goes out as the text "null".
struct MultipartField
{
    QString name;
    std::optional<QString> value;

    friend bool operator==(const MultipartField &, const MultipartField &) = default;
};
using MultipartFields = QList<MultipartField>;

// The entries of a JSON object as multipart text fields, in key order, each in its text form
// (JsonRules::textForm): a text unchanged, an integer as its digits, a real in its shortest form,
// null unset (sent as "null").
// Throws std::invalid_argument for an array or object value, or when json is not an object.
MultipartFields multipartFieldsFromJson(const Json &object);

// A multipart body: text fields in order, then the optional file part "gym_image" streamed from
// filePath (added only when filePath is set and not empty).
struct MultipartBody
{
    MultipartFields fields;
    std::optional<QString> filePath;
};

// A JSON text body, written by JsonRules::encode (reals as 15.0, 1e-7); a value that cannot be
// written (bad UTF-8, NaN) is a body failure.
struct JsonBody
{
    Json json;
};

// What a body builder gives; the alternative must match the endpoint's body kind.
using RequestBody = std::variant<std::monostate, FormFields, JsonBody, MultipartBody>;

// Builds the body inside the guarded steps: whatever it throws is handled by the endpoint's
// failure rule. An empty builder means no body.
using BodyBuilder = std::function<RequestBody()>;
