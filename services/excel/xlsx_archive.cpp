/*
 * Finds the wanted parts of a zip archive and inflates them, either piece by piece into a scanner
 * or whole into a byte array. The archive is walked once by its local headers, and the central
 * directory is consulted only where a header defers its sizes. The spans found are mere offsets
 * into the caller's bytes, which must therefore outlive the archive. Both ways of inflating ask
 * capOf for the room left, and add to the caller's `used` only once a part has read to its end.
 * Going over a limit throws, while damaged data is reported as a plain failure so that an earlier
 * copy can be tried.
 */
#include "services/excel/xlsx_parser.h"
#include "services/excel/xlsx_parser_internal.h"
#include "services/large_buffer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace XlsxInternal;

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(bytes >> 20);
}

bool keptName(const QString &name)
{
    // Whole names are compared, case included: "xl/worksheets/sheet1.xml" is kept,
    // "xl/worksheets/_rels/sheet1.xml.rels" fails on its ending.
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
    // The end record is 22 bytes plus a comment of at most 65535, so it cannot start further back
    // than this.
    const qsizetype lowest = std::max<qsizetype>(0, n - 22 - 0xFFFF);
    for (qsizetype e = n - 22; e >= lowest; --e) {
        if (std::memcmp(b.data() + e, "PK\x05\x06", 4) != 0)
            continue;
        const qint64 cdSize = XlsxParser::u32(b, e + 12);
        const qint64 cdOffset = XlsxParser::u32(b, e + 16);
        // A directory larger than what lies before the record is impossible, so this signature is
        // a chance match and the search goes on.
        if (cdSize > e)
            continue;
        const qint64 cdStart = e - cdSize;
        // With the record at 1000, a directory of 200 bytes and a stated offset of 700, the
        // directory really starts at 800 and every stated offset is 100 too low.
        const qint64 shift = cdStart - cdOffset; // bytes put before the archive
        // The 46 fixed bytes of a directory entry must fit before the end record, which also keeps
        // the field reads below within the bytes.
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

} // namespace

namespace XlsxInternal {

void Archive::walk()
{
    const qsizetype n = _bytes.size();
    // Built at the first entry that needs it and then reused, since the search for the directory
    // is not free.
    std::optional<QHash<qint64, std::pair<quint32, quint32>>> central;
    qsizetype p = 0;
    while (p + 30 < n) {
        // The next signature is searched for, not expected at p, so leading bytes and data
        // descriptors between entries are stepped over.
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
        // Ends the walk but keeps the entries found so far. Spans past this check lie wholly
        // inside the bytes, which the slicing in stream and read relies on.
        if (data + size > n)
            break;
        // Moves on before the name is tested, so that the data of an unwanted entry is not
        // searched for signatures.
        p = data + size;
        if (!keptName(name) || (method != 0 && method != 8))
            continue;
        // Copies under one name share an entry, which keeps the place of the first copy.
        auto index = _index.constFind(name);
        if (index == _index.cend()) {
            index = _index.insert(name, _entries.size());
            _entries.append(Entry {name, {}});
        }
        _entries[*index].spans.append(Span {data, qsizetype(size), method, hint});
    }
}

struct Archive::Cap
{
    qint64 bytes;
    // True when the part limit is the tighter one; it decides which limit the message names.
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

Archive::Cap Archive::capOf(const Span &span, qint64 used, const XlsxLimits &limits)
{
    const qint64 remaining = limits.totalBytes - used;
    // With the default limits and 300 MB used, 212 MB remain, less than the 256 MB for a part, so
    // the total binds. On a tie the part limit is named.
    const bool partBound = limits.partBytes <= remaining;
    const Cap cap {std::max<qint64>(0, partBound ? limits.partBytes : remaining), partBound};
    if (qint64(span.sizeHint) > cap.bytes)
        throw cap.error(limits); // declared too large: refused before any work
    return cap;
}

struct Archive::Inflater
{
    z_stream zs {};
    explicit Inflater(QByteArrayView data)
    {
        // Negative window bits select raw deflate, as zip entries carry no zlib header. Throwing
        // here skips the destructor, so inflateEnd runs only on a stream that was set up.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        zs.avail_in = uInt(data.size());
    }
    ~Inflater() { inflateEnd(&zs); }
    // zlib's inner state points back to its z_stream, so a copy would not work and would be ended
    // twice.
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;
};

// Inflates into one window that the scanner empties from the front, so a large part is never
// held whole: the window stays in the cache and no fresh memory is written for the text.
bool Archive::stream(const Span &span, qint64 &used, const XlsxLimits &limits, Scanner &scanner) const
{
    const Cap cap = capOf(span, used, limits);
    const QByteArrayView data = _bytes.sliced(span.offset, span.size);
    if (span.method == 0) {
        // The real size is checked as well, because the header's claim may be smaller.
        if (data.size() > cap.bytes)
            throw cap.error(limits);
        used += data.size();
        scanner.feed(viewOf(data), true, 1.0);
        return true;
    }
    Inflater inflater(data);
    z_stream &zs = inflater.zs;
    // One byte more than the cap is enough to notice that a part goes over it.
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
        // Counts all output so far, not just what the window holds, and throws before the scanner
        // sees the excess.
        if (produced > cap.bytes)
            throw cap.error(limits);
        if (rc == Z_STREAM_END) {
            scanner.feed(View(window.get(), have), true, 1.0);
            break;
        }
        if (rc == Z_MEM_ERROR)
            throw std::bad_alloc();
        // Z_BUF_ERROR with a full output only asks for more room; with room left it means the
        // input ran out.
        if (!(rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out == 0)))
            return false; // damaged or cut short
        if (zs.avail_out == 0 && have == capacity) {
            const double share = data.isEmpty() ? 1.0 : double(zs.total_in) / double(data.size());
            // The scanner's answer is held to what the window has, or the subtraction below would
            // wrap around. With 262144 bytes held and 262000 done, the last 144 move to the front.
            const size_t done = std::min(have, scanner.feed(View(window.get(), have), false, share));
            std::memmove(window.get(), window.get() + done, have - done);
            have -= done;
        }
    }
    used += produced;
    return true;
}

std::optional<QByteArray> Archive::read(const Span &span, qint64 &used, const XlsxLimits &limits) const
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
    // The extra byte lets inflate report the end of the stream without another round of growth
    // when the claim is exact.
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
            out.resize(qsizetype(std::min<qint64>(std::max<qint64>(out.size() * 2, 1 << 16), cap.bytes + 1)));
            LargeBuffer::adviseHugePages(out.data() + produced, std::size_t(out.size() - produced));
        }
        // zlib counts output in a uInt, so one call is offered at most 1 GB.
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
    // Drops the tail that was reserved but not filled.
    out.truncate(qsizetype(produced));
    used += produced;
    return out;
}

} // namespace XlsxInternal

// Reads little-endian whatever the machine's order or the offset's alignment: 0x34 0x12 gives
// 0x1234. There is no bounds check, so the caller makes sure that two bytes are there.
quint16 XlsxParser::u16(QByteArrayView bytes, qsizetype offset)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data() + offset);
    return quint16(b[0] | (b[1] << 8));
}

quint32 XlsxParser::u32(QByteArrayView bytes, qsizetype offset)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data() + offset);
    // Each byte is widened first, as shifting an int by 24 could run into its sign bit.
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

XlsxParser::Parts XlsxParser::unzip(QByteArrayView bytes, const XlsxLimits &limits)
{
    const Archive archive(bytes);
    // Shared by all parts, so that the total limit covers them together.
    qint64 used = 0;
    Parts parts;
    for (const Entry &entry : archive.entries()) {
        // An entry with no readable copy is left out, not added empty.
        if (auto content = archive.content(entry, used, limits))
            parts.append({entry.name, std::move(*content)});
    }
    return parts;
}
