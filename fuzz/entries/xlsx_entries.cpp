#include "fuzz/entries/fuzz_entries.h"

#include "services/excel/xlsx_parser.h"

#include <QByteArrayView>

#include <cstdlib>
#include <variant>

namespace FuzzEntries {

namespace {

QByteArrayView viewOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The rows, or the refusal's message.
std::variant<XlsxSheet, QString> read(QByteArrayView bytes, const XlsxLimits &limits)
{
    try {
        return XlsxParser::parse(
            bytes, [](double share) { return share >= 0 && share <= 1; }, limits);
    } catch (const XlsxError &e) {
        return e.message();
    } catch (const XlsxCancelled &) {
        // The share left 0 to 1: the progress promise is broken.
        std::abort();
    }
}

bool same(const XlsxSheet &a, const XlsxSheet &b)
{
    if (a.rowCount() != b.rowCount())
        return false;
    for (qsizetype r = 0; r < a.rowCount(); ++r) {
        if (a.columnCount(r) != b.columnCount(r))
            return false;
        for (qsizetype c = 0; c < a.columnCount(r); ++c) {
            if (a.isNumber(r, c) != b.isNumber(r, c) || a.text(r, c) != b.text(r, c))
                return false;
            if (a.isNumber(r, c) && !(a.number(r, c) == b.number(r, c) || (a.number(r, c) != a.number(r, c))))
                return false;
        }
    }
    return true;
}

} // namespace

// Input: the bytes of a file the user picked, read as the product import reads it (default
// limits, a progress callback that never stops it). A refusal over a limit is an outcome. The
// same bytes read a few inflated bytes at a time must give the same rows or the same refusal.
void xlsxWorkbook(const std::uint8_t *data, std::size_t size)
{
    const auto whole = read(viewOf(data, size), {});
    XlsxLimits narrow;
    narrow.window = 16 + qint64(size % 97);
    const auto windowed = read(viewOf(data, size), narrow);
    if (whole.index() != windowed.index())
        std::abort();
    if (const auto *sheet = std::get_if<XlsxSheet>(&whole);
        sheet && !same(*sheet, std::get<XlsxSheet>(windowed)))
        std::abort();
    if (const auto *message = std::get_if<QString>(&whole);
        message && *message != std::get<QString>(windowed))
        std::abort();
}

// Input: the same bytes, through the archive walk and inflation alone.
void xlsxArchive(const std::uint8_t *data, std::size_t size)
{
    try {
        XlsxParser::unzip(viewOf(data, size));
    } catch (const XlsxError &) { }
}

} // namespace FuzzEntries
