/*
 * Turns a decoded reports reply into the report structs. ReportsModel::fromJson checks the reply
 * and hands each nested object or list element to the fromJson of its own type, which first
 * requires an object and then reads its keys. The two totals records share one table of keys and
 * fields and differ in the order they read it. Reading order matters throughout, because the first
 * key that breaks its rule decides which error is reported.
 */
#include "models/reports_model.h"

#include "models/json_rules.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

using namespace JsonRules;

namespace {

// Each total and its key, in the order of the fields.
struct TotalKey
{
    std::string_view key;
    // A member of Totals, so the same row also fills the Totals part of a TotalsPercentage.
    double Totals::*field;
};

// The order arrays below refer to these rows by position, so a row inserted in the middle shifts
// every later position.
constexpr TotalKey totalKeys[] = {
    {"total_sales", &Totals::totalSales},
    {"total_inventory", &Totals::totalInventory},
    {"total_expenses", &Totals::totalExpenses},
    {"total_profit", &Totals::totalProfit},
    {"total_budget", &Totals::totalBudget},
    {"total_cashout", &Totals::totalCashout},
    {"total_salesReturn", &Totals::totalSalesReturn},
    {"total_inventoryReturn", &Totals::totalInventoryReturn},
    {"count_inventory", &Totals::countInventory},
    {"count_sales", &Totals::countSales},
    {"count_saleReturn", &Totals::countSaleReturn},
    {"count_inventoryReturn", &Totals::countInventoryReturn},
    {"count_expenses", &Totals::countExpenses},
    {"new_clients", &Totals::newClients},
    {"new_suppliers", &Totals::newSuppliers},
    {"new_products", &Totals::newProducts},
    {"inventory_unpaid", &Totals::inventoryUnpaid},
    {"sales_unpaid", &Totals::salesUnpaid},
};
// Sizes both order arrays. After adding a row, extend both: a missing last entry would be filled
// with 0, which reads total_sales again and leaves the new total at 0.
constexpr std::size_t totalCount = std::size(totalKeys);

// The positions in totalKeys in the order each record reads them: the first key that breaks
// its rule is the one the error names.
constexpr std::array<std::size_t, totalCount> totalsOrder {0, 1,  2,  3,  4,  5,  6,  7,  8,
                                                           9, 10, 11, 12, 13, 14, 15, 16, 17};
// Differs from totalsOrder in two places: 7 comes before 6 (total_inventoryReturn, then
// total_salesReturn), and 12, 11, 10 run backwards (count_expenses, count_inventoryReturn,
// count_saleReturn).
constexpr std::array<std::size_t, totalCount> changeOrder {0, 1,  2,  3,  4,  5,  7,  6,  8,
                                                           9, 12, 11, 10, 13, 14, 15, 16, 17};

// Expects json to be checked as an object already, which both callers do with their own name for
// the error.
void readTotals(const Json &json, Totals &totals, const std::array<std::size_t, totalCount> &order)
{
    for (const std::size_t i : order)
        totals.*totalKeys[i].field = requiredReal(json, totalKeys[i].key);
}

} // namespace

Totals Totals::fromJson(const Json &json)
{
    requireObject(json, "\"totals\"");
    Totals t;
    readTotals(json, t, totalsOrder);
    return t;
}

TotalsPercentage TotalsPercentage::fromJson(const Json &json)
{
    requireObject(json, "\"totals_percent_change\"");
    TotalsPercentage t;
    readTotals(json, t, changeOrder);
    return t;
}

Monthly Monthly::fromJson(const Json &json)
{
    requireObject(json, "a day of the series");
    Monthly m;
    m.day = optionalText(json, "day");
    m.sales = requiredReal(json, "sales");
    m.profit = requiredReal(json, "profit");
    return m;
}

BestProduct BestProduct::fromJson(const Json &json)
{
    requireObject(json, "a product of the report");
    BestProduct p;
    p.productName = optionalText(json, "product_name");
    p.totalSold = requiredWhole(json, "total_sold");
    p.totalValue = requiredReal(json, "total_value");
    return p;
}

// Reads by the same rules as BestProduct and assigns the result to the base part, so its errors
// also speak of "a product of the report".
WorstProduct WorstProduct::fromJson(const Json &json)
{
    WorstProduct p;
    static_cast<BestProduct &>(p) = BestProduct::fromJson(json);
    return p;
}

InventoryTrend InventoryTrend::fromJson(const Json &json)
{
    requireObject(json, "a month of the inventory trend");
    InventoryTrend t;
    t.month = optionalText(json, "month");
    t.inventoryValue = requiredReal(json, "inventory_value");
    return t;
}

ExpensesBreakdown ExpensesBreakdown::fromJson(const Json &json)
{
    requireObject(json, "an expense category");
    ExpensesBreakdown e;
    e.category = optionalText(json, "category");
    e.total = requiredReal(json, "total");
    return e;
}

ReportsModel ReportsModel::fromJson(const Json &json)
{
    requireObject(json, "the reports reply");
    // This and the next line only check the two values; the results are dropped.
    optionalBool(json, "success");
    optionalText(json, "message");
    ReportsModel model;
    // Without an object to read, the member stays none, which differs from totals that are all 0.
    if (const Json *totals = optionalObject(json, "totals"))
        model.totals = Totals::fromJson(*totals);
    if (const Json *change = optionalObject(json, "totals_percent_change"))
        model.totalsPercentChange = TotalsPercentage::fromJson(*change);
    model.monthly = optionalList<Monthly>(json, "monthly");
    model.bestProducts = optionalList<BestProduct>(json, "best_products");
    model.worstProducts = optionalList<WorstProduct>(json, "worst_products");
    model.inventoryTrend = optionalList<InventoryTrend>(json, "inventory_trend");
    model.expensesBreakdown = optionalList<ExpensesBreakdown>(json, "expenses_breakdown");
    return model;
}
