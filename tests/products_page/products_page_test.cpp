/*
 * Checks the products page on a catalogue of five known products, set in memory, with requests
 * sent to a closed local port so that each of them fails. init() restores the catalogue, the
 * owner's session and the empty category before every test, and open() shows the page and waits
 * for its first fetch to fail, after which the catalogue is still the one that was set. The tests
 * then act through the page's widgets, mostly with real clicks on table cells, and compare product
 * ids, labels, cubit states and toasts. Row numbers depend on the default order, newest first:
 * products 2, 4, 1, 5, 3 on rows 0 to 4. A changed date, price, stock or sales figure in the
 * catalogue therefore moves the expected values in many tests at once.
 */
#include "blocs/products_bloc/products_cubit.h"
#include "components/general/app_dialog.h"
#include "components/general/isolated.h"
#include "components/general/row_fade.h"
#include "components/product_screen/excel_sheet.h"
#include "screens/products/products.h"
#include "screens/products/products_table.h"
#include "services/apis/request_frame.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Derives the money fields so that expected totals can be worked out by hand: cost is half the
// price and profit half the revenue. Product 4 at 12, sold 7 times, gets a revenue of 84 and a
// profit of 42.
Product product(qint64 id, const QString &name, const QString &category, double price,
                std::optional<qint64> quota, qint64 sales, const QString &date)
{
    Product p = makeProduct(id, name, u"C-%1"_s.arg(id), category, price, price * 0.5, quota, sales);
    p.productRevenue = sales * price;
    p.productProfit = sales * price * 0.5;
    p.productDateCreated = date;
    return p;
}

void setShopCatalogue()
{
    // The catalogue's order is by id, which differs from the date order, so a test can tell the
    // two apart. Only products 1 and 4 are sold, product 3 has a stock of 0 and product 4 has none
    // recorded. The last category is of the "expenses" type and must not become a chip.
    setCatalogue({product(1, u"شاي العروسة"_s, u"مشروبات"_s, 15, 40, 3, u"2025-03-01\n10:00"_s),
                  product(2, u"قهوة تركي"_s, u"مشروبات"_s, 60.5, 9, 0, u"2025-05-02\n09:00"_s),
                  product(3, u"Blue Pen"_s, u"أدوات"_s, 4.25, 0, 0, u"2025-01-15\n12:00"_s),
                  product(4, u"صابون"_s, u"منظفات"_s, 12, std::nullopt, 7, u"2025-04-20\n08:30"_s),
                  product(5, u"كوب شاي"_s, u"أدوات"_s, 30, 120, 0, u"2025-02-11\n18:45"_s)},
                 {makeCategory(u"مشروبات"_s), makeCategory(u"أدوات"_s), makeCategory(u"منظفات"_s),
                  makeCategory(u"مصروفات"_s, u"expenses"_s)});
}

// A product without an id becomes -1, so it shows up in a comparison and isn't dropped.
QList<qint64> ids(const QList<const Product *> &rows)
{
    QList<qint64> out;
    for (const Product *p : rows)
        out.append(p->productId.value_or(-1));
    return out;
}

QList<qint64> ids(const ProductRows &rows)
{
    return ids(QList<const Product *>(rows.begin(), rows.end()));
}

// Item views take mouse events on their viewport, and cellRect() is in its coordinates. The short
// wait lets events queued by the click run before the caller looks at the result.
void clickCell(ProductsScreen2 *page, int row, int column, QPoint offset = {})
{
    QTableView *view = page->table()->view();
    const QRect cell = page->table()->cellRect(row, column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center() + offset);
    QTest::qWait(5);
}

// Toasts are found by object name and read through their accessible name, so a caller can look for
// a text without knowing the widget's class.
QStringList toasts(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>(u"toast"_s))
        out.append(w->accessibleName());
    return out;
}

// A dismissed dialog may remain a child of the window for a while, so only a visible one counts;
// null therefore means that none is open.
AppDialog *openDialog(QWidget *window)
{
    for (AppDialog *d : window->findChildren<AppDialog *>(u"deleteDialog"_s))
        if (d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class ProductsPageTest : public QObject
{
    Q_OBJECT

    ProductsScreen2 *open(PageHarness &harness)
    {
        auto *page = new ProductsScreen2(harness.host());
        harness.show(page);
        // The page's own fetch fails against the closed port and keeps the catalogue.
        if (!QTest::qWaitFor([&harness] { return toasts(&harness).contains(u"تحقق من الإنترنت"_s); }, 10000))
            qWarning("the page's fetch did not fail as expected");
        // The page is returned even when the toast never came: the warning only explains why the
        // checks of the calling test may then fail.
        return page;
    }

private slots:
    void initTestCase()
    {
        // Requests go nowhere: a closed local port.
        RequestFrame::setBaseUrlForTesting(QUrl(u"http://127.0.0.1:9"_s));
        // The token source is a coroutine that finishes at once with a fixed token, so a request
        // gets as far as the closed port without a stored session.
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
    }

    void init()
    {
        // Tests replace, reset and edit the global model, so it is set anew each time.
        setShopCatalogue();
        // permissionGates() signs in as employees and an admin; this brings the owner back for
        // whatever runs next.
        signInAs(u"owner"_s, {}, u"سارة"_s, 3);
        AppGlobals::currentVendor.reset();
        AppGlobals::selectedCategory.clear();
    }

    void cardsCountTheWholeCatalogue()
    {
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        QCOMPARE(page->cardValue(0)->text(), u"5"_s);
        // 3 x 15 + 7 x 12 = 129; profit the half, rounded: 64.5 -> 65.
        QCOMPARE(page->cardValue(1)->text(), isolated(u"129"_s) + u" ج.م"_s);
        QCOMPARE(page->cardValue(2)->text(), isolated(u"65"_s) + u" ج.م"_s);
        // Stock is 40 + 9 + 0 + 120 = 169, with the absent quota of product 4 adding nothing; sold
        // units are 3 + 7 = 10.
        QCOMPARE(page->cardValue(3)->text(), u"169"_s);
        QCOMPARE(page->cardSubtitle(3)->text(), u"وحدة · مباع: 10"_s);
        // Stock 9, 0 and none are low.
        QCOMPARE(page->cardValue(4)->text(), u"3"_s);
        // The cards ignore the search, the filter and the checks.
        page->searchEdit()->setText(u"شاي"_s);
        page->setCategory(u"أدوات"_s);
        page->selectAllButton()->click();
        QCOMPARE(page->cardValue(0)->text(), u"5"_s);
        QCOMPARE(page->cardValue(4)->text(), u"3"_s);
    }

    // Covers a missing model, not one with an empty list: the optional itself is reset before the
    // page is built.
    void emptyCatalogueShowsZeroes()
    {
        AppGlobals::productsModel.reset();
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        for (int i : {0, 3, 4})
            QVERIFY2(page->cardValue(i)->text().startsWith(u'0'), qPrintable(page->cardValue(i)->text()));
        for (int i : {1, 2})
            QCOMPARE(page->cardValue(i)->text(), isolated(u"0"_s) + u" ج.م"_s);
        // With nothing low in stock the fifth card takes the success colour.
        QVERIFY(page->cardValue(4)->styleSheet().contains(GlobalColors::css(GlobalColors::success)));
        // Body page 2 is the one for no rows; page 0 holds the rows, as the search test shows.
        QCOMPARE(page->table()->bodyPage(), 2);
    }

    void searchFindsByNameAndCategory()
    {
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        QVERIFY(!page->clearSearchAction()->isVisible());
        // By name, in date order; "شاي" is in two names. Capitals find small letters.
        page->searchEdit()->insert(u"شاي"_s);
        // Product 1 is dated March and product 5 February, so the newer one leads.
        QCOMPARE(ids(page->visible()), (QList<qint64> {1, 5}));
        QVERIFY(page->clearSearchAction()->isVisible());
        page->searchEdit()->setText(u"BLUE"_s);
        QCOMPARE(ids(page->visible()), (QList<qint64> {3}));
        // By category title; the code is not searched.
        page->searchEdit()->setText(u"منظف"_s);
        QCOMPARE(ids(page->visible()), (QList<qint64> {4}));
        // This is the code of product 2, so a search that looked at codes would find a row.
        page->searchEdit()->setText(u"C-2"_s);
        QVERIFY(page->visible().isEmpty());
        // Blanks only: an empty table.
        page->searchEdit()->setText(u"   "_s);
        // Blanks are not taken for an empty search, which would show all five products.
        QVERIFY(page->visible().isEmpty());
        QCOMPARE(page->table()->bodyPage(), 2);
        page->clearSearchAction()->trigger();
        QCOMPARE(page->searchEdit()->text(), QString());
        QCOMPARE(page->visible().size(), 5);
        QCOMPARE(page->table()->bodyPage(), 0);
        QCOMPARE(page->table()->countLabel()->text(), u"5 منتج"_s);
    }

    void sortOrdersThroughTheMenu_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<qint64>>("order");
        QTest::newRow("newest") << u"newest"_s << QList<qint64> {2, 4, 1, 5, 3};
        QTest::newRow("oldest") << u"oldest"_s << QList<qint64> {3, 5, 1, 4, 2};
        // Sales are 7 for product 4 and 3 for product 1. The other three tie at 0 and are left out
        // of the list.
        QTest::newRow("most_sold") << u"most_sold"_s << QList<qint64> {4, 1};
        QTest::newRow("most_stock") << u"most_stock"_s << QList<qint64> {5, 1, 2};
        // The 0 of product 3 and the absent stock of product 4, read as 0, tie and are expected in
        // catalogue order; then come 9, 40 and 120.
        QTest::newRow("least_stock") << u"least_stock"_s << QList<qint64> {3, 4, 2, 1, 5};
        QTest::newRow("high_price") << u"high_price"_s << QList<qint64> {2, 5, 1, 4, 3};
        QTest::newRow("low_price") << u"low_price"_s << QList<qint64> {3, 4, 1, 5, 2};
        // Profits are 42 for product 4 and 3 x 15 / 2 = 22.5 for product 1; unsold products have
        // 0.
        QTest::newRow("most_profit") << u"most_profit"_s << QList<qint64> {4, 1};
    }

    // Through the menu; ties may come in any order, so only the leading rows are compared.
    void sortOrdersThroughTheMenu()
    {
        QFETCH(QString, key);
        QFETCH(QList<qint64>, order);
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        const QList<Product> before = *AppGlobals::productsModel->products;
        const QList<QAction *> entries = page->sortMenu()->actions();
        // The entry is looked up by the key in its data, not by its text, so a reworded label
        // doesn't break the test but a new entry changes this count.
        QCOMPARE(entries.size(), 9);
        QAction *entry = nullptr;
        for (QAction *a : entries)
            if (a->data().toString() == key)
                entry = a;
        QVERIFY(entry);
        entry->trigger();
        QCOMPARE(page->sortKey(), key);
        QCOMPARE(page->sortButton()->text(), entry->text());
        // Only as many rows are compared as the data row lists, which is how the tied rest stays
        // out.
        QCOMPARE(ids(page->visible()).mid(0, order.size()), order);
        // The catalogue's own order never changes; back to the newest first.
        QCOMPARE(ids([&] {
                     QList<const Product *> l;
                     for (const Product &p : *AppGlobals::productsModel->products)
                         l.append(&p);
                     return l;
                 }()),
                 (QList<qint64> {1, 2, 3, 4, 5}));
        page->setSortKey(u"newest"_s);
        QCOMPARE(ids(page->visible()), (QList<qint64> {2, 4, 1, 5, 3}));
    }

    // Each key from sortKeys() gets a row by itself. A new key also needs its branch in the
    // comparison below: without one it would be expected to sort by date, descending.
    void sortOrdersAsTheComparison_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("otherDates");
        for (const QString &key : ProductsCubit::sortKeys())
            QTest::newRow(qPrintable(key)) << key << false;
        QTest::newRow("newest, a date in another form") << u"newest"_s << true;
        QTest::newRow("oldest, a date in another form") << u"oldest"_s << true;
    }

    // A catalogue with many ties, negative and absent values, -0 and "null" dates: the page's own
    // ordering (numbers sorted digit by digit, dates read with a fetch) is the Part's comparison,
    // ties in catalogue order.
    void sortOrdersAsTheComparison()
    {
        QFETCH(QString, key);
        QFETCH(bool, otherDates);
        // A fixed seed gives the same catalogue in every run, so a failure can be repeated.
        QRandomGenerator rng(11);
        // -0.0 and 0.0 have different bits but compare equal, so a sort working on the digits has
        // to treat them as a tie. The negatives must come below both.
        const double reals[] = {-2.5, -0.0, 0.0, 1.25, 1e9, 3.0};
        // 2^40 does not fit in 32 bits, so keys cut to that width would give a wrong order.
        const qint64 wholes[] = {-(qint64(1) << 40), -3, 0, 7, 400, qint64(1) << 40};
        // Compared as text, "null" comes after every date here, since 'n' is greater than '2'; in
        // the newest-first order these records lead.
        const QString dates[]
            = {u"2025-03-01\n18:00:00"_s, u"2024-12-31\n23:59:59"_s, u"null"_s, u"2025-03-01\n09:05:00"_s};
        QList<Product> list;
        // With 3000 products and at most six values or four dates per field, ties run to hundreds
        // of records, so a sort that didn't keep their order would be noticed.
        for (int i = 0; i < 3000; ++i) {
            Product p;
            p.productId = i;
            p.productName = u"p"_s;
            // One draw in five is 0 and leaves the field absent; it then has to tie with a real 0.
            if (rng.bounded(5))
                p.productPrice = reals[rng.bounded(6)];
            if (rng.bounded(5))
                p.productProfit = reals[rng.bounded(6)];
            if (rng.bounded(5))
                p.productSales = wholes[rng.bounded(6)];
            if (rng.bounded(5))
                p.productQuota = wholes[rng.bounded(6)];
            p.productDateCreated = dates[rng.bounded(4)];
            list.append(p);
        }
        // As text this stands after "2025-03-01\n18:00:00", because '3' is greater than '0' at the
        // first digit of the month. Reading it as a date would place it elsewhere, so the row
        // tells the two apart.
        if (otherDates)
            list[1234].productDateCreated = u"2025-3-1"_s;

        const bool descending = key != u"oldest"_s && key != u"least_sold"_s && key != u"least_stock"_s
            && key != u"low_price"_s;
        // The reference order. Descending swaps the two arguments and doesn't negate the result: a
        // negated "less" would call equal records ordered both ways, which std::stable_sort
        // doesn't allow, and ties would lose their catalogue order.
        const auto before = [&](const Product *a, const Product *b) {
            const auto less = [&](const Product *x, const Product *y) {
                if (key == u"most_sold"_s || key == u"least_sold"_s)
                    return x->productSales.value_or(0) < y->productSales.value_or(0);
                if (key == u"most_stock"_s || key == u"least_stock"_s)
                    return x->productQuota.value_or(0) < y->productQuota.value_or(0);
                if (key == u"high_price"_s || key == u"low_price"_s)
                    return x->productPrice.value_or(0) < y->productPrice.value_or(0);
                if (key == u"most_profit"_s)
                    return x->productProfit.value_or(0) < y->productProfit.value_or(0);
                return x->productDateCreated.value_or(QString()) < y->productDateCreated.value_or(QString());
            };
            return descending ? less(b, a) : less(a, b);
        };
        // Sorts pointers into the given list, so the list keeps its order and the ids tell the
        // result.
        const auto expected = [&](const QList<Product> &products) {
            QList<const Product *> rows;
            for (const Product &p : products)
                rows.append(&p);
            std::stable_sort(rows.begin(), rows.end(), before);
            return ids(rows);
        };

        QList<const Product *> rows;
        for (const Product &p : std::as_const(list))
            rows.append(&p);
        // First the sort on its own, called directly on a list of pointers that it reorders in
        // place.
        ProductsCubit::sortProducts(rows, key);
        QCOMPARE(ids(rows), expected(list));

        // Through the page, with the keys a fetch reads beside the records.
        ProductsModel model;
        model.products = list;
        AppGlobals::productsModel = model;
        // Read through a const model, so going over the list doesn't detach it from the data it
        // shares.
        const QList<Product> &shown = *std::as_const(AppGlobals::productsModel)->products;
        // One date in another form leaves the whole catalogue without date keys, not just that
        // record; the expected order is the same text comparison in both cases.
        QCOMPARE(AppGlobals::products().keys().dateKeys.empty(), otherDates);
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        page->setSortKey(key);
        QCOMPARE(ids(page->visible()), expected(shown));
    }

    void categoryChips()
    {
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        QStringList titles;
        // Four titles for four categories plus "all": the one of the "expenses" type is missing.
        for (QPushButton *chip : page->categoryChips())
            titles.append(chip->text());
        // "All", then the "products" categories only, in catalogue order.
        QCOMPARE(titles, (QStringList {u"الكل"_s, u"مشروبات"_s, u"أدوات"_s, u"منظفات"_s}));
        // Index 0 is "all", so index 2 is the second category of the catalogue.
        page->categoryChips().at(2)->click();
        QCOMPARE(page->category(), u"أدوات"_s);
        // Product 5 is of February and product 3 of January.
        QCOMPARE(ids(page->visible()), (QList<qint64> {5, 3}));
        QVERIFY(page->table()->categoryLabel()->isVisible());
        QCOMPARE(page->table()->categoryLabel()->text(), u"أدوات"_s);
        // With a search as well.
        page->searchEdit()->setText(u"شاي"_s);
        // Product 1 also matches the search but is in another category, so search and filter
        // narrow the rows together.
        QCOMPARE(ids(page->visible()), (QList<qint64> {5}));
        page->searchEdit()->clear();

        // The filter survives a new catalogue; without its category the table is empty.
        ProductsModel next = *AppGlobals::productsModel;
        next.products->removeIf([](const Product &p) { return p.productCategory == u"أدوات"_s; });
        next.categories.removeAt(1);
        AppGlobals::productsModel = next;
        // Called after the assignment, so the page builds its rows and chips from the new model.
        page->cubit()->getMatch();
        QCOMPARE(page->category(), u"أدوات"_s);
        QVERIFY(page->visible().isEmpty());
        QCOMPARE(page->table()->bodyPage(), 2);
        // "All" and the two product categories that are left. The filter's own chip is gone,
        // though category() still names it.
        QCOMPARE(page->categoryChips().size(), 3);
        page->categoryChips().at(0)->click();
        // Back on "all", products 2, 4 and 1 remain.
        QCOMPARE(page->visible().size(), 3);
        QVERIFY(!page->table()->categoryLabel()->isVisible());
    }

    void checkedRowsSelectTheirProducts()
    {
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        // Newest first: row 0 is product 2.
        clickCell(page, 0, ProductsTableModel::check);
        QCOMPARE(ids(page->cubit()->selectedProducts()), (QList<qint64> {2}));
        QVERIFY(page->selectionBadge()->isVisible());
        QVERIFY(page->selectionBadge()->text().endsWith(u"1 محدد"_s));
        QCOMPARE(page->table()->checkedLabel()->text(), u"1 محدد"_s);
        // The header box is ticked only when all is checked; one of five leaves it empty.
        QVERIFY(!page->table()->headerTicked());
        QVERIFY(!page->panel()); // a check is not a row tap
        clickCell(page, 0, ProductsTableModel::check);
        QVERIFY(page->cubit()->selectedProducts().isEmpty());
        QVERIFY(!page->selectionBadge()->isVisible());

        // "Select all" under a filter checks the whole catalogue; the header box stays empty.
        page->setCategory(u"مشروبات"_s);
        page->selectAllButton()->click();
        // Only products 1 and 2 are shown under this filter, yet all five are checked.
        QCOMPARE(page->cubit()->selectedProducts().size(), 5);
        QCOMPARE(page->table()->checkedLabel()->text(), u"5 محدد"_s);
        QVERIFY(!page->table()->headerTicked());
        page->setCategory(u"الكل"_s);
        QVERIFY(page->table()->headerTicked());
        // The header box with anything checked unchecks all.
        page->table()->headerCheck()->click();
        QVERIFY(page->cubit()->selectedProducts().isEmpty());
        QVERIFY(!page->table()->headerTicked());
    }

    void rowTapOpensAndClosesThePanel()
    {
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        clickCell(page, 1, ProductsTableModel::product);
        // Pointers are compared, so the panel has to be on the very record of the row, not on an
        // equal copy.
        QCOMPARE(page->selected(), page->visible().at(1));
        QVERIFY(page->panel());
        QTRY_COMPARE(page->panelRegion()->width(), 370);
        // Another row switches, the same row closes.
        clickCell(page, 2, ProductsTableModel::category);
        QCOMPARE(page->selected(), page->visible().at(2));
        clickCell(page, 2, ProductsTableModel::price);
        // The selection is cleared at once, while the width shrinks over time and the panel's
        // widget goes later; hence a plain check here and polling for the other two.
        QVERIFY(!page->selected());
        QTRY_COMPARE(page->panelRegion()->width(), 0);
        QTRY_VERIFY(!page->panel());
    }

    // The row the keyboard is on is framed while the table has the focus: after a tap on the first
    // row (its panel opens) and three presses of Down the fourth row changes; with the focus
    // elsewhere it looks as it did; back in the table, Enter opens it.
    void keyboardRowIsFramed_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void keyboardRowIsFramed()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        ProductsScreen2 *page = open(harness);
        QTableView *view = page->table()->view();
        // The tap gives the table its focus and makes row 0 current, which is where the Down
        // presses start from.
        clickCell(page, 0, ProductsTableModel::product);
        QTRY_COMPARE(page->panelRegion()->width(), 370);
        QTRY_VERIFY(view->hasFocus());
        // Takes the picture of a whole row, from the first cell to the last, out of the viewport.
        // The rectangle is read anew on each call, after the wait.
        const auto rowShot = [&](int row) {
            // The fades of the rows' backgrounds run out first.
            QTest::qWait(250);
            const QRect whole = page->table()->cellRect(row, 0).united(
                page->table()->cellRect(row, ProductsTableModel::columnCount_ - 1));
            return view->viewport()->grab(whole).toImage();
        };
        // Taken after the panel has opened, because its width changes the table's; a picture from
        // before could not be compared with the later ones.
        const QImage before = rowShot(3);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 3);
        QVERIFY2(rowShot(3) != before, "the row the keyboard is on looks as before");
        harness.shot(u"products_keyboard_row_"_s + (dark ? u"dark"_s : u"light"_s));
        page->searchEdit()->setFocus();
        QTRY_VERIFY(!view->hasFocus());
        // Losing the focus doesn't move the current row. Only its frame goes, so the next picture
        // must equal the first one pixel by pixel.
        QCOMPARE(view->currentIndex().row(), 3);
        QCOMPARE(rowShot(3), before);
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        // The key acts on the current row, not on the one tapped before: the panel moves from row
        // 0 to row 3.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(page->selected(), page->visible().at(3));
    }

    // The panel beside the table keeps its own colours: its background and, behind its cards, the
    // body, in either theme.
    // A row's new background fades in from what was shown; rows first painted show at once, and a
    // fade from transparent never passes through a darker colour.
    void rowBackgroundFades()
    {
        // The view is never shown; colours are asked for directly, the way painting a row would.
        QTableView view;
        auto *fade = new RowFade(&view, 150);
        const QColor before(10, 20, 30), after(200, 100, 50, 128);
        // A row asked about for the first time has nothing to fade from and gets its colour at
        // once.
        QCOMPARE(fade->colour(0, before), before);
        QElapsedTimer clock;
        clock.start();
        // Asking with a new colour starts the fade, and this first answer is still the old colour.
        QCOMPARE(fade->colour(0, after), before);
        QTest::qWait(50);
        const QColor midway = fade->colour(0, after);
        // On a slow machine the wait of 50 ms may take much longer and the fade be over, so the
        // middle is judged only while it must still be running.
        if (clock.elapsed() < 140)
            QVERIFY(midway != before && midway != after);
        QTRY_COMPARE_WITH_TIMEOUT(fade->colour(0, after), after, 2000);
        // Row 1 has its own history: the fade on row 0 doesn't make it fade.
        QCOMPARE(fade->colour(1, before), before);
        fade->clear();
        // After clear() the row counts as first painted; had its history been kept, this call
        // would still answer with the colour shown before.
        QCOMPARE(fade->colour(0, before), before);

        // Halfway from transparent black to opaque white, averaging each channel by itself would
        // give a grey of about 128. The colour has to stay white, with only the alpha near 128;
        // the tolerance of 1 allows for rounding.
        const QColor half = RowFade::mix(QColor(0, 0, 0, 0), QColor(255, 255, 255), 0.5);
        QCOMPARE(half.red(), 255);
        QVERIFY(qAbs(half.alpha() - 128) <= 1);
    }

    void panelInTheThemesColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void panelInTheThemesColours()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        ProductsScreen2 *page = open(harness);
        clickCell(page, 0, ProductsTableModel::product);
        QTRY_COMPARE(page->panelRegion()->width(), 370);
        QWidget *panel = page->panel();
        QVERIFY(panel);
        // Image pixels are read at panel coordinates, which is exact at a device pixel ratio of 1.
        const QImage image = panel->grab().toImage();
        const QColor surface = GlobalColors::surface(panel);
        QCOMPARE(image.pixelColor(4, 4), surface); // the header
        const auto *scroll = panel->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // The body's margin, beside the first figure tile.
        QCOMPARE(image.pixelColor(scroll->viewport()->mapTo(panel, QPoint(4, 4))), surface);
    }

    void soldProductRefusedUnsoldDeletedAlone()
    {
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        const QTableView *view = page->table()->view();
        Q_UNUSED(view);
        // Row 1 is product 4, sold 7 times: a warning and no delete button.
        const QRect actions = page->table()->cellRect(1, ProductsTableModel::actions);
        const QRect remove = page->table()->delegate()->deleteRect(actions);
        // The icon is there for a sold product as well; the refusal comes in the dialog.
        QVERIFY(!remove.isNull());
        QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {}, remove.center());
        AppDialog *dialog = openDialog(&harness);
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QLabel *>(u"deleteText"_s)
                    ->text()
                    .contains(u"⚠️ هذا المنتج له مبيعات ولا يمكن حذفه."_s));
        QVERIFY(!dialog->findChild<QPushButton *>(u"confirmDelete"_s));
        dialog->findChild<QPushButton *>(u"cancelButton"_s)->click();
        // Waits until the dialog is gone, or the next openDialog() could return this one and not
        // the second product's.
        QTRY_VERIFY(!openDialog(&harness));

        // Row 0 is product 2, never sold, while two others are checked: only it is sent, the
        // checks go, the panel closes. The request fails against the closed port.
        clickCell(page, 0, ProductsTableModel::code);
        QVERIFY(page->selected());
        // Rows 2 and 3 are products 1 and 5; the deletion below is of product 2, which isn't
        // checked.
        clickCell(page, 2, ProductsTableModel::check);
        clickCell(page, 3, ProductsTableModel::check);
        QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {},
                          page->table()
                              ->delegate()
                              ->deleteRect(page->table()->cellRect(0, ProductsTableModel::actions))
                              .center());
        dialog = openDialog(&harness);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(u"deleteText"_s)->text(),
                 u"هل أنت متأكد من حذف \"قهوة تركي\"؟"_s);
        dialog->findChild<QPushButton *>(u"confirmDelete"_s)->click();
        // Checked right after the click without polling: the checks and the selection go, and the
        // loading state begins, before the request has had its answer.
        QVERIFY(page->cubit()->selectedProducts().isEmpty());
        QVERIFY(!page->selected());
        QVERIFY(page->cubit()->is<ProductsLoading>());
        QVERIFY(page->spinner()->isVisible());
        QTRY_VERIFY(toasts(&harness).contains(u"خطأ"_s));
        // The failed deletion shows its toast and ends in the loaded state, with all five products
        // still in the catalogue.
        QTRY_VERIFY(page->cubit()->is<ProductsLoaded>());
        QVERIFY(!page->spinner()->isVisible());
        QCOMPARE(AppGlobals::productsModel->products->size(), 5);
    }

    // A row's deletion asked from the table, confirmed or not, by keys or the pointer, leaves the
    // focus on the table: the closed dialog hands it back rather than on to «تحديث».
    void deletionFromARowLeavesTheFocusOnTheTable_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("confirmed by Space") << u"space"_s;
        QTest::addRow("confirmed by the pointer") << u"click"_s;
        QTest::addRow("given up by Escape") << u"escape"_s;
    }
    void deletionFromARowLeavesTheFocusOnTheTable()
    {
        QFETCH(QString, how);
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        // A widget reports the focus only in the active window, so the test can't start before the
        // window is active.
        harness.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&harness));
        QTableView *view = page->table()->view();
        // Row 0 is product 2, never sold.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          page->table()
                              ->delegate()
                              ->deleteRect(page->table()->cellRect(0, ProductsTableModel::actions))
                              .center());
        AppDialog *dialog = openDialog(&harness);
        QVERIFY(dialog);
        // The dialog takes the focus when it opens. Going on earlier would leave nothing to hand
        // back, and Escape is sent to the dialog itself.
        QTRY_VERIFY(dialog->hasFocus());
        auto *confirm = dialog->findChild<QPushButton *>(u"confirmDelete"_s);
        if (how == u"space"_s) {
            confirm->setFocus(Qt::TabFocusReason);
            QTest::keyClick(confirm, Qt::Key_Space);
        } else if (how == u"click"_s) {
            QTest::mouseClick(confirm, Qt::LeftButton);
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        QTRY_VERIFY(!openDialog(&harness));
        // Read as soon as the dialog is gone and without polling, so a detour of the focus over
        // another widget is caught.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused == view,
                 qPrintable(u"the focus went to %1"_s.arg(
                     focused ? focused->accessibleName() + u" "_s + focused->objectName() : u"nothing"_s)));
        // Escape sends no request and so brings no error toast to wait for.
        if (how != u"escape"_s)
            QTRY_VERIFY(toasts(&harness).contains(u"خطأ"_s));
        // Asked a second time after the request has failed, as the toast and the change of state
        // must not move the focus either.
        QCOMPARE(QApplication::focusWidget(), view);
    }

    void bulkDeletionWithASoldProductIsRefusedWhole()
    {
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        QVERIFY(!page->bulkDeleteButton()->isVisible());
        // These are products 2, 4 and 1, of which 4 and 1 have been sold.
        for (int row : {0, 1, 2})
            clickCell(page, row, ProductsTableModel::check);
        QVERIFY(page->bulkDeleteButton()->isVisible());
        page->bulkDeleteButton()->click();
        AppDialog *dialog = openDialog(&harness);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(u"deleteText"_s)->text(),
                 u"سيتم حذف 3 منتج.\nالمنتجات التي لها مبيعات لن تُحذف."_s);
        dialog->findChild<QPushButton *>(u"confirmDelete"_s)->click();
        QTRY_VERIFY(toasts(&harness).contains(u"لا يمكن مسح بعض المنتجات مباعة"_s));
        // Unlike the deletion of a single row, the refusal keeps the checks, so the user can
        // uncheck the sold products and try again.
        QCOMPARE(page->cubit()->selectedProducts().size(), 3);
        QCOMPARE(page->table()->checkedLabel()->text(), u"3 محدد"_s);
    }

    // Adding and editing are separate keys: "adds" covers the add, import and export buttons,
    // "edits" the bulk deletion and the row's two icons.
    void permissionGates_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("adds");
        QTest::addColumn<bool>("edits");
        QTest::newRow("owner") << u"owner"_s << QStringList {} << true << true;
        QTest::newRow("viewer") << u"employee"_s << QStringList {u"products"_s} << false << false;
        QTest::newRow("adder") << u"employee"_s << QStringList {u"products"_s, u"products_add"_s} << true
                               << false;
        QTest::newRow("editor") << u"employee"_s << QStringList {u"products"_s, u"products_edit"_s} << false
                                << true;
        // The admin type is not the owner: only its keys count.
        QTest::newRow("admin") << u"admin"_s << QStringList {u"products"_s} << false << false;
    }

    void permissionGates()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, keys);
        QFETCH(bool, adds);
        QFETCH(bool, edits);
        // Signed in before the page is built, because the page is checked for which buttons it has
        // at all.
        signInAs(type, keys, u"سارة"_s, 3);
        PageHarness harness;
        ProductsScreen2 *page = open(harness);
        QVERIFY(page->refreshButton());
        // A button without its permission is not hidden but null, so the pointers are compared as
        // booleans; code using them has to check first.
        QCOMPARE(bool(page->addButton()), adds);
        QCOMPARE(bool(page->importButton()), adds);
        QCOMPARE(bool(page->exportButton()), adds);
        QCOMPARE(bool(page->bulkDeleteButton()), edits);
        if (adds) {
            // The import opens over the page with the page's holder.
            page->importButton()->click();
            auto *import = harness.findChild<BulkImportDialog *>();
            QVERIFY(import && import->isVisible());
            import->dismiss();
            // Waits until the dialog is destroyed, since it lies over the page and the table is
            // clicked next.
            QTRY_VERIFY(!harness.findChild<BulkImportDialog *>());
        }
        const QRect actions = page->table()->cellRect(0, ProductsTableModel::actions);
        QCOMPARE(!page->table()->delegate()->editRect(actions).isNull(), edits);
        QCOMPARE(!page->table()->delegate()->deleteRect(actions).isNull(), edits);
        // Without the key a tap where the icon would be opens the panel, not a confirmation.
        QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {},
                          QPoint(actions.center().x() - 16, actions.center().y()));
        // With the edit key the point 16 pixels left of the centre hits the delete icon and opens
        // the confirmation, and the panel stays closed. Without it the same point is an ordinary
        // part of the row.
        QCOMPARE(bool(openDialog(&harness)), edits);
        QCOMPARE(bool(page->selected()), !edits);
        // Checks are for everyone (the export uses them).
        page->selectAllButton()->click();
        QCOMPARE(page->cubit()->selectedProducts().size(), 5);
    }
};

// The tests show widgets, so they need the full QApplication this macro creates.
QTEST_MAIN(ProductsPageTest)
#include "products_page_test.moc"
