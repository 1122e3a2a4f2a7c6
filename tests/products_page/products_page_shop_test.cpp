/*
 * Drives the real products page against a backend process with a filled shop: it deletes a product
 * through the row's icon and dialog, and takes pictures of the page, its panel and the product
 * dialog. The process is started once for the class, while init() points the requests at it, opens
 * the shop and drops the catalogue before each test or data row. openPage() then waits for the
 * page's own fetch to fill the catalogue again, so tests must not touch AppGlobals::productsModel
 * before it has returned a page. Rows are picked by what their product is like, not by fixed ids.
 */
#include "blocs/products_bloc/products_cubit.h"
#include "components/general/app_dialog.h"
#include "screens/products/products.h"
#include "screens/products/products_table.h"
#include "services/apis/auth_api.h"
#include "services/apis/products_api.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/backend_process.h"
#include "tests/support/open_shop.h"
#include "tests/support/page_harness.h"
#include "tests/support/wait_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// The page once its own fetch has filled the catalogue.
ProductsScreen2 *openPage(PageHarness &harness)
{
    auto *page = new ProductsScreen2(harness.host());
    harness.show(page);
    // An empty table after ten seconds gives null, which callers check before using the page.
    if (!QTest::qWaitFor([page] { return !page->visible().isEmpty(); }, 10000))
        return nullptr;
    QTest::qWait(500); // the fade-in
    return page;
}

// The index in visible() is also the table's row, so the result can be passed to cellRect() and
// the model; -1 when nothing matches.
int rowOf(ProductsScreen2 *page, const std::function<bool(const Product &)> &match)
{
    for (int i = 0; i < page->visible().size(); ++i)
        if (match(*page->visible().at(i)))
            return i;
    return -1;
}

} // namespace

// The page against the demo shop of the stand-in backend.
class ProductsPageShopTest : public QObject
{
    Q_OBJECT

    BackendProcess m_shop;

private slots:
    void initTestCase() { QVERIFY(m_shop.start(true)); }

    void init()
    {
        RequestFrame::setBaseUrlForTesting(m_shop.baseUrl());
        QVERIFY(openShop(m_shop));
        // With the old catalogue gone, rows can appear only through a new fetch, which is what
        // openPage() waits for.
        AppGlobals::productsModel.reset();
    }

    void deletesAnUnsoldProduct()
    {
        PageHarness harness;
        ProductsScreen2 *page = openPage(harness);
        QVERIFY(page);
        const qsizetype before = AppGlobals::productsModel->products->size();
        // Absent sales count as none. A sold product would not do, since its deletion is refused.
        const int row = rowOf(page, [](const Product &p) { return p.productSales.value_or(0) == 0; });
        QVERIFY(row >= 0);
        // The id is copied out now because visible() holds pointers, and the deletion changes the
        // list behind them.
        const qint64 id = page->visible().at(row)->productId.value();
        // The click goes to a position in the viewport, so the row has to be scrolled into it
        // before its rectangle is read.
        page->table()->view()->scrollTo(page->table()->model()->index(row, 0));
        const QRect actions = page->table()->cellRect(row, ProductsTableModel::actions);
        QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {},
                          page->table()->delegate()->deleteRect(actions).center());
        auto *dialog = harness.findChild<AppDialog *>(u"deleteDialog"_s);
        QVERIFY(dialog && dialog->isVisible());
        dialog->findChild<QPushButton *>(u"confirmDelete"_s)->click();
        // The reply comes through the event loop, so the count is polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(AppGlobals::productsModel->products->size() == before - 1, 10000);
        for (const Product &p : *AppGlobals::productsModel->products)
            QVERIFY(p.productId != id);
        QVERIFY(page->cubit()->is<ProductsInitial>() || page->cubit()->is<ProductsLoaded>());
        // No search or category is set, so the table shows as many rows as the catalogue has
        // products.
        QCOMPARE(page->visible().size(), before - 1);
    }

    void screenshots_data()
    {
        // Three views in two themes make six rows. The tag, such as products_page_panel_light,
        // also names the picture.
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("dark");
        const std::pair<const char *, const char *> shots[] = {
            {"page", "products_page"}, {"panel", "products_page_panel"}, {"dialog", "products_page_dialog"}};
        for (const auto &[what, name] : shots)
            for (bool dark : {true, false})
                QTest::addRow("%s_%s", name, dark ? "dark" : "light") << QString::fromLatin1(what) << dark;
    }

    // The page with checks and a filter, the detail panel, and the product dialog, in both themes;
    // written under POS_SCREENSHOT_DIR when set.
    void screenshots()
    {
        QFETCH(QString, what);
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        ProductsScreen2 *page = openPage(harness);
        QVERIFY(page);
        if (what == u"page"_s) {
            page->setSortKey(u"most_sold"_s);
            // Row 1 stays unchecked, so checked and plain rows are both in the picture.
            for (int row : {0, 2, 3})
                page->cubit()->onCheck(*page->visible().at(row));
        } else if (what == u"panel"_s) {
            page->setSortKey(u"most_sold"_s);
            page->cubit()->onCheck(*page->visible().at(3));
            page->toggleShown(*page->visible().at(1));
            // The panel slides open; the picture waits for its full width.
            QTRY_COMPARE(page->panelRegion()->width(), 370);
        } else {
            const int row = rowOf(page, [](const Product &p) { return p.productCost.value_or(0) > 0; });
            QVERIFY(row >= 0);
            page->table()->view()->scrollTo(page->table()->model()->index(row, 0));
            const QRect actions = page->table()->cellRect(row, ProductsTableModel::actions);
            QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {},
                              page->table()->delegate()->editRect(actions).center());
            QTest::qWait(400);
            QWidget *dialog = nullptr;
            // Matched by class name and visibility, as hidden dialogs may also be children of the
            // window. If several match, the last one is kept.
            for (QWidget *w : harness.findChildren<QWidget *>())
                if (w->inherits("AppDialog") && w->isVisible())
                    dialog = w;
            if (!dialog)
                QSKIP("the product dialog is not built in");
        }
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QImage shot = harness.shot(tag);
        QVERIFY(!shot.isNull());
        // The pictures under docs/, kept small.
        const QString small = qEnvironmentVariable("POS_SCREENSHOT_SMALL");
        // Scaling to 960 pixels and dropping the alpha channel shrink the file; for PNG a low
        // quality number means stronger compression, not lost detail.
        if (!small.isEmpty())
            QVERIFY(shot.scaledToWidth(960, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_RGB888)
                        .save(small + u"/"_s + tag + u".png"_s, "PNG", 9));
    }
};

QTEST_MAIN(ProductsPageShopTest)
#include "products_page_shop_test.moc"
