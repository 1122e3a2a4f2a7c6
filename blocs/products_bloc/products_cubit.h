#pragma once

#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "models/products_model.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct ProductsInitial {};
struct ProductsLoading {};
struct ProductsLoaded {};
struct ProductsSuccess { QString message; bool closeDialog = false; };
struct ProductsFailure { QString message; };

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
// holder also owns the product dialog's fields, the page's search and the table's checked products.
//
// searchResults and selectedProducts point at the very records of the catalogue they were taken
// from (membership is by identity, as the table compares rows); the holder keeps those catalogue
// lists alive while it points into them, so they stay valid after a fetch replaces the catalogue.
// Read AppGlobals::productsModel through const references: a non-const access copies a shared list
// and its records then have new addresses.
class ProductsCubit
    : public Cubit<ProductsInitial, ProductsLoading, ProductsLoaded, ProductsSuccess, ProductsFailure>
{
    Q_OBJECT
public:
    explicit ProductsCubit(QObject *parent = nullptr);
    ~ProductsCubit() override;

    // The nearest holder provided above context.
    static ProductsCubit *get(const QObject *context);
    // The search keys of a catalogue list: those read with the last fetch, or made now (and kept
    // for the next call) for another list.
    static std::shared_ptr<const ProductSearchKeys> searchKeys(const QList<Product> &list);
    // The keys of the list when they are at hand (read with the last fetch or made before), else null.
    static std::shared_ptr<const ProductSearchKeys> knownSearchKeys(const QList<Product> &list);
    // The positions of the list's products from the newest creation date to the oldest (equal
    // dates in catalogue order), read off this thread with the last fetch; null for another list.
    static std::shared_ptr<const std::vector<qsizetype>> knownNewestFirst(const QList<Product> &list);
    // Lets go of a catalogue list; when that was its last reference, a large list is freed on a
    // worker thread (freeing 100,000 records takes tens of milliseconds).
    static void releaseList(QList<Product> &&list);
    // The category title that addProductCategory sends for a typed name (trimmed, lower case).
    static QString categoryTitleFor(const QString &typed);

    TextField nameController;
    TextField codeController;
    TextField quotaController;
    TextField priceController;
    TextField costController;
    TextField searchController;
    TextField newCategoryController;

    // Products whose category title or name holds the search text, in catalogue order, as found
    // when getMatch last ran.
    const QList<const Product *> &searchResults() const { return _searchResults; }
    // The checked products, in the order they were checked.
    const QList<const Product *> &selectedProducts() const { return _selected; }
    bool isSelected(const Product &product) const { return _selectedSet.contains(&product); }
    // Copies of the checked products, for the export.
    QList<Product> selectedRecords() const;
    // Unchecks every product; emits nothing.
    void clearSelected() { clearSelection(); }
    // The catalogue list that holds this record (the current one, or an earlier one the holder
    // still points into), so that a page can keep it alive while it shows the record; empty when
    // none does.
    QList<Product> listHolding(const Product &product) const;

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
    void clearSelection();
    void pinForSelection(const Product &product);

    QList<const Product *> _searchResults;
    QList<Product> _searchPin; // the catalogue list _searchResults points into
    QList<const Product *> _selected;
    QSet<const Product *> _selectedSet;
    QList<QList<Product>> _selectionPins; // the catalogue lists _selected points into
};
