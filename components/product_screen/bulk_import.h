#pragma once

#include "models/products_model.h"
#include "services/excel/xlsx_parser.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <variant>

// The rules of the bulk import from a sheet: header and data rows, the column guess by aliases,
// the review rows with generated codes and repeats skipped, and the list that is uploaded.
class BulkImport
{
public:
    BulkImport() = delete;

    // The product fields a sheet column can be mapped to, in the mapping step's order.
    enum Field { name, code, price, cost, category, quota };
    static constexpr int fieldCount = 6;
    static QString key(Field field); // "name", "code", ...
    static QStringList aliases(Field field);

    // The header text chosen for each field, or none.
    using Mapping = std::array<std::optional<QString>, fieldCount>;

    // One row under review: six editable texts.
    struct EditableProduct
    {
        QString name, code, price, cost, category, quota;
        QString &operator[](Field field);
        const QString &operator[](Field field) const;
    };
    // Rows are shared so that a row keeps its identity while the listed rows change.
    using ProductList = QList<std::shared_ptr<EditableProduct>>;

    struct Sheet
    {
        QStringList headers;
        XlsxSheet cells; // the workbook's rows
        QList<qsizetype> rows; // the data rows among them
    };

    struct Review
    {
        ProductList products;
        int skipped = 0; // rows left out for a taken or repeated code
    };

    // The cell as text: none past the row's end (or for a negative index); numbers in their
    // shortest form (123 gives 123.0).
    static std::optional<QString> cell(const XlsxSheet &cells, qsizetype row, int index);
    // The first number in the cell's text, spaces removed, as text ("EGP 12.50" gives 12.5,
    // "1,250.00" gives 1250.0); with isInt its whole part ("12.7" gives 12). Empty without digits.
    static QString numCell(const XlsxSheet &cells, qsizetype row, int index, bool isInt = false);
    // The first header (in column order) that holds one of the field's aliases, ignoring case.
    static std::optional<QString> autoDetect(Field field, const QStringList &headers);

    // The header row (the first with a cell that is not blank) and the data rows after it, or
    // the message that tells why there are none.
    static std::variant<Sheet, QString> readSheet(const XlsxSheet &cells);
    static Mapping guess(const QStringList &headers);
    // The review rows, or the message that tells why there are none.
    static std::variant<Review, QString> parseProducts(const Sheet &sheet, const Mapping &mapping,
                                                       const QSet<QString> &takenCodes);
    // The codes of the shared catalogue, as stored.
    static QSet<QString> catalogueCodes();
    // Whether the search lists the row: its name, code or category holds the text, ignoring case.
    static bool listed(const EditableProduct &product, const QString &search);
    // The rows with a name, as the products the bulk endpoint receives.
    static QList<Product> uploadList(const ProductList &products);
};

// The review table: the rows that the search lists, six editable texts and a delete column.
class ReviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int deleteColumn = BulkImport::fieldCount;

    explicit ReviewModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const BulkImport::ProductList &products() const { return _products; }
    void setProducts(BulkImport::ProductList products);
    const QString &search() const { return _search; }
    void setSearch(const QString &search);
    // A row of six empty texts at the top; not listed while the search excludes it.
    void addRow();
    // Removes the listed row at the given place.
    void removeListed(int row);
    // Removes every listed row and empties the search.
    void removeAllListed();

signals:
    // The rows or the listed rows changed (not emitted for an edit of a text).
    void listChanged();

private:
    void relist();

    BulkImport::ProductList _products;
    QList<int> _listed; // indices into _products
    QString _search;
};
