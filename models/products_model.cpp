/*
 * Turns the catalogue reply into products, categories and history lines, writes products back as
 * request JSON, and finds the products that hold a search text. A reply is read either from a
 * decoded tree (fromJson) or straight from its bytes (fromUtf8); both paths must give the same
 * records, so a rule changed in one has to change in the other. The dates they leave, with a line
 * break in place of the first space, are the form that dateKey later expects.
 * ProductSearchKeys::of then lowers names, codes and categories once into joined texts, and
 * matches searches those by product index. The keys therefore hold for the product list they were
 * made from, in that same order.
 */
#include "models/products_model.h"

#include "enums/transaction_kinds.h"
#include "models/fast_reading.h"
#include "models/json_rules.h"
#include "services/large_buffer.h"
#include "services/products_order.h"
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
    // Works on the text form, so a missing date becomes the text "null" and a number its digits,
    // rather than an unset field. The replacement is one character for one: "2024-01-05 10:20:30"
    // stays 19 characters long, which ProductSearchKeys::dateKey counts on.
    QString text = textForm(json, key);
    const qsizetype space = text.indexOf(u' ');
    if (space >= 0)
        text.replace(space, 1, u"\n"_s);
    return text;
}

// Amounts are sent as texts, not JSON numbers: 15 goes out as "15.0". An unset amount is the
// four-letter text "null", which differs from the JSON null that textOrNull gives.
Json numberOrNullText(const std::optional<double> &value)
{
    return JsonRules::toJson(value ? numberText(*value) : u"null"_s);
}

} // namespace

// The type, quantity and total are kept as text whatever their JSON kind, so a missing one reads
// "null". The two dates are stricter: either may be absent or null, but one of another kind than
// text throws, even the modified date whose value is dropped.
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
    // No foreign sales here, and any other type is a deposit.
    const TransactionKinds::Kind *kind = TransactionKinds::of(transactionType);
    return (kind ? *kind : TransactionKinds::kind(TransactionKinds::deposit)).name;
}

// Both texts may be unset. A value of the wrong kind throws, and as the categories are read inside
// ProductsModel::fromJson, one such category fails the whole reply.
CategoryModel CategoryModel::fromJson(const Json &json)
{
    requireObject(json, "a category");
    CategoryModel category;
    category.categoryTitle = optionalText(json, "category_title");
    category.categoryType = optionalText(json, "category_type");
    return category;
}

// Cost, price, revenue and profit are required, and may come as numbers or as numeric texts
// ("12.50" gives 12.5). The id, quota and sales must be JSON integers when present, so the text
// "5" throws there. Both dates end up set, if need be to "null", while history stays unset when
// the reply has no list.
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

// The body for a new product, so it carries no id. Numbers travel as texts, with a quota of 5 sent
// as "5"; an unset name, code or category is a JSON null, while an unset number is the text
// "null".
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

// Differs from addJson in three ways: it names the product by its id, it leaves out the quota, and
// an unset code is sent as the text "null" instead of a JSON null.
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

// An exception from any product or category passes straight through, so there is no partly read
// catalogue. The flag and the message are read for their kind alone and their values dropped.
// Missing products stay unset, whereas missing categories become an empty list.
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

// The reply read with simdjson's On-Demand parser on one thread, as it walks the bytes: the same
// records as fromJson over nlohmann's tree (several times slower on a catalogue of tens of
// megabytes). It only reads what it can read exactly as the rules above do; anything else hands
// the reply back to the full decoding.
namespace {

// A product made empty leaves its unset fields' values unmade; GCC takes the list's move of one
// (when it grows) for a read of them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace fast {

using namespace FastReading;
using namespace FastReading::Streamed;

// The date's first space made a line break, so that it shows on two lines.
QString twoLineDate(std::string_view utf8, TextBlocks &texts)
{
    // The characters are changed in place while the text is being made, which saves a second copy.
    // When there is no space, find returns the end, and the test keeps the line break from being
    // written past the last character.
    return texts.text(utf8, [](char16_t *chars, qsizetype size) {
        char16_t *space = std::find(chars, chars + size, u' ');
        if (space != chars + size)
            *space = u'\n';
    });
}

// A key's place here is the slot number that historyLine switches on, so the order of the keys and
// the case numbers must change together.
constexpr std::array<std::string_view, 5> historyKeys {"transaction_type", "transaction_dateCreated",
                                                       "transaction_dateModified", "item_quantity",
                                                       "item_totalPrice"};

void historyLine(Value &json, TextBlocks &texts, ProductHistroyModel &line)
{
    // Absent texts keep their "null".
    members(json, historyKeys, 5, [&](std::size_t slot, Value &v) {
        // The type is the one text here taken through recurring, as few distinct types come back
        // on many lines. The other fields go through the same kinds of rule as in
        // ProductHistroyModel::fromJson.
        switch (slot) {
        case 0:
            line.transactionType
                = kind(v) == Kind::string ? texts.recurring(textBytes(v)) : textForm(v, texts);
            break;
        case 1:
            line.transactionDateCreated = optionalText(v, texts);
            break;
        case 2:
            checkOptionalText(v); // not kept
            break;
        case 3:
            line.itemQuantity = textForm(v, texts);
            break;
        default:
            line.itemTotalPrice = textForm(v, texts);
        }
    });
}

// The places of these keys serve twice: as the case numbers in product, and as the bits of the
// mask it gets back. The required bits 4, 5, 8 and 9 stand for price, cost, revenue and profit,
// and the dates are bits 10 and 11. Moving a key means changing the cases, the mask and the two
// shifts.
constexpr std::array<std::string_view, 13> productKeys {
    "product_id",          "product_name",         "product_code",  "product_category", "product_price",
    "product_cost",        "product_quota",        "product_sales", "product_revenue",  "product_profit",
    "product_dateCreated", "product_dateModified", "history"};
// The prices, revenue and profit: a product without one is refused.
constexpr quint32 requiredProductKeys = 0b1100110000;

// Fills p in the order in which the keys come in the reply, then uses the mask of keys seen to
// settle what was absent. A missing required number gives up this fast reading, and a missing date
// gets the same "null" text as in Product::fromJson.
void product(Value &json, TextBlocks &texts, Product &p)
{
    // Set only once a creation date of the text kind has been read. If the modified date comes
    // first in the reply, there is nothing to compare with and it is simply made as a text of its
    // own, with the same result.
    std::optional<std::string_view> created; // the creation date's bytes, when a text
    const quint32 present = members(json, productKeys, 3, [&](std::size_t slot, Value &v) {
        switch (slot) {
        case 0:
            readOptionalInt(v, p.productId);
            break;
        case 1:
            p.productName = optionalText(v, texts);
            break;
        case 2:
            p.productCode = optionalText(v, texts);
            break;
        case 3:
            p.productCategory = optionalRecurring(v, texts);
            break;
        case 4:
            p.productPrice = requiredReal(v);
            break;
        case 5:
            p.productCost = requiredReal(v);
            break;
        case 6:
            readOptionalInt(v, p.productQuota);
            break;
        case 7:
            readOptionalInt(v, p.productSales);
            break;
        case 8:
            p.productRevenue = requiredReal(v);
            break;
        case 9:
            p.productProfit = requiredReal(v);
            break;
        case 10:
            // No blank in the text of a number, a boolean or null.
            if (kind(v) != Kind::string) {
                p.productDateCreated = textForm(v, texts);
                break;
            }
            created = textBytes(v);
            p.productDateCreated = twoLineDate(*created, texts);
            break;
        case 11: {
            if (kind(v) != Kind::string) {
                p.productDateModified = textForm(v, texts);
                break;
            }
            const std::string_view modified = textBytes(v);
            // Most products were never changed: both dates are one text.
            p.productDateModified = created && *created == modified ? texts.again(*p.productDateCreated)
                                                                    : twoLineDate(modified, texts);
            break;
        }
        default: {
            // Gathered in a local list and moved into p only when elements returns true; otherwise
            // history stays unset, just as for an absent key. A list without lines can so be told
            // from no list.
            QList<ProductHistroyModel> lines;
            if (elements(v, 4, [&](Value &line) { historyLine(line, texts, lines.emplaceBack()); }))
                p.history = std::move(lines);
        }
        }
    });
    if ((present & requiredProductKeys) != requiredProductKeys)
        unsupported();
    // The text form of an absent date.
    if (!(present >> 10 & 1))
        p.productDateCreated = u"null"_s;
    // Must be the text "null" and not an unset field: dateKey gives the first a key, but for an
    // unset date it returns none, which would cost the whole catalogue its date order.
    if (!(present >> 11 & 1))
        p.productDateModified = u"null"_s;
}

constexpr std::array<std::string_view, 2> categoryKeys {"category_title", "category_type"};

constexpr std::array<std::string_view, 4> replyKeys {"success", "message", "products", "categories"};

// Room for the products of a reply this long, so that the list is seldom moved as it grows: the
// backend's products take some 400 bytes each.
qsizetype expectedProducts(std::size_t bytes)
{
    // Dividing by 256 rather than 400 leaves room to spare: a reply of 4,000,000 bytes reserves
    // 15,641 places for some 10,000 products. The 16 covers very short replies. It is an estimate
    // and no limit, as the list still grows when products are smaller.
    return qsizetype(bytes / 256) + 16;
}

// Builds the records and, beside them, a small JSON object for the head of the reply. The number
// given to members and elements goes up by one with each level of nesting: 1 for the reply, 2 for
// its lists, 3 for a product or category, 4 for a history list and 5 for its lines.
std::pair<Json, ProductsModel> reply(simdjson::ondemand::object &json, std::size_t bytes)
{
    std::optional<Json> success, message;
    ProductsModel model;
    TextBlocks texts;
    members(json, replyKeys, 1, [&](std::size_t slot, Value &v) {
        switch (slot) {
        case 0:
            success = headFlag(v);
            break;
        case 1:
            message = headText(v);
            break;
        case 2: {
            // The room is reserved and the advice on huge pages given before the first product is
            // added, since the advice concerns the memory at this address. Growing past the
            // reserve would move the list elsewhere.
            QList<Product> products;
            products.reserve(expectedProducts(bytes));
            LargeBuffer::adviseHugePages(products.data(), std::size_t(products.capacity()) * sizeof(Product));
            if (elements(v, 2, [&](Value &item) { product(item, texts, products.emplaceBack()); }))
                model.products = std::move(products);
            break;
        }
        default:
            elements(v, 2, [&](Value &item) {
                CategoryModel &category = model.categories.emplaceBack();
                members(item, categoryKeys, 3, [&](std::size_t slot, Value &value) {
                    (slot == 0 ? category.categoryTitle : category.categoryType) = optionalText(value, texts);
                });
            });
        }
    });
    // The head holds a key only if the reply had it, so code that looks at the head can still tell
    // an absent message from an empty or null one. The lists are not repeated in it.
    Json head = Json::object();
    if (success)
        head["success"] = std::move(*success);
    if (message)
        head["message"] = std::move(*message);
    return {std::move(head), std::move(model)};
}

} // namespace fast

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

FastReading::Streamed::SharedParser catalogueParser;

} // namespace

// None means that the reply has to go through the full decoding and fromJson, not that it is
// necessarily bad. The byte count is passed on only to estimate how many products to make room
// for.
std::optional<std::pair<Json, ProductsModel>> ProductsModel::fromUtf8(const QByteArray &utf8)
{
    return FastReading::Streamed::parsed(catalogueParser, utf8, [&utf8](simdjson::ondemand::object &json) {
        return fast::reply(json, std::size_t(utf8.size()));
    });
}

namespace {

// Comes before each product's part of a search text; a needle that holds it is compared field by
// field.
constexpr char searchSeparator = 0x1F;

// Appends the lowered text as UTF-8; false when the text is not well-formed UTF-16.
bool appendLowered(std::string &out, const std::optional<QString> &field)
{
    // An unset field adds nothing and still counts as exact. The separator that the caller has
    // already written keeps the product's part in place, so indexes stay in step.
    if (!field)
        return true;
    const QString &text = *field;
    const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    // ASCII (lowered as QString::toLower lowers it) and Arabic (which has no case) in one pass;
    // anything else takes the whole text through QString::toLower.
    const std::size_t at = out.size();
    // Two bytes for each UTF-16 unit is the most this pass can write: one for ASCII, two for
    // Arabic. U+0628, for instance, becomes D8 A8. The unused end is cut off afterwards.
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
    // A character outside the two ranges was met, so what the first pass wrote is thrown away and
    // the text starts again from the beginning. Lowering can depend on neighbouring characters, so
    // the whole text is lowered at once. An ill-formed text leaves out as it was.
    out.resize(at);
    if (!QStringView(text).isValidUtf16())
        return false;
    const QString lowered = text.toLower();
    const char16_t *l = reinterpret_cast<const char16_t *>(lowered.constData());
    const qsizetype n = lowered.size();
    for (qsizetype j = 0; j < n; ++j) {
        char32_t c = l[j];
        if (c >= 0xD800 && c < 0xDC00 && j + 1 < n) {
            // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The second unit is taken as a low surrogate without a test because
            // the text was checked to be well-formed above.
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
bool partHolds(const QByteArray &text, const std::vector<qsizetype> &starts, qsizetype product,
               std::string_view needle)
{
    // A part runs from its own start to the next one's, so starts needs one entry more than there
    // are products. The part includes its leading separator, which a needle searched here cannot
    // hold.
    const std::size_t begin = std::size_t(starts[std::size_t(product)]);
    const std::size_t end = std::size_t(starts[std::size_t(product) + 1]);
    return TextSearch::find(std::string_view(text.constData() + begin, end - begin), needle)
        != TextSearch::npos;
}

// The slow form of the test, lowering the field on each call. An unset field holds nothing. The
// needle is not lowered here, so it must come lowered already: "Tea" would not be found in "tea".
bool fieldHolds(const std::optional<QString> &field, const QString &needle)
{
    return field && field->toLower().contains(needle);
}

} // namespace

// Works in two stages: the slices lower their own products, then the loop after them joins the
// results in slice order, so that entry i of each list belongs to products.at(i). Equal categories
// share one entry in titles, and -1 marks a product without one.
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
        QList<QString> titles; // lowered, in the order first met
        std::vector<qint32> titleOf;
        bool exact = true;
    };
    std::vector<Slice> slices(std::size_t(fast::sliceCount(count, fast::recordsPerSlice)));
    fast::inSlices(count, fast::recordsPerSlice, [&](qsizetype part, qsizetype begin, qsizetype end) {
        // Each call writes to its own Slice alone, so the slices share nothing that would need a
        // lock. The reserves of 24 and 10 bytes a product are estimates; longer texts make the
        // strings grow.
        Slice &slice = slices[std::size_t(part)];
        slice.names.reserve(std::size_t(end - begin) * 24);
        slice.codes.reserve(std::size_t(end - begin) * 10);
        slice.nameEnds.reserve(std::size_t(end - begin));
        slice.codeEnds.reserve(std::size_t(end - begin));
        slice.titleOf.reserve(std::size_t(end - begin));
        for (qsizetype i = begin; i < end; ++i) {
            const Product &p = products.at(i);
            // The separator goes in even when the name is unset, so no part is empty and a match
            // cannot run from the end of one product into the next. For "Tea" and "Oil" the slice
            // holds 1F tea 1F oil, with ends 4 and 8.
            slice.names.push_back(searchSeparator);
            slice.exact &= appendLowered(slice.names, p.productName);
            slice.nameEnds.push_back(qsizetype(slice.names.size()));
            slice.codes.push_back(searchSeparator);
            slice.exact &= appendLowered(slice.codes, p.productCode);
            slice.codeEnds.push_back(qsizetype(slice.codes.size()));
            qint32 title = -1;
            if (p.productCategory) {
                // Looked up by the raw title so that a repeated category is lowered only once.
                // "Tea" and "TEA" thus take two places in this slice, both holding "tea"; the join
                // below makes them one.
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
        // Translates this slice's title numbers into places in the shared list. If "tea" is number
        // 0 here but was already met as number 3, place[0] is 3 and the products of this slice get
        // 3.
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
            // Ends within a slice become starts in the joined text. With a base of 100 and ends 4
            // and 8, the two products start at 100 and 104. The base must be taken before the
            // slice's text is appended.
            keys->nameStarts.push_back(nameBase + nameStart);
            keys->codeStarts.push_back(codeBase + codeStart);
            nameStart = slice.nameEnds[i];
            codeStart = slice.codeEnds[i];
            keys->titleOf.push_back(slice.titleOf[i] < 0 ? -1 : place[std::size_t(slice.titleOf[i])]);
        }
        keys->nameText.append(slice.names.data(), qsizetype(slice.names.size()));
        keys->codeText.append(slice.codes.data(), qsizetype(slice.codes.size()));
    }
    // The closing entry, so that the last product's part has an end too.
    keys->nameStarts.push_back(keys->nameText.size());
    keys->codeStarts.push_back(keys->codeText.size());

    keys->dateKeys.reserve(std::size_t(count));
    for (const Product &p : products) {
        // One date without a key drops them all, because a partly keyed catalogue could not be put
        // in order. The size test below then fails and newestFirst is not filled here; for an
        // empty catalogue it passes and gives an empty order.
        const std::optional<qint64> date = dateKey(p.productDateCreated);
        if (!date) {
            keys->dateKeys.clear();
            break;
        }
        keys->dateKeys.push_back(*date);
    }
    if (qsizetype(keys->dateKeys.size()) == count) {
        const std::vector<qsizetype> order = ProductsOrder::stable(keys->dateKeys, true);
        keys->newestFirst = QList<qsizetype>(order.cbegin(), order.cend());
    }
    return keys;
}

// Packs the digits into one number that sorts as the date does: "2024-01-05", a line break and
// "10:20:30" give 20240105102030. Fourteen digits fit easily in 64 bits. The text "null" gets the
// largest value and so counts as newer than any date, just as it would sort after digits as text.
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
        // The subtraction is unsigned, so a character below '0' wraps round to a huge value and
        // the one test turns away both sides of the digit range.
        const unsigned digit = unsigned(c[i]) - u'0';
        if (digit > 9)
            return std::nullopt;
        key = key * 10 + digit;
    }
    return key;
}

// Puts in out the indexes of the products whose category or name, or code when asked for, holds
// the needle. The needle must already be lowered. With candidates only those are tested and their
// order is kept; otherwise the indexes rise. As out is cleared first, it must not be the same
// vector as candidates.
void ProductSearchKeys::matches(const QList<Product> &products, const QString &needle, Fields fields,
                                std::vector<qsizetype> &out, const std::vector<qsizetype> *candidates) const
{
    out.clear();
    const bool codes = fields == Fields::CodeNameOrCategory;
    const qsizetype count = size();
    // The joined texts are searched as bytes, which equals a search by characters only when both
    // sides were well-formed. A needle with the separator could match the separators themselves,
    // and a list of another length would not line up with the indexes. In these cases the
    // products' own fields are compared instead.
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
    // One set of arrays for each thread, so searches on different threads do not overwrite each
    // other. They grow to the largest catalogue seen and are not shrunk. A list of indexes never
    // needs more than count places, as a product appears at most once.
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
    // Without a matching category and with codes not asked for, the names' list is already the
    // whole answer, and no merge is needed.
    if (!codes && !anyTitle) {
        out.assign(name, nameEnd);
        return;
    }
    const qsizetype *code = room.codes.get();
    // When codes are not searched, the end equals the start, and the empty list lets the loop
    // below run unchanged.
    const qsizetype *codeEnd = codes ? find(codeText, codeStarts, room.codes.get()) : code;
    qsizetype *end = room.merged.get();
    if (!anyTitle) {
        // Both lists must be in rising order for this. A product found by name and by code comes
        // out once: {1, 4} and {2, 4} give {1, 2, 4}.
        end = std::set_union(name, nameEnd, code, codeEnd, end);
    } else {
        // Category hits have no list of their own, so every index is visited, and the name and
        // code lists move on as their next entry is reached. The index is written each time but
        // kept only if end advances, which avoids a branch. The write stays within the room, since
        // end has moved at most i places by then.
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
