#include "services/excel/xlsx_numbers.h"
#include "services/excel/xlsx_parser.h"
#include "services/excel/xlsx_parser_internal.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace XlsxInternal;

namespace {

constexpr int lastColumn = 16384; // XFD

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

[[noreturn]] void tooManyCells(const XlsxLimits &limits)
{
    throw XlsxError(u"عدد خلايا الورقة يتجاوز الحد المسموح به (%1 خلية)"_s.arg(limits.cells));
}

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
