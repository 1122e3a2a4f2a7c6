#include "blocs/products_bloc/products_cubit.h"

#include "blocs/provider.h"
#include "blocs/reply_outcome.h"
#include "models/json_rules.h"
#include "services/apis/products_api.h"
#include "src/app_globals.h"

#include <QDebug>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// The call's reply; a call that throws gives no reply.
QCoro::Task<ServiceResult> orNone(QCoro::Task<ServiceResult> call)
{
    try {
        co_return co_await std::move(call);
    } catch (const std::exception &) {
        co_return ServiceResult();
    }
}

// An add shows a failure's text as it came; an update, a deletion and a category count only
// "success" true as a success and report nothing for a "success" that is not a boolean.
constexpr ReplyRule addRule {.shows = ReplyRule::failureText};
constexpr ReplyRule changeRule {.success = ReplyRule::booleanDecides};

const QList<Product> noProducts;

const QList<Product> &catalogue()
{
    const auto &model = std::as_const(AppGlobals::productsModel);
    return model && model->products ? *model->products : noProducts;
}

// A catalogue of 100,000 records takes tens of milliseconds to free: the last reference to a
// list goes away on a worker thread.
template<class T>
void dropOffThread(T &&value)
{
    auto work = [value = std::forward<T>(value)]() mutable { T gone = std::move(value); };
    static_cast<void>(QtConcurrent::run(std::move(work)));
}

// Takes the caller's reference whether or not it is the last: one left behind would be the last
// later, after the others went here, and free the list on this thread.
void dropList(QList<Product> list)
{
    if (list.isDetached() && list.size() > 1000)
        dropOffThread(std::move(list));
}

// A large value whose last reference this is goes away on a worker thread.
template<class T>
void dropShared(std::shared_ptr<const T> old)
{
    if (old && old.use_count() == 1 && old->size() > 1000)
        dropOffThread(std::move(old));
}

// The search keys of the catalogue list last searched or fetched, and its newest-first order when
// read with it; the list is kept so that its address cannot be reused by another list while they
// are remembered.
struct SearchKeysCache
{
    QList<Product> list;
    std::shared_ptr<const ProductSearchKeys> keys;
    std::shared_ptr<const std::vector<qsizetype>> newestFirst;
};

SearchKeysCache &searchKeysCache()
{
    static SearchKeysCache cache;
    return cache;
}

void rememberSearchKeys(const QList<Product> &list, std::shared_ptr<const ProductSearchKeys> keys,
                        std::shared_ptr<const std::vector<qsizetype>> newestFirst = nullptr)
{
    SearchKeysCache &cache = searchKeysCache();
    dropList(std::exchange(cache.list, list));
    dropShared(std::exchange(cache.keys, std::move(keys)));
    dropShared(std::exchange(cache.newestFirst, std::move(newestFirst)));
}

std::shared_ptr<const ProductSearchKeys> searchKeysOf(const QList<Product> &list)
{
    SearchKeysCache &cache = searchKeysCache();
    if (!cache.keys || cache.list.constData() != list.constData() || cache.list.size() != list.size())
        rememberSearchKeys(list, ProductSearchKeys::of(list));
    return cache.keys;
}

// A dialog's number text read as a decimal number; none when it does not read as a finite one.
std::optional<double> decimal(const QString &text)
{
    const auto value = JsonRules::parseReal(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

const QString unreadablePrices = u"برجاء إدخال السعر والتكلفة أرقاماً صحيحة"_s;

} // namespace

ProductsCubit::ProductsCubit(QObject *parent) : Cubit(parent) {}

ProductsCubit::~ProductsCubit()
{
    dropList(std::move(_searchPin));
    clearSelection();
}

void ProductsCubit::releaseList(QList<Product> &&list)
{
    dropList(std::move(list));
}

std::shared_ptr<const ProductSearchKeys> ProductsCubit::searchKeys(const QList<Product> &list)
{
    return searchKeysOf(list);
}

std::shared_ptr<const ProductSearchKeys> ProductsCubit::knownSearchKeys(const QList<Product> &list)
{
    const SearchKeysCache &cache = searchKeysCache();
    if (!cache.keys || cache.list.constData() != list.constData() || cache.list.size() != list.size())
        return nullptr;
    return cache.keys;
}

std::shared_ptr<const std::vector<qsizetype>> ProductsCubit::knownNewestFirst(const QList<Product> &list)
{
    const SearchKeysCache &cache = searchKeysCache();
    if (!cache.newestFirst || cache.list.constData() != list.constData() || cache.list.size() != list.size())
        return nullptr;
    return cache.newestFirst;
}

ProductsCubit *ProductsCubit::get(const QObject *context)
{
    return lookup<ProductsCubit>(context);
}

QString ProductsCubit::categoryTitleFor(const QString &typed)
{
    return typed.trimmed().toLower();
}

QList<Product> ProductsCubit::selectedRecords() const
{
    QList<Product> records;
    records.reserve(_selected.size());
    for (const Product *p : _selected)
        records.append(*p);
    return records;
}

QList<Product> ProductsCubit::listHolding(const Product &product) const
{
    const auto holds = [&product](const QList<Product> &list) {
        return !list.isEmpty() && &product >= list.constData() && &product < list.constData() + list.size();
    };
    if (holds(catalogue()))
        return catalogue();
    if (holds(_searchPin))
        return _searchPin;
    for (const QList<Product> &pin : _selectionPins)
        if (holds(pin))
            return pin;
    return {};
}

QCoro::Task<> ProductsCubit::fetchProducts()
{
    QPointer<ProductsCubit> self(this);
    const ServiceResult reply = co_await ProductsApi().fetchCatalogue();
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, {}, u"تحقق من الإنترنت"_s);
    if (!outcome.isAccepted()) {
        emitState(ProductsFailure{outcome.text});
        co_return;
    }
    const FetchedCatalogue *fetched = reply.records<FetchedCatalogue>();
    const CatalogueReading *reading = fetched ? &fetched->reading : nullptr;
    if (!reading || !reading->model) {
        if (reading)
            qDebug().noquote() << "catalogue not read:" << reading->error;
        emitState(ProductsFailure{u"تحقق من الإنترنت"_s});
        co_return;
    }
    std::optional<ProductsModel> previous = std::exchange(AppGlobals::productsModel, *reading->model);
    if (previous && previous->products)
        dropList(std::move(*previous->products));
    if (AppGlobals::productsModel->products)
        rememberSearchKeys(*std::as_const(AppGlobals::productsModel)->products, reading->searchKeys,
                           fetched->newestFirst);
    emitState(ProductsInitial{});
}

QCoro::Task<> ProductsCubit::addProduct()
{
    QPointer<ProductsCubit> self(this);
    emitState(ProductsLoading{});
    if (AppGlobals::selectedCategory.isEmpty()) {
        emitState(ProductsFailure{u"برجاء اختيار القسم"_s});
        co_return;
    }
    const auto price = decimal(priceController.text());
    const auto cost = decimal(costController.text());
    if (!price || !cost) {
        emitState(ProductsFailure{unreadablePrices});
        emitState(ProductsLoaded{});
        co_return;
    }
    Product product;
    product.productCode = codeController.text().toUpper();
    product.productName = nameController.text();
    product.productPrice = *price;
    product.productCost = *cost;
    product.productCategory = AppGlobals::selectedCategory;
    product.productQuota = JsonRules::parseWhole(quotaController.text().trimmed()).value_or(0);

    const ServiceResult reply = co_await orNone(ProductsApi().addProduct(product));
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, addRule, u"حدث خطأ"_s);
    if (!outcome.isAccepted()) {
        emitState(ProductsFailure{outcome.text});
    } else {
        emitState(ProductsSuccess{outcome.text, true});
        clear();
        fetchProducts();
    }
    emitState(ProductsLoaded{});
}

QCoro::Task<> ProductsCubit::updateProduct(ProductChange change)
{
    QPointer<ProductsCubit> self(this);
    emitState(ProductsLoading{});
    const auto price = decimal(change.price);
    const auto cost = decimal(change.cost);
    if (!price || !cost) {
        emitState(ProductsFailure{unreadablePrices});
        emitState(ProductsLoaded{});
        co_return;
    }
    Product product;
    product.productId = change.id;
    product.productName = change.name;
    product.productCode = change.code;
    product.productCategory = change.category;
    product.productPrice = *price;
    product.productCost = *cost;

    const ServiceResult reply = co_await orNone(ProductsApi().updateProduct(product));
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, changeRule, u"خطأ"_s);
    if (outcome.isAccepted()) {
        fetchProducts();
        emitState(ProductsSuccess{outcome.text, true});
    } else if (outcome.kind != ReplyOutcome::undecided) {
        emitState(ProductsFailure{outcome.text});
    }
    emitState(ProductsLoaded{});
}

QCoro::Task<> ProductsCubit::deleteProduct(std::optional<qint64> productId)
{
    QPointer<ProductsCubit> self(this);
    emitState(ProductsLoading{});
    QList<qint64> ids;
    if (!_selected.isEmpty()) {
        for (const Product *p : std::as_const(_selected))
            if (p->productId)
                ids.append(*p->productId);
    } else if (productId) {
        ids.append(*productId);
    }

    const QSet<qint64> named(ids.cbegin(), ids.cend());
    for (const Product &p : catalogue()) {
        if (p.productSales.value_or(0) >= 1 && p.productId && named.contains(*p.productId)) {
            emitState(ProductsFailure{u"لا يمكن مسح "_s
                                      + (ids.size() < 2 ? u"منتج مباع"_s : u"بعض المنتجات مباعة"_s)});
            emitState(ProductsLoaded{});
            co_return;
        }
    }

    const ServiceResult reply = co_await orNone(ProductsApi().deleteProduct(ids));
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, changeRule, u"خطأ"_s);
    if (outcome.isAccepted()) {
        fetchProducts();
        clear();
        emitState(ProductsSuccess{outcome.text, true});
    } else if (outcome.kind != ReplyOutcome::undecided) {
        emitState(ProductsFailure{outcome.text});
    }
    emitState(ProductsLoaded{});
}

QCoro::Task<> ProductsCubit::addProductBulk(QList<Product> products)
{
    QPointer<ProductsCubit> self(this);
    emitState(ProductsLoading{});
    const ServiceResult reply = co_await orNone(ProductsApi().addProductBulk(products));
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, addRule, u"حدث خطأ"_s);
    if (!outcome.isAccepted()) {
        emitState(ProductsFailure{outcome.text});
    } else {
        emitState(ProductsSuccess{outcome.text, true});
        clear();
        fetchProducts();
    }
    emitState(ProductsLoaded{});
}

QCoro::Task<> ProductsCubit::addProductCategory()
{
    QPointer<ProductsCubit> self(this);
    emitState(ProductsLoading{});
    const QString title = categoryTitleFor(newCategoryController.text());
    const ServiceResult reply = co_await orNone(ProductsApi().addCategory(title));
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, changeRule, u"حاول مجددًا"_s);
    if (outcome.isAccepted()) {
        emitState(ProductsSuccess{outcome.text, false});
        newCategoryController.clear();
        try {
            co_await fetchProducts();
        } catch (const std::exception &) {
            // The fetch reports nothing for a token it cannot read; the operation still ends.
        }
        if (!self)
            co_return;
    } else if (outcome.kind != ReplyOutcome::undecided) {
        emitState(ProductsFailure{outcome.text});
    }
    emitState(ProductsLoaded{});
}

void ProductsCubit::pinForSelection(const Product &product)
{
    const auto holds = [&product](const QList<Product> &list) {
        return !list.isEmpty() && &product >= list.constData() && &product < list.constData() + list.size();
    };
    for (const QList<Product> &pin : std::as_const(_selectionPins))
        if (holds(pin))
            return;
    if (holds(catalogue()))
        _selectionPins.append(catalogue());
    else if (holds(_searchPin))
        _selectionPins.append(_searchPin);
}

void ProductsCubit::onCheck(const Product &product)
{
    if (_selectedSet.remove(&product)) {
        _selected.removeOne(&product);
    } else {
        pinForSelection(product);
        _selected.append(&product);
        _selectedSet.insert(&product);
    }
    emitState(ProductsInitial{});
}

void ProductsCubit::onCheckAll()
{
    if (!_selected.isEmpty()) {
        clearSelection();
    } else {
        const QList<Product> &all = catalogue();
        _selected.reserve(all.size());
        _selectedSet.reserve(all.size());
        for (const Product &p : all) {
            _selected.append(&p);
            _selectedSet.insert(&p);
        }
        if (!all.isEmpty())
            _selectionPins.append(all);
    }
    emitState(ProductsInitial{});
}

void ProductsCubit::getMatch()
{
    _searchResults.clear();
    const QString text = searchController.text().trimmed();
    if (text.isEmpty()) {
        dropList(std::move(_searchPin));
        _searchPin = {};
        emitState(ProductsInitial{});
        return;
    }
    const QString needle = text.toLower();
    const QList<Product> &all = catalogue();
    const std::shared_ptr<const ProductSearchKeys> keys = searchKeysOf(all);
    std::vector<qsizetype> found;
    keys->matches(all, needle, ProductSearchKeys::Fields::NameOrCategory, found);
    _searchResults.reserve(qsizetype(found.size()));
    for (const qsizetype i : found)
        _searchResults.append(&all.at(i));
    dropList(std::exchange(_searchPin, all));
    emitState(ProductsInitial{});
}

void ProductsCubit::clearSelection()
{
    _selected.clear();
    _selectedSet.clear();
    for (QList<Product> &pin : _selectionPins)
        dropList(std::move(pin));
    _selectionPins.clear();
}

void ProductsCubit::clear()
{
    nameController.clear();
    codeController.clear();
    priceController.clear();
    costController.clear();
    quotaController.clear();
    AppGlobals::selectedCategory.clear();
    clearSelection();
}
