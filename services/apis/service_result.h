#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <any>
#include <memory>
#include <utility>
#include <variant>

using Json = nlohmann::ordered_json;

// What a backend call completes with: the decoded reply, a failure text of the request frame
// ("error", "error: 409", "error <description>"), or nothing at all.
// Failures are told apart by kind, never by looking for the letters "error" inside a decoded reply.
class ServiceResult
{
public:
    struct Failure
    {
        QString text;
    };
    struct None
    {
    };

    ServiceResult() = default;
    static ServiceResult value(Json json) { return ServiceResult(std::move(json)); }
    static ServiceResult failure(QString text) { return ServiceResult(Failure {std::move(text)}); }
    static ServiceResult none() { return ServiceResult(None {}); }

    bool hasValue() const { return std::holds_alternative<Json>(m_value); }
    bool isFailure() const { return std::holds_alternative<Failure>(m_value); }
    bool isNone() const { return std::holds_alternative<None>(m_value); }

    // The decoded reply; only valid when hasValue().
    const Json &json() const { return std::get<Json>(m_value); }

    // Records read from the reply beside its decoding (see RequestFrame::RecordsReader); null
    // when none were read or they are of another type.
    template<class T> const T *records() const
    {
        return m_records ? std::any_cast<T>(m_records.get()) : nullptr;
    }
    ServiceResult withRecords(std::any records) &&
    {
        m_records = std::make_shared<const std::any>(std::move(records));
        return std::move(*this);
    }
    // The failure text; empty unless isFailure().
    QString failureText() const { return isFailure() ? std::get<Failure>(m_value).text : QString(); }

    // The callers' three tests on a result's text. They look at failure texts only: every failure
    // text begins with "error", so "contains" and "begins with" agree.
    bool containsError() const { return isFailure(); }
    bool beginsWithError() const { return isFailure(); }
    bool equalsError() const
    {
        return isFailure() && std::get<Failure>(m_value).text == QLatin1String("error");
    }

    // A decoded reply object whose "success" is the boolean false.
    bool successIsFalse() const
    {
        if (!hasValue() || !json().is_object())
            return false;
        const auto it = json().find("success");
        return it != json().end() && it->is_boolean() && !it->get<bool>();
    }
    // The reply's "message" when it is a text, else an empty text.
    QString message() const
    {
        if (!hasValue() || !json().is_object())
            return {};
        const auto it = json().find("message");
        if (it == json().end() || !it->is_string())
            return {};
        return QString::fromStdString(it->get<std::string>());
    }

private:
    explicit ServiceResult(std::variant<None, Json, Failure> v)
        : m_value(std::move(v))
    { }
    explicit ServiceResult(Json json)
        : m_value(std::move(json))
    { }
    explicit ServiceResult(Failure f)
        : m_value(std::move(f))
    { }

    std::variant<None, Json, Failure> m_value {None {}};
    std::shared_ptr<const std::any> m_records;
};
