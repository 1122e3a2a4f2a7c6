#include "fuzz/entries/fuzz_entries.h"

#include "services/excel/xlsx_parser.h"

#include <QByteArrayView>

#include <cstdlib>

namespace FuzzEntries {

namespace {

QByteArrayView viewOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace

// Input: the bytes of a file the user picked, read as the product import reads it (default
// limits, a progress callback that never stops it). A refusal over a limit is an outcome.
void xlsxWorkbook(const std::uint8_t *data, std::size_t size)
{
    try {
        XlsxParser::parse(viewOf(data, size), [](double share) { return share >= 0 && share <= 1; });
    } catch (const XlsxError &) {
    } catch (const XlsxCancelled &) {
        // The share left 0 to 1: the progress promise is broken.
        std::abort();
    }
}

// Input: the same bytes, through the archive walk and inflation alone.
void xlsxArchive(const std::uint8_t *data, std::size_t size)
{
    try {
        XlsxParser::unzip(viewOf(data, size));
    } catch (const XlsxError &) {
    }
}

} // namespace FuzzEntries
