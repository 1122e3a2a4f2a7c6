/*
 * Builds a shop's report for a date range as one JSON envelope. show() validates the dates, calls
 * totals() for the range and again for the equally long range just before it, and writes both the
 * figures and their percentage change. It then adds a daily series, best and worst sellers,
 * month-end stock values and a split of the expenses, each from its own query. Amounts stay in
 * integer cents through the sums, and the totals become doubles only when stored. Totals::values,
 * totalKeys and Key share one order that ties a figure to its JSON name.
 */
#include "backend/endpoints/reports_endpoints.h"

#include "backend/endpoints/input_rules.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

// The JSON names, by position: show() writes values[i] under totalKeys[i], so a name moved here
// without its twin in Key would label another figure.
constexpr std::array<const char *, 18> totalKeys = {
    "total_sales",      "total_inventory",       "total_expenses",        "total_profit",    "total_budget",
    "total_cashout",    "total_salesReturn",     "total_inventoryReturn", "count_inventory", "count_sales",
    "count_saleReturn", "count_inventoryReturn", "count_expenses",        "new_clients",     "new_suppliers",
    "new_products",     "inventory_unpaid",      "sales_unpaid",
};

// Indexes into Totals::values. A new figure needs the same position here and in totalKeys, and
// both array sizes raised from 18.
enum Key {
    TotalSales,
    TotalInventory,
    TotalExpenses,
    TotalProfit,
    TotalBudget,
    TotalCashout,
    TotalSalesReturn,
    TotalInventoryReturn,
    CountInventory,
    CountSales,
    CountSaleReturn,
    CountInventoryReturn,
    CountExpenses,
    NewClients,
    NewSuppliers,
    NewProducts,
    InventoryUnpaid,
    SalesUnpaid,
};

// The bounds are compared with created_at as text. That follows time order because year, month,
// day and clock time are zero-padded and run from the largest unit to the smallest.
QString startOf(const QDate &d)
{
    return d.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s;
}

// BETWEEN includes both ends, so the last second of the day belongs to the range.
QString endOf(const QDate &d)
{
    return d.toString(u"yyyy-MM-dd"_s) + u" 23:59:59"_s;
}

double money(qint64 cents)
{
    return double(cents) / 100.0;
}

} // namespace

// Figures start at zero and are overwritten only for types that have rows, so a range without
// activity gives zeros rather than missing values.
ReportsEndpoints::Totals ReportsEndpoints::totals(qint64 shopId, const QDate &from, const QDate &to) const
{
    Totals t;
    auto &v = t.values;
    const QVariantList range {shopId, startOf(from), endOf(to)};

    // Opening balances are carried in from before the shop used the system, not activity of the range.
    QSqlQuery q
        = m_ctx.db.exec(u"SELECT type, COUNT(*), SUM(price_cents), SUM(cash_cents + bank_cents), "
                        "SUM(price_cents - cash_cents - bank_cents) FROM transactions "
                        "WHERE shop_id = ? AND opening = 0 AND created_at BETWEEN ? AND ? GROUP BY type"_s,
                        range);
    qint64 budget = 0;
    while (q.next()) {
        const QString type = q.value(0).toString();
        const double count = q.value(1).toDouble();
        const qint64 price = q.value(2).toLongLong();
        const qint64 paid = q.value(3).toLongLong();
        const qint64 unpaid = q.value(4).toLongLong();
        // Counts the money that actually moved, not the price. Sales, inventory returns and
        // deposits add; every other type subtracts. A sale of 1000 cents with 600 paid and an
        // expense with 200 paid leave 400, reported as 4.00.
        budget += (type == u"sale"_s || type == u"inventory_return"_s || type == u"deposit"_s) ? paid : -paid;
        if (type == u"sale"_s) {
            v[TotalSales] = money(price);
            v[CountSales] = count;
            v[SalesUnpaid] = money(unpaid);
        } else if (type == u"inventory"_s) {
            v[TotalInventory] = money(price);
            v[CountInventory] = count;
            v[InventoryUnpaid] = money(unpaid);
        } else if (type == u"sale_return"_s) {
            v[TotalSalesReturn] = money(price);
            v[CountSaleReturn] = count;
        } else if (type == u"inventory_return"_s) {
            v[TotalInventoryReturn] = money(price);
            v[CountInventoryReturn] = count;
        } else if (type == u"expense"_s) {
            v[TotalExpenses] = money(price);
            v[CountExpenses] = count;
        } else if (type == u"cashout"_s) {
            v[TotalCashout] = money(price);
        }
    }
    v[TotalBudget] = money(budget);

    // Profit: what the sales earned over their cost, less what the returns gave back, less expenses.
    QSqlQuery p = m_ctx.db.exec(
        u"SELECT t.type, SUM(i.total_cents - i.cost_cents * i.quantity) FROM transaction_items i "
        "JOIN transactions t ON t.id = i.transaction_id WHERE t.shop_id = ? "
        "AND t.created_at BETWEEN ? AND ? AND t.type IN ('sale', 'sale_return') GROUP BY t.type"_s,
        range);
    // Worked in cents from the item lines: two pieces sold for 1000 in total at a cost of 300 each
    // earn 1000 - 600 = 400. If one of them comes back for 500, the return takes off 500 - 300 =
    // 200, leaving 200.
    qint64 profit = 0;
    while (p.next())
        profit += p.value(0).toString() == u"sale"_s ? p.value(1).toLongLong() : -p.value(1).toLongLong();
    // Relies on the first loop having stored the expenses already; moved above it, the profit
    // would come out without them.
    v[TotalProfit] = money(profit) - v[TotalExpenses];

    QSqlQuery c = m_ctx.db.exec(
        u"SELECT type, COUNT(*) FROM clients WHERE shop_id = ? AND created_at BETWEEN ? AND ? "
        "GROUP BY type"_s,
        range);
    while (c.next())
        v[c.value(0).toString() == u"supplier"_s ? NewSuppliers : NewClients] = c.value(1).toDouble();
    // Products deleted since then are left out, so this count for a past range can shrink later.
    v[NewProducts] = m_ctx.db
                         .scalar(u"SELECT COUNT(*) FROM products WHERE shop_id = ? AND deleted = 0 AND "
                                 "created_at BETWEEN ? AND ?"_s,
                                 range)
                         .toDouble();
    return t;
}

Reply ReportsEndpoints::show(Call &call)
{
    const QString startText = call.field(u"start_date"_s);
    const QString endText = call.field(u"end_date"_s);
    if (!InputRules::isDate(startText) || !InputRules::isDate(endText))
        return Reply::refusal(422, u"التاريخ غير صالح"_s);
    const QDate from = QDate::fromString(startText, u"yyyy-MM-dd"_s);
    const QDate to = QDate::fromString(endText, u"yyyy-MM-dd"_s);
    // A reversed range is refused here, so the day count below is at least 1.
    if (from > to)
        return Reply::refusal(422, u"تاريخ البداية بعد تاريخ النهاية"_s);
    // Both ends count: 10 May to 12 May is 3 days.
    const qint64 days = from.daysTo(to) + 1;
    if (days > maxDays)
        return Reply::refusal(422, u"الفترة لا تزيد عن سنتين"_s);
    const qint64 shop = call.user.shopId;
    const QVariantList range {shop, startOf(from), endOf(to)};

    const Totals now = totals(shop, from, to);
    // The comparison range has the same length and ends the day before this one: 10 to 12 May is
    // compared with 7 to 9 May.
    const Totals before = totals(shop, from.addDays(-days), from.addDays(-1));

    JsonWriter w = Reply::envelope(true, u"تم تحميل التقارير"_s);
    w.key("totals").beginObject();
    for (size_t i = 0; i < totalKeys.size(); ++i)
        w.key(totalKeys[i]).real(now.values[i]);
    w.endObject();
    w.key("totals_percent_change").beginObject();
    for (size_t i = 0; i < totalKeys.size(); ++i) {
        const double a = now.values[i];
        const double b = before.values[i];
        // A base of zero has no percentage, so the change is 0 when both are zero and 100
        // otherwise. Dividing by the absolute value keeps the sign meaningful for a negative base:
        // from -50 to 25 gives 75 / 50 = 150 percent, a rise.
        const double change = b == 0 ? (a == 0 ? 0.0 : 100.0) : (a - b) / std::abs(b) * 100.0;
        // Rounds to two decimals: 33.3333 becomes 3333.33, then 3333, then 33.33.
        w.key(totalKeys[i]).real(std::round(change * 100.0) / 100.0);
    }
    w.endObject();

    // Daily series of sales and their profit.
    QHash<QString, qint64> salesByDay;
    QHash<QString, qint64> profitByDay;
    QSqlQuery d
        = m_ctx.db.exec(u"SELECT substr(created_at, 1, 10), SUM(price_cents) FROM transactions "
                        "WHERE shop_id = ? AND opening = 0 AND type = 'sale' AND created_at BETWEEN ? AND ? "
                        "GROUP BY 1"_s,
                        range);
    // Holds only days that had sales; the loop that writes the series fills the gaps.
    while (d.next())
        salesByDay.insert(d.value(0).toString(), d.value(1).toLongLong());
    QSqlQuery dp = m_ctx.db.exec(
        u"SELECT substr(t.created_at, 1, 10), SUM(i.total_cents - i.cost_cents * i.quantity) "
        "FROM transaction_items i JOIN transactions t ON t.id = i.transaction_id "
        "WHERE t.shop_id = ? AND t.type = 'sale' AND t.created_at BETWEEN ? AND ? GROUP BY 1"_s,
        range);
    while (dp.next())
        profitByDay.insert(dp.value(0).toString(), dp.value(1).toLongLong());
    w.key("monthly").beginArray();
    // Writes an entry for each day of the range, at most maxDays of them. Days absent from the
    // hashes read as 0, and the key must keep the format of the first ten characters of created_at
    // or the lookups would miss.
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const QString key = day.toString(u"yyyy-MM-dd"_s);
        w.beginObject();
        w.key("day").text(key);
        w.key("sales").money(salesByDay.value(key));
        w.key("profit").money(profitByDay.value(key));
        w.endObject();
    }
    w.endArray();

    // Best and worst sellers of the range, by quantity.
    auto writeSellers = [&](const char *key, const QString &order) {
        // The left join keeps products that sold nothing, with a NULL sold count that COALESCE
        // turns into 0. The shop is bound twice, for the inner sums and the outer product list.
        // The order text is spliced into the SQL, so it must stay a literal from the calls below
        // and never hold request data.
        QSqlQuery s = m_ctx.db.exec(
            u"SELECT p.name, COALESCE(x.sold, 0), COALESCE(x.value, 0) FROM products p LEFT JOIN "
            "(SELECT i.product_id AS pid, SUM(i.quantity) AS sold, SUM(i.total_cents) AS value "
            "FROM transaction_items i JOIN transactions t ON t.id = i.transaction_id "
            "WHERE t.shop_id = ? AND t.type = 'sale' AND t.created_at BETWEEN ? AND ? GROUP BY i.product_id) "
            "x "
            "ON x.pid = p.id WHERE p.shop_id = ? AND p.deleted = 0 "_s
                + order + u" LIMIT 5"_s,
            {shop, startOf(from), endOf(to), shop});
        w.key(key).beginArray();
        while (s.next()) {
            w.beginObject();
            w.key("product_name").text(s.value(0).toString());
            w.key("total_sold").integer(s.value(1).toLongLong());
            w.key("total_value").money(s.value(2).toLongLong());
            w.endObject();
        }
        w.endArray();
    };
    // The extra condition drops unsold products, so this list can have fewer than five entries or
    // none.
    writeSellers("best_products", u"AND x.sold > 0 ORDER BY x.sold DESC, p.id"_s);
    // Unsold products count as 0 and come first; the id settles ties so that the order is stable.
    writeSellers("worst_products", u"ORDER BY COALESCE(x.sold, 0) ASC, p.id"_s);

    // Stock value at cost at the end of each month: today's value, less what moved in since.
    const qint64 currentValue
        = m_ctx.db
              .scalar(
                  u"SELECT COALESCE(SUM(cost_cents * quota), 0) FROM products WHERE shop_id = ? AND deleted = 0"_s,
                  {shop})
              .toLongLong();
    w.key("inventory_trend").beginArray();
    // Starts on the first of the month that holds the start date, so that a range from the 15th
    // still covers that month. The last entry is capped at the end date: 15 January to 10 March
    // gives values for the ends of January and February and for 10 March.
    for (QDate month(from.year(), from.month(), 1); month <= to; month = month.addMonths(1)) {
        const QDate last = qMin(month.addMonths(1).addDays(-1), to);
        // Net value moved in after that day up to now, even past the range's end, because
        // currentValue is today's. Purchases and sale returns add, other types subtract. With 1000
        // in stock now at a cost of 50 each, 10 bought and 4 sold since make 500 - 200 = 300, so
        // the month ended at 700. Past quantities are valued at the product's present cost.
        const qint64 later
            = m_ctx.db
                  .scalar(u"SELECT COALESCE(SUM(CASE t.type WHEN 'inventory' THEN i.quantity "
                          "WHEN 'sale_return' THEN i.quantity ELSE -i.quantity END * p.cost_cents), 0) "
                          "FROM transaction_items i JOIN transactions t ON t.id = i.transaction_id "
                          "JOIN products p ON p.id = i.product_id WHERE t.shop_id = ? AND p.deleted = 0 "
                          "AND t.created_at > ?"_s,
                          {shop, endOf(last)})
                  .toLongLong();
        w.beginObject();
        w.key("month").text(month.toString(u"yyyy-MM"_s));
        w.key("inventory_value").money(currentValue - later);
        w.endObject();
    }
    w.endArray();

    // Groups by whether an employee is set, so there are at most two rows; a group without
    // expenses is absent from the array, not written as zero.
    QSqlQuery e = m_ctx.db.exec(
        u"SELECT employee_id IS NOT NULL, SUM(price_cents) FROM transactions WHERE shop_id = ? "
        "AND type = 'expense' AND created_at BETWEEN ? AND ? GROUP BY 1"_s,
        range);
    w.key("expenses_breakdown").beginArray();
    while (e.next()) {
        w.beginObject();
        w.key("category").text(e.value(0).toBool() ? u"رواتب"_s : u"مصروفات أخرى"_s);
        w.key("total").money(e.value(1).toLongLong());
        w.endObject();
    }
    w.endArray();
    return Reply::fromEnvelope(w);
}

} // namespace backend
