/*
 * Checks how a catalogue reply becomes records, and how those records are searched and sent back.
 * One sample reply is patched a value at a time, or whole replies are built as raw bytes, and each
 * goes through two readers: the JSON tree reader and the one that works straight from bytes and
 * may decline. Both results are flattened to text and compared, so the tree reader serves as the
 * yardstick for the byte reader. The search tests work the same way, setting a plain
 * field-by-field or std::string search beside the block-wise one. The last tests pin the exact
 * JSON sent on add and update.
 */
#include "models/json_rules.h"
#include "models/products_model.h"
#include "services/text_search.h"
#include "tests/support/json_patch.h"

#include <QMap>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets a whole Product be a table column, as the add and update tables below pass records through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(Product)

namespace {

// Numbers come both as text (price "12.50", profit "5") and as JSON numbers (cost 10, revenue 25),
// so one reading meets both forms. The patch rows address index 0 of products, history and
// categories, so each list must keep at least one element.
const QString sampleReply = uR"({"success":true,"message":"ok","products":[{
    "product_id":9,"product_name":"قلم","product_code":"P-1","product_category":"أدوات",
    "product_price":"12.50","product_cost":10,"product_quota":5,"product_sales":2,
    "product_revenue":25,"product_profit":"5","product_dateCreated":"2025-03-01 18:00:00",
    "product_dateModified":null,"history":[{"transaction_id":4,"transaction_type":"sale",
    "transaction_dateCreated":"2025-03-01 18:00:00","transaction_dateModified":null,
    "item_quantity":3,"item_price":"7.5","item_totalPrice":22.5}]}],
    "categories":[{"category_title":"أدوات","category_type":"products"}]})"_s;

// The first product, its first history line and the first category, by JSON key.
QMap<QString, QString> fields(const ProductsModel &m)
{
    QMap<QString, QString> f;
    // A missing list reads "none" and an empty one "0"; the rows for absent and empty products
    // rely on the difference.
    f.insert(u"products"_s, m.products ? QString::number(m.products->size()) : u"none"_s);
    f.insert(u"categories"_s, QString::number(m.categories.size()));
    if (!m.categories.isEmpty()) {
        f.insert(u"category_title"_s, opt(m.categories.first().categoryTitle));
        f.insert(u"category_type"_s, opt(m.categories.first().categoryType));
    }
    // Without a first product the product keys are left out of the map, and looking one up gives
    // an empty string.
    if (!m.products || m.products->isEmpty())
        return f;
    const Product &p = m.products->first();
    f.insert(u"product_id"_s, num(p.productId));
    f.insert(u"product_name"_s, opt(p.productName));
    f.insert(u"product_code"_s, opt(p.productCode));
    f.insert(u"product_category"_s, opt(p.productCategory));
    f.insert(u"product_price"_s, num(p.productPrice));
    f.insert(u"product_cost"_s, num(p.productCost));
    f.insert(u"product_quota"_s, num(p.productQuota));
    f.insert(u"product_sales"_s, num(p.productSales));
    f.insert(u"product_revenue"_s, num(p.productRevenue));
    f.insert(u"product_profit"_s, num(p.productProfit));
    f.insert(u"product_dateCreated"_s, opt(p.productDateCreated));
    f.insert(u"product_dateModified"_s, opt(p.productDateModified));
    f.insert(u"history"_s, p.history ? QString::number(p.history->size()) : u"none"_s);
    if (p.history && !p.history->isEmpty()) {
        const ProductHistroyModel &h = p.history->first();
        // Type, quantity and total go in as they are, with no opt(), because the record holds them
        // as plain text. A missing one already reads "null" there, whereas the optional line date
        // reads "none".
        f.insert(u"transaction_type"_s, h.transactionType);
        f.insert(u"transaction_dateCreated"_s, opt(h.transactionDateCreated));
        f.insert(u"item_quantity"_s, h.itemQuantity);
        f.insert(u"item_totalPrice"_s, h.itemTotalPrice);
    }
    return f;
}

// What the add and update tables start from. The cost is whole and the price fractional, to show
// both number forms in the sent text (12 gives "12.0", 15.5 gives "15.5"). The id is left unset.
Product dialogProduct()
{
    Product p;
    p.productName = u"قلم"_s;
    p.productCode = u"P-1"_s;
    p.productCategory = u"أدوات"_s;
    p.productCost = 12;
    p.productPrice = 15.5;
    p.productQuota = 5;
    return p;
}

// Comparing dumped text rather than trees makes the order of the keys and the spelling of the
// numbers part of what is checked.
QString dumped(const Json &json)
{
    return JsonRules::toQString(json.dump());
}

// Every field of every record, so that two readings compare whole.
QString describe(const ProductsModel &m)
{
    QStringList out;
    // The count goes in ahead of the records, so a missing list ("no products") and an empty one
    // ("products 0") give different texts.
    out << (m.products ? u"products %1"_s.arg(m.products->size()) : u"no products"_s);
    // A missing list is replaced by an empty one, so the loop runs zero times instead of reading
    // an empty optional.
    for (const Product &p : m.products.value_or(QList<Product>())) {
        out << num(p.productId) << opt(p.productName) << opt(p.productCode) << opt(p.productCategory)
            << num(p.productPrice) << num(p.productCost) << num(p.productQuota) << num(p.productSales)
            << num(p.productRevenue) << num(p.productProfit) << opt(p.productDateCreated)
            << opt(p.productDateModified);
        out << (p.history ? u"history %1"_s.arg(p.history->size()) : u"no history"_s);
        for (const ProductHistroyModel &h : p.history.value_or(QList<ProductHistroyModel>()))
            out << h.transactionType << opt(h.transactionDateCreated) << h.itemQuantity << h.itemTotalPrice;
    }
    for (const CategoryModel &c : m.categories)
        out << opt(c.categoryTitle) << opt(c.categoryType);
    return out.join(u'|');
}

// What the request frame makes of a catalogue reply of these bytes: the text decoded as UTF-8,
// then the tree read into records; none when the reply is refused.
std::optional<QString> fullReading(const QByteArray &bytes, QString *refusal = nullptr)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    // The decoder converts when its result becomes a QString, so hasError() means something only
    // after this line.
    const QString text = utf8.decode(bytes);
    try {
        // Without this check a bad sequence would reach the parser as replacement characters and
        // could pass as ordinary text. Throwing inside the try sends it the same way out as a
        // parse error or a broken rule.
        if (utf8.hasError())
            throw std::runtime_error("not UTF-8");
        return describe(ProductsModel::fromJson(Json::parse(text.toStdString())));
    } catch (const std::exception &e) {
        // The message is kept for the caller's failure text. The rule errors must derive from
        // std::exception, or the refused rows of readingFromBytes would escape this handler
        // instead of giving no value.
        if (refusal)
            *refusal = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// Gives no value when the byte reader declines, and head is then left untouched. Otherwise head
// receives the part of the reply outside the records, from which the caller reads success and
// message.
std::optional<QString> fastReading(const QByteArray &bytes, Json *head = nullptr)
{
    auto read = ProductsModel::fromUtf8(bytes);
    if (!read)
        return std::nullopt;
    if (head)
        *head = read->first;
    return describe(read->second);
}

// A catalogue of random values of every kind the rules meet, as JSON text.
QByteArray randomCatalogue(quint32 seed, int products)
{
    // A fixed seed gives the same catalogue on each run of a build, so a failure can be repeated.
    // Adding or moving a draw changes all values drawn after it.
    QRandomGenerator rng(seed);
    const auto pick = [&rng](std::initializer_list<const char *> options) {
        return QByteArray(*(options.begin() + rng.bounded(int(options.size()))));
    };
    // Whatever this returns must be acceptable as a price, because the random rows expect the byte
    // reader to succeed. It mixes whole numbers, reals of up to 17 digits, quoted decimals such as
    // "37.50" and exponent forms such as 4.210e-01.
    const auto number = [&]() -> QByteArray {
        switch (rng.bounded(6)) {
        case 0:
            return QByteArray::number(rng.bounded(-1000, 100000));
        case 1:
            return JsonRules::numberText(rng.generateDouble() * 1000).toLatin1();
        case 2:
            return QByteArray::number(rng.generateDouble() * 1e6, 'g', 17);
        case 3:
            return '"' + QByteArray::number(rng.bounded(1000)) + ".50\"";
        case 4:
            // Edge spellings: 5 and 5.0 differ in kind, -0.0 carries a sign, 123456789012345678
            // has more digits than a double holds exactly, and the quoted 7 has blanks around it.
            return pick({"5", "5.0", "-0.0", "0", "1e2", "1E-7", "12.50", "123456789012345678", "\" 7 \""});
        default:
            return QByteArray::number(rng.generateDouble(), 'e', 3);
        }
    };
    // Covers an empty text, raw Arabic letters, a four-byte character and JSON escapes, so that
    // both copied and unescaped texts are met.
    const auto text = [&]() -> QByteArray {
        return pick({R"("")", R"("error")", "\"قلم رصاص\"", "\"A\\u00e9\\n\\\"x\"",
                     R"("2025-03-01 18:00:00")", "\"emoji \xF0\x9F\x98\x80\"", R"("a b c")"});
    };
    // For fields that take a value of any simple kind, such as the product dates. Draws 3 and 4
    // both fall to the default, so two in five are null.
    const auto anyValue = [&]() -> QByteArray {
        switch (rng.bounded(5)) {
        case 0:
            return text();
        case 1:
            return number();
        case 2:
            return pick({"true", "false"});
        default:
            return "null";
        }
    };
    QByteArray out = R"({"success":true,"message":"تم","products":[)";
    for (int i = 0; i < products; ++i) {
        if (i)
            out += ',';
        out += R"({"product_id":)" + QByteArray::number(i + 1);
        // One product in four has no name key at all, and one in eight of the rest has a null
        // name, so absent, null and text all occur.
        if (rng.bounded(4))
            out += R"(,"product_name":)" + (rng.bounded(8) ? text() : QByteArray("null"));
        if (rng.bounded(4))
            out += R"(,"product_code":)" + text();
        // More categories than the reader keeps at hand, many of one length.
        const int category = rng.bounded(26);
        // Draw 25 gives null; the others give 25 distinct titles. Adding 10 keeps the number at
        // two digits, so titles of one form have the same length in bytes: 8 gives "Dept-18" and 7
        // gives "قسم 17".
        out += R"(,"product_category":)"
            + (category == 25
                   ? QByteArray("null")
                   : (category % 2 ? "\"قسم " : "\"Dept-") + QByteArray::number(10 + category) + '"');
        // Price and cost are written for each product, since a missing one is a format error and
        // would make the whole catalogue refused.
        out += R"(,"product_price":)" + number() + R"(,"product_cost":)" + number();
        // Always a bare whole number when present: the rules refuse stock given as text or as 5.0.
        if (rng.bounded(3))
            out += R"(,"product_quota":)" + QByteArray::number(rng.bounded(-5, 50));
        out += R"(,"product_sales":)" + pick({"0", "3", "null"});
        out += R"(,"product_revenue":)" + number() + R"(,"product_profit":)" + number();
        out += R"(,"product_dateCreated":)" + anyValue() + R"(,"product_dateModified":)" + anyValue();
        // A key the records have no place for, with nesting inside, so the byte reader has to step
        // over a whole value to find the next key.
        out += R"(,"extra":{"nested":[1,2,{}]})";
        if (rng.bounded(3)) {
            out += R"(,"history":[)";
            // Zero to two lines, so an empty history occurs as well as an absent one.
            const int lines = rng.bounded(3);
            for (int l = 0; l < lines; ++l) {
                if (l)
                    out += ',';
                // The type is sometimes 7 or null, and quantity and total can be of any simple
                // kind, because a line keeps these as text whatever they were. The line dates stay
                // text or null, as a number there is a type error.
                out += R"({"transaction_id":)" + QByteArray::number(l) + R"(,"transaction_type":)"
                    + pick({R"("sale")", R"("inventory")", R"("expense")", "7", "null"})
                    + R"(,"transaction_dateCreated":)" + pick({R"("2025-03-01 10:00:00")", "null"})
                    + R"(,"transaction_dateModified":null,"item_quantity":)" + anyValue()
                    + R"(,"item_price":)" + number() + R"(,"item_totalPrice":)" + anyValue() + '}';
            }
            out += ']';
        }
        out += '}';
    }
    // The joint ],"categories" occurs once in the output, and the row with a malformed last
    // product looks for it to find the end of the products. The second category has a null title
    // and no type.
    out += "],\"categories\":[{\"category_title\":\"أدوات\",\"category_type\":\"products\"},{\"category_"
           "title\":null}]}";
    return out;
}

} // namespace

// Qt Test pairs a slot with its table by name, running X_data before X, so the two must be renamed
// together. The class holds no fields, which lets each slot run alone.
class TestProductsModel : public QObject
{
    Q_OBJECT
private slots:
    // Each row replaces or removes one value of sampleReply and names the outcome. A format error
    // means a number that is missing or unreadable where one is required; a type error means a
    // value of the wrong JSON kind. The same table feeds readingFromBytes, so a new row tests both
    // readers.
    void patchedReplyReadsOrFails_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<ReadOutcome>("outcome");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // The key is used twice: it ends the pointer ("/products/0/" and "product_price" make
        // "/products/0/product_price") and it picks the entry of fields() to compare. A row with
        // an expected text therefore needs a key that fields() fills in. Without one, the row asks
        // only that reading does not throw.
        const auto row = [](const char *name, const char *prefix, const char *key, const char *value,
                            ReadOutcome o, const char *expected = "") {
            QTest::newRow(name) << QString::fromLatin1(prefix) + QString::fromLatin1(key)
                                << QString::fromUtf8(value) << o << QString::fromLatin1(key)
                                << QString::fromUtf8(expected);
        };
        const char *product = "/products/0/";
        const char *history = "/products/0/history/0/";
        const char *category = "/categories/0/";
        const char *reply = "/";
        using enum ReadOutcome;
        row("price text with zeros", product, "product_price", R"("12.50")", Value, "12.5");
        row("price number", product, "product_price", "12.5", Value, "12.5");
        row("price number with zeros", product, "product_price", "12.50", Value, "12.5");
        // Price, cost, revenue and profit are required: absent, null and non-numeric text all give
        // a format error, while text holding a number is accepted.
        row("price absent", product, "product_price", "<absent>", Format);
        row("cost null", product, "product_cost", "null", Format);
        row("profit absent", product, "product_profit", "<absent>", Format);
        row("revenue word", product, "product_revenue", R"("lots")", Format);
        // Stock is stricter than the prices: it may be absent or null, but a present value has to
        // be a whole JSON number, so both "5" and 5.0 are type errors.
        row("quota integer", product, "product_quota", "5", Value, "5");
        row("quota text", product, "product_quota", R"("5")", Type);
        row("quota real", product, "product_quota", "5.0", Type);
        row("quota absent", product, "product_quota", "<absent>", Value, "none");
        row("sales null", product, "product_sales", "null", Value, "none");
        row("id text", product, "product_id", R"("9")", Type);
        row("id absent", product, "product_id", "<absent>", Value, "none");
        row("name number", product, "product_name", "3", Type);
        row("code absent", product, "product_code", "<absent>", Value, "none");
        row("category boolean", product, "product_category", "false", Type);
        // The first space of a product date becomes a line break and later spaces stay, so "1 2 3"
        // gives "1", a break, then "2 3".
        row("date on two lines", product, "product_dateCreated", R"("2025-03-01 18:00:00")", Value,
            "2025-03-01\n18:00:00");
        row("only the first space", product, "product_dateCreated", R"("1 2 3")", Value, "1\n2 3");
        row("date without space", product, "product_dateCreated", R"("2025-03-01")", Value, "2025-03-01");
        // A missing or null product date reads as the text "null", not as "none", and a number is
        // kept as its text. Compare the line dates further down, which refuse numbers and read
        // "none" when absent.
        row("date absent", product, "product_dateCreated", "<absent>", Value, "null");
        row("date null", product, "product_dateModified", "null", Value, "null");
        row("date number", product, "product_dateModified", "5", Value, "5");
        row("history absent", product, "history", "<absent>", Value, "none");
        row("history null", product, "history", "null", Value, "none");
        row("history empty", product, "history", "[]", Value, "0");
        row("history object", product, "history", "{}", Type);
        row("history element not an object", product, "history", "[1]", Type);
        row("line quantity number", history, "item_quantity", "3", Value, "3");
        // The quantity is kept as text with its kind visible, so 3 and 3.0 must not become the
        // same.
        row("line quantity real", history, "item_quantity", "3.0", Value, "3.0");
        row("line total absent", history, "item_totalPrice", "<absent>", Value, "null");
        row("line type absent", history, "transaction_type", "<absent>", Value, "null");
        row("line date number", history, "transaction_dateCreated", "5", Type);
        row("line date absent", history, "transaction_dateCreated", "<absent>", Value, "none");
        row("line modified number", history, "transaction_dateModified", "5", Type);
        // The next three rows have no expected text because fields() does not list these keys.
        // They show that a unit price or line id of any kind does not stop the reading.
        row("line modified text", history, "transaction_dateModified", R"("x")", Value);
        row("line unit price list", history, "item_price", "[1]", Value);
        row("line id object", history, "transaction_id", "{}", Value);
        row("category title number", category, "category_title", "3", Type);
        row("category type null", category, "category_type", "null", Value, "none");
        // Absent and null categories both read as an empty list, unlike products, where a missing
        // list stays apart from an empty one.
        row("categories absent", reply, "categories", "<absent>", Value, "0");
        row("categories null", reply, "categories", "null", Value, "0");
        row("categories text", reply, "categories", R"("a")", Type);
        row("category not an object", reply, "categories", R"(["a"])", Type);
        row("products absent", reply, "products", "<absent>", Value, "none");
        row("products null", reply, "products", "null", Value, "none");
        row("products empty", reply, "products", "[]", Value, "0");
        row("product not an object", reply, "products", "[[]]", Type);
        // The reply's own success and message are checked too, so a wrong kind there refuses the
        // whole reply even when its products are sound.
        row("success text", reply, "success", R"("true")", Type);
        row("message number", reply, "message", "1", Type);
    }
    void patchedReplyReadsOrFails()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(ReadOutcome, outcome);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The value is JSON text, or the absent mark to remove the key. Patching a freshly parsed
        // sample keeps the rows independent of each other.
        const Json reply = patched(parsed(sampleReply), pointer, value);
        switch (outcome) {
        case ReadOutcome::Value:
            // With no expected text the call stands alone; an exception would leave the slot and
            // fail the test.
            if (!expected.isEmpty())
                QCOMPARE(fields(ProductsModel::fromJson(reply)).value(field), expected);
            else
                ProductsModel::fromJson(reply);
            break;
        case ReadOutcome::Format:
            QVERIFY_THROWS_EXCEPTION(JsonRules::FormatError, ProductsModel::fromJson(reply));
            break;
        case ReadOutcome::Type:
            QVERIFY_THROWS_EXCEPTION(JsonRules::TypeError, ProductsModel::fromJson(reply));
            break;
        }
    }

    // The catalogue read straight from its bytes gives what the full decoding gives, for every
    // case of patchedReplyReadsOrFails; what the rules refuse is left to the full decoding.
    void readingFromBytes_data() { patchedReplyReadsOrFails_data(); }
    void readingFromBytes()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(ReadOutcome, outcome);
        // Writing the tree out afresh loses a number's own spelling (12.50 leaves as 12.5). The
        // raw bytes of bytesAgreeWithFullDecoding cover spellings.
        const QByteArray bytes
            = QByteArray::fromStdString(patched(parsed(sampleReply), pointer, value).dump());
        const auto full = fullReading(bytes);
        const auto fast = fastReading(bytes);
        // Both readers are held to the table, not merely to each other, so two that were wrong
        // alike would still be caught. Passing these two checks also guarantees that full has a
        // value when fast has one.
        QCOMPARE(full.has_value(), outcome == ReadOutcome::Value);
        QCOMPARE(fast.has_value(), outcome == ReadOutcome::Value);
        if (fast)
            QCOMPARE(*fast, *full);
    }

    // The second column says whether the byte reader must manage alone. False does not mean the
    // reply is malformed, just that this reader has to decline it.
    void bytesAgreeWithFullDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fromBytes"); // read without the full decoding
        const QByteArray head = R"({"success":true,"message":"ok","products":[{"product_id":1,)"
                                R"("product_revenue":0,"product_profit":0)";
        // Completes one product around the given keys. Price and cost of 1 are added unless the
        // keys mention product_price, since a key given twice would make the reader decline. A row
        // that sets the price must therefore set the cost too. With nothing given, the product
        // ends in "product_price":1,"product_cost":1.
        const auto product = [&head](const QByteArray &rest) {
            const QByteArray prices
                = rest.contains("product_price") ? "" : R"(,"product_price":1,"product_cost":1)";
            return head + prices + (rest.isEmpty() ? QByteArray() : ',' + rest) + "}]}";
        };
        // Dates keep a number as text, so the byte reader has to preserve the difference between a
        // whole number and a real.
        QTest::newRow("5 and 5.0 apart")
            << product(R"("product_dateCreated":5,"product_dateModified":5.0)") << true;
        QTest::newRow("exponents") << product(R"("product_dateCreated":1E2,"product_dateModified":-1e-7)")
                                   << true;
        // Both fields are kept as text, so how the sign of zero is written out has to match the
        // full decoding, for the whole and the real form.
        QTest::newRow("minus zero") << product(
            R"("product_dateCreated":-0,"history":[{"item_quantity":-0.0}])")
                                    << true;
        QTest::newRow("price minus zero") << product(R"("product_price":-0.0,"product_cost":"-0")") << true;
        // More digits than a double can hold: the two readers must round to the same value.
        QTest::newRow("twenty digits and more")
            << product(R"("product_price":2.5222222222222222222,"product_cost":1,)"
                       R"("product_dateCreated":0.100000000000000000005551)")
            << true;
        // 2^64 - 1, the largest value an unsigned 64-bit number holds. The next row adds one and
        // must be declined.
        QTest::newRow("largest unsigned") << product(R"("product_dateCreated":18446744073709551615)") << true;
        QTest::newRow("beyond 64 bits") << product(R"("product_dateCreated":18446744073709551616)") << false;
        // 2^63, one more than the largest signed 64-bit number, does not fit the stock field. The
        // row after it takes -2^63, which still fits.
        QTest::newRow("stock beyond signed range")
            << product(R"("product_quota":9223372036854775808)") << false;
        QTest::newRow("lowest whole number") << product(R"("product_sales":-9223372036854775808)") << true;
        QTest::newRow("price text with blanks")
            << product(R"("product_price":" 12.50 ","product_cost":0)") << true;
        // The escaped zero sits inside the name, so the text must be carried by length and not end
        // there. The two surrogate escapes must join into one character.
        QTest::newRow("escaped texts")
            << product("\"product_name\":\"a\\u0000b\\\"\\\\\\/\\t\",\"product_code\":\"\\ud83d\\ude00\"")
            << true;
        QTest::newRow("lone surrogate") << product(R"("product_name":"\ud800")") << false;
        // A repeated key is declined when it fills a field, but ignored when it is one the records
        // do not use, as the next row shows.
        QTest::newRow("key given twice")
            << product(R"("product_name":"first","product_name":"second")") << false;
        QTest::newRow("unread key given twice") << product(R"("other":1,"other":2)") << true;
        QTest::newRow("date holds an object")
            << product(R"("product_dateCreated":{"b":[1,2.50,"x"]})") << false;
        // One byte-order mark is stepped over; a second one is no longer a mark but stray text
        // before the object.
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + product({}) << true;
        QTest::newRow("two byte-order marks") << "\xEF\xBB\xBF\xEF\xBB\xBF" + product({}) << false;
        // C0 80 is an overlong form of the zero character, which UTF-8 forbids.
        QTest::newRow("invalid UTF-8") << product("\"product_name\":\"\xC0\x80\"") << false;
        QTest::newRow("colon after a text, in a product") << product(R"("other":"a":"b")") << false;
        QTest::newRow("colon after a text, closed by a bracket")
            << QByteArray(R"({"success":true,"other":"a":"b"]})") << false;
        QTest::newRow("trailing text") << product({}) + "x" << false;
        QTest::newRow("trailing blanks") << product({}) + " \r\n\t" << true;
        QTest::newRow("not an object") << QByteArray("[]") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // Three bytes are what product() closes with, so the product, its list and the reply are
        // all left open.
        QTest::newRow("truncated") << product({}).chopped(3) << false;
        // A reply that reports failure still has its products read, so the text id makes the byte
        // reader decline.
        QTest::newRow("success false, product malformed")
            << QByteArray(R"({"success":false,"message":"no","products":[{"product_id":"x"}]})") << false;
        QTest::newRow("success null, message null")
            << QByteArray(R"({"success":null,"message":null})") << true;
        // The brackets balance, so this is well-formed JSON, yet the reader must give up on such
        // depth even in a value it would skip.
        QTest::newRow("deep nesting in an unread key")
            << product("\"x\":" + QByteArray(2000, '[') + QByteArray(2000, ']')) << false;
        QTest::newRow("random catalogue 1") << randomCatalogue(1, 300) << true;
        QTest::newRow("random catalogue 2") << randomCatalogue(2, 300) << true;
        QTest::newRow("random catalogue 3") << randomCatalogue(3, 300) << true;
        // Large catalogues are read in slices on several threads.
        QTest::newRow("catalogue read in slices") << randomCatalogue(4, 21000) << true;
        QByteArray lastMalformed = randomCatalogue(5, 21000);
        // Inserted after the last real product, the bad one falls to the end of the list. A single
        // refusal there must discard everything the other slices have read.
        lastMalformed.insert(lastMalformed.indexOf("],\"categories\""), R"(,{"product_id":"x"})");
        QTest::newRow("slices, the last product malformed") << lastMalformed << false;
    }
    void bytesAgreeWithFullDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fromBytes);
        QString refusal;
        const auto full = fullReading(bytes, &refusal);
        Json head;
        const auto fast = fastReading(bytes, &head);
        QCOMPARE(fast.has_value(), fromBytes);
        // A declined reply ends the test here; nothing is asked of the full decoding for it.
        if (!fast)
            return;
        // Whatever the byte reader accepts, the full decoding must accept as well; the failure
        // message shows why it did not.
        QVERIFY2(full, qPrintable(refusal));
        QCOMPARE(*fast, *full);
        // Drops the three bytes of the byte-order mark. Testing the first byte is enough, as a
        // reply that gets this far otherwise starts with a brace or a blank.
        const Json reply
            = Json::parse(bytes.startsWith("\xEF") ? bytes.mid(3).toStdString() : bytes.toStdString());
        // A missing key is replaced by a null value on both sides, so absent and null compare
        // equal here.
        for (const char *key : {"success", "message"})
            QCOMPARE(dumped(head.value(key, Json())), dumped(reply.value(key, Json())));
    }

    void searchKeys()
    {
        // The third product keeps no text at all, to show what an absent field leaves behind in
        // the keys.
        QList<Product> products(3);
        products[0].productName = u"Blue PEN"_s;
        products[0].productCode = u"P-1"_s;
        products[0].productCategory = u"Office"_s;
        products[1].productName = u"قلم"_s;
        products[1].productCategory = u"OFFICE"_s;
        const auto keys = ProductSearchKeys::of(products);
        QCOMPARE(keys->size(), 3);
        // Each product adds a separator and then its lowered name, and a missing name adds the
        // separator alone, so the parts stay in step with the product indexes. The literals are
        // split because the b of "blue" would otherwise be read as part of the hex escape.
        QCOMPARE(keys->nameText,
                 QByteArray("\x1F"
                            "blue pen"
                            "\x1F")
                     + u"قلم"_s.toUtf8() + "\x1F");
        QCOMPARE(keys->codeText,
                 QByteArray("\x1F"
                            "p-1"
                            "\x1F"
                            "\x1F"));
        // Titles are lowered and stored once: "Office" and "OFFICE" share entry 0. titleOf gives
        // the entry for each product, with -1 for no category.
        QCOMPARE(keys->titles, (QList<QString> {u"office"_s}));
        QCOMPARE(keys->titleOf, (std::vector<qint32> {0, 0, -1}));
        QVERIFY(keys->utf8Exact);
    }

    // The scan finds what testing every lowered field finds, in order, over the whole catalogue
    // and among candidates; with the code for the till, without it for the products page.
    void searchMatches_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::newRow("a category") << u"office"_s;
        QTest::newRow("part of a name") << u"pen"_s;
        QTest::newRow("arabic") << u"قلم"_s;
        QTest::newRow("name and category") << u"o"_s;
        QTest::newRow("a whole name") << u"blue pen"_s;
        // This needle and the next would match only if the search ran over the edge of a field, so
        // they guard the separators.
        QTest::newRow("across two names") << u"penred"_s;
        QTest::newRow("across name and code") << u"penp"_s;
        QTest::newRow("a code") << u"p-00"_s;
        QTest::newRow("a code's last letters") << u"07"_s;
        // The separator also occurs inside one name ("a", 1F, "b"). That product must be found,
        // and the separators placed between fields must not count as hits.
        QTest::newRow("the separator") << QString(QChar(0x1F));
        QTest::newRow("nothing") << u"zzz"_s;
        QTest::newRow("a capital dotted i lowered") << u"i\u0307"_s;
        QTest::newRow("a lone surrogate") << QString(QChar(0xD800));
    }

    void searchMatches()
    {
        QFETCH(QString, needle);
        // Three parallel lists, one entry per product, which must stay the same length. A null
        // string means the field is left unset.
        const QStringList names {u"Blue PEN"_s,     u"قلم"_s,           QString(),
                                 u"Red"_s,          u"pen"_s,           u"a\u001Fb"_s,
                                 u"Office chair"_s, u"\u0130stanbul"_s, u"x"_s + QChar(0xD800)};
        const QStringList titles {u"Office"_s, QString(),    u"Office"_s, u"Paper"_s, u"Paper"_s,
                                  QString(),   u"قرطاسية"_s, u"Tea"_s,    u"Tea"_s};
        const QStringList codes {u"P-001"_s, u"P-007"_s, u"Q"_s,   QString(), u"p-0070"_s,
                                 u"P-1"_s,   QString(),  u"IST"_s, u"P-9"_s};
        QList<Product> products(names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (!names[i].isNull())
                products[i].productName = names[i];
            if (!titles[i].isNull())
                products[i].productCategory = titles[i];
            if (!codes[i].isNull())
                products[i].productCode = codes[i];
        }
        // The last product's name is not well-formed; without it the texts are searched as UTF-8.
        for (const bool whole : {false, true}) {
            const QList<Product> list = whole ? products : products.mid(0, products.size() - 1);
            const auto keys = ProductSearchKeys::of(list);
            QCOMPARE(keys->utf8Exact, !whole);
            // The yardstick: the plain rule applied to one field at a time. An unset field holds
            // nothing.
            const auto holds = [&](const std::optional<QString> &field) {
                return field && field->toLower().contains(needle);
            };
            for (const bool withCodes : {false, true}) {
                // For "p-00" with codes this gives 0, 1 and 4 (P-001, P-007 and p-0070); without
                // codes it is empty. Among the even candidates 0 and 4 remain.
                std::vector<qsizetype> expected;
                for (qsizetype i = 0; i < list.size(); ++i)
                    if (holds(list[i].productCategory) || holds(list[i].productName)
                        || (withCodes && holds(list[i].productCode)))
                        expected.push_back(i);
                const auto fields = withCodes ? ProductSearchKeys::Fields::CodeNameOrCategory
                                              : ProductSearchKeys::Fields::NameOrCategory;
                std::vector<qsizetype> found;
                keys->matches(list, needle, fields, found);
                QCOMPARE(found, expected);
                std::vector<qsizetype> everyOther;
                for (qsizetype i = 0; i < list.size(); i += 2)
                    everyOther.push_back(i);
                // The same vector is passed again without clearing it, so matches() has to replace
                // its contents and not append to them.
                keys->matches(list, needle, fields, found, &everyOther);
                std::vector<qsizetype> expectedAmong;
                for (const qsizetype i : expected)
                    if (i % 2 == 0)
                        expectedAmong.push_back(i);
                QCOMPARE(found, expectedAmong);
            }
        }
    }

    // The block-wise search finds what a plain search finds, at every start and near both ends of
    // long texts, for needles of one byte to longer than a block.
    void textSearchAgreesWithFind()
    {
        // Five byte values make partial matches frequent, which is where a block-wise search can
        // go wrong. They include the separator and a byte outside ASCII.
        QRandomGenerator rng(7);
        std::string text;
        for (int i = 0; i < 5000; ++i)
            text.push_back("abc\x1F\xD8"[rng.bounded(5)]);
        const std::string_view all(text);
        for (int n : {1, 2, 3, 5, 8, 17, 40}) {
            for (int trial = 0; trial < 40; ++trial) {
                const std::size_t at = std::size_t(rng.bounded(int(text.size()) - n));
                // Cut from the text itself, so the needle is certain to occur at position at.
                std::string needle(all.substr(at, std::size_t(n)));
                // The text contains no z. Changing the last byte keeps the rest matching, so the
                // search must compare the needle to its end.
                if (trial % 4 == 0)
                    needle.back() = 'z'; // found nowhere
                // From at the hit lies right at the start; from at + 1 that hit must be passed
                // over. The last two starts leave room for exactly one match and for none.
                for (std::size_t from :
                     {std::size_t(0), at, at + 1, text.size() - std::size_t(n), text.size()})
                    QCOMPARE(TextSearch::find(all, needle, from), all.find(needle, from));
            }
        }
        // Edge cases shared with std::string: an empty needle is found where the search starts,
        // and a start beyond the end finds nothing.
        QCOMPARE(TextSearch::find(all, std::string_view(), 3), std::size_t(3));
        QCOMPARE(TextSearch::find(all, "a", text.size() + 1), TextSearch::npos);
    }

    // Parts of every length (empty ones too), needles found within a part, across two parts and
    // nowhere: the parts that hold the needle whole, as a search part by part finds them.
    void partsHoldingAgreesWithFind()
    {
        QRandomGenerator rng(9);
        // These three letters lie before the first part, so a hit that starts there belongs to no
        // part. They also serve as the known text "aaa" for the single-part check at the end.
        std::string text(3, 'a');
        std::vector<qsizetype> starts;
        for (int i = 0; i < 1500; ++i) {
            starts.push_back(qsizetype(text.size()));
            // About one part in four is empty; the others have 1 to 39 bytes, the upper bound
            // being exclusive.
            const int length = rng.bounded(4) == 0 ? 0 : rng.bounded(1, 40);
            for (int c = 0; c < length; ++c)
                text.push_back("abc\x1F\xD8"[rng.bounded(5)]);
        }
        // The closing offset: part i runs from starts[i] up to starts[i + 1], so 1500 parts need
        // 1501 offsets.
        starts.push_back(qsizetype(text.size()));
        const std::string_view all(text);
        // Results are written through a bare pointer, so there must be room for every part to
        // match. The returned pointer marks the end of what was written.
        std::vector<qsizetype> found(starts.size());
        for (int n : {1, 2, 3, 5, 8, 17, 33}) {
            for (int trial = 0; trial < 30; ++trial) {
                std::string needle(
                    all.substr(std::size_t(rng.bounded(int(text.size()) - n)), std::size_t(n)));
                if (trial % 5 == 0)
                    needle.back() = 'z';
                std::vector<qsizetype> expected;
                // Searching each part's own substring leaves out a needle that lies across two
                // parts, and lists a part once however often it holds the needle.
                for (std::size_t i = 0; i + 1 < starts.size(); ++i)
                    if (all.substr(std::size_t(starts[i]), std::size_t(starts[i + 1] - starts[i]))
                            .find(needle)
                        != std::string_view::npos)
                        expected.push_back(qsizetype(i));
                qsizetype *end = TextSearch::partsHolding(all, starts, needle, found.data());
                QCOMPARE(std::vector<qsizetype>(found.data(), end), expected);
            }
        }
        // No parts; one part; an empty needle is in every part.
        QCOMPARE(
            TextSearch::partsHolding(all, std::span<const qsizetype>(starts.data(), 1), "a", found.data()),
            found.data());
        // The part "aaa" holds "aa" at 0 and again at 1, but must be reported once.
        const qsizetype one[] = {0, 3};
        QCOMPARE(TextSearch::partsHolding(all, one, "aa", found.data()) - found.data(), qsizetype(1));
        QCOMPARE(TextSearch::partsHolding(all, starts, std::string_view(), found.data()) - found.data(),
                 qsizetype(starts.size() - 1));
    }

    void readsEveryField()
    {
        // Whole maps are compared, so an extra or missing entry fails too. Cost 10 and revenue 25
        // come back as "10.0" and "25.0" because they are stored as reals, while stock stays "5".
        // The product date gets a line break; the history date keeps its space.
        const QMap<QString, QString> expected {
            {u"products"_s, u"1"_s},
            {u"categories"_s, u"1"_s},
            {u"category_title"_s, u"أدوات"_s},
            {u"category_type"_s, u"products"_s},
            {u"product_id"_s, u"9"_s},
            {u"product_name"_s, u"قلم"_s},
            {u"product_code"_s, u"P-1"_s},
            {u"product_category"_s, u"أدوات"_s},
            {u"product_price"_s, u"12.5"_s},
            {u"product_cost"_s, u"10.0"_s},
            {u"product_quota"_s, u"5"_s},
            {u"product_sales"_s, u"2"_s},
            {u"product_revenue"_s, u"25.0"_s},
            {u"product_profit"_s, u"5.0"_s},
            {u"product_dateCreated"_s, u"2025-03-01\n18:00:00"_s},
            {u"product_dateModified"_s, u"null"_s},
            {u"history"_s, u"1"_s},
            {u"transaction_type"_s, u"sale"_s},
            {u"transaction_dateCreated"_s, u"2025-03-01 18:00:00"_s},
            {u"item_quantity"_s, u"3"_s},
            {u"item_totalPrice"_s, u"22.5"_s},
        };
        QCOMPARE(fields(ProductsModel::fromJson(parsed(sampleReply))), expected);
    }

    void historyTypeAR_data()
    {
        QTest::addColumn<QString>("type"); // "<absent>": no key
        QTest::addColumn<QString>("label");
        QTest::newRow("sale") << u"sale"_s << u"مبيعات"_s;
        QTest::newRow("inventory return") << u"inventory_return"_s << u"مرتجع مشتريات"_s;
        QTest::newRow("sale return") << u"sale_return"_s << u"مرتجع مبيعات"_s;
        QTest::newRow("inventory") << u"inventory"_s << u"مشتريات"_s;
        QTest::newRow("expense") << u"expense"_s << u"مصروفات"_s;
        QTest::newRow("cashout") << u"cashout"_s << u"سحب"_s;
        QTest::newRow("deposit") << u"deposit"_s << u"إيداع"_s;
        // A type outside the known ones, and a missing type, both get the label of a deposit.
        QTest::newRow("other text") << u"transfer"_s << u"إيداع"_s;
        QTest::newRow("no type") << absentKey << u"إيداع"_s;
    }
    void historyTypeAR()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        // patched() expects JSON text, so the type is turned into a quoted, escaped string; the
        // absent mark goes through unquoted.
        const QString value
            = type == absentKey ? absentKey : JsonRules::toQString(Json(type.toStdString()).dump());
        const Json line = patched(parsed(uR"({"transaction_type":"sale"})"_s), u"/transaction_type"_s, value);
        QCOMPARE(ProductHistroyModel::fromJson(line).typeAR(), label);
    }

    // Numbers are sent as text, a whole cost of 12 as "12.0". A missing stock is sent as the text
    // "null", but missing name, code and category are sent as a real JSON null.
    void addJsonCarriesTheFields_data()
    {
        QTest::addColumn<Product>("product");
        QTest::addColumn<QString>("json");
        QTest::newRow("whole cost, fractional price, stock")
            << dialogProduct()
            << uR"({"product_name":"قلم","product_code":"P-1","product_cost":"12.0","product_price":"15.5",)"
               uR"("product_category":"أدوات","product_quota":"5"})"_s;
        Product p = dialogProduct();
        p.productQuota.reset();
        p.productId = 9; // never sent on add
        QTest::newRow("no stock quantity")
            << p
            << uR"({"product_name":"قلم","product_code":"P-1","product_cost":"12.0","product_price":"15.5",)"
               uR"("product_category":"أدوات","product_quota":"null"})"_s;
        // Starting from a blank record clears the texts and the id. The two extreme values show
        // that exponents are written short, as 1e-7 and 1e+21.
        p = Product();
        p.productCost = 1e-7;
        p.productPrice = 1e21;
        QTest::newRow("bulk row without texts")
            << p
            << uR"({"product_name":null,"product_code":null,"product_cost":"1e-7","product_price":"1e+21",)"
               uR"("product_category":null,"product_quota":"null"})"_s;
    }
    void addJsonCarriesTheFields()
    {
        QFETCH(Product, product);
        QFETCH(QString, json);
        QCOMPARE(dumped(product.addJson()), json);
    }

    // An update carries the id and leaves out the stock quantity. A missing id or code is sent as
    // the text "null" and a missing category as a real null, so a missing code is written
    // differently here than on add.
    void updateJsonCarriesTheFields_data()
    {
        QTest::addColumn<Product>("product");
        QTest::addColumn<QString>("json");
        Product p = dialogProduct();
        p.productId = 9;
        QTest::newRow("edited product")
            << p
            << uR"({"product_id":"9","product_name":"قلم","product_cost":"12.0","product_price":"15.5",)"
               uR"("product_category":"أدوات","product_code":"P-1"})"_s;
        p.productCode.reset();
        p.productId.reset();
        p.productCategory.reset();
        QTest::newRow("no id, code or category")
            << p
            << uR"({"product_id":"null","product_name":"قلم","product_cost":"12.0","product_price":"15.5",)"
               uR"("product_category":null,"product_code":"null"})"_s;
    }
    void updateJsonCarriesTheFields()
    {
        QFETCH(Product, product);
        QFETCH(QString, json);
        QCOMPARE(dumped(product.updateJson()), json);
    }
};

// Runs the slots without a graphical session. The .moc file has to be included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProductsModel)
#include "products_model_test.moc"
