/*
 * Checks the product export from the bytes of the workbook to the saved and opened file. The same
 * three products go through each stage, and the result is read back with the app's own parser and
 * once with openpyxl, so a mistake shared by writer and parser can still show. Downloads folder,
 * file opener and clock are process-wide settings that tests replace before exporting; cleanup()
 * puts them back after each test.
 */
#include "models/app_clock.h"
#include "services/excel/excel_service.h"
#include "services/excel/xlsx_parser.h"
#include "tests/excel/xlsx_fixtures.h"
#include "tests/support/records.h"
#include "tests/support/wait_task.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace fixtures;

namespace {

// Takes only the values that end up in the four columns of the sheet; the others stay fixed.
Product product(std::optional<QString> name, double price, std::optional<QString> code,
                std::optional<QString> category)
{
    return makeProduct(std::nullopt, name, code, category, price, 1, std::nullopt, std::nullopt);
}

// Covers a name with "&", which XML must escape, a product without code and category, whole,
// fractional and zero prices, and codes that are out of order, so that sorting would be noticed.
const QList<Product> checked {product(u"شاي"_s, 12.5, u"P-2"_s, u"مشروبات"_s),
                              product(u"بن & هيل"_s, 40, std::nullopt, std::nullopt),
                              product(u"سكر"_s, 0, u"P-1"_s, u"بقالة"_s)};

// The header and one line per product, in the form describe() gives. The second product ends after
// its price because no cells follow for the missing code and category.
const QStringList checkedRows {uR"("الاسم" | "السعر" | "الكود" | "القسم")"_s,
                               uR"("شاي" | 12.5 | "P-2" | "مشروبات")"_s, uR"("بن & هيل" | 40.0)"_s,
                               uR"("سكر" | 0.0 | "P-1" | "بقالة")"_s};

// What standard output received while `run` ran.
template<class Run> QByteArray captureStdout(Run run)
{
    // Swaps the file descriptor itself, so output is caught whichever way the code under test
    // writes to standard output.
    QTemporaryFile file;
    file.open();
    // Text buffered earlier has to go to the real output first; otherwise it would land in the
    // file.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    run();
    // Flushed before the descriptor is restored, or the last buffered text would miss the file.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The duplicated descriptor shares its position with the file, so after the writing it stands
    // at the end.
    file.seek(0);
    return file.readAll();
}

} // namespace

class TestExcelExport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs even when a check ends a test early, so no replaced folder, opener or clock reaches
        // the next test.
        ExcelService::resetDownloadsFolderForTesting();
        ExcelService::setFileOpener({});
        AppClock::setNowForTesting({});
    }

    void fileNameCarriesTheDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 May 2024") << QDate(2024, 5, 1) << u"دليل المنتجات_2024-05-01.xlsx"_s;
        QTest::newRow("last day of a year") << QDate(2025, 12, 31) << u"دليل المنتجات_2025-12-31.xlsx"_s;
    }
    void fileNameCarriesTheDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QCOMPARE(ExcelService::fileName(date), expected);
    }

    // The rows in the order given, the price a number; cells without a value stay empty.
    void workbookReadsBack()
    {
        QCOMPARE(describe(XlsxParser::parse(ExcelService::workbookBytes(checked))), checkedRows);
        // Without products the workbook still has its header row.
        QCOMPARE(describe(XlsxParser::parse(ExcelService::workbookBytes({}))), checkedRows.mid(0, 1));
    }

    // Another reader sees one right-to-left sheet, six columns of one width, number cells.
    void workbookAsOpenpyxlSeesIt()
    {
        // In the order printed: one sheet, right to left, one distinct width among the columns A
        // to F, that width rounded to 21, four columns with data, the price as a float, no value
        // for the missing code in C3, and the name with its "&" restored.
        QTemporaryDir dir;
        const QString path = ExcelService::writeProducts(checked, dir.path(), QDate(2024, 5, 1));
        const QByteArray printed = python(uR"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
widths = {ws.column_dimensions[c].width for c in "ABCDEF"}
print(len(wb.worksheets), ws.sheet_view.rightToLeft, len(widths), round(widths.pop()),
      ws.max_column, type(ws["B2"].value).__name__, ws["B2"].value, ws["C3"].value, ws["A3"].value)
)PY"_s,
                                          {path});
        // python() returns nothing when the script fails, so a missing openpyxl is reported as
        // such and not as a wrong workbook.
        QVERIFY2(!printed.isEmpty(), "python3-openpyxl is needed: scripts/setup.sh installs it");
        QCOMPARE(QString::fromUtf8(printed).trimmed(), u"1 True 1 21 4 float 12.5 None بن & هيل"_s);
    }

    void writingReplacesTheDaysFile()
    {
        QTemporaryDir dir;
        // None of these nested folders exists yet, so the first write has to create them all.
        const QString folder = dir.filePath(u"a/b/excel"_s);
        const QDate day(2024, 5, 1);
        ExcelService::writeProducts(checked, folder, day);
        // The second write holds only the third product. Had the rows been added to the old file,
        // more than the header and that one row would be read back.
        const QString path = ExcelService::writeProducts(checked.mid(2), folder, day);
        QCOMPARE(path, folder + u'/' + ExcelService::fileName(day));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {ExcelService::fileName(day)});
        QCOMPARE(describe(XlsxParser::parse(readFile(path))), (QStringList {checkedRows[0], checkedRows[3]}));
    }

    // Just after midnight the file carries the new day; it lies in "excel" of the downloads
    // folder and is handed to the opener.
    void exportSavesAndOpens()
    {
        QTemporaryDir downloads;
        ExcelService::setDownloadsFolderForTesting(downloads.path());
        AppClock::setNowForTesting(QDateTime(QDate(2024, 5, 2), QTime(0, 0, 5)));
        QStringList opened;
        ExcelService::setFileOpener([&](const QString &path) { opened.append(path); });
        // Runs the export to its end, so the opener has been called by the time its record is
        // compared.
        waitTask(ExcelService::exportProducts(checked));
        const QString expected = downloads.path() + u"/excel/دليل المنتجات_2024-05-02.xlsx"_s;
        QCOMPARE(opened, QStringList {expected});
        QCOMPARE(describe(XlsxParser::parse(readFile(expected))), checkedRows);
    }

    void failuresAreOneLine_data()
    {
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<QString>("line");
        // This text includes the line break, so together with the count of one below it is the
        // complete output. The other row gives only the beginning, as the rest varies with the
        // folder.
        QTest::newRow("no downloads folder")
            << false << u"Error saving file: Exception: Unable to access downloads directory.\n"_s;
        QTest::newRow("folder cannot be made") << true << u"Error saving file: cannot create the folder "_s;
    }
    void failuresAreOneLine()
    {
        QFETCH(bool, downloads);
        QFETCH(QString, line);
        QTemporaryDir dir;
        // A plain file where the downloads folder should be: "excel" cannot be made inside it.
        const QString blocked = dir.filePath(u"file"_s);
        // The temporary object closes the file at the end of the statement and leaves an empty one
        // behind.
        QFile(blocked).open(QIODevice::WriteOnly);
        ExcelService::setDownloadsFolderForTesting(downloads ? std::optional(blocked) : std::nullopt);
        bool opened = false;
        ExcelService::setFileOpener([&](const QString &) { opened = true; });
        const QByteArray printed = captureStdout([] { waitTask(ExcelService::exportProducts(checked)); });
        QVERIFY2(QString::fromUtf8(printed).startsWith(line), printed.constData());
        // One line break means one message, with no second report from a caller further up.
        QCOMPARE(printed.count('\n'), 1);
        QVERIFY(!opened);
    }
};

// No widgets are used, so the test runs without a display.
QTEST_GUILESS_MAIN(TestExcelExport)
#include "excel_export_test.moc"
