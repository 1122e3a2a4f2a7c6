#include "services/excel/xlsx_parser.h"

#include "services/large_buffer.h"

#include <QHash>
#include <QStringDecoder>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::Literals::StringLiterals;

XlsxError::XlsxError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

QString XlsxError::message() const
{
    return QString::fromUtf8(what());
}

namespace {

using View = std::string_view;
constexpr auto npos = View::npos;
constexpr int lastColumn = 16384; // XFD

View viewOf(QByteArrayView bytes)
{
    return View(bytes.data(), static_cast<size_t>(bytes.size()));
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the text at `at` begins with the literal: a fixed-size compare the compiler inlines.
template<size_t N> bool startsAt(View text, size_t at, const char (&literal)[N])
{
    return at <= text.size() && text.size() - at >= N - 1
        && std::memcmp(text.data() + at, literal, N - 1) == 0;
}

// The first '<' at or after `from`, or npos: a short walk, as between the tags of a cell.
size_t nextTag(View text, size_t from)
{
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '<')
            return i;
    }
    return npos;
}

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

QString megabytes(qint64 bytes)
{
    return QString::number(bytes >> 20);
}

[[noreturn]] void tooManyCells(const XlsxLimits &limits)
{
    throw XlsxError(u"عدد خلايا الورقة يتجاوز الحد المسموح به (%1 خلية)"_s.arg(limits.cells));
}

// ---- Texts ----------------------------------------------------------------------------------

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

// ---- Numbers --------------------------------------------------------------------------------

View trimmed(View v)
{
    while (!v.empty() && isSpace(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back()))
        v.remove_suffix(1);
    return v;
}

std::optional<qint64> wholeNumber(View v)
{
    v = trimmed(v);
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty() || v.front() == '+')
        return std::nullopt;
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end != v.data() + v.size())
        return std::nullopt;
    return value;
}

// Optional sign, digits with at most one point, optional exponent.
std::optional<double> decimalNumber(View v)
{
    v = trimmed(v);
    size_t i = 0;
    const size_t n = v.size();
    if (i < n && (v[i] == '+' || v[i] == '-'))
        ++i;
    const size_t mantissa = i;
    size_t digits = 0;
    while (i < n && isDigit(v[i]))
        ++i, ++digits;
    if (i < n && v[i] == '.') {
        ++i;
        while (i < n && isDigit(v[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < n && (v[i] == '+' || v[i] == '-'))
            ++i;
        const size_t expDigits = i;
        while (i < n && isDigit(v[i]))
            ++i;
        if (i == expDigits)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    const char *begin = v.data() + (v[0] == '+' ? mantissa : 0);
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, v.data() + n, value);
    if (ec != std::errc() || end != v.data() + n)
        return std::nullopt; // out of the range of a double: kept as text
    return value;
}

// ---- Worksheet ------------------------------------------------------------------------------

// The content of the first element named `name` (with or without attributes) in `content`.
std::optional<View> elementText(View content, View name)
{
    size_t q = 0;
    size_t open;
    for (;;) {
        open = content.find(name, q);
        if (open == npos)
            return std::nullopt;
        const size_t after = open + name.size();
        const char c = after < content.size() ? content[after] : '\0';
        if (c == '>' || c == '/' || isSpace(c))
            break;
        q = after;
    }
    const size_t gt = content.find('>', open + name.size());
    if (gt == npos)
        return std::nullopt;
    if (content[gt - 1] == '/')
        return View();
    std::string closing = "</";
    closing.append(name.substr(1));
    closing += '>';
    const size_t close = content.find(closing, gt + 1);
    if (close == npos)
        return std::nullopt;
    return content.substr(gt + 1, close - gt - 1);
}

// Builds a sheet: texts appended to its one block of UTF-16, cells and row ends to theirs.
class SheetBuilder
{
public:
    using Cell = XlsxSheet::Cell;

    SheetBuilder()
        : _d(std::make_shared<XlsxSheet::Data>())
    { }

    XlsxSheet::Data &data() { return *_d; }
    XlsxSheet take()
    {
        std::shared_ptr<const XlsxSheet::Data> data = std::move(_d);
        _d = std::make_shared<XlsxSheet::Data>();
        return XlsxSheet(std::move(data));
    }

    // Where the sheet stands, and going back there (a copy of a part that turned out damaged).
    struct Mark
    {
        size_t texts, cells, rows;
    };
    Mark mark() const { return {_d->texts.size(), _d->cells.size(), _d->rowEnds.size()}; }
    void rollBack(const Mark &m)
    {
        _d->texts.truncate(m.texts);
        _d->cells.truncate(m.cells);
        _d->rowEnds.truncate(m.rows);
    }

    size_t textSize() const { return _d->texts.size(); }
    Cell textSince(size_t start) const
    {
        const size_t end = _d->texts.size();
        if (end > std::numeric_limits<quint32>::max() - 1)
            throw std::length_error("xlsx texts over 4 GB");
        return {0, quint32(start), quint32(end - start)};
    }
    static Cell emptyText() { return {0, 0, 0}; }
    static Cell number(double value) { return {value, 0, XlsxSheet::numberMark}; }

    // The bytes as UTF-8, nothing decoded.
    void appendUtf8(View raw)
    {
        if (raw.empty())
            return;
        auto *out
            = reinterpret_cast<QChar *>(_d->texts.room(size_t(_utf8.requiredSpace(qsizetype(raw.size())))));
        const QChar *end = _utf8.appendToBuffer(out, QByteArrayView(raw.data(), qsizetype(raw.size())));
        _d->texts.commit(size_t(end - out));
    }
    void append(QStringView text)
    {
        std::copy_n(text.utf16(), text.size(), _d->texts.room(size_t(text.size())));
        _d->texts.commit(size_t(text.size()));
    }
    // A text as the file writes it: references, escapes and line ends decoded.
    void appendText(View raw)
    {
        if (plain(raw))
            appendUtf8(raw); // nothing to decode: straight into the block
        else
            append(decodeText(raw));
    }
    // Without references, carriage returns and _xHHHH_ escapes.
    static bool plain(View raw)
    {
        for (size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '&' || c == '\r' || (c == '_' && i + 1 < raw.size() && raw[i + 1] == 'x'))
                return false;
        }
        return true;
    }
    // The texts of the <t> runs inside an item, joined.
    void appendRuns(View item)
    {
        size_t q = 0;
        for (;;) {
            const size_t open = item.find("<t", q);
            if (open == npos)
                break;
            const size_t gt = item.find('>', open + 2);
            if (gt == npos)
                break;
            if (item[gt - 1] == '/') { // an empty run
                q = gt + 1;
                continue;
            }
            const size_t close = item.find("</t>", gt + 1);
            if (close == npos)
                break;
            appendText(item.substr(gt + 1, close - gt - 1));
            q = close + 4;
        }
    }

    void endRow() { _d->rowEnds.append(quint32(_d->cells.size())); }

private:
    std::shared_ptr<XlsxSheet::Data> _d;
    QStringDecoder _utf8 {QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};

// The shared strings, as texts in the sheet's block.
using SharedTexts = XlsxBlock<XlsxSheet::Cell>;

// What the reader hands a scanner: the inflated text so far, from the first byte it kept. It
// returns how many leading bytes it is done with; the rest comes again with the next bytes. With
// `last` the text is whole.
struct Scanner
{
    virtual ~Scanner() = default;
    virtual size_t feed(View window, bool last, double share) = 0;
    // A limit the text went over. It stands once the part has read whole (a damaged copy is
    // passed over, as when parts were inflated before reading), and for a sheet only when its
    // data is closed (data never closed has no rows).
    std::optional<XlsxError> refusal;
};

// The shared strings: each <si> item's runs, joined, into the sheet's texts.
class SstScanner final : public Scanner
{
public:
    SstScanner(SheetBuilder &builder, SharedTexts &strings, const XlsxLimits &limits)
        : _builder(builder)
        , _strings(strings)
        , _limits(limits)
    { }

    size_t feed(View s, bool, double) override
    {
        if (refusal)
            return s.size();
        try {
            return scan(s);
        } catch (const XlsxError &e) {
            refusal = e;
            return s.size();
        }
    }

private:
    size_t scan(View s)
    {
        size_t p = 0;
        for (;;) {
            const size_t open = startsAt(s, p, "<si>") ? p : s.find("<si>", p);
            if (open == npos)
                return s.size() < 3 ? 0 : std::max(p, s.size() - 3);
            if (const size_t end = plainItem(s, open + 4); end != npos) {
                p = end;
                continue;
            }
            const size_t close = s.find("</si>", open + 4);
            if (close == npos)
                return open;
            addString([&] { _builder.appendRuns(s.substr(open + 4, close - open - 4)); });
            p = close + 5;
        }
    }

    // An item of one run, `<t>` or `<t attributes>`, whose text has no '<', read in one walk;
    // where it ends, or npos for the general way. Its `</si>` is the first one after it.
    size_t plainItem(View s, size_t t)
    {
        const size_t n = s.size();
        if (!startsAt(s, t, "<t") || t + 3 > n || (s[t + 2] != '>' && s[t + 2] != ' '))
            return npos;
        size_t gt = t + 2;
        while (gt < n && s[gt] != '>' && s[gt] != '<')
            ++gt;
        if (gt >= n || s[gt] != '>' || s[gt - 1] == '/')
            return npos;
        const void *lt = gt + 1 < n ? std::memchr(s.data() + gt + 1, '<', n - gt - 1) : nullptr;
        if (!lt)
            return npos;
        const size_t close = size_t(static_cast<const char *>(lt) - s.data());
        if (!startsAt(s, close, "</t></si>"))
            return npos;
        addString([&] { _builder.appendText(s.substr(gt + 1, close - gt - 1)); });
        return close + 9;
    }

    // One more shared string, the text that `append` writes into the sheet's texts.
    template<class Append> void addString(Append append)
    {
        if (qint64(_strings.size()) >= _limits.cells)
            throw XlsxError(u"عدد النصوص في الملف يتجاوز الحد المسموح به (%1 نص)"_s.arg(_limits.cells));
        const size_t start = _builder.textSize();
        append();
        _strings.append(_builder.textSince(start));
    }

    SheetBuilder &_builder;
    SharedTexts &_strings;
    const XlsxLimits &_limits;
};

// The rows between <sheetData> and </sheetData>, each row's cells in their columns.
class SheetScanner final : public Scanner
{
public:
    using Cell = XlsxSheet::Cell;

    SheetScanner(SheetBuilder &builder, const SharedTexts &sharedStrings,
                 const XlsxParser::Progress &progress, const XlsxLimits &limits)
        : _builder(builder)
        , _shared(sharedStrings)
        , _progress(progress)
        , _limits(limits)
        , _start(builder.mark())
    { }

    // Whether the sheet's data was closed: without </sheetData> the sheet has no rows.
    bool closed() const { return _closed; }

    // From the beginning, what was read dropped: another copy of the part comes.
    void restart()
    {
        refusal.reset();
        _builder.rollBack(_start);
        _total = 0;
        _step = 0;
        _shareBefore = 0;
        _open = _closed = _done = false;
        _p = _closeFrom = 0;
    }

    size_t feed(View w, bool last, double share) override
    {
        size_t kept = 0;
        if (refusal) {
            kept = awaitClose(w, last);
        } else {
            try {
                kept = take(w, last, share);
            } catch (const XlsxError &e) {
                refusal = e;
                _builder.rollBack(_start);
                kept = awaitClose(w, last);
            }
        }
        _shareBefore = share;
        return kept;
    }

private:
    size_t take(View w, bool last, double share)
    {
        if (_done)
            return w.size();
        if (!_open) {
            const size_t open = w.find("<sheetData>");
            if (open == npos)
                return last || w.size() < 10 ? 0 : w.size() - 10;
            _open = true;
            _p = open + 11;
            _closeFrom = _p;
        }
        // A row counts when it ends before the first </sheetData>. That end is looked for only in
        // what no walk has vouched for: the gaps between rows, rows read the general way and a
        // window's unfinished end.
        for (;;) {
            const size_t row = startsAt(w, _p, "<row") ? _p : w.find("<row", _p);
            if (row != npos && closesBefore(w, row))
                return finish(w);
            const size_t gt = row == npos ? npos : w.find('>', row + 4);
            size_t end = npos;
            if (gt != npos) {
                const size_t texts = _builder.textSize();
                // The walk vouches for the row when its tag holds no other '<'.
                if (nextTag(w.substr(0, gt), row + 1) == npos && fastRow(w, gt + 1, end)) {
                    _closeFrom = std::max(_closeFrom, end + 6);
                } else {
                    _builder.data().texts.truncate(texts); // a row given up drops its cells' texts
                    end = w.find("</row>", gt + 1);
                    if (end != npos) {
                        if (closesBefore(w, end + 6))
                            return finish(w);
                        readRow(w.substr(gt + 1, end - gt - 1));
                    }
                }
            }
            if (end == npos) {
                // No whole row is left in the window: the data ends here, or more is to come.
                if (w.find("</sheetData>", _closeFrom) != npos)
                    return finish(w);
                if (last) {
                    _builder.rollBack(_start); // never closed: no rows
                    return 0;
                }
                _closeFrom = w.size() < 11 ? 0 : std::max(_closeFrom, w.size() - 11);
                return shift(row != npos ? row : w.size() < 3 ? _p : std::max(_p, w.size() - 3));
            }
            _p = end + 6;
            if (_progress && ++_step % 2048 == 0
                && !_progress(_shareBefore + (share - _shareBefore) * double(_p) / double(w.size())))
                throw XlsxCancelled();
        }
    }

    // Whether </sheetData> begins in [_closeFrom, to), `to` being where a row begins or ends (no
    // match can cross either).
    bool closesBefore(View w, size_t to)
    {
        if (to <= _closeFrom)
            return false;
        if (w.substr(0, to).find("</sheetData>", _closeFrom) != npos)
            return true;
        _closeFrom = to;
        return false;
    }

    size_t finish(View w)
    {
        _closed = _done = true;
        return w.size();
    }

    // After a refusal nothing more is read: only whether the data closes.
    size_t awaitClose(View w, bool last)
    {
        if (_done || w.find("</sheetData>", _closeFrom) != npos)
            return finish(w);
        if (last) {
            refusal.reset();
            return 0;
        }
        _closeFrom = w.size() < 11 ? 0 : std::max(_closeFrom, w.size() - 11);
        return shift(_closeFrom);
    }

    // The first `keep` bytes are done with, short of where </sheetData> is still looked for:
    // positions move with the text.
    size_t shift(size_t keep)
    {
        keep = std::min(keep, _closeFrom);
        _p = _p > keep ? _p - keep : 0;
        _closeFrom = _closeFrom > keep ? _closeFrom - keep : 0;
        return keep;
    }

    Cell value(View attrs, View content)
    {
        const Type type = typeOf(attrs);
        if (type == Type::inlineText) {
            const size_t start = _builder.textSize();
            if (const auto is = elementText(content, "<is"))
                _builder.appendRuns(*is);
            return _builder.textSince(start);
        }
        const auto value = elementText(content, "<v");
        if (!value)
            return SheetBuilder::emptyText();
        return valueOf(type, *value);
    }

    enum class Type { shared, boolean, inlineText, text, other };
    // By the texts t="s", t="b", t="inlineStr" and t="str" anywhere in the attributes, in
    // that order of precedence; one walk over the short attribute text.
    static Type typeOf(View attrs)
    {
        bool shared = false, boolean = false, inlineText = false, text = false;
        for (size_t i = 0; i + 3 <= attrs.size(); ++i) {
            if (attrs[i] != 't' || attrs[i + 1] != '=' || attrs[i + 2] != '"')
                continue;
            shared = shared || startsAt(attrs, i + 3, "s\"");
            boolean = boolean || startsAt(attrs, i + 3, "b\"");
            inlineText = inlineText || startsAt(attrs, i + 3, "inlineStr\"");
            text = text || startsAt(attrs, i + 3, "str\"");
        }
        return shared    ? Type::shared
            : boolean    ? Type::boolean
            : inlineText ? Type::inlineText
            : text       ? Type::text
                         : Type::other;
    }

    // The cell's value from the content of its <v>.
    Cell valueOf(Type type, View value)
    {
        const size_t start = _builder.textSize();
        switch (type) {
        case Type::shared: {
            const auto index = wholeNumber(value);
            if (!index || *index < 0 || *index >= qint64(_shared.size()))
                return SheetBuilder::emptyText();
            return _shared[size_t(*index)];
        }
        case Type::boolean:
            _builder.append(value == "1" ? u"TRUE" : u"FALSE");
            return _builder.textSince(start);
        case Type::inlineText: // the <is> is not in a <v>
            return SheetBuilder::emptyText();
        case Type::text:
            _builder.appendText(value);
            return _builder.textSince(start);
        case Type::other:
            break;
        }
        if (const auto number = decimalNumber(value))
            return SheetBuilder::number(*number);
        _builder.appendUtf8(value);
        return _builder.textSince(start);
    }

    // The row as most writers write it, read in one walk: cells `<c r="A1" ...>` with no '<' in
    // their attributes, each self-closing, empty or holding just `<v>` and text without '<',
    // one right after the other up to `</row>`. No `</row>` can hide in such a walk, so it ends
    // where the search for `</row>` would; anything else (or the window's end) returns false
    // before anything is kept, and the row is read the general way.
    bool fastRow(View data, size_t q, size_t &end)
    {
        _walked.clear();
        const size_t n = data.size();
        for (;;) {
            if (q + 6 > n)
                return false;
            if (data[q] != '<')
                return false;
            if (data[q + 1] == '/') {
                if (!startsAt(data, q, "</row>"))
                    return false;
                end = q;
                // Columns only now: a row that never ends refuses nothing.
                _cells.clear();
                int highest = 0;
                for (const auto &[letters, cell] : _walked) {
                    const int c = XlsxParser::colLetterToIndex(
                        QByteArrayView(letters.data(), qsizetype(letters.size())));
                    _cells.emplace_back(c, cell);
                    highest = std::max(highest, c);
                }
                commitRow(highest);
                return true;
            }
            if (!startsAt(data, q, R"(<c r=")"))
                return false;
            size_t j = q + 6;
            const size_t letters = j;
            while (j < n && data[j] >= 'A' && data[j] <= 'Z')
                ++j;
            const size_t digits = j;
            while (j < n && isDigit(data[j]))
                ++j;
            if (letters == digits || digits == j || j >= n || data[j] != '"')
                return false;
            const size_t attrs = j + 1;
            size_t gt = attrs;
            while (gt < n && data[gt] != '>' && data[gt] != '<')
                ++gt;
            if (gt >= n || data[gt] != '>')
                return false;
            const View column = data.substr(letters, digits - letters);
            if (gt > attrs && data[gt - 1] == '/') {
                _walked.emplace_back(column, SheetBuilder::emptyText());
                q = gt + 1;
                continue;
            }
            if (startsAt(data, gt + 1, "</c>")) {
                _walked.emplace_back(column, SheetBuilder::emptyText());
                q = gt + 5;
                continue;
            }
            if (!startsAt(data, gt + 1, "<v>"))
                return false;
            const size_t from = gt + 4;
            const size_t close = nextTag(data, from);
            if (close == npos || !startsAt(data, close, "</v></c>"))
                return false;
            _walked.emplace_back(
                column, valueOf(typeOf(data.substr(attrs, gt - attrs)), data.substr(from, close - from)));
            q = close + 8;
        }
    }

    // One row element's content; a row when a cell was matched.
    void readRow(View row)
    {
        _cells.clear();
        int highest = 0;
        const size_t n = row.size();
        size_t q = 0;
        for (;;) {
            const size_t open = row.find("<c", q);
            if (open == npos)
                break;
            q = open + 2;
            size_t j = q;
            while (j < n && isSpace(row[j]))
                ++j;
            if (j == q || row.compare(j, 3, "r=\"") != 0)
                continue;
            j += 3;
            const size_t letters = j;
            while (j < n && row[j] >= 'A' && row[j] <= 'Z')
                ++j;
            const size_t digits = j;
            while (j < n && isDigit(row[j]))
                ++j;
            if (letters == digits || digits == j || j >= n || row[j] != '"')
                continue;
            const size_t attrs = j + 1;
            const size_t gt = row.find('>', attrs);
            if (gt == npos)
                break;
            const auto columnOf = [&] {
                return XlsxParser::colLetterToIndex(
                    QByteArrayView(row.data() + letters, qsizetype(digits - letters)));
            };
            if (gt > attrs && row[gt - 1] == '/') {
                // A self-closing cell: empty, in its own column.
                const int column = columnOf();
                _cells.emplace_back(column, SheetBuilder::emptyText());
                highest = std::max(highest, column);
                q = gt + 1;
                continue;
            }
            const size_t close = row.find("</c>", gt + 1);
            if (close == npos)
                break;
            const int column = columnOf();
            _cells.emplace_back(column,
                                value(row.substr(attrs, gt - attrs), row.substr(gt + 1, close - gt - 1)));
            highest = std::max(highest, column);
            q = close + 4;
        }
        commitRow(highest);
    }

    // The cells met, in their columns; a row when there was one.
    void commitRow(int highest)
    {
        if (_cells.empty())
            return;
        _total += highest;
        if (_total > _limits.cells)
            tooManyCells(_limits);
        auto &cells = _builder.data().cells;
        Cell *out = cells.room(size_t(highest));
        std::fill_n(out, highest, SheetBuilder::emptyText());
        for (const auto &[column, cell] : _cells)
            out[column - 1] = cell;
        cells.commit(size_t(highest));
        _builder.endRow();
    }

    SheetBuilder &_builder;
    const SharedTexts &_shared;
    const XlsxParser::Progress &_progress;
    const XlsxLimits &_limits;
    const SheetBuilder::Mark _start;
    std::vector<std::pair<int, Cell>> _cells;
    std::vector<std::pair<View, Cell>> _walked; // a walked row's cells by their letters
    qint64 _total = 0;
    int _step = 0;
    double _shareBefore = 0;
    bool _open = false, _closed = false, _done = false;
    size_t _p = 0, _closeFrom = 0;
};
// ---- Archive --------------------------------------------------------------------------------

struct Span
{
    qsizetype offset = 0;
    qsizetype size = 0;
    quint16 method = 0;
    quint32 sizeHint = 0; // the uncompressed size the headers claim; only a reservation
};

struct Entry
{
    QString name;
    QList<Span> spans; // every stored copy, in archive order; the last one that reads wins
};

bool keptName(const QString &name)
{
    return name == "xl/sharedStrings.xml"_L1 || name == "xl/workbook.xml"_L1
        || name == "xl/_rels/workbook.xml.rels"_L1
        || (name.startsWith("xl/worksheets/"_L1) && name.endsWith(".xml"_L1));
}

// Sizes the central directory gives, by the offset of the entry's local header.
QHash<qint64, std::pair<quint32, quint32>> centralSizes(QByteArrayView b)
{
    QHash<qint64, std::pair<quint32, quint32>> sizes;
    const qsizetype n = b.size();
    if (n < 22)
        return sizes;
    const qsizetype lowest = std::max<qsizetype>(0, n - 22 - 0xFFFF);
    for (qsizetype e = n - 22; e >= lowest; --e) {
        if (std::memcmp(b.data() + e, "PK\x05\x06", 4) != 0)
            continue;
        const qint64 cdSize = XlsxParser::u32(b, e + 12);
        const qint64 cdOffset = XlsxParser::u32(b, e + 16);
        if (cdSize > e)
            continue;
        const qint64 cdStart = e - cdSize;
        const qint64 shift = cdStart - cdOffset; // bytes put before the archive
        for (qint64 q = cdStart; q + 46 <= e && std::memcmp(b.data() + q, "PK\x01\x02", 4) == 0;) {
            sizes.insert(qint64(XlsxParser::u32(b, q + 42)) + shift,
                         {XlsxParser::u32(b, q + 20), XlsxParser::u32(b, q + 24)});
            q += 46 + XlsxParser::u16(b, q + 28) + XlsxParser::u16(b, q + 30) + XlsxParser::u16(b, q + 32);
        }
        if (!sizes.isEmpty())
            return sizes;
    }
    return sizes;
}

class Archive
{
public:
    explicit Archive(QByteArrayView bytes)
        : _bytes(bytes)
    {
        walk();
    }

    const QList<Entry> &entries() const { return _entries; }

    const Entry *find(const QString &name) const
    {
        const auto it = _index.constFind(name);
        return it == _index.cend() ? nullptr : &_entries.at(*it);
    }

    // The entry's content, inflated; none when no stored copy of it reads.
    std::optional<QByteArray> content(const Entry &entry, qint64 &used, const XlsxLimits &limits) const
    {
        for (auto it = entry.spans.crbegin(); it != entry.spans.crend(); ++it) {
            if (auto bytes = read(*it, used, limits))
                return bytes;
        }
        return std::nullopt;
    }

private:
    void walk()
    {
        const qsizetype n = _bytes.size();
        std::optional<QHash<qint64, std::pair<quint32, quint32>>> central;
        qsizetype p = 0;
        while (p + 30 < n) {
            const qsizetype at = _bytes.indexOf(QByteArrayView("PK\x03\x04", 4), p);
            if (at < 0 || at + 30 >= n)
                break;
            p = at;
            const quint16 flags = XlsxParser::u16(_bytes, p + 6);
            const quint16 method = XlsxParser::u16(_bytes, p + 8);
            qint64 size = XlsxParser::u32(_bytes, p + 18);
            quint32 hint = XlsxParser::u32(_bytes, p + 22);
            const qsizetype nameLength = XlsxParser::u16(_bytes, p + 26);
            const qsizetype extraLength = XlsxParser::u16(_bytes, p + 28);
            if (p + 30 + nameLength > n)
                break;
            const QString name = QString::fromUtf8(_bytes.data() + p + 30, nameLength);
            const qsizetype data = p + 30 + nameLength + extraLength;
            if ((flags & 0x8) && size == 0) {
                // Sizes deferred to a data descriptor: the central directory has them.
                if (!central)
                    central = centralSizes(_bytes);
                const auto it = central->constFind(p);
                if (it != central->cend()) {
                    size = it->first;
                    hint = it->second;
                }
            }
            if (data + size > n)
                break;
            p = data + size;
            if (!keptName(name) || (method != 0 && method != 8))
                continue;
            auto index = _index.constFind(name);
            if (index == _index.cend()) {
                index = _index.insert(name, _entries.size());
                _entries.append(Entry {name, {}});
            }
            _entries[*index].spans.append(Span {data, qsizetype(size), method, hint});
        }
    }

public:
    // The entry's content scanned as it inflates; false when no stored copy of it reads (what the
    // scanner took from a damaged copy is for the caller to drop; `rollBack` is called before the
    // next copy is tried).
    template<class RollBack>
    bool scan(const Entry &entry, qint64 &used, const XlsxLimits &limits, Scanner &scanner,
              RollBack rollBack) const
    {
        for (auto it = entry.spans.crbegin(); it != entry.spans.crend(); ++it) {
            if (stream(*it, used, limits, scanner))
                return true;
            rollBack();
        }
        return false;
    }

private:
    // The cap on this part's inflated size, and the error for going over it.
    struct Cap
    {
        qint64 bytes;
        bool partBound;
        XlsxError error(const XlsxLimits &limits) const
        {
            if (partBound)
                return XlsxError(u"حجم جزء من الملف بعد فك الضغط يتجاوز الحد المسموح به (%1 ميجابايت)"_s.arg(
                    megabytes(limits.partBytes)));
            return XlsxError(u"حجم محتوى الملف بعد فك الضغط يتجاوز الحد المسموح به (%1 ميجابايت)"_s.arg(
                megabytes(limits.totalBytes)));
        }
    };
    static Cap capOf(const Span &span, qint64 used, const XlsxLimits &limits)
    {
        const qint64 remaining = limits.totalBytes - used;
        const bool partBound = limits.partBytes <= remaining;
        const Cap cap {std::max<qint64>(0, partBound ? limits.partBytes : remaining), partBound};
        if (qint64(span.sizeHint) > cap.bytes)
            throw cap.error(limits); // declared too large: refused before any work
        return cap;
    }

    struct Inflater
    {
        z_stream zs {};
        explicit Inflater(QByteArrayView data)
        {
            if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
                throw std::bad_alloc();
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
            zs.avail_in = uInt(data.size());
        }
        ~Inflater() { inflateEnd(&zs); }
        Inflater(const Inflater &) = delete;
        Inflater &operator=(const Inflater &) = delete;
    };

    // Inflates into one window that the scanner empties from the front, so a large part is never
    // held whole: the window stays in the cache and no fresh memory is written for the text.
    bool stream(const Span &span, qint64 &used, const XlsxLimits &limits, Scanner &scanner) const
    {
        const Cap cap = capOf(span, used, limits);
        const QByteArrayView data = _bytes.sliced(span.offset, span.size);
        if (span.method == 0) {
            if (data.size() > cap.bytes)
                throw cap.error(limits);
            used += data.size();
            scanner.feed(viewOf(data), true, 1.0);
            return true;
        }
        Inflater inflater(data);
        z_stream &zs = inflater.zs;
        size_t capacity = size_t(std::clamp<qint64>(limits.window, 16, std::max<qint64>(16, cap.bytes + 1)));
        auto window = std::make_unique_for_overwrite<char[]>(capacity);
        size_t have = 0;
        qint64 produced = 0;
        for (;;) {
            if (have == capacity) {
                // One element longer than the window: it grows, bounded by the cap.
                auto wider = std::make_unique_for_overwrite<char[]>(capacity * 2);
                std::memcpy(wider.get(), window.get(), have);
                window = std::move(wider);
                capacity *= 2;
            }
            char *out = window.get() + have;
            const size_t room = std::min<size_t>(capacity - have, 1u << 30);
            zs.next_out = reinterpret_cast<Bytef *>(out);
            zs.avail_out = uInt(room);
            const int rc = inflate(&zs, Z_NO_FLUSH);
            have += room - zs.avail_out;
            produced += qint64(room - zs.avail_out);
            if (produced > cap.bytes)
                throw cap.error(limits);
            if (rc == Z_STREAM_END) {
                scanner.feed(View(window.get(), have), true, 1.0);
                break;
            }
            if (rc == Z_MEM_ERROR)
                throw std::bad_alloc();
            if (!(rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out == 0)))
                return false; // damaged or cut short
            if (zs.avail_out == 0 && have == capacity) {
                const double share = data.isEmpty() ? 1.0 : double(zs.total_in) / double(data.size());
                const size_t done = std::min(have, scanner.feed(View(window.get(), have), false, share));
                std::memmove(window.get(), window.get() + done, have - done);
                have -= done;
            }
        }
        used += produced;
        return true;
    }

    std::optional<QByteArray> read(const Span &span, qint64 &used, const XlsxLimits &limits) const
    {
        const Cap cap = capOf(span, used, limits);
        const auto overCap = [&] {
            return cap.error(limits);
        };
        const QByteArrayView data = _bytes.sliced(span.offset, span.size);
        if (span.method == 0) {
            if (data.size() > cap.bytes)
                throw overCap();
            used += data.size();
            return data.toByteArray();
        }
        Inflater inflater(data);
        z_stream &zs = inflater.zs;

        // The declared size is reserved only as far as these bytes can inflate to: deflate gives
        // at most 1032 bytes for one, so a header's claim cannot reserve what the data cannot fill.
        QByteArray out;
        const qint64 reach = qint64(data.size()) * 1032 + 64;
        qint64 reserve = span.sizeHint > 0 && span.sizeHint <= cap.bytes
            ? std::min<qint64>(qint64(span.sizeHint) + 1, reach)
            : 1 << 16;
        out.resize(qsizetype(std::min(reserve, cap.bytes + 1)));
        LargeBuffer::adviseHugePages(out.data(), std::size_t(out.size()));
        qint64 produced = 0;
        for (;;) {
            if (produced == out.size()) {
                if (out.size() > cap.bytes)
                    throw overCap();
                out.resize(
                    qsizetype(std::min<qint64>(std::max<qint64>(out.size() * 2, 1 << 16), cap.bytes + 1)));
                LargeBuffer::adviseHugePages(out.data() + produced, std::size_t(out.size() - produced));
            }
            const qint64 room = std::min<qint64>(out.size() - produced, 1 << 30);
            zs.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
            zs.avail_out = uInt(room);
            const int rc = inflate(&zs, Z_NO_FLUSH);
            produced += room - zs.avail_out;
            if (produced > cap.bytes)
                throw overCap();
            if (rc == Z_STREAM_END)
                break;
            if (rc == Z_MEM_ERROR)
                throw std::bad_alloc();
            if (rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out == 0))
                continue;
            return std::nullopt; // damaged or cut short
        }
        out.truncate(qsizetype(produced));
        used += produced;
        return out;
    }

    QByteArrayView _bytes;
    QList<Entry> _entries;
    QHash<QString, qsizetype> _index;
};

// ---- Workbook -------------------------------------------------------------------------------

// The attributes of the next start tag at or after p whose local name is `local`.
std::optional<View> nextElement(View s, size_t &p, View local)
{
    for (;;) {
        const size_t lt = s.find('<', p);
        if (lt == npos)
            return std::nullopt;
        size_t nameEnd = lt + 1;
        while (nameEnd < s.size() && !isSpace(s[nameEnd]) && s[nameEnd] != '>' && s[nameEnd] != '/')
            ++nameEnd;
        // The tag ends at the first '>' outside quotes.
        size_t gt = nameEnd;
        char quote = 0;
        for (; gt < s.size(); ++gt) {
            const char c = s[gt];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (gt >= s.size())
            return std::nullopt;
        p = gt + 1;
        View name = s.substr(lt + 1, nameEnd - lt - 1);
        if (const size_t colon = name.rfind(':'); colon != npos)
            name.remove_prefix(colon + 1);
        if (name == local)
            return s.substr(nameEnd, gt - nameEnd);
    }
}

// The value of the first attribute that `match` accepts by name.
template<class Match> std::optional<QString> attribute(View attrs, Match match)
{
    size_t i = 0;
    const size_t n = attrs.size();
    while (i < n) {
        while (i < n && (isSpace(attrs[i]) || attrs[i] == '/'))
            ++i;
        const size_t nameStart = i;
        while (i < n && attrs[i] != '=' && !isSpace(attrs[i]))
            ++i;
        const View name = attrs.substr(nameStart, i - nameStart);
        while (i < n && isSpace(attrs[i]))
            ++i;
        if (i >= n || attrs[i] != '=')
            return std::nullopt;
        ++i;
        while (i < n && isSpace(attrs[i]))
            ++i;
        if (i >= n || (attrs[i] != '"' && attrs[i] != '\''))
            return std::nullopt;
        const char quote = attrs[i++];
        const size_t end = attrs.find(quote, i);
        if (end == npos)
            return std::nullopt;
        if (match(name))
            return decodeText(attrs.substr(i, end - i));
        i = end + 1;
    }
    return std::nullopt;
}

QString resolveTarget(const QString &target)
{
    const QString path = target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
    QStringList parts;
    for (const QString &part : path.split(u'/')) {
        if (part == "."_L1 || part.isEmpty())
            continue;
        if (part == ".."_L1) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return parts.join(u'/');
}

// The worksheet part of the workbook's first tab, by the workbook and its relationships.
std::optional<QString> firstTab(const Archive &archive, qint64 &used, const XlsxLimits &limits)
{
    const Entry *workbook = archive.find(u"xl/workbook.xml"_s);
    const Entry *rels = archive.find(u"xl/_rels/workbook.xml.rels"_s);
    if (!workbook || !rels)
        return std::nullopt;
    const auto workbookXml = archive.content(*workbook, used, limits);
    const auto relsXml = archive.content(*rels, used, limits);
    if (!workbookXml || !relsXml)
        return std::nullopt;

    const View wb = viewOf(*workbookXml);
    size_t p = 0;
    const auto sheet = nextElement(wb, p, "sheet");
    if (!sheet)
        return std::nullopt;
    const auto id = attribute(
        *sheet, [](View name) { return name.size() > 3 && name.substr(name.size() - 3) == ":id"; });
    if (!id)
        return std::nullopt;

    const View rv = viewOf(*relsXml);
    p = 0;
    while (const auto rel = nextElement(rv, p, "Relationship")) {
        if (attribute(*rel, [](View name) { return name == "Id"; }) != id)
            continue;
        const auto target = attribute(*rel, [](View name) { return name == "Target"; });
        if (!target)
            return std::nullopt;
        const QString name = resolveTarget(*target);
        if (name.startsWith("xl/worksheets/"_L1) && name.endsWith(".xml"_L1) && archive.find(name))
            return name;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

quint16 XlsxParser::u16(QByteArrayView bytes, qsizetype offset)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data() + offset);
    return quint16(b[0] | (b[1] << 8));
}

quint32 XlsxParser::u32(QByteArrayView bytes, qsizetype offset)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data() + offset);
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

int XlsxParser::colLetterToIndex(QByteArrayView letters)
{
    int column = 0;
    for (char c : letters) {
        column = column * 26 + (c - 64);
        if (column > lastColumn)
            throw XlsxError(u"الورقة تحتوي على خلية بعد آخر عمود مسموح به (XFD)"_s);
    }
    return column;
}

QString XlsxParser::unescapeXml(QByteArrayView text)
{
    return decodeText(viewOf(text));
}

namespace {

// A whole text through a scanner, as one window.
void scanWhole(Scanner &scanner, QByteArrayView xml)
{
    scanner.feed(viewOf(xml), true, 1.0);
}

XlsxSheet finish(SheetBuilder &builder, const SheetScanner &scanner, const XlsxParser::Progress &progress)
{
    if (scanner.refusal)
        throw *scanner.refusal;
    if (scanner.closed() && progress && !progress(1.0))
        throw XlsxCancelled();
    return builder.take();
}

} // namespace

QStringList XlsxParser::parseSST(QByteArrayView xml, const XlsxLimits &limits)
{
    SheetBuilder builder;
    SharedTexts shared;
    SstScanner scanner(builder, shared, limits);
    scanWhole(scanner, xml);
    if (scanner.refusal)
        throw *scanner.refusal;
    QStringList strings;
    strings.reserve(qsizetype(shared.size()));
    for (size_t i = 0; i < shared.size(); ++i)
        strings.append(
            QString(reinterpret_cast<const QChar *>(builder.data().texts.data() + shared[i].offset),
                    shared[i].length));
    return strings;
}

XlsxSheet XlsxParser::parseSheet(QByteArrayView xml, const QStringList &sharedStrings,
                                 const Progress &progress, const XlsxLimits &limits)
{
    SheetBuilder builder;
    SharedTexts shared;
    for (const QString &text : sharedStrings) {
        const size_t start = builder.textSize();
        builder.append(text);
        const auto cell = builder.textSince(start);
        shared.append(cell);
    }
    SheetScanner scanner(builder, shared, progress, limits);
    scanWhole(scanner, xml);
    return finish(builder, scanner, progress);
}

XlsxParser::Parts XlsxParser::unzip(QByteArrayView bytes, const XlsxLimits &limits)
{
    const Archive archive(bytes);
    qint64 used = 0;
    Parts parts;
    for (const Entry &entry : archive.entries()) {
        if (auto content = archive.content(entry, used, limits))
            parts.append({entry.name, std::move(*content)});
    }
    return parts;
}

XlsxSheet XlsxParser::parse(QByteArrayView bytes, const Progress &progress, const XlsxLimits &limits)
{
    const Archive archive(bytes);
    qint64 used = 0;

    // The first tab by the workbook's own order; else the first worksheet stored.
    QList<const Entry *> candidates;
    if (const auto tab = firstTab(archive, used, limits))
        candidates.append(archive.find(*tab));
    for (const Entry &entry : archive.entries()) {
        if (entry.name.startsWith("xl/worksheets/sheet"_L1) && entry.name.endsWith(".xml"_L1)
            && !candidates.contains(&entry))
            candidates.append(&entry);
    }
    if (candidates.isEmpty())
        return {};

    // The shared strings go first into the sheet's texts; the cells point at them.
    SheetBuilder builder;
    SharedTexts shared;
    // Blocks taken at their likely size at once get huge pages from the start (only what is
    // written is memory): a shared string takes at most one UTF-16 unit per byte of its part, a
    // written cell or row more than eight bytes of its sheet; padding grows the block as needed.
    const auto hint = [&](const Entry &entry, qint64 perItem, qint64 cap) {
        return size_t(std::min<qint64>(qint64(entry.spans.last().sizeHint) / perItem, cap));
    };
    if (const Entry *sst = archive.find(u"xl/sharedStrings.xml"_s)) {
        builder.data().texts.reserve(hint(*sst, 1, limits.partBytes));
        shared.reserve(hint(*sst, 16, limits.cells)); // "<si><t></t></si>"
        const auto start = builder.mark();
        SstScanner scanner(builder, shared, limits);
        const bool read = archive.scan(*sst, used, limits, scanner, [&] {
            builder.rollBack(start);
            shared.truncate(0);
            scanner.refusal.reset();
        });
        if (read && scanner.refusal)
            throw *scanner.refusal;
    }
    for (const Entry *sheet : std::as_const(candidates)) {
        builder.data().cells.reserve(hint(*sheet, 8, limits.cells));
        builder.data().rowEnds.reserve(hint(*sheet, 8, limits.cells));
        SheetScanner scanner(builder, shared, progress, limits);
        if (archive.scan(*sheet, used, limits, scanner, [&] { scanner.restart(); }))
            return finish(builder, scanner, progress);
    }
    return {};
}
