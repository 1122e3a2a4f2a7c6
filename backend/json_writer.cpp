/*
 * Writes JSON text into one buffer as the calls come in, without checking that they form a valid
 * document. Keys and values first pass through separate(), which decides on the comma, and begin
 * and end calls must pair up. take() hands the text over and leaves the writer ready for another
 * document.
 */
#include "backend/json_writer.h"

#include <charconv>
#include <cmath>

namespace backend {

// m_first holds one flag per open container, true until its first element. In {"a":1,"b":2} key a
// clears the flag, 1 follows its key without a comma, and key b finds the flag false and writes
// one.
void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back())
            m_out.append(',');
        m_first.back() = false;
    }
}

JsonWriter &JsonWriter::beginObject()
{
    // Comes before the push, so the comma belongs to the enclosing container.
    separate();
    m_out.append('{');
    m_first.push_back(true);
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    m_out.append('}');
    m_first.pop_back();
    return *this;
}

JsonWriter &JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_first.push_back(true);
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    m_out.append(']');
    m_first.pop_back();
    return *this;
}

// The name is written unescaped, so it must hold no quote, backslash or control character.
JsonWriter &JsonWriter::key(std::string_view name)
{
    separate();
    m_out.append('"');
    m_out.append(name.data(), qsizetype(name.size()));
    m_out.append("\":", 2);
    m_afterKey = true;
    return *this;
}

void JsonWriter::escape(const QByteArray &utf8)
{
    static const char hex[] = "0123456789abcdef";
    m_out.append('"');
    for (const char c : utf8) {
        // Unsigned, or UTF-8 bytes from 0x80 up could compare below 0x20 and be escaped.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            m_out.append("\\\"", 2);
            break;
        case '\\':
            m_out.append("\\\\", 2);
            break;
        case '\n':
            m_out.append("\\n", 2);
            break;
        case '\r':
            m_out.append("\\r", 2);
            break;
        case '\t':
            m_out.append("\\t", 2);
            break;
        default:
            if (u < 0x20) {
                m_out.append("\\u00", 4);
                m_out.append(hex[u >> 4]);
                m_out.append(hex[u & 0xF]);
            } else {
                m_out.append(c);
            }
        }
    }
    m_out.append('"');
}

JsonWriter &JsonWriter::text(const QString &value)
{
    separate();
    escape(value.toUtf8());
    return *this;
}

JsonWriter &JsonWriter::textOrNull(const QString &value)
{
    return value.isEmpty() ? null() : text(value);
}

JsonWriter &JsonWriter::integer(qint64 value)
{
    separate();
    m_out.append(QByteArray::number(value));
    return *this;
}

// The sign goes first because -5 / 100 is 0 and would lose it: -5 gives -0.05. 1250 gives 12.5, as
// a final zero is dropped.
QByteArray JsonWriter::moneyText(qint64 cents)
{
    QByteArray out;
    if (cents < 0) {
        out.append('-');
        cents = -cents;
    }
    out.append(QByteArray::number(cents / 100));
    const qint64 frac = cents % 100;
    if (frac != 0) {
        out.append('.');
        out.append(char('0' + frac / 10));
        if (frac % 10 != 0)
            out.append(char('0' + frac % 10));
    }
    return out;
}

JsonWriter &JsonWriter::money(qint64 cents)
{
    separate();
    m_out.append(moneyText(cents));
    return *this;
}

JsonWriter &JsonWriter::real(double value)
{
    separate();
    // JSON has no NaN or infinity, so those go out as 0.
    if (!std::isfinite(value)) {
        m_out.append("0", 1);
        return *this;
    }
    char buf[64];
    // Gives the shortest text that reads back as the same double, whatever the locale.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    m_out.append(buf, qsizetype(res.ptr - buf));
    return *this;
}

JsonWriter &JsonWriter::boolean(bool value)
{
    separate();
    m_out.append(value ? "true" : "false");
    return *this;
}

JsonWriter &JsonWriter::null()
{
    separate();
    m_out.append("null", 4);
    return *this;
}

JsonWriter &JsonWriter::raw(const QByteArray &json)
{
    separate();
    m_out.append(json);
    return *this;
}

QByteArray JsonWriter::take()
{
    m_first.clear();
    m_afterKey = false;
    return std::exchange(m_out, {});
}

} // namespace backend
