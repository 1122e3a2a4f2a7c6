/*
 * Makes the input for the workbook tests and turns what was read into lines that are easy to
 * compare. deflateRaw() and zip() build archives byte by byte, including unusual ones, while
 * sheet(), sst() and workbookParts() supply the XML to put into them. The pattern functions work
 * out the expected reading of the same XML with regular expressions, independently of the parser.
 * python() and readFile() bring in results from outside the process.
 */
#pragma once

// Builders for small workbooks, Debian's Python for workbooks of other writers, and the
// pattern form of the reading rules as a reference on small inputs.

#include "models/json_rules.h"
#include "services/excel/xlsx_parser.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <zlib.h>

#include <optional>

namespace fixtures {

using namespace Qt::Literals::StringLiterals;

// The negative window size makes zlib leave out its own header and checksum, which is the form a
// ZIP entry stores. One call is enough because the buffer is sized by deflateBound(), the upper
// limit for this input.
inline QByteArray deflateRaw(const QByteArray &data, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream zs {};
    deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // The buffer was made for the worst case; only the bytes written belong to the result.
    out.truncate(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Raw deflate of `size` zero bytes, made in pieces.
inline QByteArray zeroBomb(qint64 size)
{
    // One block of 1 MiB is fed again and again, so memory holds the compressed result but never
    // the full size.
    z_stream zs {};
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const QByteArray chunk(1 << 20, '\0');
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    // For 2.5 MiB the rounds take 1, 1 and 0.5 MiB. `left` is reduced before compressing, so it is
    // 0 in the last round and the stream is finished there. A size of 0 skips the loop and gives
    // an empty result.
    for (qint64 left = size; left > 0;) {
        const qint64 n = std::min<qint64>(left, chunk.size());
        left -= n;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
        zs.avail_in = uInt(n);
        // A completely filled buffer means that more output may be waiting, so the same input
        // round goes on until some room is left.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
            zs.avail_out = uInt(buffer.size());
            deflate(&zs, left > 0 ? Z_NO_FLUSH : Z_FINISH);
            out.append(buffer.constData(), buffer.size() - qsizetype(zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

// One file of an archive. Checksum and uncompressed size are taken from `content` even when `data`
// is set, so the two can be made to disagree. Method 8 compresses the content; with other methods
// it is stored as it is.
struct ZipEntry
{
    ZipEntry(QByteArray name, QByteArray content, quint16 method = 8, bool descriptor = false,
             std::optional<QByteArray> data = std::nullopt)
        : name(std::move(name))
        , content(std::move(content))
        , method(method)
        , descriptor(descriptor)
        , data(std::move(data))
    { }
    QByteArray name;
    QByteArray content;
    quint16 method = 8;
    bool descriptor = false; // sizes after the data, 0 in the local header
    std::optional<QByteArray> data; // compressed bytes as stored, when not made from content
};

// Writes the low byte first, as ZIP requires: 0x1234 becomes 34 12. Higher bits are dropped, so a
// larger value loses its upper part.
inline void put16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
// The low half goes first, so 0x12345678 becomes 78 56 34 12.
inline void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Writes each entry as local header, name and data and collects the matching central record on the
// side, because those records follow after the last entry.
inline QByteArray zip(const QList<ZipEntry> &entries, bool centralDirectory = true,
                      const QByteArray &prefix = {})
{
    QByteArray out = prefix;
    QByteArray central;
    for (const ZipEntry &e : entries) {
        // Bytes given by the caller win over anything made from the content.
        const QByteArray data = e.data ? *e.data : (e.method == 8 ? deflateRaw(e.content) : e.content);
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(e.content.constData()), uInt(e.content.size())));
        // Counted from the end of the prefix, so with 100 bytes in front the first entry still has
        // offset 0 although it lies at 100 in the file.
        const quint32 offset = quint32(out.size() - prefix.size());
        // Bit 3 announces that checksum and sizes follow the data.
        const quint16 flags = e.descriptor ? 0x8 : 0;
        out.append("PK\x03\x04", 4);
        put16(out, 20);
        put16(out, flags);
        put16(out, e.method);
        // The time and date fields, left at 0 so that equal input gives equal bytes.
        put32(out, 0);
        put32(out, e.descriptor ? 0 : crc);
        put32(out, e.descriptor ? 0 : quint32(data.size()));
        put32(out, e.descriptor ? 0 : quint32(e.content.size()));
        put16(out, quint32(e.name.size()));
        put16(out, 0);
        out.append(e.name).append(data);
        // Repeats in the same order the three values that were 0 in the local header. The central
        // record below carries the real values in either case.
        if (e.descriptor) {
            out.append("PK\x07\x08", 4);
            put32(out, crc);
            put32(out, quint32(data.size()));
            put32(out, quint32(e.content.size()));
        }
        central.append("PK\x01\x02", 4);
        put16(central, 20);
        put16(central, 20);
        put16(central, flags);
        put16(central, e.method);
        put32(central, 0);
        put32(central, crc);
        put32(central, quint32(data.size()));
        put32(central, quint32(e.content.size()));
        put16(central, quint32(e.name.size()));
        put32(central, 0); // extra and comment lengths
        put32(central, 0); // disk, internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central.append(e.name);
    }
    // Without this part the archive ends after its last entry, like a file that was cut short.
    if (centralDirectory) {
        // Taken before the central records are appended, since it must point at the first of them.
        const quint32 cdOffset = quint32(out.size() - prefix.size());
        out.append(central);
        out.append("PK\x05\x06", 4);
        // Covers the two 16-bit disk numbers at once.
        put32(out, 0);
        put16(out, quint32(entries.size()));
        put16(out, quint32(entries.size()));
        put32(out, quint32(central.size()));
        put32(out, cdOffset);
        put16(out, 0);
    }
    return out;
}

// The rows go in as raw XML, so a caller escapes its own texts and can also pass malformed markup.
// The dimension says A1 whatever the rows contain, so a reader cannot rely on it.
inline QByteArray sheet(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<dimension ref=\"A1\"/><sheetData>"
        + rows + "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
}

// Each item is the inside of one <si>, such as "<t>a</t>", and its place in the list is the index
// cells refer to. The count attribute stays 1 however many items there are.
inline QByteArray sst(const QList<QByteArray> &items)
{
    QByteArray x = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"1\">";
    for (const QByteArray &item : items)
        x += "<si>" + item + "</si>";
    return x + "</sst>";
}

// A workbook whose tabs point, in tab order, at the given worksheet parts.
inline QList<ZipEntry> workbookParts(const QList<QByteArray> &tabTargets)
{
    // Gives only the workbook and its relationships; the worksheet parts have to be added by the
    // caller under the targets named here.
    QByteArray wb
        = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    // A relationship that is no worksheet comes first, so a reader that goes by position instead
    // of by id picks the wrong part.
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId99\" Type=\"styles\" Target=\"styles.xml\"/>";
    for (int i = 0; i < tabTargets.size(); ++i) {
        // The first tab gets rId1, Tab1 and sheetId 1, and its relationship leads to the first
        // target.
        const QByteArray id = "rId" + QByteArray::number(i + 1);
        wb += "<sheet name=\"Tab" + QByteArray::number(i + 1) + "\" sheetId=\"" + QByteArray::number(i + 1)
            + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"worksheet\" Target=\"" + tabTargets[i] + "\"/>";
    }
    return {{"xl/workbook.xml", wb + "</sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels", rels + "</Relationships>"}};
}

// Rows as lines of cells: texts quoted, numbers in their shortest form (7 gives 7.0).
inline QStringList describe(const QList<XlsxRow> &rows)
{
    // The quotes keep a text "7" apart from the number 7, which appears as 7.0. An empty cell held
    // as text shows as a pair of quotes.
    QStringList lines;
    for (const XlsxRow &row : rows) {
        QStringList cells;
        for (const XlsxCell &cell : row) {
            if (const auto *text = std::get_if<QString>(&cell))
                cells.append(u'"' + *text + u'"');
            else
                cells.append(JsonRules::numberText(std::get<double>(cell)));
        }
        lines.append(cells.join(u" | "_s));
    }
    return lines;
}

inline QStringList describe(const XlsxSheet &sheet)
{
    return describe(sheet.rows());
}

// ---- The pattern form of the rules, literally, for small inputs -----------------------------

inline QString patternUnescape(const QString &text)
{
    // Goes through the text once, so what a replacement produces is not read again: "&amp;lt;"
    // becomes "&lt;" and not "<". References outside this list stay as they are.
    static const QRegularExpression ref(u"&(amp|lt|gt|quot|apos|#13|#10);"_s);
    static const QHash<QString, QString> map {{u"amp"_s, u"&"_s},   {u"lt"_s, u"<"_s},   {u"gt"_s, u">"_s},
                                              {u"quot"_s, u"\""_s}, {u"apos"_s, u"'"_s}, {u"#13"_s, u"\r"_s},
                                              {u"#10"_s, u"\n"_s}};
    QString out;
    qsizetype last = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last) + map.value(m.captured(1));
        last = m.capturedEnd();
    }
    // Adds what follows the last match, or the whole text when there was none.
    return out + text.mid(last);
}

inline QStringList patternSST(const QString &xml)
{
    const auto dot = QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression si(u"<si>(.*?)</si>"_s, dot);
    static const QRegularExpression t(u"<t[^>]*>(.*?)</t>"_s, dot);
    QStringList out;
    // Each <si> gives one entry even when it holds no text, because cells refer to entries by
    // position and a skipped one would shift all that follow.
    for (auto it = si.globalMatch(xml); it.hasNext();) {
        const QString item = it.next().captured(1);
        // A text split into several formatted runs is joined: "<r><t>a</t></r><r><t>b</t></r>"
        // gives "ab".
        QString text;
        for (auto jt = t.globalMatch(item); jt.hasNext();)
            text += patternUnescape(jt.next().captured(1));
        out.append(text);
    }
    return out;
}

inline QList<XlsxRow> patternSheet(const QString &xml, const QStringList &shared)
{
    const auto dot = QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression data(u"<sheetData>(.*?)</sheetData>"_s, dot);
    static const QRegularExpression rowRe(u"<row[^>]*>(.*?)</row>"_s, dot);
    // Wants r as the first attribute, with capital letters. For <c r="B2" t="s"> it captures B, 2
    // and the rest of the attributes; the row number is not used afterwards.
    static const QRegularExpression cellRe(u"<c\\s+r=\"([A-Z]+)(\\d+)\"([^>]*)>(.*?)</c>"_s, dot);
    static const QRegularExpression v(u"<v>(.*?)</v>"_s, dot);
    static const QRegularExpression whole(u"^\\s*[+-]?\\d+\\s*$"_s);
    // Takes forms such as "1.", ".5" and "-3e4". Words like "NaN" do not match and so stay text.
    static const QRegularExpression decimal(u"^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"_s);
    QList<XlsxRow> rows;
    const auto sd = data.match(xml);
    // A sheet without a sheetData element gives no rows.
    if (!sd.hasMatch())
        return rows;
    for (auto it = rowRe.globalMatch(sd.captured(1)); it.hasNext();) {
        const QString rowText = it.next().captured(1);
        // Keyed by the column letters, so when a column occurs twice in a row the later cell
        // replaces the earlier one.
        QMap<QString, XlsxCell> cells;
        int highest = 0;
        bool any = false;
        for (auto jt = cellRe.globalMatch(rowText); jt.hasNext();) {
            const auto m = jt.next();
            any = true;
            const QString letters = m.captured(1);
            const QString attrs = m.captured(3);
            // A cell without a <v> element keeps this empty text and still counts for the width of
            // the row.
            XlsxCell value = QString();
            const auto vm = v.match(m.captured(4));
            if (vm.hasMatch()) {
                const QString raw = vm.captured(1);
                if (attrs.contains(u"t=\"s\""_s)) {
                    bool ok = false;
                    // An index that is no whole number, is too large for 64 bits, is negative or
                    // lies beyond the list gives an empty text instead of an error.
                    const qlonglong i = whole.match(raw).hasMatch() ? raw.trimmed().toLongLong(&ok) : -1;
                    value = ok && i >= 0 && i < shared.size() ? shared[i] : QString();
                } else if (attrs.contains(u"t=\"b\""_s)) {
                    // Only the exact text "1" is true; everything else counts as false.
                    value = raw == u"1"_s ? u"TRUE"_s : u"FALSE"_s;
                } else if (decimal.match(raw).hasMatch()) {
                    value = raw.trimmed().toDouble();
                } else {
                    value = raw;
                }
            }
            cells.insert(letters, value);
            // Reads the letters as a number in base 26 with A as 1, so AB is 1 * 26 + 2 = 28.
            int column = 0;
            for (QChar c : letters)
                column = column * 26 + (c.unicode() - 64);
            highest = std::max(highest, column);
        }
        // A row without cells is left out altogether, so positions in the result can differ from
        // the row numbers in the sheet.
        if (!any)
            continue;
        // As wide as the rightmost cell: cells in A and D alone give four entries, with B and C
        // left at their default.
        XlsxRow row(highest);
        // The map sorts its keys as text, which puts AA before B, so the place is worked out from
        // the letters again and not from the order.
        for (auto c = cells.cbegin(); c != cells.cend(); ++c) {
            int column = 0;
            for (QChar ch : c.key())
                column = column * 26 + (ch.unicode() - 64);
            row[column - 1] = c.value();
        }
        rows.append(row);
    }
    return rows;
}

// ---- Debian's Python ------------------------------------------------------------------------

// Runs a Python script with Debian's interpreter (its openpyxl); returns what it printed.
inline QByteArray python(const QString &script, const QStringList &args = {})
{
    // The script is passed on the command line, so the given arguments start at sys.argv[1]. The
    // call blocks for up to two minutes.
    QProcess p;
    p.start(u"/usr/bin/python3"_s, QStringList {u"-c"_s, script} + args);
    // A crash, a timeout or a non-zero exit code gives an empty result, which looks the same as a
    // script that printed nothing; callers therefore check for empty output first.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "python failed (install python3-openpyxl: scripts/setup.sh):"
                             << QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return p.readAllStandardOutput();
}

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// in the caller.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fixtures
