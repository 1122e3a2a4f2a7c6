#include "models/products_model.h"

#include "models/fast_reading.h"
#include "models/json_rules.h"
#include "services/text_search.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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

using namespace FastReading;

// The date's first space made a line break, so that it shows on two lines.
QString twoLineDate(const Element *v, TextBlocks &texts)
{
    if (!v || v->type() != Type::STRING)
        return texts.textForm(v); // no blank in the text of a number, a boolean or null
    return texts.text(v->get_string().value_unsafe(), [](char16_t *chars, qsizetype size) {
        char16_t *space = std::find(chars, chars + size, u' ');
        if (space != chars + size)
            *space = u'\n';
    });
}

constexpr std::array<std::string_view, 5> historyKeys {"transaction_type", "transaction_dateCreated",
                                                       "transaction_dateModified", "item_quantity",
                                                       "item_totalPrice"};

ProductHistroyModel historyLine(const Element &json, TextBlocks &texts)
{
    const auto f = fields(json, historyKeys);
    ProductHistroyModel line;
    line.transactionType = f[0] && f[0]->type() == Type::STRING
        ? texts.recurring(f[0]->get_string().value_unsafe())
        : texts.textForm(f[0]);
    line.transactionDateCreated = texts.optionalText(f[1]);
    checkOptionalText(f[2]); // not kept
    line.itemQuantity = texts.textForm(f[3]);
    line.itemTotalPrice = texts.textForm(f[4]);
    return line;
}

constexpr std::array<std::string_view, 13> productKeys {
    "product_id",      "product_name",    "product_code",    "product_category", "product_price",
    "product_cost",    "product_quota",   "product_sales",   "product_revenue",  "product_profit",
    "product_dateCreated", "product_dateModified", "history"};

void product(const Element &json, TextBlocks &texts, Product &p)
{
    const auto f = fields(json, productKeys);
    p.productId = optionalInt(f[0]);
    p.productName = texts.optionalText(f[1]);
    p.productCode = texts.optionalText(f[2]);
    p.productCategory = texts.optionalRecurring(f[3]);
    p.productPrice = requiredReal(f[4]);
    p.productCost = requiredReal(f[5]);
    p.productQuota = optionalInt(f[6]);
    p.productSales = optionalInt(f[7]);
    p.productRevenue = requiredReal(f[8]);
    p.productProfit = requiredReal(f[9]);
    p.productDateCreated = twoLineDate(f[10], texts);
    // Most products were never changed: both dates are one text.
    if (f[10] && f[11] && f[10]->type() == Type::STRING && f[11]->type() == Type::STRING
        && f[10]->get_string().value_unsafe() == f[11]->get_string().value_unsafe())
        p.productDateModified = p.productDateCreated;
    else
        p.productDateModified = twoLineDate(f[11], texts);
    if (const Element *history = f[12]; !isNull(history)) {
        if (history->type() != Type::ARRAY)
            unsupported();
        const simdjson::dom::array lines = history->get_array().value_unsafe();
        QList<ProductHistroyModel> read;
        if (const qsizetype count = qsizetype(lines.size()); count > 0) // most products have no history
            read.reserve(count);
        for (const Element line : lines)
            read.append(historyLine(line, texts));
        p.history = std::move(read);
    }
}

constexpr std::array<std::string_view, 2> categoryKeys {"category_title", "category_type"};

constexpr std::array<std::string_view, 4> replyKeys {"success", "message", "products", "categories"};

std::pair<Json, ProductsModel> reply(const Element &json)
{
    const auto f = fields(json, replyKeys);
    Json head = replyHead(f[0], f[1]);
    ProductsModel model;
    model.products = records<Product, TextBlocks>(f[2], product);
    if (const Element *categories = f[3]; !isNull(categories)) {
        if (categories->type() != Type::ARRAY)
            unsupported();
        TextBlocks texts;
        const simdjson::dom::array list = categories->get_array().value_unsafe();
        for (const Element e : list) {
            const auto c = fields(e, categoryKeys);
            CategoryModel category;
            category.categoryTitle = texts.optionalText(c[0]);
            category.categoryType = texts.optionalText(c[1]);
            model.categories.append(std::move(category));
        }
    }
    return {std::move(head), std::move(model)};
}

} // namespace fast

fast::SharedParser catalogueParser;

} // namespace

std::optional<std::pair<Json, ProductsModel>> ProductsModel::fromUtf8(const QByteArray &utf8)
{
    return fast::parsed(catalogueParser, utf8, fast::reply);
}

namespace {

// Comes before each product's part of a search text; a needle that holds it is compared field by
// field.
constexpr char searchSeparator = 0x1F;

// Appends the lowered text as UTF-8; false when the text is not well-formed UTF-16.
bool appendLowered(std::string &out, const std::optional<QString> &field)
{
    if (!field)
        return true;
    const QString &text = *field;
    const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    // ASCII (lowered as QString::toLower lowers it) and Arabic (which has no case) in one pass;
    // anything else takes the whole text through QString::toLower.
    const std::size_t at = out.size();
    out.resize(at + std::size_t(size) * 2);
    char *o = out.data() + at;
    qsizetype i = 0;
    for (; i < size; ++i) {
        const char16_t c = u[i];
        if (c < 0x80) {
            *o++ = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
        } else if (c >= 0x0600 && c < 0x0700) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            break;
        }
    }
    if (i == size) {
        out.resize(std::size_t(o - out.data()));
        return true;
    }
    out.resize(at);
    if (!QStringView(text).isValidUtf16())
        return false;
    const QString lowered = text.toLower();
    const char16_t *l = reinterpret_cast<const char16_t *>(lowered.constData());
    const qsizetype n = lowered.size();
    for (qsizetype j = 0; j < n; ++j) {
        char32_t c = l[j];
        if (c >= 0xD800 && c < 0xDC00 && j + 1 < n) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(l[j + 1]) - 0xDC00);
            ++j;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// Whether a product's part of one search text holds the needle.
bool partHolds(const QByteArray &text, const std::vector<qsizetype> &starts, qsizetype product, std::string_view needle)
{
    const std::size_t begin = std::size_t(starts[std::size_t(product)]);
    const std::size_t end = std::size_t(starts[std::size_t(product) + 1]);
    return TextSearch::find(std::string_view(text.constData() + begin, end - begin), needle) != TextSearch::npos;
}

bool fieldHolds(const std::optional<QString> &field, const QString &needle)
{
    return field && field->toLower().contains(needle);
}

} // namespace

std::shared_ptr<const ProductSearchKeys> ProductSearchKeys::of(const QList<Product> &products)
{
    auto keys = std::make_shared<ProductSearchKeys>();
    const qsizetype count = products.size();
    // Each slice lowers its products into texts of its own, which are then joined.
    struct Slice
    {
        std::string names, codes;
        std::vector<qsizetype> nameEnds, codeEnds;
        QHash<QString, qint32> titleIndex; // raw title -> place in titles
        QList<QString> titles;             // lowered, in the order first met
        std::vector<qint32> titleOf;
        bool exact = true;
    };
    std::vector<Slice> slices(std::size_t(fast::sliceCount(count, fast::recordsPerSlice)));
    fast::inSlices(count, fast::recordsPerSlice, [&](qsizetype part, qsizetype begin, qsizetype end) {
        Slice &slice = slices[std::size_t(part)];
        slice.names.reserve(std::size_t(end - begin) * 24);
        slice.codes.reserve(std::size_t(end - begin) * 10);
        slice.nameEnds.reserve(std::size_t(end - begin));
        slice.codeEnds.reserve(std::size_t(end - begin));
        slice.titleOf.reserve(std::size_t(end - begin));
        for (qsizetype i = begin; i < end; ++i) {
            const Product &p = products.at(i);
            slice.names.push_back(searchSeparator);
            slice.exact &= appendLowered(slice.names, p.productName);
            slice.nameEnds.push_back(qsizetype(slice.names.size()));
            slice.codes.push_back(searchSeparator);
            slice.exact &= appendLowered(slice.codes, p.productCode);
            slice.codeEnds.push_back(qsizetype(slice.codes.size()));
            qint32 title = -1;
            if (p.productCategory) {
                auto it = slice.titleIndex.constFind(*p.productCategory);
                if (it == slice.titleIndex.cend()) {
                    slice.exact &= QStringView(*p.productCategory).isValidUtf16();
                    it = slice.titleIndex.insert(*p.productCategory, qint32(slice.titles.size()));
                    slice.titles.append(p.productCategory->toLower());
                }
                title = *it;
            }
            slice.titleOf.push_back(title);
        }
    });

    std::size_t nameBytes = 0, codeBytes = 0;
    for (const Slice &slice : slices) {
        nameBytes += slice.names.size();
        codeBytes += slice.codes.size();
    }
    keys->nameText.reserve(qsizetype(nameBytes));
    keys->codeText.reserve(qsizetype(codeBytes));
    keys->nameStarts.reserve(std::size_t(count) + 1);
    keys->codeStarts.reserve(std::size_t(count) + 1);
    keys->titleOf.reserve(std::size_t(count));
    QHash<QString, qint32> titlePlace; // lowered title -> place in keys->titles
    for (const Slice &slice : slices) {
        keys->utf8Exact &= slice.exact;
        std::vector<qint32> place(std::size_t(slice.titles.size()));
        for (qsizetype t = 0; t < slice.titles.size(); ++t) {
            auto it = titlePlace.constFind(slice.titles.at(t));
            if (it == titlePlace.cend()) {
                it = titlePlace.insert(slice.titles.at(t), qint32(keys->titles.size()));
                keys->titles.append(slice.titles.at(t));
            }
            place[std::size_t(t)] = *it;
        }
        const qsizetype nameBase = keys->nameText.size();
        const qsizetype codeBase = keys->codeText.size();
        qsizetype nameStart = 0, codeStart = 0;
        for (std::size_t i = 0; i < slice.titleOf.size(); ++i) {
            keys->nameStarts.push_back(nameBase + nameStart);
            keys->codeStarts.push_back(codeBase + codeStart);
            nameStart = slice.nameEnds[i];
            codeStart = slice.codeEnds[i];
            keys->titleOf.push_back(slice.titleOf[i] < 0 ? -1 : place[std::size_t(slice.titleOf[i])]);
        }
        keys->nameText.append(slice.names.data(), qsizetype(slice.names.size()));
        keys->codeText.append(slice.codes.data(), qsizetype(slice.codes.size()));
    }
    keys->nameStarts.push_back(keys->nameText.size());
    keys->codeStarts.push_back(keys->codeText.size());

    keys->dateKeys.reserve(std::size_t(count));
    for (const Product &p : products) {
        const std::optional<qint64> date = dateKey(p.productDateCreated);
        if (!date) {
            keys->dateKeys.clear();
            break;
        }
        keys->dateKeys.push_back(*date);
    }
    return keys;
}

std::optional<qint64> ProductSearchKeys::dateKey(const std::optional<QString> &date)
{
    if (!date)
        return std::nullopt;
    const QString &text = *date;
    if (text == QStringView(u"null"))
        return std::numeric_limits<qint64>::max();
    if (text.size() != 19)
        return std::nullopt;
    const char16_t *c = reinterpret_cast<const char16_t *>(text.constData());
    if (c[4] != u'-' || c[7] != u'-' || c[10] != u'\n' || c[13] != u':' || c[16] != u':')
        return std::nullopt;
    qint64 key = 0;
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        const unsigned digit = unsigned(c[i]) - u'0';
        if (digit > 9)
            return std::nullopt;
        key = key * 10 + digit;
    }
    return key;
}

void ProductSearchKeys::matches(const QList<Product> &products, const QString &needle, Fields fields,
                                std::vector<qsizetype> &out, const std::vector<qsizetype> *candidates) const
{
    out.clear();
    const bool codes = fields == Fields::CodeNameOrCategory;
    const qsizetype count = size();
    if (!utf8Exact || products.size() != count || needle.contains(QChar(char16_t(searchSeparator)))
        || !QStringView(needle).isValidUtf16()) {
        const auto holds = [&](qsizetype i) {
            const Product &p = products.at(i);
            return fieldHolds(p.productCategory, needle) || fieldHolds(p.productName, needle)
                || (codes && fieldHolds(p.productCode, needle));
        };
        if (candidates) {
            for (const qsizetype i : *candidates)
                if (holds(i))
                    out.push_back(i);
        } else {
            for (qsizetype i = 0; i < products.size(); ++i)
                if (holds(i))
                    out.push_back(i);
        }
        return;
    }

    const QByteArray utf8 = needle.toUtf8();
    const std::string_view key(utf8.constData(), std::size_t(utf8.size()));
    // Titles repeat: each distinct one is tested once.
    std::vector<char> titleHolds(std::size_t(titles.size()), 0);
    bool anyTitle = false;
    for (qsizetype t = 0; t < titles.size(); ++t)
        anyTitle |= (titleHolds[std::size_t(t)] = titles.at(t).contains(needle));
    const auto byTitle = [&](qsizetype i) {
        const qint32 t = titleOf[std::size_t(i)];
        return t >= 0 && titleHolds[std::size_t(t)];
    };
    if (candidates) {
        for (const qsizetype i : *candidates)
            if (byTitle(i) || partHolds(nameText, nameStarts, i, key)
                || (codes && partHolds(codeText, codeStarts, i, key)))
                out.push_back(i);
        return;
    }
    // One pass over each text; the lists are then merged in catalogue order. The room for them is
    // kept between searches (on the user-interface thread): a keystroke allocates nothing.
    struct Room
    {
        std::unique_ptr<qsizetype[]> names, codes, merged;
        qsizetype size = 0;
    };
    static thread_local Room room;
    if (room.size < count) {
        room.names.reset(new qsizetype[std::size_t(count)]);
        room.codes.reset(new qsizetype[std::size_t(count)]);
        room.merged.reset(new qsizetype[std::size_t(count)]);
        room.size = count;
    }
    const auto find = [&](const QByteArray &text, const std::vector<qsizetype> &starts, qsizetype *to) {
        return TextSearch::partsHolding(std::string_view(text.constData(), std::size_t(text.size())),
                                        std::span<const qsizetype>(starts), key, to);
    };
    const qsizetype *name = room.names.get();
    const qsizetype *nameEnd = find(nameText, nameStarts, room.names.get());
    if (!codes && !anyTitle) {
        out.assign(name, nameEnd);
        return;
    }
    const qsizetype *code = room.codes.get();
    const qsizetype *codeEnd = codes ? find(codeText, codeStarts, room.codes.get()) : code;
    qsizetype *end = room.merged.get();
    if (!anyTitle) {
        end = std::set_union(name, nameEnd, code, codeEnd, end);
    } else {
        for (qsizetype i = 0; i < count; ++i) {
            bool hit = byTitle(i);
            if (name != nameEnd && *name == i) {
                hit = true;
                ++name;
            }
            if (code != codeEnd && *code == i) {
                hit = true;
                ++code;
            }
            *end = i;
            end += hit;
        }
    }
    out.assign(room.merged.get(), end);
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

std::optional<std::pair<Json, CatalogueReading>> CatalogueReading::read(const QByteArray &utf8)
{
    auto read = ProductsModel::fromUtf8(utf8);
    if (!read)
        return std::nullopt;
    CatalogueReading reading;
    reading.model = std::move(read->second);
    reading.searchKeys = ProductSearchKeys::of(reading.model->products.value_or(QList<Product>()));
    return std::pair {std::move(read->first), std::move(reading)};
}
