/*
 * Builds an .xlsx workbook from a product list, stores it under a dated name and hands the path to
 * the installed opener. exportProducts() runs workbookBytes() on a pool thread and then awaits
 * save(), which chooses the folder and calls storeBytes(); writeProducts() takes the same two
 * steps synchronously, into the caller's folder. The building and storing functions throw, while
 * the two coroutines turn a std::exception into one printed line. The opener and the downloads
 * override last for the whole process, and the worker step touches neither.
 */
#include "services/excel/excel_service.h"

#include "models/app_clock.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <xlsxwriter.h>

#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

ExcelService::FileOpener &opener()
{
    static ExcelService::FileOpener value;
    return value;
}

struct DownloadsSeam
{
    // Separates the two meanings of an empty folder: {true, none} simulates a missing downloads
    // folder, {false, none} asks QStandardPaths.
    bool set = false;
    std::optional<QString> folder;
};

DownloadsSeam &downloadsSeam()
{
    static DownloadsSeam value;
    return value;
}

std::optional<QString> downloadsFolder()
{
    if (downloadsSeam().set)
        return downloadsSeam().folder;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void printLine(const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void writerFailed(lxw_error error)
{
    throw std::runtime_error(std::string("xlsx writer: ") + lxw_strerror(error));
}

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        writerFailed(error);
}

// An absent or empty text leaves its cell unwritten and is no error.
void writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return;
    // The temporary UTF-8 array lives until the end of this whole expression, so the pointer stays
    // valid throughout the call.
    check(worksheet_write_string(sheet, row, col, text->toUtf8().constData(), nullptr));
}

} // namespace

void ExcelService::setFileOpener(FileOpener value)
{
    opener() = std::move(value);
}

QString ExcelService::fileName(const QDate &date)
{
    return u"دليل المنتجات"_s + u'_' + date.toString(Qt::ISODate) + u".xlsx"_s;
}

QByteArray ExcelService::workbookBytes(const QList<Product> &products)
{
    // The writer of this Debian release writes only to files: one in a private temporary folder.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("cannot create a temporary folder: " + dir.errorString().toStdString());
    const QByteArray path = QFile::encodeName(dir.filePath(u"export.xlsx"_s));

    // Owns the workbook until it is closed, so a throw in between frees it without writing the
    // file.
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook *)> book(workbook_new(path.constData()),
                                                                 [](lxw_workbook *b) {
                                                                     if (b)
                                                                         lxw_workbook_free(b);
                                                                 });
    if (!book)
        throw std::runtime_error("xlsx writer: cannot create the workbook");
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), nullptr);
    if (!sheet)
        throw std::runtime_error("xlsx writer: cannot add the worksheet");
    for (lxw_col_t col = 0; col < 6; ++col)
        check(worksheet_set_column_pixels(sheet, col, col, 150, nullptr));
    worksheet_right_to_left(sheet);

    const QString header[] = {u"الاسم"_s, u"السعر"_s, u"الكود"_s, u"القسم"_s};
    for (lxw_col_t col = 0; col < 4; ++col)
        writeText(sheet, 0, col, header[col]);
    // Row 0 holds the header, so the product at list index 2 lands in row 3. The row advances even
    // when some of a product's cells stay empty.
    lxw_row_t row = 1;
    for (const Product &product : products) {
        writeText(sheet, row, 0, product.productName);
        // Tests presence, not the amount: a price of 0 is written as 0, an unset one leaves the
        // cell empty.
        if (product.productPrice)
            check(worksheet_write_number(sheet, row, 1, *product.productPrice, nullptr));
        writeText(sheet, row, 2, product.productCode);
        writeText(sheet, row, 3, product.productCategory);
        ++row;
    }
    // workbook_close() writes the file and frees the workbook even when it fails, so ownership is
    // released first to avoid a second free.
    const lxw_error closed = workbook_close(book.release());
    if (closed != LXW_NO_ERROR)
        writerFailed(closed);

    // Read back before returning, because dir deletes the folder and the file in it when it goes
    // out of scope.
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the written workbook: " + file.errorString().toStdString());
    return file.readAll();
}

namespace {

QString storeBytes(const QByteArray &bytes, const QString &folder, const QDate &date)
{
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        throw std::runtime_error("cannot create the folder " + folder.toStdString());
    const QString path = folder + u'/' + ExcelService::fileName(date);
    QSaveFile file(path);
    // The file takes its final name only in commit(), which is reached once every byte was
    // accepted; a failure before that leaves an earlier export of the same name intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
    return path;
}

} // namespace

QString ExcelService::writeProducts(const QList<Product> &products, const QString &folder, const QDate &date)
{
    // The workbook is complete before storeBytes() starts, so a writer failure creates no folder
    // and replaces nothing.
    return storeBytes(workbookBytes(products), folder, date);
}

QCoro::Task<> ExcelService::save(QByteArray bytes)
{
    try {
        const QDate date = AppClock::now().date();
        const auto downloads = downloadsFolder();
        if (!downloads)
            throw std::runtime_error("Exception: Unable to access downloads directory.");
        // With downloads at /home/u/Downloads the file goes into /home/u/Downloads/excel, which
        // storeBytes() creates when missing.
        const QString path = storeBytes(bytes, *downloads + u"/excel"_s, date);
        if (opener())
            opener()(path);
    } catch (const std::exception &e) {
        printLine(u"Error saving file: "_s + QString::fromUtf8(e.what()));
    }
    // Nothing above is awaited, so this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<> ExcelService::exportProducts(QList<Product> products)
{
    struct Built
    {
        QByteArray bytes;
        QString error;
    };
    // The worker owns the moved list, and a std::exception comes back as text in Built instead of
    // through the future.
    auto future = QtConcurrent::run([products = std::move(products)]() -> Built {
        try {
            return Built {workbookBytes(products), {}};
        } catch (const std::exception &e) {
            return Built {{}, QString::fromUtf8(e.what())};
        }
    });
    // Execution resumes on the awaiting thread, so save() and the opener run there and not on the
    // worker.
    const Built built = co_await future;
    if (!built.error.isEmpty()) {
        printLine(u"Error saving file: "_s + built.error);
        co_return;
    }
    co_await save(built.bytes);
}

void ExcelService::setDownloadsFolderForTesting(std::optional<QString> folder)
{
    downloadsSeam() = DownloadsSeam {true, std::move(folder)};
}

void ExcelService::resetDownloadsFolderForTesting()
{
    downloadsSeam() = DownloadsSeam {};
}
