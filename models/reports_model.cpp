#include "models/reports_model.h"

#include "models/json_rules.h"

using namespace JsonRules;

Totals Totals::fromJson(const Json &json)
{
    requireObject(json, "\"totals\"");
    Totals t;
    t.totalSales = requiredReal(json, "total_sales");
    t.totalInventory = requiredReal(json, "total_inventory");
    t.totalExpenses = requiredReal(json, "total_expenses");
    t.totalProfit = requiredReal(json, "total_profit");
    t.totalBudget = requiredReal(json, "total_budget");
    t.totalCashout = requiredReal(json, "total_cashout");
    t.totalSalesReturn = requiredReal(json, "total_salesReturn");
    t.totalInventoryReturn = requiredReal(json, "total_inventoryReturn");
    t.countInventory = requiredReal(json, "count_inventory");
    t.countSales = requiredReal(json, "count_sales");
    t.countSaleReturn = requiredReal(json, "count_saleReturn");
    t.countInventoryReturn = requiredReal(json, "count_inventoryReturn");
    t.countExpenses = requiredReal(json, "count_expenses");
    t.newClients = requiredReal(json, "new_clients");
    t.newSuppliers = requiredReal(json, "new_suppliers");
    t.newProducts = requiredReal(json, "new_products");
    t.inventoryUnpaid = requiredReal(json, "inventory_unpaid");
    t.salesUnpaid = requiredReal(json, "sales_unpaid");
    return t;
}

TotalsPercentage TotalsPercentage::fromJson(const Json &json)
{
    requireObject(json, "\"totals_percent_change\"");
    TotalsPercentage t;
    t.totalSales = requiredReal(json, "total_sales");
    t.totalInventory = requiredReal(json, "total_inventory");
    t.totalExpenses = requiredReal(json, "total_expenses");
    t.totalProfit = requiredReal(json, "total_profit");
    t.totalBudget = requiredReal(json, "total_budget");
    t.totalCashout = requiredReal(json, "total_cashout");
    t.totalInventoryReturn = requiredReal(json, "total_inventoryReturn");
    t.totalSalesReturn = requiredReal(json, "total_salesReturn");
    t.countInventory = requiredReal(json, "count_inventory");
    t.countSales = requiredReal(json, "count_sales");
    t.countExpenses = requiredReal(json, "count_expenses");
    t.countInventoryReturn = requiredReal(json, "count_inventoryReturn");
    t.countSaleReturn = requiredReal(json, "count_saleReturn");
    t.newClients = requiredReal(json, "new_clients");
    t.newSuppliers = requiredReal(json, "new_suppliers");
    t.newProducts = requiredReal(json, "new_products");
    t.inventoryUnpaid = requiredReal(json, "inventory_unpaid");
    t.salesUnpaid = requiredReal(json, "sales_unpaid");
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
    optionalBool(json, "success");
    optionalText(json, "message");
    ReportsModel model;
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
