#include "models/products_model.h"

#include "models/json_rules.h"

#include <QHash>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace JsonRules;

namespace {

// Date and time shown on two lines.
QString twoLineDate(const Json &json, std::string_view key)
{
    QString text = textForm(json, key);
    const qsizetype space = text.indexOf(u' ');
    if (space >= 0)
        text.replace(space, 1, u"\n"_s);
    return text;
}

Json numberOrNullText(const std::optional<double> &value)
{
    return JsonRules::toJson(value ? numberText(*value) : u"null"_s);
}

} // namespace

ProductHistroyModel ProductHistroyModel::fromJson(const Json &json)
{
    requireObject(json, "a history line");
    ProductHistroyModel line;
    line.transactionType = textForm(json, "transaction_type");
    line.transactionDateCreated = optionalText(json, "transaction_dateCreated");
    optionalText(json, "transaction_dateModified"); // checked, not kept
    line.itemQuantity = textForm(json, "item_quantity");
    line.itemTotalPrice = textForm(json, "item_totalPrice");
    return line;
}

QString ProductHistroyModel::typeAR() const
{
    if (transactionType == u"sale"_s)
        return u"مبيعات"_s;
    if (transactionType == u"inventory_return"_s)
        return u"مرتجع مشتريات"_s;
    if (transactionType == u"sale_return"_s)
        return u"مرتجع مبيعات"_s;
    if (transactionType == u"inventory"_s)
        return u"مشتريات"_s;
    if (transactionType == u"expense"_s)
        return u"مصروفات"_s;
    if (transactionType == u"cashout"_s)
        return u"سحب"_s;
    return u"إيداع"_s;
}

CategoryModel CategoryModel::fromJson(const Json &json)
{
    requireObject(json, "a category");
    CategoryModel category;
    category.categoryTitle = optionalText(json, "category_title");
    category.categoryType = optionalText(json, "category_type");
    return category;
}

Product Product::fromJson(const Json &json)
{
    requireObject(json, "a product");
    Product p;
    p.productId = optionalInt(json, "product_id");
    p.productName = optionalText(json, "product_name");
    p.productCode = optionalText(json, "product_code");
    p.productCost = requiredReal(json, "product_cost");
    p.productPrice = requiredReal(json, "product_price");
    p.productQuota = optionalInt(json, "product_quota");
    p.productSales = optionalInt(json, "product_sales");
    p.productCategory = optionalText(json, "product_category");
    p.productRevenue = requiredReal(json, "product_revenue");
    p.productProfit = requiredReal(json, "product_profit");
    p.productDateCreated = twoLineDate(json, "product_dateCreated");
    p.productDateModified = twoLineDate(json, "product_dateModified");
    p.history = optionalList<ProductHistroyModel>(json, "history");
    return p;
}

Json Product::addJson() const
{
    Json json = Json::object();
    json["product_name"] = textOrNull(productName);
    json["product_code"] = textOrNull(productCode);
    json["product_cost"] = numberOrNullText(productCost);
    json["product_price"] = numberOrNullText(productPrice);
    json["product_category"] = textOrNull(productCategory);
    json["product_quota"] = JsonRules::toJson(productQuota ? QString::number(*productQuota) : u"null"_s);
    return json;
}

Json Product::updateJson() const
{
    Json json = Json::object();
    json["product_id"] = JsonRules::toJson(productId ? QString::number(*productId) : u"null"_s);
    json["product_name"] = textOrNull(productName);
    json["product_cost"] = numberOrNullText(productCost);
    json["product_price"] = numberOrNullText(productPrice);
    json["product_category"] = textOrNull(productCategory);
    json["product_code"] = JsonRules::toJson(productCode.value_or(u"null"_s));
    return json;
}

ProductsModel ProductsModel::fromJson(const Json &json)
{
    requireObject(json, "the catalogue reply");
    optionalBool(json, "success");
    optionalText(json, "message");
    ProductsModel model;
    model.products = optionalList<Product>(json, "products");
    model.categories = optionalList<CategoryModel>(json, "categories").value_or(QList<CategoryModel>());
    return model;
}

// The reply read with simdjson: the same records as fromJson over nlohmann's tree (several times
// slower on a catalogue of tens of megabytes). It only reads what it can read exactly as the
// rules above do; anything else hands the reply back to the full decoding.
namespace {

namespace fast {

using Element = simdjson::dom::element;
using Type = simdjson::dom::element_type;

// The full decoding decides this reply.
struct Unsupported
{
};

[[noreturn]] void unsupported()
{
    throw Unsupported {};
}

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The values of the keys a record reads, found in one pass over the object's members.
template<std::size_t N>
struct Fields
{
    std::array<Element, N> values {};
    std::array<bool, N> present {};

    const Element *operator[](std::size_t i) const { return present[i] ? &values[i] : nullptr; }
};

template<std::size_t N>
Fields<N> fields(const Element &value, const std::array<std::string_view, N> &keys)
{
    if (value.type() != Type::OBJECT)
        unsupported();
    Fields<N> out;
    std::size_t next = 0; // replies list the keys in one order: try the one after the last first
    // A named object: the result wrapper of get_object() ends with its full expression.
    const simdjson::dom::object object = value.get_object().value_unsafe();
    for (const simdjson::dom::key_value_pair member : object) {
        std::size_t slot = N;
        if (member.key == keys[next]) {
            slot = next;
        } else {
            for (std::size_t i = 0; i < N; ++i)
                if (member.key == keys[i]) {
                    slot = i;
                    break;
                }
        }
        if (slot == N)
            continue;
        if (out.present[slot])
            unsupported(); // the full decoding keeps the last of two equal keys
        out.present[slot] = true;
        out.values[slot] = member.value;
        next = slot + 1 == N ? 0 : slot + 1;
    }
    return out;
}

bool isNull(const Element *v)
{
    return !v || v->type() == Type::NULL_VALUE;
}

QString textForm(const Element *v)
{
    if (!v)
        return u"null"_s;
    switch (v->type()) {
    case Type::STRING:
        return text(v->get_string().value_unsafe());
    case Type::INT64:
        return QString::number(v->get_int64().value_unsafe());
    case Type::UINT64:
        return QString::number(v->get_uint64().value_unsafe());
    case Type::DOUBLE:
        return numberText(v->get_double().value_unsafe());
    case Type::BOOL:
        return v->get_bool().value_unsafe() ? u"true"_s : u"false"_s;
    case Type::NULL_VALUE:
        return u"null"_s;
    default:
        unsupported(); // the text form of a list or an object is its printed form
    }
}

double requiredReal(const Element *v)
{
    if (!v)
        unsupported();
    switch (v->type()) {
    case Type::INT64:
        return double(v->get_int64().value_unsafe());
    case Type::UINT64:
        return double(v->get_uint64().value_unsafe());
    case Type::DOUBLE:
        return v->get_double().value_unsafe();
    case Type::STRING:
        if (const auto real = parseReal(text(v->get_string().value_unsafe())))
            return *real;
        unsupported();
    default:
        unsupported();
    }
}

std::optional<qint64> optionalInt(const Element *v)
{
    if (isNull(v))
        return std::nullopt;
    if (v->type() != Type::INT64)
        unsupported();
    return v->get_int64().value_unsafe();
}

std::optional<QString> optionalText(const Element *v)
{
    if (isNull(v))
        return std::nullopt;
    if (v->type() != Type::STRING)
        unsupported();
    return text(v->get_string().value_unsafe());
}

// Texts that repeat across a catalogue (category titles, history types) share one QString.
class Interned
{
public:
    QString operator()(std::string_view utf8)
    {
        auto it = m_texts.find(utf8);
        if (it == m_texts.end())
            it = m_texts.emplace(utf8, text(utf8)).first;
        return it->second;
    }
    std::optional<QString> optional(const Element *v)
    {
        if (isNull(v))
            return std::nullopt;
        if (v->type() != Type::STRING)
            unsupported();
        return (*this)(v->get_string().value_unsafe());
    }

private:
    std::unordered_map<std::string_view, QString> m_texts;
};

QString twoLineDate(const Element *v)
{
    QString date = textForm(v);
    const qsizetype space = date.indexOf(u' ');
    if (space >= 0)
        date[space] = u'\n';
    return date;
}

template<class Record, class Read>
std::optional<QList<Record>> list(const Element *v, Read read)
{
    if (isNull(v))
        return std::nullopt;
    if (v->type() != Type::ARRAY)
        unsupported();
    const simdjson::dom::array array = v->get_array().value_unsafe();
    QList<Record> records;
    records.reserve(qsizetype(array.size()));
    for (const Element element : array)
        records.append(read(element));
    return records;
}

constexpr std::array<std::string_view, 5> historyKeys {"transaction_type", "transaction_dateCreated",
                                                       "transaction_dateModified", "item_quantity",
                                                       "item_totalPrice"};

ProductHistroyModel historyLine(const Element &json, Interned &interned)
{
    const auto f = fields(json, historyKeys);
    ProductHistroyModel line;
    const Element *type = f[0];
    line.transactionType = type && type->type() == Type::STRING ? interned(type->get_string().value_unsafe())
                                                                : textForm(type);
    line.transactionDateCreated = optionalText(f[1]);
    optionalText(f[2]);
    line.itemQuantity = textForm(f[3]);
    line.itemTotalPrice = textForm(f[4]);
    return line;
}

constexpr std::array<std::string_view, 13> productKeys {
    "product_id",      "product_name",    "product_code",    "product_category", "product_price",
    "product_cost",    "product_quota",   "product_sales",   "product_revenue",  "product_profit",
    "product_dateCreated", "product_dateModified", "history"};

Product product(const Element &json, Interned &interned)
{
    const auto f = fields(json, productKeys);
    Product p;
    p.productId = optionalInt(f[0]);
    p.productName = optionalText(f[1]);
    p.productCode = optionalText(f[2]);
    p.productCategory = interned.optional(f[3]);
    p.productPrice = requiredReal(f[4]);
    p.productCost = requiredReal(f[5]);
    p.productQuota = optionalInt(f[6]);
    p.productSales = optionalInt(f[7]);
    p.productRevenue = requiredReal(f[8]);
    p.productProfit = requiredReal(f[9]);
    p.productDateCreated = twoLineDate(f[10]);
    // Most products were never changed: both dates are one text.
    if (f[10] && f[11] && f[10]->type() == Type::STRING && f[11]->type() == Type::STRING
        && f[10]->get_string().value_unsafe() == f[11]->get_string().value_unsafe())
        p.productDateModified = p.productDateCreated;
    else
        p.productDateModified = twoLineDate(f[11]);
    p.history = list<ProductHistroyModel>(f[12], [&](const Element &e) { return historyLine(e, interned); });
    return p;
}

// Runs work(begin, end) over [0, count) in a few slices on threads of their own when the count is
// large, the first slice on the calling thread; rethrows the first failure of any slice.
template<class Work>
void inSlices(qsizetype count, Work work)
{
    constexpr qsizetype sliceMinimum = 10000;
    const qsizetype threads = std::clamp<qsizetype>(std::thread::hardware_concurrency() / 2, 1, 4);
    const qsizetype slices = std::clamp<qsizetype>(count / sliceMinimum, 1, threads);
    if (slices == 1) {
        work(0, count);
        return;
    }
    std::vector<std::exception_ptr> failures(static_cast<size_t>(slices));
    std::vector<std::thread> helpers;
    const auto run = [&](qsizetype slice) {
        try {
            work(count * slice / slices, count * (slice + 1) / slices);
        } catch (...) {
            failures[size_t(slice)] = std::current_exception();
        }
    };
    for (qsizetype slice = 1; slice < slices; ++slice)
        helpers.emplace_back(run, slice);
    run(0);
    for (std::thread &t : helpers)
        t.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// The catalogue's products; a large list is read in slices at once (the parsed reply is only read).
std::optional<QList<Product>> products(const Element *v)
{
    if (isNull(v))
        return std::nullopt;
    if (v->type() != Type::ARRAY)
        unsupported();
    const simdjson::dom::array array = v->get_array().value_unsafe();
    std::vector<Element> elements;
    elements.reserve(array.size());
    for (const Element element : array)
        elements.push_back(element);
    QList<Product> records(qsizetype(elements.size()));
    Product *out = records.data();
    inSlices(records.size(), [&](qsizetype begin, qsizetype end) {
        Interned interned;
        for (qsizetype i = begin; i < end; ++i)
            out[i] = product(elements[size_t(i)], interned);
    });
    return records;
}

constexpr std::array<std::string_view, 2> categoryKeys {"category_title", "category_type"};

CategoryModel category(const Element &json, Interned &interned)
{
    const auto f = fields(json, categoryKeys);
    CategoryModel c;
    c.categoryTitle = interned.optional(f[0]);
    c.categoryType = interned.optional(f[1]);
    return c;
}

constexpr std::array<std::string_view, 4> replyKeys {"success", "message", "products", "categories"};

std::pair<Json, ProductsModel> reply(const Element &json)
{
    const auto f = fields(json, replyKeys);
    Json head = Json::object();
    if (const Element *success = f[0]) {
        if (success->type() == Type::BOOL)
            head["success"] = success->get_bool().value_unsafe();
        else if (success->type() == Type::NULL_VALUE)
            head["success"] = nullptr;
        else
            unsupported();
    }
    if (const Element *message = f[1]) {
        if (message->type() == Type::STRING)
            head["message"] = std::string(message->get_string().value_unsafe());
        else if (message->type() == Type::NULL_VALUE)
            head["message"] = nullptr;
        else
            unsupported();
    }
    Interned interned;
    ProductsModel model;
    model.products = products(f[2]);
    model.categories = list<CategoryModel>(f[3], [&](const Element &e) { return category(e, interned); })
                           .value_or(QList<CategoryModel>());
    return {std::move(head), std::move(model)};
}

} // namespace fast

} // namespace

std::optional<std::pair<Json, ProductsModel>> ProductsModel::fromUtf8(QByteArrayView utf8)
{
    // The full decoding drops one byte-order mark before it parses.
    if (utf8.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        utf8 = utf8.sliced(3);
    if (utf8.isEmpty())
        return std::nullopt; // no JSON at all; simdjson would copy from a null buffer
    try {
        // One parser serves the catalogue replies: a new one faults in buffers several times the
        // reply's size on every fetch. A reading that finds it busy takes a parser of its own.
        static std::mutex sharedLock;
        static simdjson::dom::parser shared;
        std::unique_lock lock(sharedLock, std::try_to_lock);
        std::optional<simdjson::dom::parser> own;
        simdjson::dom::parser &parser = lock.owns_lock() ? shared : own.emplace();
        simdjson::dom::element root;
        if (parser.parse(utf8.data(), std::size_t(utf8.size())).get(root) != simdjson::SUCCESS)
            return std::nullopt;
        return fast::reply(root);
    } catch (const fast::Unsupported &) {
        return std::nullopt;
    }
}

namespace {
// Comes before each name in the search text; a needle that holds it is tested name by name.
constexpr QChar searchSeparator = QChar(0x1F);
} // namespace

std::shared_ptr<const ProductSearchKeys> ProductSearchKeys::of(const QList<Product> &products)
{
    auto keys = std::make_shared<ProductSearchKeys>();
    keys->categories.resize(products.size());
    keys->names.resize(products.size());
    QString *categories = keys->categories.data();
    QString *names = keys->names.data();
    fast::inSlices(products.size(), [&](qsizetype begin, qsizetype end) {
        // Category titles repeat: each one is lowered once.
        QHash<QString, QString> lowered;
        for (qsizetype i = begin; i < end; ++i) {
            const Product &p = products.at(i);
            const QString &title = p.productCategory ? *p.productCategory : QString();
            auto it = lowered.constFind(title);
            if (it == lowered.cend())
                it = lowered.insert(title, title.toLower());
            categories[i] = *it;
            names[i] = p.productName ? p.productName->toLower() : QString();
        }
    });

    qsizetype length = 0;
    for (const QString &name : std::as_const(keys->names))
        length += 1 + name.size();
    keys->nameText.reserve(length);
    keys->nameStarts.reserve(products.size() + 1);
    keys->titleOf.reserve(products.size());
    QHash<QString, qsizetype> titleIndex;
    for (qsizetype i = 0; i < products.size(); ++i) {
        keys->nameStarts.append(keys->nameText.size());
        keys->nameText.append(searchSeparator);
        keys->nameText.append(keys->names.at(i));
        auto it = titleIndex.constFind(keys->categories.at(i));
        if (it == titleIndex.cend()) {
            it = titleIndex.insert(keys->categories.at(i), keys->titles.size());
            keys->titles.append(keys->categories.at(i));
        }
        keys->titleOf.append(*it);
    }
    keys->nameStarts.append(keys->nameText.size());
    return keys;
}

QList<qsizetype> ProductSearchKeys::matches(const QString &needle) const
{
    QList<qsizetype> found;
    const qsizetype count = names.size();
    if (needle.contains(searchSeparator) || nameStarts.size() != count + 1 || titleOf.size() != count) {
        for (qsizetype i = 0; i < count; ++i)
            if (categories.at(i).contains(needle) || names.at(i).contains(needle))
                found.append(i);
        return found;
    }
    // Titles repeat: each distinct one is tested once.
    std::vector<char> titleHolds(size_t(titles.size()), 0);
    for (qsizetype t = 0; t < titles.size(); ++t)
        titleHolds[size_t(t)] = titles.at(t).contains(needle);
    // The names in one scan; matches come in order, so the product that holds one is found by
    // walking on from the last.
    qsizetype from = 0, walker = 0;
    const auto nextNameMatch = [&] {
        if (walker >= count)
            return count;
        const qsizetype at = nameText.indexOf(needle, from);
        if (at < 0)
            return count;
        while (nameStarts.at(walker + 1) <= at)
            ++walker;
        from = nameStarts.at(walker + 1);
        return walker++;
    };
    qsizetype next = nextNameMatch(); // the next product whose name holds the needle
    for (qsizetype i = 0; i < count; ++i) {
        const bool byName = i == next;
        if (byName)
            next = nextNameMatch();
        if (byName || titleHolds[size_t(titleOf.at(i))])
            found.append(i);
    }
    return found;
}

CatalogueReading CatalogueReading::read(const Json &reply)
{
    CatalogueReading reading;
    try {
        reading.model = ProductsModel::fromJson(reply);
    } catch (const std::exception &e) {
        reading.error = QString::fromUtf8(e.what());
        return reading;
    }
    reading.searchKeys = ProductSearchKeys::of(reading.model->products.value_or(QList<Product>()));
    return reading;
}

std::optional<std::pair<Json, CatalogueReading>> CatalogueReading::read(QByteArrayView utf8)
{
    auto read = ProductsModel::fromUtf8(utf8);
    if (!read)
        return std::nullopt;
    CatalogueReading reading;
    reading.model = std::move(read->second);
    reading.searchKeys = ProductSearchKeys::of(reading.model->products.value_or(QList<Product>()));
    return std::pair {std::move(read->first), std::move(reading)};
}
