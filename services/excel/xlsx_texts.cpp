#include "services/excel/xlsx_parser.h"
#include "services/excel/xlsx_parser_internal.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace XlsxInternal;

namespace {

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The character of the reference that starts at raw[at] ('&'), and the reference's length.
std::optional<std::pair<char32_t, size_t>> reference(View raw, size_t at)
{
    // A name is letters, digits and '#', ended by ';' within 40 characters: anything else ends the
    // look at once, so that a text of many '&' stays linear.
    const size_t reach = std::min(raw.size(), at + 41);
    size_t semi = at + 1;
    const auto nameChar = [](char c) {
        const char lower = char(c | 0x20);
        return isDigit(c) || c == '#' || (lower >= 'a' && lower <= 'z');
    };
    while (semi < reach && nameChar(raw[semi]))
        ++semi;
    if (semi >= reach || raw[semi] != ';')
        return std::nullopt;
    const View name = raw.substr(at + 1, semi - at - 1);
    const size_t length = semi - at + 1;
    if (name == "amp")
        return std::pair {U'&', length};
    if (name == "lt")
        return std::pair {U'<', length};
    if (name == "gt")
        return std::pair {U'>', length};
    if (name == "quot")
        return std::pair {U'"', length};
    if (name == "apos")
        return std::pair {U'\'', length};
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    const bool hex = name[1] == 'x';
    const View digits = name.substr(hex ? 2 : 1);
    if (digits.empty())
        return std::nullopt;
    char32_t cp = 0;
    for (char c : digits) {
        const int d = hex ? hexValue(char16_t(static_cast<unsigned char>(c))) : (isDigit(c) ? c - '0' : -1);
        if (d < 0)
            return std::nullopt;
        cp = cp * (hex ? 16 : 10) + char32_t(d);
        if (cp > 0x10FFFF)
            return std::nullopt;
    }
    // What XML cannot hold stays as written.
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    return std::pair {cp, length};
}

// _xHHHH_ stands for the UTF-16 unit HHHH; _x005F_ escapes the underscore itself. The text
// between escapes is copied in one piece.
QString decodeEscapes(const QString &text)
{
    qsizetype i = text.indexOf(u"_x"_s);
    if (i < 0)
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype copied = 0;
    for (; i >= 0 && i + 6 < n; i = text.indexOf(u"_x"_s, i + 1)) {
        if (text[i + 6] != u'_')
            continue;
        int value = 0;
        bool ok = true;
        for (int k = 2; k < 6 && ok; ++k) {
            const int d = hexValue(text[i + k].unicode());
            ok = d >= 0;
            value = value * 16 + d;
        }
        if (!ok)
            continue;
        out += QStringView(text).sliced(copied, i - copied);
        out += QChar(char16_t(value));
        copied = i + 7;
        i += 6;
    }
    out += QStringView(text).sliced(copied);
    return out;
}

} // namespace

namespace XlsxInternal {

QString decodeText(View raw)
{
    QString text;
    if (raw.find('&') == npos && raw.find('\r') == npos) {
        text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    } else {
        std::string out;
        out.reserve(raw.size());
        for (size_t i = 0; i < raw.size();) {
            // The plain run up to the next reference or CR in one piece.
            size_t special = i;
            while (special < raw.size() && raw[special] != '&' && raw[special] != '\r')
                ++special;
            out.append(raw.substr(i, special - i));
            i = special;
            if (i == raw.size())
                break;
            if (raw[i] == '\r') {
                // CR LF and a lone CR both become one LF; a CR written as a reference stays.
                if (i + 1 >= raw.size() || raw[i + 1] != '\n')
                    out += '\n';
                ++i;
            } else if (const auto ref = reference(raw, i)) {
                appendUtf8(out, ref->first);
                i += ref->second;
            } else {
                out += '&';
                ++i;
            }
        }
        text = QString::fromUtf8(out.data(), qsizetype(out.size()));
    }
    return decodeEscapes(text);
}

} // namespace XlsxInternal

QString XlsxParser::unescapeXml(QByteArrayView text)
{
    return decodeText(viewOf(text));
}
