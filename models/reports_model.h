#pragma once

#include "services/apis/service_result.h"

#include <QList>
#include <QString>

#include <optional>

// The totals of a report's range.
struct Totals
{
    double totalSales = 0;
    double totalInventory = 0;
    double totalExpenses = 0;
    double totalProfit = 0;
    double totalBudget = 0;
    double totalCashout = 0;
    double totalSalesReturn = 0;
    double totalInventoryReturn = 0;
    double countInventory = 0;
    double countSales = 0;
    double countSaleReturn = 0;
    double countInventoryReturn = 0;
    double countExpenses = 0;
    double newClients = 0;
    double newSuppliers = 0;
    double newProducts = 0;
    double inventoryUnpaid = 0;
    double salesUnpaid = 0;

    static Totals fromJson(const Json &json);
};

// The change of each total against the range before, in percent.
struct TotalsPercentage : Totals
{
    static TotalsPercentage fromJson(const Json &json);
};

// One day of the sales and profit series.
struct Monthly
{
    std::optional<QString> day;
    double sales = 0;
    double profit = 0;

    static Monthly fromJson(const Json &json);
};

struct BestProduct
{
    std::optional<QString> productName;
    qint64 totalSold = 0;
    double totalValue = 0;

    static BestProduct fromJson(const Json &json);
};

struct WorstProduct : BestProduct
{
    static WorstProduct fromJson(const Json &json);
};

// Stock value of one month.
struct InventoryTrend
{
    std::optional<QString> month;
    double inventoryValue = 0;

    static InventoryTrend fromJson(const Json &json);
};

// Expenses of one category.
struct ExpensesBreakdown
{
    std::optional<QString> category;
    double total = 0;

    static ExpensesBreakdown fromJson(const Json &json);
};

// The reports reply. A list is none when the reply has no such key (not the same as empty).
class ReportsModel
{
public:
    std::optional<Totals> totals;
    std::optional<TotalsPercentage> totalsPercentChange;
    std::optional<QList<Monthly>> monthly;
    std::optional<QList<BestProduct>> bestProducts;
    std::optional<QList<WorstProduct>> worstProducts;
    std::optional<QList<InventoryTrend>> inventoryTrend;
    std::optional<QList<ExpensesBreakdown>> expensesBreakdown;

    static ReportsModel fromJson(const Json &json);
};
