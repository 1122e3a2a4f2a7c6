#pragma once

#include "models/products_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// The export of products to an .xlsx workbook. Static, keeps no state but its two seams.
class ExcelService
{
public:
    ExcelService() = delete;

    // Opens a written file with the system's default application; its outcome is not examined.
    // The widgets layer installs the real one; without one nothing is opened.
    using FileOpener = std::function<void(const QString &path)>;
    static void setFileOpener(FileOpener opener);

    // The export file's name for a local date: "دليل المنتجات_2024-05-01.xlsx".
    static QString fileName(const QDate &date);

    // The workbook of the products: one right-to-left sheet, columns A to F 150 pixels wide,
    // header row, then name, price (a number), code and category, in list order.
    // Throws std::runtime_error when the writer fails.
    static QByteArray workbookBytes(const QList<Product> &products);

    // Writes the products' workbook into folder (created with its parents when missing) under
    // fileName(date), replacing a file of that name; returns the file's path.
    // Throws std::runtime_error with the reason when something fails.
    static QString writeProducts(const QList<Product> &products, const QString &folder, const QDate &date);

    // Builds the workbook off the calling thread, then saves and opens it. Never fails towards
    // the caller: a failure is one line on standard output.
    static QCoro::Task<> exportProducts(QList<Product> products);
    // Stores the bytes in the "excel" folder of the downloads folder and opens the file.
    static QCoro::Task<> save(QByteArray bytes);

    // None stands for a platform without a downloads folder; reset() returns to the system's.
    static void setDownloadsFolderForTesting(std::optional<QString> folder);
    static void resetDownloadsFolderForTesting();
};
