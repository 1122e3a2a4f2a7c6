#pragma once

#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "models/products_model.h"
#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct ProductsInitial
{
};
struct ProductsLoading
{
};
struct ProductsLoaded
{
};
struct ProductsSuccess
{
    QString message;
    bool closeDialog = false;
};
struct ProductsFailure
{
    QString message;
};

// The fields of a changed product, as the product dialog hands them over.
struct ProductChange
{
    QString category;
    QString code;
    QString cost;
    qint64 id = 0;
    QString name;
    QString price;
};

// The catalogue and every change to it. Each fetch replaces AppGlobals::productsModel whole; the
// holder also owns the product dialog's fields, the page's search, sort, category filter and
// figures, and the table's checked products.
//
// searchResults and selectedProducts are the very records of the catalogue they were taken from
// (membership is by identity, as the table compares rows), held through the handles of their
// lists: they stay valid after a fetch replaces the catalogue.
class ProductsCubit
    : public Cubit<ProductsInitial, ProductsLoading, ProductsLoaded, ProductsSuccess, ProductsFailure>
{
    Q_OBJECT
public:
    explicit ProductsCubit(QObject *parent = nullptr);
    ~ProductsCubit() override;

    // The nearest holder provided above context.
    static ProductsCubit *get(const QObject *context);
    // The category title that addProductCategory sends for a typed name (trimmed, lower case).
    static QString categoryTitleFor(const QString &typed);

    // The sort keys in the menu's order: "newest", "oldest", "most_sold", "least_sold",
    // "most_stock", "least_stock", "high_price", "low_price", "most_profit".
    static QStringList sortKeys();
    // Sorts the records by the key's order (not stable).
    static void sortProducts(QList<const Product *> &products, const QString &key);
    // The category filter that lets every product through.
    static QString allCategories();

    TextField nameController;
    TextField codeController;
    TextField quotaController;
    TextField priceController;
    TextField costController;
    TextField searchController;
    TextField newCategoryController;

    // Products whose category title or name holds the search text, in catalogue order, as found
    // when getMatch last ran.
    const ProductRows &searchResults() const { return _searchResults; }
    // The checked products, in the order they were checked.
    const QList<const Product *> &selectedProducts() const { return _selected; }
    bool isSelected(const Product &product) const { return _selectedSet.contains(&product); }
    // Copies of the checked products, for the export.
    QList<Product> selectedRecords() const;
    // Unchecks every product; emits nothing.
    void clearSelected() { clearSelection(); }
    // The record in the catalogue list that holds it (the current one, or an earlier one the
    // holder still points into); null when none does.
    ProductRecord recordOf(const Product &product) const;

    // The products page's order and category filter; setting either emits nothing.
    const QString &sortKey() const { return _sortBy; }
    // An unknown key changes nothing.
    void setSortKey(const QString &key);
    const QString &category() const { return _category; }
    void setCategory(const QString &title);
    // What the products page lists: the catalogue, or the search's matches while the search holds
    // text, in the sort's order, of the chosen category.
    ProductRows visibleRows();
    // The summary cards' figures over the whole catalogue, summed once per catalogue list.
    struct Sums
    {
        qsizetype products = 0;
        double revenue = 0;
        double profit = 0;
        qint64 stock = 0;
        qint64 sold = 0;
        // Products with fewer than 10 in stock.
        qint64 low = 0;
    };
    const Sums &sums();

    // Completes once the reply has been handled. Emits no loading state. A reply that cannot be
    // read fails like no reply and keeps the catalogue; a failure to read the token is thrown.
    QCoro::Task<> fetchProducts();
    // Reads the dialog's fields and AppGlobals::selectedCategory.
    QCoro::Task<> addProduct();
    // The stock quantity is never changed by an update.
    QCoro::Task<> updateProduct(ProductChange change);
    // Deletes the checked products when any are checked, otherwise the product productId.
    QCoro::Task<> deleteProduct(std::optional<qint64> productId = std::nullopt);
    QCoro::Task<> addProductBulk(QList<Product> products);
    // Sends newCategoryController's text; completes after the refetch that follows a success.
    QCoro::Task<> addProductCategory();

    void onCheck(const Product &product);
    void onCheckAll();
    void getMatch();
    // Empties the product fields, the chosen category and the checked products; emits nothing.
    void clear();

private:
    // The end of an add: a failure's text, or a success that empties the dialog and fetches again;
    // then the loaded state.
    void showAddOutcome(const ServiceResult &reply);
    // The end of an update or a deletion (clearAfter also empties the dialog and the checks).
    void showChangeOutcome(const ServiceResult &reply, bool clearAfter);
    void clearSelection();
    // The catalogue's positions in the sort's order, kept until the catalogue or the key changes.
    const QList<qsizetype> &sortedCatalogue(const ProductList &all);

    ProductRows _searchResults;
    QList<const Product *> _selected;
    QSet<const Product *> _selectedSet;
    QList<ProductList> _selectionLists; // the catalogue lists _selected points into

    QString _sortBy;
    QString _category;
    ProductList _sortedOf;
    QString _sortedKey;
    QList<qsizetype> _sorted;
    ProductList _sumsOf;
    Sums _sums;
};
