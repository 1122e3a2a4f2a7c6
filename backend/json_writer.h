#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

namespace backend {

// Streams JSON text straight into a buffer: replies for a large catalogue are built without an
// intermediate tree, and every value keeps the JSON kind the client reads (integers stay integers).
class JsonWriter
{
public:
    JsonWriter &beginObject();
    JsonWriter &endObject();
    JsonWriter &beginArray();
    JsonWriter &endArray();
    JsonWriter &key(std::string_view name);

    JsonWriter &text(const QString &value);
    JsonWriter &textOrNull(const QString &value); // empty text goes out as null
    JsonWriter &integer(qint64 value);
    JsonWriter &money(qint64 cents); // a JSON number with at most two decimals
    JsonWriter &real(double value);
    JsonWriter &boolean(bool value);
    JsonWriter &null();
    JsonWriter &raw(const QByteArray &json); // an already encoded JSON value

    template<class T> JsonWriter &field(std::string_view name, const T &value);

    QByteArray take();
    const QByteArray &buffer() const { return m_out; }

    static QByteArray moneyText(qint64 cents); // "12.5", "3000", "-0.05"

private:
    void separate();
    void escape(const QByteArray &utf8);

    QByteArray m_out;
    std::vector<bool> m_first;
    bool m_afterKey = false;
};

template<> inline JsonWriter &JsonWriter::field(std::string_view name, const QString &value)
{
    return key(name).text(value);
}
template<> inline JsonWriter &JsonWriter::field(std::string_view name, const qint64 &value)
{
    return key(name).integer(value);
}
template<> inline JsonWriter &JsonWriter::field(std::string_view name, const int &value)
{
    return key(name).integer(value);
}
template<> inline JsonWriter &JsonWriter::field(std::string_view name, const bool &value)
{
    return key(name).boolean(value);
}

} // namespace backend
