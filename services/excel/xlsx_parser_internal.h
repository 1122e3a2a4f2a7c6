#pragma once

// What the parts of the .xlsx reader share: the text view and its character tests, the decoding of
// a text, the scanner a part's text is read through, the archive and the workbook's first tab.

#include "services/excel/xlsx_parser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>

namespace XlsxInternal {

using View = std::string_view;
constexpr auto npos = View::npos;

inline View viewOf(QByteArrayView bytes)
{
    return View(bytes.data(), static_cast<size_t>(bytes.size()));
}

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A text as the file writes it: references, escapes and line ends decoded (xlsx_texts.cpp).
QString decodeText(View raw);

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

// The zip archive, its kept entries and their inflating (xlsx_archive.cpp).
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
    void walk();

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
    struct Cap;
    static Cap capOf(const Span &span, qint64 used, const XlsxLimits &limits);

    struct Inflater;

    bool stream(const Span &span, qint64 &used, const XlsxLimits &limits, Scanner &scanner) const;
    std::optional<QByteArray> read(const Span &span, qint64 &used, const XlsxLimits &limits) const;

    QByteArrayView _bytes;
    QList<Entry> _entries;
    QHash<QString, qsizetype> _index;
};

// The worksheet part of the workbook's first tab, by the workbook and its relationships.
std::optional<QString> firstTab(const Archive &archive, qint64 &used, const XlsxLimits &limits);

} // namespace XlsxInternal
