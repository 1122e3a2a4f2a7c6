#pragma once

#include "services/excel/xlsx_sheet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

// A workbook the reader refuses: over one of its limits. The message is meant for the user.
class XlsxError : public std::runtime_error
{
public:
    explicit XlsxError(const QString &message);
    QString message() const;
};

// The read was stopped through the progress callback.
class XlsxCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "xlsx read cancelled"; }
};

// Bounds that keep a hostile file from exhausting memory or time.
struct XlsxLimits
{
    qint64 partBytes = qint64(256) << 20; // each inflated part
    qint64 totalBytes = qint64(512) << 20; // all inflated parts together
    // Cells of the result, the padding of short columns included: a sheet of 100,000 products in
    // ten columns. Padding costs what a cell costs, and a few hundred bytes of rows that each end
    // at XFD ask for millions.
    qint64 cells = 1'000'000;
    // Not a bound: how much inflated text is scanned at a time (a longer element widens it).
    qint64 window = 256 << 10;
};

// Reads the rows of one worksheet out of the bytes of an .xlsx workbook. Static, holds no state.
class XlsxParser
{
public:
    XlsxParser() = delete;

    // Called now and then while the worksheet is read with the share read so far (0 to 1);
    // returning false stops the read with XlsxCancelled. May be called from any thread the
    // read runs on.
    using Progress = std::function<bool(double)>;

    // The rows of the workbook's first tab, in document order, rows without cells left out.
    // Input that is no workbook gives no rows; a workbook over a limit throws XlsxError.
    static XlsxSheet parse(QByteArrayView bytes, const Progress &progress = {},
                           const XlsxLimits &limits = {});

    // The parts the reader keeps (shared strings, worksheets, workbook and its relationships),
    // inflated, in archive order.
    using Parts = QList<std::pair<QString, QByteArray>>;
    static Parts unzip(QByteArrayView bytes, const XlsxLimits &limits = {});

    static quint16 u16(QByteArrayView bytes, qsizetype offset);
    static quint32 u32(QByteArrayView bytes, qsizetype offset);

    static QStringList parseSST(QByteArrayView xml, const XlsxLimits &limits = {});
    static XlsxSheet parseSheet(QByteArrayView xml, const QStringList &sharedStrings,
                                const Progress &progress = {}, const XlsxLimits &limits = {});
    // Character references and _xHHHH_ escapes of one text, line ends as an XML reader gives them.
    static QString unescapeXml(QByteArrayView text);
    // "A" is 1, "AA" 27; throws XlsxError past XFD (16384), the last column a sheet can have.
    static int colLetterToIndex(QByteArrayView letters);
};
