/*
 * Loads the product catalogue, sends additions, changes, deletions and new categories, and works
 * out the rows to show, the totals, the search results and the checked products. The catalogue is
 * a shared ProductList handle: rows are positions in it and checked products are pointers into it,
 * so the handle must be held as long as either is used. An accepted change starts a new fetch,
 * which stores another list. The cached order and totals remember the list they were made from and
 * are redone when it differs. Search results and checked products may still belong to an earlier
 * list, which their own handles keep alive.
 */
#include "blocs/products_bloc/products_cubit.h"

#include "blocs/provider.h"
#include "blocs/reply_outcome.h"
#include "models/json_rules.h"
#include "services/apis/products_api.h"
#include "services/products_order.h"
#include "src/app_globals.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// An add shows a failure's text as it came; an update, a deletion and a category count only
// "success" true as a success and report nothing for a "success" that is not a boolean.
constexpr ReplyRule addRule {.shows = ReplyRule::failureText};
constexpr ReplyRule changeRule {.success = ReplyRule::booleanDecides};

// A dialog's number text read as a decimal number; none when it does not read as a finite one.
std::optional<double> decimal(const QString &text)
{
    // Infinity and NaN are refused as well, so neither can be sent as a price or cost.
    const auto value = JsonRules::parseReal(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// Asks for the price and cost as valid numbers; addProduct and updateProduct show it and end
// before anything is sent.
const QString unreadablePrices = u"برجاء إدخال السعر والتكلفة أرقاماً صحيحة"_s;

// Sorts items (records, or positions in a list, each read through of) by keys taken once per
// product (a large catalogue is sorted whenever it is replaced); equal keys keep the order they had.
template<class Item, class K> void sortByKeys(QList<Item> &items, std::vector<K> keys, bool descending)
{
    // order[i] is the old position of the item that belongs at i: keys 30, 10, 20 ascending give
    // 1, 2, 0. There must be one key per item, in the items' order.
    std::vector<qsizetype> order;
    if constexpr (std::is_same_v<K, qint64> || std::is_same_v<K, double>) {
        order = ProductsOrder::stable(keys, descending);
    } else {
        // Other key types, such as the date texts, are paired with their positions and sorted
        // here.
        order.resize(keys.size());
        std::vector<std::pair<K, qsizetype>> keyed;
        keyed.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            keyed.emplace_back(std::move(keys[i]), qsizetype(i));
        // Equal keys fall back to their positions, which makes std::sort keep their order.
        // Descending turns only the keys round, not the positions: keys 5, 7, 5 give the order 1,
        // 0, 2.
        const auto before = [descending](const std::pair<K, qsizetype> &a, const std::pair<K, qsizetype> &b) {
            const bool less = descending ? b.first < a.first : a.first < b.first;
            const bool more = descending ? a.first < b.first : b.first < a.first;
            return less || (!more && a.second < b.second);
        };
        // One linear pass spares the sort when the keys are already in order.
        if (!std::is_sorted(keyed.begin(), keyed.end(), before))
            std::sort(keyed.begin(), keyed.end(), before);
        for (std::size_t i = 0; i < keyed.size(); ++i)
            order[i] = keyed[i].second;
    }
    // Items are overwritten from the front, so the old order must be read from a copy; reading
    // items itself would pick up entries already replaced.
    const QList<Item> was = items;
    for (std::size_t i = 0; i < order.size(); ++i)
        items[qsizetype(i)] = was.at(order[i]);
}

// Only the type of key(of(items.front())) is used and the call is never made, so an empty list is
// fine.
template<class Item, class Of, class Key> void sortBy(QList<Item> &items, Of of, bool descending, Key key)
{
    using K = decltype(key(of(items.front())));
    std::vector<K> keys;
    keys.reserve(std::size_t(items.size()));
    for (const Item &item : std::as_const(items))
        keys.push_back(key(of(item)));
    sortByKeys(items, std::move(keys), descending);
}

// Returns a reference because sortByDate keeps QStringView keys into the text during the sort; a
// returned copy would be gone before the keys are compared.
const QString &dateOf(const Product &p)
{
    static const QString none;
    return p.productDateCreated ? *p.productDateCreated : none;
}

template<class Item, class Of> void sortByDate(QList<Item> &items, Of of, bool descending)
{
    // Every date in the backend's form, or "null" (after every date, as its first letter is):
    // numbers compare as the texts do. Otherwise the texts themselves.
    std::vector<qint64> keys;
    keys.reserve(std::size_t(items.size()));
    for (const Item &item : std::as_const(items)) {
        // One date without a number form sends the whole list to the text sort, since numbers and
        // texts cannot be compared in one sort. The numbers gathered so far are dropped.
        if (const auto packed = ProductSearchKeys::dateKey(of(item).productDateCreated)) {
            keys.push_back(*packed);
        } else {
            sortBy(items, of, descending, [](const Product &p) { return QStringView(dateOf(p)); });
            return;
        }
    }
    sortByKeys(items, std::move(keys), descending);
}

// A missing number counts as 0, so such products lead "least_stock" and end "most_stock". "newest"
// and unknown keys reach the last branch and sort by date, newest first.
template<class Item, class Of> void sortItems(QList<Item> &items, const QString &key, Of of)
{
    // The keys the menu sorts by both ways.
    const auto sold = [](const Product &p) {
        return p.productSales.value_or(0);
    };
    const auto stock = [](const Product &p) {
        return p.productQuota.value_or(0);
    };
    const auto price = [](const Product &p) {
        return p.productPrice.value_or(0);
    };
    if (key == u"oldest"_s)
        sortByDate(items, of, false);
    else if (key == u"most_sold"_s)
        sortBy(items, of, true, sold);
    else if (key == u"least_sold"_s)
        sortBy(items, of, false, sold);
    else if (key == u"most_stock"_s)
        sortBy(items, of, true, stock);
    else if (key == u"least_stock"_s)
        sortBy(items, of, false, stock);
    else if (key == u"high_price"_s)
        sortBy(items, of, true, price);
    else if (key == u"low_price"_s)
        sortBy(items, of, false, price);
    else if (key == u"most_profit"_s)
        sortBy(items, of, true, [](const Product &p) { return p.productProfit.value_or(0); });
    else
        sortByDate(items, of, true);
}

// Whether the key sorts by creation date, and which way.
bool byDate(const QString &sortKey, bool &descending)
{
    // Must agree with the branches of sortItems, where an unknown key also means newest first. The
    // direction counts only when the result is true: "low_price" sets descending but returns
    // false.
    descending = sortKey != u"oldest"_s;
    return sortKey == u"oldest"_s || !ProductsCubit::sortKeys().contains(sortKey) || sortKey == u"newest"_s;
}

} // namespace

ProductsCubit::ProductsCubit(QObject *parent)
    : Cubit(parent)
    , _sortBy(u"newest"_s)
    , _category(allCategories())
{ }

ProductsCubit::~ProductsCubit() = default;

QStringList ProductsCubit::sortKeys()
{
    // setSortKey accepts only these. A key added here needs its own branch in sortItems, or it
    // will sort newest first.
    static const QStringList keys {u"newest"_s,     u"oldest"_s,     u"most_sold"_s,
                                   u"least_sold"_s, u"most_stock"_s, u"least_stock"_s,
                                   u"high_price"_s, u"low_price"_s,  u"most_profit"_s};
    return keys;
}

void ProductsCubit::sortProducts(QList<const Product *> &products, const QString &key)
{
    // Only the pointers change places; none may be null, as each is dereferenced for its key.
    sortItems(products, key, [](const Product *p) -> const Product & { return *p; });
}

QString ProductsCubit::allCategories()
{
    return u"الكل"_s;
}

ProductsCubit *ProductsCubit::get(const QObject *context)
{
    return lookup<ProductsCubit>(context);
}

QString ProductsCubit::categoryTitleFor(const QString &typed)
{
    // " Shoes " becomes "shoes".
    return typed.trimmed().toLower();
}

QList<Product> ProductsCubit::selectedRecords() const
{
    // Copies the records, so the result stays valid after the selection is cleared or the
    // catalogue replaced.
    QList<Product> records;
    records.reserve(_selected.size());
    for (const Product *p : _selected)
        records.append(*p);
    return records;
}

ProductRecord ProductsCubit::recordOf(const Product &product) const
{
    // Looks for the product's address, not its id, so a copy of a product is not found. The older
    // lists are tried too, because a product on screen or checked may come from a catalogue that a
    // fetch has since replaced.
    for (const ProductList &list : {AppGlobals::products(), _searchResults.list(), _sortedOf})
        if (const ProductRecord record = ProductRecord::in(list, &product))
            return record;
    for (const ProductList &list : _selectionLists)
        if (const ProductRecord record = ProductRecord::in(list, &product))
            return record;
    return {};
}

void ProductsCubit::setSortKey(const QString &key)
{
    // An unknown key is ignored and the current order stays.
    if (sortKeys().contains(key))
        _sortBy = key;
}

void ProductsCubit::setCategory(const QString &title)
{
    _category = title;
}

const QList<qsizetype> &ProductsCubit::sortedCatalogue(const ProductList &all)
{
    // Reused while both the sort key and the list are the same. The returned reference is to the
    // cached order, which a later call may rewrite.
    if (_sortedKey == _sortBy && _sortedOf == all)
        return _sorted;
    _sortedOf = all;
    _sortedKey = _sortBy;
    bool descending = true;
    const bool dates = byDate(_sortBy, descending);
    // A catalogue comes with its newest-first order and its dates as numbers, made with its search
    // keys (off this thread for a fetched one).
    const ProductSearchKeys &keys = all.keys();
    // The sizes differ when no such order was made for the list; the order is then worked out
    // below.
    if (dates && descending && keys.newestFirst.size() == all.size()) {
        _sorted = keys.newestFirst;
        return _sorted;
    }
    // Made anew: the last order may be shared with the rows shown or the keys, and is not copied.
    _sorted.clear();
    _sorted.reserve(all.size());
    // Starts from positions 0, 1, 2 and so on, so products with equal keys keep the catalogue's
    // order.
    for (qsizetype i = 0; i < all.size(); ++i)
        _sorted.append(i);
    const QList<Product> &records = all.records();
    if (dates && qsizetype(keys.dateKeys.size()) == all.size())
        sortByKeys(_sorted, keys.dateKeys, descending);
    else
        sortItems(_sorted, _sortBy, [&records](qsizetype i) -> const Product & { return records.at(i); });
    return _sorted;
}

ProductRows ProductsCubit::visibleRows()
{
    // This handle keeps the records alive while the references into them are used below.
    const ProductList all = AppGlobals::products();
    const QList<Product> &records = all.records();
    const bool filtered = _category != allCategories();
    const auto keep = [&](const Product &p) {
        // A product without a category is shown only when no category is chosen.
        return !filtered || (p.productCategory && *p.productCategory == _category);
    };
    QList<qsizetype> rows;
    if (searchController.text().isEmpty()) {
        const QList<qsizetype> &sorted = sortedCatalogue(all);
        if (!filtered)
            return ProductRows(all, sorted);
        for (const qsizetype i : sorted)
            if (keep(records.at(i)))
                rows.append(i);
        return ProductRows(all, std::move(rows));
    }
    // A search that found nothing comes here as well: no position is marked, so no row is kept.
    if (_searchResults.isEmpty() || _searchResults.list() == all) {
        // The sorted catalogue, keeping what the search found: no sort per keystroke.
        std::vector<char> found(std::size_t(all.size()), 0);
        // Marks the positions found, then walks the sorted order: found 0 and 2 with the sorted
        // order 2, 0, 1 give the rows 2, 0.
        for (const qsizetype i : _searchResults.positions())
            found[std::size_t(i)] = 1;
        for (const qsizetype i : sortedCatalogue(all))
            if (found[std::size_t(i)] && keep(records.at(i)))
                rows.append(i);
        return ProductRows(all, std::move(rows));
    }
    // Results from an earlier catalogue, which their handle keeps alive.
    const ProductList &earlier = _searchResults.list();
    QList<const Product *> picked;
    for (const Product *p : _searchResults)
        if (keep(*p))
            picked.append(p);
    sortProducts(picked, _sortBy);
    // Turns the sorted pointers back into positions in the list they came from, which is the list
    // these rows must be paired with.
    for (const Product *p : std::as_const(picked))
        rows.append(earlier.indexOf(p));
    return ProductRows(earlier, std::move(rows));
}

const ProductsCubit::Sums &ProductsCubit::sums()
{
    const ProductList all = AppGlobals::products();
    // A null list is never taken as already summed, although a null _sumsOf would equal it.
    if (_sumsOf == all && !all.isNull())
        return _sums;
    _sumsOf = all;
    _sums = {};
    _sums.products = all.size();
    for (const Product &p : all.records()) {
        _sums.revenue += p.productRevenue.value_or(0);
        _sums.profit += p.productProfit.value_or(0);
        const qint64 quota = p.productQuota.value_or(0);
        _sums.stock += quota;
        _sums.sold += p.productSales.value_or(0);
        // A missing quota counts as 0 and so as low: quotas of 9, 10 and none give 2.
        if (quota < 10)
            ++_sums.low;
    }
    return _sums;
}

QCoro::Task<> ProductsCubit::fetchProducts()
{
    QPointer<ProductsCubit> self(this);
    const ServiceResult reply = co_await ProductsApi().fetchCatalogue();
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, {}, u"تحقق من الإنترنت"_s);
    if (!outcome.isAccepted()) {
        emitState(ProductsFailure {outcome.text});
        co_return;
    }
    const CatalogueReading *reading = reply.records<CatalogueReading>();
    // The reply can be accepted and its catalogue still unreadable. The user sees the general
    // text, the log gets the reading's own error, and the stored catalogue stays.
    if (!reading || !reading->model) {
        if (reading)
            qDebug().noquote() << "catalogue not read:" << reading->error;
        emitState(ProductsFailure {u"تحقق من الإنترنت"_s});
        co_return;
    }
    // Storing another list is what outdates the cached order and totals; they are redone when next
    // asked for. Checked products are not moved over to the new list.
    AppGlobals::store(*reading);
    emitState(ProductsInitial {});
}

QCoro::Task<> ProductsCubit::addProduct()
{
    QPointer<ProductsCubit> self(this);
    emitState(ProductsLoading {});
    if (AppGlobals::selectedCategory.isEmpty()) {
        emitState(ProductsFailure {u"برجاء اختيار القسم"_s});
        co_return;
    }
    const auto price = decimal(priceController.text());
    const auto cost = decimal(costController.text());
    // Checked before sending, with ProductsLoaded emitted here because the outcome method that
    // normally emits it is not reached.
    if (!price || !cost) {
        emitState(ProductsFailure {unreadablePrices});
        emitState(ProductsLoaded {});
        co_return;
    }
    Product product;
    // "ab12" is sent as "AB12"; updateProduct sends the code as it was given.
    product.productCode = codeController.text().toUpper();
    product.productName = nameController.text();
    product.productPrice = *price;
    product.productCost = *cost;
    product.productCategory = AppGlobals::selectedCategory;
    // An empty or unreadable quantity becomes 0, whereas an unreadable price stops the addition.
    product.productQuota = JsonRules::parseWhole(quotaController.text().trimmed()).value_or(0);

    const ServiceResult reply = co_await orNone(ProductsApi().addProduct(product));
    if (!self)
        co_return;
    showAddOutcome(reply);
}

QCoro::Task<> ProductsCubit::updateProduct(ProductChange change)
{
    QPointer<ProductsCubit> self(this);
    emitState(ProductsLoading {});
    const auto price = decimal(change.price);
    const auto cost = decimal(change.cost);
    if (!price || !cost) {
        emitState(ProductsFailure {unreadablePrices});
        emitState(ProductsLoaded {});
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
    showChangeOutcome(reply, false);
}

QCoro::Task<> ProductsCubit::deleteProduct(std::optional<qint64> productId)
{
    QPointer<ProductsCubit> self(this);
    emitState(ProductsLoading {});
    QList<qint64> ids;
    // Checked products take precedence: productId is used only when nothing is checked. A checked
    // product without an id is left out.
    if (!_selected.isEmpty()) {
        for (const Product *p : std::as_const(_selected))
            if (p->productId)
                ids.append(*p->productId);
    } else if (productId) {
        ids.append(*productId);
    }

    const QSet<qint64> named(ids.cbegin(), ids.cend());
    const ProductList all = AppGlobals::products();
    for (const Product &p : all.records()) {
        // One sold product stops the whole deletion. Sales are read from the current catalogue by
        // id, as the checked records may come from an earlier one with older figures.
        if (p.productSales.value_or(0) >= 1 && p.productId && named.contains(*p.productId)) {
            emitState(ProductsFailure {u"لا يمكن مسح "_s
                                       + (ids.size() < 2 ? u"منتج مباع"_s : u"بعض المنتجات مباعة"_s)});
            emitState(ProductsLoaded {});
            co_return;
        }
    }

    const ServiceResult reply = co_await orNone(ProductsApi().deleteProduct(ids));
    if (!self)
        co_return;
    showChangeOutcome(reply, true);
}

QCoro::Task<> ProductsCubit::addProductBulk(QList<Product> products)
{
    QPointer<ProductsCubit> self(this);
    emitState(ProductsLoading {});
    // The products go out without the price checks of addProduct, but share its outcome: an
    // accepted reply also empties the dialog's fields and the selection.
    const ServiceResult reply = co_await orNone(ProductsApi().addProductBulk(products));
    if (!self)
        co_return;
    showAddOutcome(reply);
}

void ProductsCubit::showAddOutcome(const ServiceResult &reply)
{
    const ReplyOutcome outcome = ReplyOutcome::of(reply, addRule, u"حدث خطأ"_s);
    if (!outcome.isAccepted()) {
        emitState(ProductsFailure {outcome.text});
    } else {
        emitState(ProductsSuccess {outcome.text, true});
        // Only an accepted addition empties the form; after a refusal the typed values are still
        // there to correct.
        clear();
        fetchProducts();
    }
    emitState(ProductsLoaded {});
}

// An undecided reply shows neither success nor failure, but ProductsLoaded still follows so that
// the operation ends. The new fetch is not awaited, so ProductsLoaded need not wait for the new
// catalogue.
void ProductsCubit::showChangeOutcome(const ServiceResult &reply, bool clearAfter)
{
    const ReplyOutcome outcome = ReplyOutcome::of(reply, changeRule, u"خطأ"_s);
    if (outcome.isAccepted()) {
        fetchProducts();
        // Set for a deletion, whose checked products would otherwise stay selected after they are
        // gone.
        if (clearAfter)
            clear();
        emitState(ProductsSuccess {outcome.text, true});
    } else if (outcome.kind != ReplyOutcome::undecided) {
        emitState(ProductsFailure {outcome.text});
    }
    emitState(ProductsLoaded {});
}

QCoro::Task<> ProductsCubit::addProductCategory()
{
    QPointer<ProductsCubit> self(this);
    emitState(ProductsLoading {});
    const QString title = categoryTitleFor(newCategoryController.text());
    const ServiceResult reply = co_await orNone(ProductsApi().addCategory(title));
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, changeRule, u"حاول مجددًا"_s);
    if (outcome.isAccepted()) {
        emitState(ProductsSuccess {outcome.text, false});
        newCategoryController.clear();
        try {
            // Awaited here, unlike after the other changes, so ProductsLoaded comes only once the
            // fetch has ended.
            co_await fetchProducts();
        } catch (const std::exception &) {
            // The fetch reports nothing for a token it cannot read; the operation still ends.
        }
        // Needed again, because the cubit may have been destroyed during this second wait.
        if (!self)
            co_return;
    } else if (outcome.kind != ReplyOutcome::undecided) {
        emitState(ProductsFailure {outcome.text});
    }
    emitState(ProductsLoaded {});
}

void ProductsCubit::onCheck(const Product &product)
{
    // remove() tells whether the product was checked, so one call both tests and unchecks. The set
    // answers lookups and the list keeps the order of checking; the two must change together.
    if (_selectedSet.remove(&product)) {
        _selected.removeOne(&product);
    } else {
        // The list it is in stays while it is checked.
        if (std::none_of(_selectionLists.cbegin(), _selectionLists.cend(),
                         [&](const ProductList &list) { return list.indexOf(&product) >= 0; }))
            if (const ProductRecord record = recordOf(product))
                _selectionLists.append(record.list);
        // Only the address is kept, so product must be a record inside one of the lists recordOf
        // searches, not a temporary copy.
        _selected.append(&product);
        _selectedSet.insert(&product);
    }
    emitState(ProductsInitial {});
}

void ProductsCubit::onCheckAll()
{
    // With even one product checked, this unchecks them all. Otherwise it checks the whole
    // catalogue, including products that the category or search hides.
    if (!_selected.isEmpty()) {
        clearSelection();
    } else {
        const ProductList all = AppGlobals::products();
        _selected.reserve(all.size());
        _selectedSet.reserve(all.size());
        for (const Product &p : all.records()) {
            _selected.append(&p);
            _selectedSet.insert(&p);
        }
        if (all.size() > 0)
            _selectionLists.append(all);
    }
    emitState(ProductsInitial {});
}

void ProductsCubit::getMatch()
{
    _searchResults = {};
    const QString text = searchController.text().trimmed();
    if (text.isEmpty()) {
        emitState(ProductsInitial {});
        return;
    }
    const QString needle = text.toLower();
    const ProductList all = AppGlobals::products();
    std::vector<qsizetype> found;
    // Gives positions in the catalogue, matched on name or category. Sorting and the chosen
    // category are left to visibleRows, so changing either needs no new search.
    all.keys().matches(all.records(), needle, ProductSearchKeys::Fields::NameOrCategory, found);
    _searchResults = ProductRows(all, QList<qsizetype>(found.cbegin(), found.cend()));
    emitState(ProductsInitial {});
}

void ProductsCubit::clearSelection()
{
    // The pointers go before the lists that keep their records alive, so none is left pointing at
    // freed records.
    _selected.clear();
    _selectedSet.clear();
    _selectionLists.clear();
}

void ProductsCubit::clear()
{
    nameController.clear();
    codeController.clear();
    priceController.clear();
    costController.clear();
    quotaController.clear();
    // addProduct refuses an empty category, so one must be chosen again for the next product. The
    // search text and the new category field are not touched.
    AppGlobals::selectedCategory.clear();
    clearSelection();
}
