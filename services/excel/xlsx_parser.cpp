#include "services/excel/xlsx_parser.h"

// The reader's parts: xlsx_texts.cpp decodes texts, xlsx_numbers.h reads numbers,
// xlsx_worksheet.cpp scans the shared strings and the sheet (parse, parseSST, parseSheet),
// xlsx_archive.cpp reads the zip archive (unzip) and xlsx_workbook.cpp finds the first tab.

XlsxError::XlsxError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

QString XlsxError::message() const
{
    return QString::fromUtf8(what());
}
