/*
 * Builds a sheet as flat blocks and answers lookups on it. A row has no object of its own: it runs
 * from the previous row's end to its own end in the cell block. Reads of a cell pass through find,
 * so a position outside the sheet gives an empty text or 0 instead of failing.
 */
#include "services/excel/xlsx_sheet.h"

#include <algorithm>

// Empty data instead of a null pointer, so the methods can use _d unchecked.
XlsxSheet::XlsxSheet()
    : _d(std::make_shared<const Data>())
{ }

XlsxSheet::XlsxSheet(std::shared_ptr<const Data> data)
    : _d(std::move(data))
{ }

XlsxSheet XlsxSheet::fromRows(const QList<XlsxRow> &rows)
{
    auto data = std::make_shared<Data>();
    for (const XlsxRow &row : rows) {
        for (const XlsxCell &cell : row) {
            if (const auto *text = std::get_if<QString>(&cell)) {
                // An offset, not a pointer, because the block may move as it grows. The texts "ab"
                // and "cde" get offsets 0 and 2.
                const auto offset = quint32(data->texts.size());
                std::copy_n(text->utf16(), text->size(), data->texts.room(std::size_t(text->size())));
                data->texts.commit(std::size_t(text->size()));
                data->cells.append({0, offset, quint32(text->size())});
            } else {
                data->cells.append({std::get<double>(cell), 0, numberMark});
            }
        }
        // Written for a row without cells too: rows of 3, 0 and 2 cells give the ends 3, 3 and 5.
        data->rowEnds.append(quint32(data->cells.size()));
    }
    return XlsxSheet(std::move(data));
}

qsizetype XlsxSheet::rowCount() const
{
    return qsizetype(_d->rowEnds.size());
}

qsizetype XlsxSheet::columnCount(qsizetype row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    // With the ends 3, 3 and 5, row 2 has 5 - 3 = 2 cells.
    return qsizetype(_d->rowEnds[std::size_t(row)] - (row > 0 ? _d->rowEnds[std::size_t(row - 1)] : 0));
}

const XlsxSheet::Cell *XlsxSheet::find(qsizetype row, qsizetype column) const
{
    if (column < 0 || column >= columnCount(row))
        return nullptr;
    return &_d->cells[(row > 0 ? _d->rowEnds[std::size_t(row - 1)] : 0) + std::size_t(column)];
}

bool XlsxSheet::isNumber(qsizetype row, qsizetype column) const
{
    const Cell *c = find(row, column);
    return c && c->length == numberMark;
}

double XlsxSheet::number(qsizetype row, qsizetype column) const
{
    const Cell *c = find(row, column);
    return c && c->length == numberMark ? c->number : 0;
}

QStringView XlsxSheet::text(qsizetype row, qsizetype column) const
{
    const Cell *c = find(row, column);
    if (!c || c->length == numberMark)
        return {};
    // The view points into the shared block and is valid only while a sheet holds that data.
    return QStringView(_d->texts.data() + c->offset, qsizetype(c->length));
}

XlsxCell XlsxSheet::cell(qsizetype row, qsizetype column) const
{
    if (isNumber(row, column))
        return number(row, column);
    return text(row, column).toString();
}

XlsxRow XlsxSheet::row(qsizetype row) const
{
    XlsxRow out;
    const qsizetype n = columnCount(row);
    out.reserve(n);
    for (qsizetype c = 0; c < n; ++c)
        out.append(cell(row, c));
    return out;
}

QList<XlsxRow> XlsxSheet::rows() const
{
    QList<XlsxRow> out;
    out.reserve(rowCount());
    for (qsizetype r = 0; r < rowCount(); ++r)
        out.append(row(r));
    return out;
}
