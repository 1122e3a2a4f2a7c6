/*
 * Checks the reading of the reports and treasury replies, and the JSON that a treasury movement is
 * written as. The failure tables start from a complete sample reply, and a row replaces or removes
 * one value in it, so an unexpected outcome points to that value alone. patched() makes the
 * changed reply and verifyReading() holds the reading against the row's ReadOutcome. Further tests
 * compare the values read, tie each total to its own key and fix which broken key an error names.
 */
#include "models/json_rules.h"
#include "models/reports_model.h"
#include "models/treasury_model.h"
#include "tests/support/json_patch.h"

#include <QTest>

#include <cstddef>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace {

// The order matters: totalsReadKeyByKey() numbers the keys by their position here and expects its
// list of fields in the same order. A new total has to be added at the same place in both.
const char *const totalKeys[] = {
    "total_sales",      "total_inventory",       "total_expenses",        "total_profit",    "total_budget",
    "total_cashout",    "total_salesReturn",     "total_inventoryReturn", "count_inventory", "count_sales",
    "count_saleReturn", "count_inventoryReturn", "count_expenses",        "new_clients",     "new_suppliers",
    "new_products",     "inventory_unpaid",      "sales_unpaid"};

// A reply that reads without error, the base for the patched rows. Numbers are given partly as
// text, such as sales "100" and total_value "22.5", because both forms have to be read. The same
// totals object is copied into both records, so they start out equal.
Json reportsReply()
{
    Json totals = Json::object();
    for (const char *key : totalKeys)
        totals[key] = 1.5;
    Json reply = parsed(uR"({"success":true,"message":"ok",
        "monthly":[{"day":"2025-03-01","sales":"100","profit":20}],
        "best_products":[{"product_name":"قلم","total_sold":3,"total_value":"22.5"}],
        "worst_products":[{"product_name":null,"total_sold":"1","total_value":1}],
        "inventory_trend":[{"month":"2025-03","inventory_value":1000}],
        "expenses_breakdown":[{"category":"إيجار","total":500}]})"_s);
    reply["totals"] = totals;
    reply["totals_percent_change"] = totals;
    return reply;
}

// tx_seq and tx_amount are texts while tx_id and tx_paid are numbers, so the unpatched sample
// already covers both forms.
const QString treasuryReply = uR"({"treasury":[{"tx_id":1,"tx_seq":"2","tx_amount":"12.5","tx_paid":12.5,
    "tx_type":"deposit","tx_comment":"بداية","tx_dateCreated":"2025-03-01 10:00:00"}],
    "success":true,"balance":150,"message":"ok"})"_s;

} // namespace

class TestReportsTreasury : public QObject
{
    Q_OBJECT
private slots:
    // A row holds its name, the JSON pointer of the value, the new value as JSON text and the
    // expected outcome; "<absent>" stands for removing the key. In these rows Format goes with a
    // number that is absent, null or not readable as one, and Type with a value of the wrong JSON
    // kind for a text, flag, list or record.
    void reportsReadOrFail_data()
    {
        addPatchColumns();
        // A function pointer, used just to keep the rows short.
        const auto row = &addPatchRow;
        using enum ReadOutcome;
        row("as given", "/success", "true", Value);
        row("totals without sales_unpaid", "/totals/sales_unpaid", "<absent>", Format);
        row("totals with null", "/totals/total_profit", "null", Format);
        row("totals count as text", "/totals/count_sales", R"("12")", Value);
        row("totals count as integer", "/totals/count_sales", "12", Value);
        row("totals not an object", "/totals", "[]", Type);
        // The whole record may be null or absent, but once it is there, each number tested in it
        // is required, as the rows for sales_unpaid and new_products show.
        row("totals null", "/totals", "null", Value);
        row("change without new_products", "/totals_percent_change/new_products", "<absent>", Format);
        row("change word", "/totals_percent_change/count_saleReturn", R"("up")", Format);
        row("change absent", "/totals_percent_change", "<absent>", Value);
        row("day number", "/monthly/0/day", "5", Type);
        row("day sales absent", "/monthly/0/sales", "<absent>", Format);
        row("series not a list", "/monthly", "{}", Type);
        // total_sold is a whole number, and a JSON real is refused even when its fraction is zero:
        // 3.0 fails while 3 and "3" are read. The count_ totals are less strict, since the sample
        // gives them 1.5.
        row("best sold as real", "/best_products/0/total_sold", "3.0", Format);
        row("best sold as text", "/best_products/0/total_sold", R"("3")", Value);
        row("best name number", "/best_products/0/product_name", "1", Type);
        // Replaces the list itself, so the failure comes from an element that is no record and not
        // from a field inside it.
        row("best element not an object", "/best_products", "[3]", Type);
        row("worst value absent", "/worst_products/0/total_value", "<absent>", Format);
        row("worst sold null", "/worst_products/0/total_sold", "null", Format);
        row("trend value null", "/inventory_trend/0/inventory_value", "null", Format);
        row("trend month number", "/inventory_trend/0/month", "3", Type);
        row("expense total word", "/expenses_breakdown/0/total", R"("x")", Format);
        row("expense category number", "/expenses_breakdown/0/category", "1", Type);
        row("success text", "/success", R"("yes")", Type);
        row("message list", "/message", "[]", Type);
    }
    void reportsReadOrFail()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(ReadOutcome, outcome);
        // The sample is built anew for each row, so no patch carries over to the next one.
        const Json reply = patched(reportsReply(), pointer, value);
        // The reading is passed as a lambda, so an exception is thrown inside verifyReading(),
        // where it can be judged, and not before the call.
        verifyReading([&] { return ReportsModel::fromJson(reply); }, outcome);
    }

    void reportsValuesRead()
    {
        const ReportsModel m = ReportsModel::fromJson(reportsReply());
        QVERIFY(m.totals && m.totalsPercentChange);
        QCOMPARE(m.totals->salesUnpaid, 1.5);
        QCOMPARE(m.monthly->first().day, u"2025-03-01"_s);
        // Sent as the text "100".
        QCOMPARE(m.monthly->first().sales, 100.0);
        QCOMPARE(m.bestProducts->first().totalSold, 3);
        QCOMPARE(m.worstProducts->first().totalSold, 1);
        // A null name leaves the member unset; it does not become the text "null".
        QVERIFY(!m.worstProducts->first().productName);
        QCOMPARE(m.inventoryTrend->first().month, u"2025-03"_s);
        QCOMPARE(m.expensesBreakdown->first().total, 500.0);
    }

    // Every total is read from its own key, in both records.
    void totalsReadKeyByKey()
    {
        // Each key gets a number of its own: count_inventory, at index 8, is 8 in totals and 108
        // in the change record. A field read from another key or from the other record would show
        // a wrong number, which the equal 1.5 values of the sample could not reveal.
        Json reply = reportsReply();
        for (std::size_t i = 0; i < std::size(totalKeys); ++i) {
            reply["totals"][totalKeys[i]] = double(i);
            reply["totals_percent_change"][totalKeys[i]] = double(i) + 100;
        }
        // Lists the fields in the order of totalKeys. The comparison below runs over this list, so
        // a key without a field here would go unchecked.
        const auto fields = [](const Totals &t) {
            return QList<double> {t.totalSales,       t.totalInventory,       t.totalExpenses,
                                  t.totalProfit,      t.totalBudget,          t.totalCashout,
                                  t.totalSalesReturn, t.totalInventoryReturn, t.countInventory,
                                  t.countSales,       t.countSaleReturn,      t.countInventoryReturn,
                                  t.countExpenses,    t.newClients,           t.newSuppliers,
                                  t.newProducts,      t.inventoryUnpaid,      t.salesUnpaid};
        };
        const ReportsModel m = ReportsModel::fromJson(reply);
        const QList<double> totals = fields(*m.totals);
        const QList<double> change = fields(*m.totalsPercentChange);
        for (qsizetype i = 0; i < totals.size(); ++i) {
            QCOMPARE(totals.at(i), double(i));
            QCOMPARE(change.at(i), double(i) + 100);
        }
    }

    // With several unreadable totals the error names the first key its record reads.
    void totalsFirstBrokenKeyNamed_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("broken");
        QTest::addColumn<QString>("named");
        // The two records read their keys in different orders. Of the broken returns, totals meets
        // total_salesReturn first and the change record total_inventoryReturn; of the broken
        // counts, the change record meets count_expenses before both returns. Reordering the reads
        // changes the key that is reported.
        const QStringList returns {u"total_salesReturn"_s, u"total_inventoryReturn"_s};
        const QStringList counts {u"count_saleReturn"_s, u"count_inventoryReturn"_s, u"count_expenses"_s};
        QTest::newRow("totals returns") << u"totals"_s << returns << u"total_salesReturn"_s;
        QTest::newRow("change returns")
            << u"totals_percent_change"_s << returns << u"total_inventoryReturn"_s;
        QTest::newRow("totals counts") << u"totals"_s << counts << u"count_saleReturn"_s;
        QTest::newRow("change counts") << u"totals_percent_change"_s << counts << u"count_expenses"_s;
    }
    void totalsFirstBrokenKeyNamed()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, broken);
        QFETCH(QString, named);
        Json reply = reportsReply();
        for (const QString &key : broken)
            reply[record.toStdString()][key.toStdString()] = "x";
        // Only FormatError is caught, so an exception of another type fails the test as well. The
        // message has to begin with the key in double quotes.
        try {
            static_cast<void>(ReportsModel::fromJson(reply));
            QFAIL("read without an error");
        } catch (const JsonRules::FormatError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(u'"' + named + u'"'), e.what());
        }
    }

    // A list without its key is none, an empty one stays empty.
    void reportsListsOptional()
    {
        // A list that is null is treated like one whose key is missing.
        const ReportsModel bare
            = ReportsModel::fromJson(parsed(uR"({"success":true,"best_products":null})"_s));
        QVERIFY(!bare.totals && !bare.totalsPercentChange);
        QVERIFY(!bare.monthly && !bare.bestProducts && !bare.worstProducts && !bare.inventoryTrend
                && !bare.expensesBreakdown);
        // The list pointer or optional is set here although it has no elements, so code that uses
        // it has to test for both cases.
        const ReportsModel empty = ReportsModel::fromJson(parsed(uR"({"best_products":[]})"_s));
        QVERIFY(empty.bestProducts && empty.bestProducts->isEmpty());
    }

    // Unlike success and message, balance is required even though it stands at the top level:
    // absent and null both fail. It may be a number or a text such as "0", but not a word.
    void treasuryReadsOrFails_data()
    {
        addPatchColumns();
        const auto row = &addPatchRow;
        using enum ReadOutcome;
        row("as given", "/success", "true", Value);
        row("balance absent", "/balance", "<absent>", Format);
        row("balance null", "/balance", "null", Format);
        row("balance text", "/balance", R"("0")", Value);
        row("balance word", "/balance", R"("none")", Format);
        row("success number", "/success", "1", Type);
        row("message number", "/message", "1", Type);
        row("list object", "/treasury", "{}", Type);
        row("movement not an object", "/treasury", R"(["x"])", Type);
        row("paid absent", "/treasury/0/tx_paid", "<absent>", Format);
        // Ids follow the whole-number rule too: 1.0 is refused although it equals 1.
        row("id real", "/treasury/0/tx_id", "1.0", Format);
        row("seq absent", "/treasury/0/tx_seq", "<absent>", Format);
        row("amount null", "/treasury/0/tx_amount", "null", Format);
        // The comment may be missing, while the numbers of a movement may not.
        row("comment absent", "/treasury/0/tx_comment", "<absent>", Value);
        row("type number", "/treasury/0/tx_type", "3", Type);
        row("date number", "/treasury/0/tx_dateCreated", "20250301", Type);
    }
    void treasuryReadsOrFails()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(ReadOutcome, outcome);
        const Json reply = patched(parsed(treasuryReply), pointer, value);
        verifyReading([&] { return TreasuryModel::fromJson(reply); }, outcome);
    }

    void treasuryValuesRead()
    {
        const TreasuryModel m = TreasuryModel::fromJson(parsed(treasuryReply));
        QVERIFY(m.treasury);
        const Treasury &t = m.treasury->first();
        QCOMPARE(t.txAmount, 12.5);
        QCOMPARE(t.txType, u"deposit"_s);
        QCOMPARE(t.txComment, u"بداية"_s);
        QCOMPARE(t.txDateCreated, u"2025-03-01 10:00:00"_s);
        // Removing the key has to leave the comment unset, not empty.
        const Json noComment = patched(parsed(treasuryReply), u"/treasury/0/tx_comment"_s, absentKey);
        QVERIFY(!TreasuryModel::fromJson(noComment).treasury->first().txComment);
        // A balance alone is enough for a readable reply, and the missing list then stays unset.
        QVERIFY(!TreasuryModel::fromJson(parsed(uR"({"balance":0})"_s)).treasury);
    }

    void treasuryJson_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("comment"); // empty: unset
        QTest::addColumn<QString>("json");
        // A whole amount keeps its decimal part, 250.0 and not 250, because it is held as a
        // double. An unset comment is written as null.
        QTest::newRow("whole amount, no comment")
            << 250.0 << QString() << uR"({"tx_amount":250.0,"tx_comment":null,"tx_type":"deposit"})"_s;
        QTest::newRow("fraction") << 12.5 << u"بداية"_s
                                  << uR"({"tx_amount":12.5,"tx_comment":"بداية","tx_type":"deposit"})"_s;
    }
    void treasuryJson()
    {
        QFETCH(double, amount);
        QFETCH(QString, comment);
        QFETCH(QString, json);
        Treasury t;
        t.txAmount = amount;
        // A null or empty column leaves txComment unset, so the row expects null in the JSON and
        // not an empty text.
        if (!comment.isEmpty())
            t.txComment = comment;
        t.txType = u"deposit"_s;
        t.txDateCreated = u"2025-03-01"_s; // not sent
        // Compares the encoded text, which fixes the key order, the form of the number and the
        // Arabic letters being written unescaped. Just amount, comment and type are sent.
        QCOMPARE(JsonRules::encode(t.toJson()), json);
    }
};

// Runs the tests with a core application and no GUI. The .moc include below is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestReportsTreasury)
#include "reports_treasury_model_test.moc"
