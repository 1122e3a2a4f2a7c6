/*
 * Lists, adds, edits and deletes a shop's products and adds its categories. Form fields and bulk
 * JSON rows both pass through readInput into a ProductInput, and insertProducts stores them for
 * the single and the bulk handler alike. Handlers that write finish parsing their input first,
 * then open a DbTransaction, make their checks against the database inside it, and reach commit
 * only when nothing was refused. Queries are tied to the shop of the calling user, so an id from
 * another shop is treated as not found.
 */
#include "backend/endpoints/products_endpoints.h"

#include "backend/endpoints/json_input.h"

#include "backend/endpoints/input_rules.h"
#include "backend/shop_clock.h"

#include <QSet>
#include <QSqlQuery>

#include <nlohmann/json.hpp>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

constexpr int maxBulkRows = 20'000;

// Bulk rows may carry numbers or texts. Turning both into text lets them go through the same
// readInput as form fields.
QString jsonText(const nlohmann::json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    if (v.is_number())
        return QString::number(v.get<double>(), 'g', 17);
    // Null, booleans, arrays and objects become empty text, so readInput judges them as if the
    // field had been left empty.
    return {};
}

} // namespace

// Checks run in order and the first one that fails gives the refusal. By then out may be partly
// filled, so callers must not use it after a refusal.
std::optional<Refusal> ProductsEndpoints::readInput(const QString &name, const QString &code,
                                                    const QString &cost, const QString &price,
                                                    const QString &category,
                                                    const std::optional<QString> &quota, ProductInput &out)
{
    out.name = InputRules::field(name);
    out.code = InputRules::field(code);
    out.category = InputRules::field(category);
    if (out.name.isEmpty())
        return Refusal {422, u"اسم المنتج مطلوب"_s};
    if (!InputRules::fits(out.name, InputRules::shortText))
        return Refusal {422, InputRules::tooLong(u"اسم المنتج"_s, InputRules::shortText)};
    if (!InputRules::fits(out.code, 64))
        return Refusal {422, InputRules::tooLong(u"كود المنتج"_s, 64)};
    if (!InputRules::fits(out.category, 100))
        return Refusal {422, InputRules::tooLong(u"اسم القسم"_s, 100)};
    if (out.category.isEmpty())
        return Refusal {422, u"برجاء اختيار القسم"_s};
    // Prices are not optional: an empty text or "null" fails the amount pattern and is refused,
    // whereas an empty code is accepted.
    const auto p = InputRules::amountFromText(price);
    const auto c = InputRules::amountFromText(cost);
    if (!p || !c)
        return Refusal {422, u"السعر والتكلفة يجب أن يكونا أرقاماً غير سالبة"_s};
    out.priceCents = *p;
    out.costCents = *c;
    // No quota at all means that the caller does not set the quantity, and out.quota is left
    // alone. A quota that is given but empty counts as zero.
    if (quota) {
        const QString q = InputRules::field(*quota);
        if (q.isEmpty()) {
            out.quota = 0;
        } else {
            const auto v = InputRules::wholeFromText(q);
            // The limit is 1,000,000 * 1000 = 1,000,000,000 units.
            if (!v || *v > InputRules::maxQuantity * 1000)
                return Refusal {422, u"الكمية يجب أن تكون عدداً صحيحاً غير سالب"_s};
            out.quota = *v;
        }
    }
    return std::nullopt;
}

// OR IGNORE makes SQLite drop the row instead of failing when it would break a uniqueness
// constraint, so callers need not look for the category first.
void ProductsEndpoints::ensureCategory(qint64 shopId, const QString &title, const QString &stamp)
{
    m_ctx.db.exec(
        u"INSERT OR IGNORE INTO categories (shop_id, title, type, created_at) VALUES (?, ?, 'products', ?)"_s,
        {shopId, title, stamp});
}

// Opens no transaction of its own: the caller must hold one, or a failure midway could leave some
// rows stored. skipped is only added to, never reset, so it must point to a counter that starts at
// zero.
int ProductsEndpoints::insertProducts(qint64 shopId, const QList<ProductInput> &products,
                                      const QString &stamp, int *skipped)
{
    // Loading the codes once replaces a query per row and also catches repeats within the batch.
    // Codes of deleted products are not loaded and so may be used again.
    QSet<QString> taken;
    QSqlQuery codes = m_ctx.db.exec(
        u"SELECT code FROM products WHERE shop_id = ? AND deleted = 0 AND code <> ''"_s, {shopId});
    while (codes.next())
        taken.insert(codes.value(0).toString());
    QSet<QString> categories;
    int added = 0;
    for (const ProductInput &p : products) {
        // If two new rows share the code "A1", the first is stored and the second is skipped. Rows
        // without a code never clash with one another.
        if (!p.code.isEmpty() && taken.contains(p.code)) {
            ++*skipped;
            continue;
        }
        if (!p.code.isEmpty())
            taken.insert(p.code);
        // Each distinct category is written once per batch, however many rows name it. Skipped
        // rows do not get this far, so they create no category.
        if (!categories.contains(p.category)) {
            ensureCategory(shopId, p.category, stamp);
            categories.insert(p.category);
        }
        m_ctx.db.exec(u"INSERT INTO products (shop_id, name, code, category, price_cents, cost_cents, quota, "
                      "created_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                      {shopId, p.name, p.code, p.category, p.priceCents, p.costCents, p.quota, stamp, stamp});
        ++added;
    }
    return added;
}

namespace {

// Filled by position in show, so the order of these fields matters: the id, then the texts, then
// the numbers.
struct CatalogueRow
{
    qint64 id = 0;
    QString name, code, category, created, modified;
    qint64 price = 0, cost = 0, quota = 0, sales = 0, revenue = 0, profit = 0;
};

struct HistoryRow
{
    qint64 productId = 0, transactionId = 0, quantity = 0, price = 0, total = 0;
    QString type, created;
    // Kept as a QVariant so that a database NULL stays distinct from a text and can go out as JSON
    // null.
    QVariant modified;
};

} // namespace

Reply ProductsEndpoints::show(Call &call)
{
    const qint64 shop = call.user.shopId;
    // Read whole first, so the read ends before the reply is written and the log can be emptied
    // meanwhile.
    QList<CatalogueRow> rows;
    QList<HistoryRow> lines;
    QList<std::pair<QString, QString>> categoryRows;
    {
        // The merge further down depends on ORDER BY id here and on ORDER BY i.product_id in the
        // history query. Changing either order would drop history lines from the reply.
        QSqlQuery products = m_ctx.db.exec(
            u"SELECT id, name, code, category, price_cents, cost_cents, quota, sales, revenue_cents, "
            u"profit_cents, "
            "created_at, modified_at FROM products WHERE shop_id = ? AND deleted = 0 ORDER BY id"_s,
            {shop});
        // The values follow the field order of CatalogueRow, not the column order: the two dates,
        // columns 10 and 11, come before the numbers in columns 4 to 9. A new column needs both
        // lists kept in step.
        while (products.next())
            rows.append({products.value(0).toLongLong(), products.value(1).toString(),
                         products.value(2).toString(), products.value(3).toString(),
                         products.value(10).toString(), products.value(11).toString(),
                         products.value(4).toLongLong(), products.value(5).toLongLong(),
                         products.value(6).toLongLong(), products.value(7).toLongLong(),
                         products.value(8).toLongLong(), products.value(9).toLongLong()});
        // Every line of the shop, in product order, merged with the products as they go out.
        QSqlQuery history
            = m_ctx.db.exec(u"SELECT i.product_id, t.id, t.type, t.created_at, t.modified_at, i.quantity, "
                            u"i.price_cents, i.total_cents "
                            "FROM transaction_items i JOIN transactions t ON t.id = i.transaction_id "
                            "WHERE i.shop_id = ? ORDER BY i.product_id, i.id"_s,
                            {shop});
        // Here too the numbers, columns 5 to 7, come before the texts in columns 2 to 4, to match
        // HistoryRow.
        while (history.next())
            lines.append({history.value(0).toLongLong(), history.value(1).toLongLong(),
                          history.value(5).toLongLong(), history.value(6).toLongLong(),
                          history.value(7).toLongLong(), history.value(2).toString(),
                          history.value(3).toString(), history.value(4)});
        QSqlQuery categories
            = m_ctx.db.exec(u"SELECT title, type FROM categories WHERE shop_id = ? ORDER BY title"_s, {shop});
        while (categories.next())
            categoryRows.append({categories.value(0).toString(), categories.value(1).toString()});
    }

    JsonWriter w = Reply::envelope(true, u"تم تحميل المنتجات"_s);
    w.key("products").beginArray();
    // One position serves all products and only moves forward. Since both lists are sorted by
    // product id, each history line is visited once, with no search per product.
    qsizetype line = 0;
    for (const CatalogueRow &p : std::as_const(rows)) {
        w.beginObject();
        w.key("product_id").integer(p.id);
        w.key("product_name").text(p.name);
        w.key("product_code").text(p.code);
        w.key("product_category").text(p.category);
        w.key("product_price").money(p.price);
        w.key("product_cost").money(p.cost);
        w.key("product_quota").integer(p.quota);
        w.key("product_sales").integer(p.sales);
        w.key("product_revenue").money(p.revenue);
        w.key("product_profit").money(p.profit);
        w.key("product_dateCreated").text(p.created);
        w.key("product_dateModified").text(p.modified);
        w.key("history").beginArray();
        // With products 3 and 7 and lines for 3, 5, 5 and 7, the position rests on the first line
        // of 5 after product 3, and this loop moves it past both to the line of 7.
        while (line < lines.size() && lines.at(line).productId < p.id)
            ++line; // lines of deleted products
        // Stops at the first line of another product, which is where the next product picks up. A
        // product without lines gets an empty array.
        for (; line < lines.size() && lines.at(line).productId == p.id; ++line) {
            const HistoryRow &h = lines.at(line);
            w.beginObject();
            w.key("transaction_id").integer(h.transactionId);
            w.key("transaction_type").text(h.type);
            w.key("transaction_dateCreated").text(h.created);
            w.key("transaction_dateModified");
            h.modified.isNull() ? w.null() : w.text(h.modified.toString());
            w.key("item_quantity").integer(h.quantity);
            w.key("item_price").money(h.price);
            w.key("item_totalPrice").money(h.total);
            w.endObject();
        }
        w.endArray();
        w.endObject();
    }
    w.endArray();

    // Categories of every type go out here, not only those for products, so each carries its type.
    w.key("categories").beginArray();
    for (const auto &[title, type] : std::as_const(categoryRows)) {
        w.beginObject();
        w.key("category_title").text(title);
        w.key("category_type").text(type);
        w.endObject();
    }
    w.endArray();
    return Reply::fromEnvelope(w);
}

// Stores the product as a batch of one, so the rule on duplicate codes is the same as in addBulk.
// Only the answer differs: a repeated code is refused here, while the bulk handler skips it and
// goes on.
Reply ProductsEndpoints::add(Call &call)
{
    ProductInput p;
    if (auto refusal = readInput(call.rawField(u"product_name"_s), call.rawField(u"product_code"_s),
                                 call.rawField(u"product_cost"_s), call.rawField(u"product_price"_s),
                                 call.rawField(u"product_category"_s), call.rawField(u"product_quota"_s), p))
        return Reply::refusal(*refusal);
    const QString stamp = ShopClock::stamp(call.now);
    DbTransaction tx(m_ctx.db);
    int skipped = 0;
    insertProducts(call.user.shopId, {p}, stamp, &skipped);
    // With a single row, a skip can only mean that its code is taken, and in that case nothing has
    // been written.
    if (skipped > 0)
        return Reply::refusal(409, u"كود المنتج مستخدم بالفعل"_s);
    tx.commit();
    return Reply::ok(u"تم إضافة المنتج بنجاح"_s);
}

// Rows are all checked before the transaction opens, so one invalid row refuses the whole request
// and stores nothing. A repeated code is milder: that row is left out and counted in the message.
Reply ProductsEndpoints::addBulk(Call &call)
{
    // The list arrives as JSON text inside a form field, so it has to be parsed here.
    const auto read = JsonInput::read(call.fields.value(u"products"_s).toUtf8());
    if (read.tooDeep)
        return Reply::refusal(JsonInput::tooDeep());
    if (!read.value)
        return Reply::refusal(400, u"قائمة المنتجات غير صالحة"_s);
    const nlohmann::json &list = *read.value;
    if (!list.is_array() || list.empty())
        return Reply::refusal(422, u"لا توجد منتجات للإضافة"_s);
    // Checked before the rows are converted, so an oversized list costs no further work.
    if (list.size() > size_t(maxBulkRows))
        return Reply::refusal(413, u"عدد المنتجات في الطلب الواحد لا يزيد عن %1"_s.arg(maxBulkRows));

    QList<ProductInput> rows;
    rows.reserve(qsizetype(list.size()));
    // Counts from 1, so the number in a refusal matches the row as a person would count it.
    int row = 0;
    for (const auto &item : list) {
        ++row;
        if (!item.is_object())
            return Reply::refusal(422, u"الصف %1: بيانات غير صالحة"_s.arg(row));
        // An absent key gives empty text, so readInput decides whether that field may be missing:
        // a row without a quota starts at 0, and one without a name is refused.
        auto get = [&item](const char *k) {
            return item.contains(k) ? jsonText(item[k]) : QString();
        };
        ProductInput p;
        // Keeps the status from readInput and puts the row number in front of its message.
        if (auto refusal = readInput(get("product_name"), get("product_code"), get("product_cost"),
                                     get("product_price"), get("product_category"), get("product_quota"), p))
            return Reply::refusal(refusal->status, u"الصف %1: %2"_s.arg(row).arg(refusal->message));
        rows.append(std::move(p));
    }
    const QString stamp = ShopClock::stamp(call.now);
    DbTransaction tx(m_ctx.db);
    int skipped = 0;
    const int added = insertProducts(call.user.shopId, rows, stamp, &skipped);
    // Commits even when rows were skipped; if all of them were, the reply is still a success that
    // reports 0 added.
    tx.commit();
    QString message = u"تم إضافة %1 منتج بنجاح"_s.arg(added);
    if (skipped > 0)
        message += u"، وتم تخطي %1 بسبب كود مكرر"_s.arg(skipped);
    return Reply::ok(message);
}

// Changes the descriptive fields and prices but never the quantity: readInput gets no quota, and
// the UPDATE leaves that column out. A form that sends one has no effect on stock.
Reply ProductsEndpoints::update(Call &call)
{
    const auto id = InputRules::idFromText(call.field(u"product_id"_s));
    if (!id)
        return Reply::refusal(422, u"المنتج غير موجود"_s);
    ProductInput p;
    if (auto refusal = readInput(call.rawField(u"product_name"_s), call.rawField(u"product_code"_s),
                                 call.rawField(u"product_cost"_s), call.rawField(u"product_price"_s),
                                 call.rawField(u"product_category"_s), std::nullopt, p))
        return Reply::refusal(*refusal);
    const QString stamp = ShopClock::stamp(call.now);
    DbTransaction tx(m_ctx.db);
    // An UPDATE that matches no row is not an error in SQL, so without this check an unknown,
    // deleted or foreign id would be answered as a success.
    if (!m_ctx.db
             .scalar(u"SELECT 1 FROM products WHERE id = ? AND shop_id = ? AND deleted = 0"_s,
                     {*id, call.user.shopId})
             .isValid())
        return Reply::refusal(404, u"المنتج غير موجود"_s);
    // The id <> ? condition lets a product keep its own code when it is saved again. An empty code
    // is not compared, since many products may have none.
    if (!p.code.isEmpty()
        && m_ctx.db
               .scalar(u"SELECT 1 FROM products WHERE shop_id = ? AND deleted = 0 AND code = ? AND id <> ?"_s,
                       {call.user.shopId, p.code, *id})
               .isValid())
        return Reply::refusal(409, u"كود المنتج مستخدم بالفعل"_s);
    // Creates the category if the product moves to a new one. The previous category stays, even if
    // no product uses it any longer.
    ensureCategory(call.user.shopId, p.category, stamp);
    m_ctx.db.exec(u"UPDATE products SET name = ?, code = ?, category = ?, price_cents = ?, cost_cents = ?, "
                  "modified_at = ? WHERE id = ? AND shop_id = ?"_s,
                  {p.name, p.code, p.category, p.priceCents, p.costCents, stamp, *id, call.user.shopId});
    tx.commit();
    return Reply::ok(u"تم تعديل المنتج بنجاح"_s);
}

Reply ProductsEndpoints::addCategory(Call &call)
{
    const QString title = call.fields.value(u"category_title"_s).trimmed();
    QString type = call.fields.value(u"category_type"_s).trimmed();
    // Without a type the category is one for products, the same type that ensureCategory writes.
    if (type.isEmpty())
        type = u"products"_s;
    if (title.isEmpty())
        return Reply::refusal(422, u"اسم القسم مطلوب"_s);
    if (!InputRules::fits(title, 100))
        return Reply::refusal(422, InputRules::tooLong(u"اسم القسم"_s, 100));
    if (!InputRules::fits(type, 30))
        return Reply::refusal(422, InputRules::tooLong(u"نوع القسم"_s, 30));
    DbTransaction tx(m_ctx.db);
    // A duplicate means the same title under the same type, so this check lets one title serve two
    // types. Unlike ensureCategory, which stays silent, a repeat is reported because the user
    // asked for a new category.
    if (m_ctx.db
            .scalar(u"SELECT 1 FROM categories WHERE shop_id = ? AND type = ? AND title = ?"_s,
                    {call.user.shopId, type, title})
            .isValid())
        return Reply::refusal(409, u"القسم موجود بالفعل"_s);
    m_ctx.db.exec(u"INSERT INTO categories (shop_id, title, type, created_at) VALUES (?, ?, ?, ?)"_s,
                  {call.user.shopId, title, type, ShopClock::stamp(call.now)});
    tx.commit();
    return Reply::ok(u"تم إضافة القسم بنجاح"_s);
}

// Reads its ids from a JSON body rather than form fields. The deletion is all or nothing: one
// unknown or sold product refuses the whole request.
Reply ProductsEndpoints::remove(Call &call)
{
    const auto read = JsonInput::read(call.body);
    if (read.tooDeep)
        return Reply::refusal(JsonInput::tooDeep());
    if (!read.value)
        return Reply::refusal(400, u"بيانات الطلب غير صالحة"_s);
    const nlohmann::json &body = *read.value;
    if (!body.is_object() || !body.contains("product_ids") || !body["product_ids"].is_array())
        return Reply::refusal(400, u"بيانات الطلب غير صالحة"_s);
    QList<qint64> ids;
    for (const auto &v : body["product_ids"]) {
        if (!v.is_number_integer() || v.get<qint64>() <= 0)
            return Reply::refusal(400, u"بيانات الطلب غير صالحة"_s);
        // Repeats are dropped so that the size counts distinct products: [5, 5, 8] gives two, and
        // [5, 5] gets the wording for a single product.
        if (!ids.contains(v.get<qint64>()))
            ids.append(v.get<qint64>());
    }
    if (ids.isEmpty())
        return Reply::refusal(422, u"لم يتم اختيار منتجات"_s);
    if (ids.size() > 10'000)
        return Reply::refusal(413, u"عدد المنتجات كبير جداً"_s);

    DbTransaction tx(m_ctx.db);
    // This loop only checks; the changes wait for the second loop, so no product is marked before
    // the whole list has passed.
    for (const qint64 id : ids) {
        QSqlQuery q
            = m_ctx.db.exec(u"SELECT sales FROM products WHERE id = ? AND shop_id = ? AND deleted = 0"_s,
                            {id, call.user.shopId});
        if (!q.next())
            return Reply::refusal(404, u"المنتج غير موجود"_s);
        // One sale on record is enough to block deletion. The wording depends on how many products
        // were asked for, not on how many were sold.
        if (q.value(0).toLongLong() > 0)
            return Reply::refusal(
                409, ids.size() < 2 ? u"لا يمكن مسح منتج مباع"_s : u"لا يمكن مسح بعض المنتجات المباعة"_s);
    }
    // Lines of past transactions still name the product, so it is marked deleted, not dropped.
    const QString stamp = ShopClock::stamp(call.now);
    // Marking the row also frees its code, since the duplicate checks in insertProducts and update
    // look only at rows with deleted = 0.
    for (const qint64 id : ids)
        m_ctx.db.exec(u"UPDATE products SET deleted = 1, modified_at = ? WHERE id = ? AND shop_id = ?"_s,
                      {stamp, id, call.user.shopId});
    tx.commit();
    return Reply::ok(ids.size() < 2 ? u"تم حذف المنتج بنجاح"_s : u"تم حذف %1 منتجات بنجاح"_s.arg(ids.size()));
}

} // namespace backend
