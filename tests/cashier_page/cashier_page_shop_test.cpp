/*
 * Drives the till page against a running backend process, so that a checkout really changes the
 * stock, sales and transaction counts the tests read back. A test opens the shop, which fills the
 * catalogue and clients in AppGlobals, builds the page inside a PageHarness, adds products through
 * the search field and then works the summary's buttons. The tests that sell start a process of
 * their own; the shared one serves the screenshots, whose figures those sales therefore leave
 * alone. Replies come through the event loop, so results are polled with the QTRY macros.
 */
#include "blocs/cashier_bloc/cashier_cubit.h"
#include "components/general/message_bar.h"
#include "screens/cashier/cashier.h"
#include "screens/cashier/cashier_summary.h"
#include "services/apis/auth_api.h"
#include "services/apis/clients_api.h"
#include "services/apis/products_api.h"
#include "services/apis/request_frame.h"
#include "services/apis/transaction_api.h"
#include "src/app_globals.h"
#include "tests/support/backend_process.h"
#include "tests/support/open_shop.h"
#include "tests/support/page_harness.h"
#include "tests/support/wait_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Declares the enum to QMetaType, through which addColumn and QFETCH carry the operation of a
// screenshot row.
Q_DECLARE_METATYPE(OperationType)

// The page against the demo shop of the stand-in backend.
class CashierPageShopTest : public QObject
{
    Q_OBJECT

    // Adds the n-th product of the catalogue that the operation accepts, through the search field.
    static void addProducts(CashierScreen2 *page, int count)
    {
        const QList<Product> &all = AppGlobals::productsModel->products.value();
        // Counts products offered to the search field, not new cart lines. A later call starts
        // from the top of the catalogue again: addProducts(page, 2) after addProducts(page, 1)
        // offers the first product a second time, and the cart ends with 2 lines, not 3.
        int added = 0;
        for (const Product &p : all) {
            if (added == count)
                break;
            // The floors leave room in stock for a sale and in past sales for a return, and a
            // missing figure counts as 0. The screenshots raise one line to 3 units, which is just
            // what 3 past sales still cover.
            if (p.productQuota.value_or(0) < 6 || p.productSales.value_or(0) < 3)
                continue;
            page->searchEdit()->setText(p.productCode.value());
            QTest::keyClick(page->searchEdit(), Qt::Key_Return);
            ++added;
        }
    }

    BackendProcess m_shop;

private slots:
    // When this check fails, QTest skips the test functions, so none of them runs without the
    // shared shop.
    void initTestCase() { QVERIFY(m_shop.start(true)); }

    // The delay keeps the checkout in flight while the lines after the click run; with a quick
    // reply the buttons could be enabled again before they are checked.
    void slowCheckoutKeepsButtonsOff()
    {
        BackendProcess shop;
        QVERIFY(shop.start(true, {u"--fault-delay"_s, u"700"_s}));
        QVERIFY(openShop(shop, {.catalogue = true, .clients = true}));
        PageHarness harness;
        auto *page = new CashierScreen2(harness.host());
        harness.show(page);
        addProducts(page, 1);
        QCOMPARE(page->cubit()->cart().size(), 1);
        // Counted before the first press, so that the final comparison shows how many sales two
        // presses recorded.
        const qsizetype before
            = TransactionsModel::fromJson(waitTask(TransactionsApi().fetchTransactions()).json())
                  .transactions->size();
        QPushButton *print = page->summary()->printButton();
        QPushButton *confirm = page->summary()->confirmButton();
        page->summary()->cashEdit()->setText(u"5"_s);
        confirm->click();
        QVERIFY(!print->isEnabled() && !confirm->isEnabled());
        // A change meanwhile does not let a second press through.
        addProducts(page, 2);
        QCOMPARE(page->cubit()->cart().size(), 2);
        QVERIFY(!print->isEnabled() && !confirm->isEnabled());
        // QAbstractButton::click() does nothing on a disabled button, so this press must not start
        // a second checkout.
        confirm->click();

        QTRY_VERIFY_WITH_TIMEOUT(print->isEnabled(), 5000);
        QVERIFY(confirm->isEnabled());
        QVERIFY(page->messageBar()->currentIsSuccess());
        QVERIFY(!page->messageBar()->currentText().isEmpty());
        // Of the two lines one is left: the sale takes away what it sent, and the product added
        // meanwhile stays for the next sale.
        QCOMPARE(page->cubit()->cart().size(), 1);
        QCOMPARE(TransactionsModel::fromJson(waitTask(TransactionsApi().fetchTransactions()).json())
                     .transactions->size(),
                 before + 1);
    }

    // A checkout by the pointer or by Space on its button leaves no control holding the focus, as
    // adding a product does: the buttons it disables do not hand it on.
    void checkoutLeavesNoFocus_data()
    {
        QTest::addColumn<bool>("space");
        QTest::addRow("click") << false;
        QTest::addRow("space") << true;
    }
    // Both rows end in the same check and differ only in how the button is pressed. The Space row
    // first gives the button the focus, because a key goes to the focused control and the button
    // then loses that focus when it is disabled.
    void checkoutLeavesNoFocus()
    {
        QFETCH(bool, space);
        BackendProcess shop;
        QVERIFY(shop.start(true));
        QVERIFY(openShop(shop, {.catalogue = true, .clients = true}));
        PageHarness harness;
        auto *page = new CashierScreen2(harness.host());
        harness.show(page);
        // Qt reports a focus widget only within an active window; without this the Space row would
        // wait in vain for hasFocus().
        harness.activateWindow();
        addProducts(page, 1);
        QCOMPARE(page->cubit()->cart().size(), 1);
        QPushButton *confirm = page->summary()->confirmButton();
        if (space) {
            confirm->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(confirm->hasFocus());
            QTest::keyClick(confirm, Qt::Key_Space);
        } else {
            QTest::mouseClick(confirm, Qt::LeftButton);
        }
        // An empty cart marks the sale as done, and the enabled button marks the end of the busy
        // state. The focus is read only after both, since disabling and enabling are the steps
        // that could move it.
        QTRY_VERIFY_WITH_TIMEOUT(page->cubit()->cart().isEmpty(), 5000);
        QTRY_VERIFY(confirm->isEnabled());
        const QWidget *focused = QApplication::focusWidget();
        QVERIFY2(
            !focused,
            qPrintable(focused ? u"the focus went to %1 %2"_s.arg(
                           QString::fromLatin1(focused->metaObject()->className()), focused->objectName())
                               : QString()));
        // The refetches the sale started.
        QTRY_COMPARE_WITH_TIMEOUT(RequestFrame::sendsInFlightForTesting(), 0, 10000);
    }

    // After a checkout the till searches and caps by the backend's new figures: the stock shown
    // falls with the sale, and what was just sold can be taken back at once.
    void checkoutReloadsCatalogue()
    {
        BackendProcess shop;
        QVERIFY(shop.start(true));
        QVERIFY(openShop(shop, {.catalogue = true, .clients = true}));
        // Holds a copy, which outlives the reload of the catalogue. The product needs 2 in stock,
        // so that one is left after the sale, and a known sales figure of 0; a missing one becomes
        // -1 and is passed over.
        std::optional<Product> product;
        for (const Product &p : AppGlobals::productsModel->products.value())
            if (p.productQuota.value_or(0) >= 2 && p.productSales.value_or(-1) == 0) {
                product = p;
                break;
            }
        QVERIFY(product);
        const qint64 quota = product->productQuota.value();
        PageHarness harness;
        auto *page = new CashierScreen2(harness.host());
        harness.show(page);
        QTest::qWait(100);
        // Clearing first makes the same code count as a change of text, since QLineEdit emits
        // textChanged only when the text differs. The search thus runs again on repeated calls. A
        // result is given only when exactly one product matches.
        const auto findIt = [&] {
            page->searchEdit()->clear();
            page->searchEdit()->setText(product->productCode.value());
            return page->cubit()->resultCount() == 1 ? std::optional(page->cubit()->result(0)) : std::nullopt;
        };
        // Called for its effect on the field alone: the Enter that follows needs the product among
        // the results.
        findIt();
        QTest::keyClick(page->searchEdit(), Qt::Key_Return);
        QCOMPARE(page->cubit()->cart().size(), 1);
        page->summary()->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->cubit()->cart().isEmpty(), 5000);
        // The macro evaluates findIt() anew on each try, so the search is repeated until the
        // refetched catalogue has arrived. A stock of 10 must come back as 9.
        QTRY_COMPARE_WITH_TIMEOUT(findIt().value().productQuota, std::optional<qint64>(quota - 1), 5000);
        QCOMPARE(findIt().value().productSales, std::optional<qint64>(1));
        page->searchEdit()->clear();

        page->tab(int(OperationType::saleReturn))->click();
        findIt();
        QTest::keyClick(page->searchEdit(), Qt::Key_Return);
        QCOMPARE(page->cubit()->cart().size(), 1);
    }

    void screenshots_data()
    {
        QTest::addColumn<OperationType>("op");
        QTest::addColumn<bool>("dark");
        // Indexed by the numeric value of OperationType, so the order here has to follow the
        // enum's. The row tags built from these names, such as cashier_sale_dark, are also
        // compared by name in screenshots().
        const char *names[] = {"sale", "purchase", "sale_return", "purchase_return"};
        for (int op = 0; op < 4; ++op)
            for (bool dark : {true, false})
                QTest::addRow("cashier_%s_%s", names[op], dark ? "dark" : "light")
                    << OperationType(op) << dark;
    }

    // Every tab with a full cart, in both themes; written under POS_SCREENSHOT_DIR when set.
    void screenshots()
    {
        QFETCH(OperationType, op);
        QFETCH(bool, dark);
        // Earlier tests worked with backends of their own that are gone by now, so requests are
        // pointed at the shared shop before anything is loaded.
        RequestFrame::setBaseUrlForTesting(m_shop.baseUrl());
        QVERIFY(openShop(m_shop, {.catalogue = true, .clients = true}));
        PageHarness harness;
        harness.setDark(dark);
        auto *page = new CashierScreen2(harness.host());
        harness.show(page);
        // Lets the page's opening fade run out, so that the picture is not taken through a
        // half-transparent page.
        QTest::qWait(600);
        page->tab(int(op))->click();
        addProducts(page, 7);
        QCOMPARE(page->cubit()->cart().size(), 7);
        page->cubit()->incrementCartProduct(0);
        page->cubit()->incrementCartProduct(2);
        page->cubit()->incrementCartProduct(2);
        // The two purchase operations deal with suppliers and the other two with clients; the
        // first party of the right kind is selected.
        const bool suppliers = op == OperationType::inventory || op == OperationType::inventoryReturn;
        for (const Client &c : AppGlobals::clientsModel->clients.value())
            if (c.isSupplier() == suppliers) {
                AppGlobals::selectedClient = c;
                break;
            }
        // Pays about 60% in cash, cut to a whole number, so the cards show a part payment: a total
        // of 255 gives 153.
        page->summary()->cashEdit()->setText(QString::number(int(page->cubit()->totalPrice * 0.6)));
        page->cubit()->commentController.setText(u"تسليم للفرع الرئيسي"_s);
        // A search showing its drop-down on the sale tab.
        if (op == OperationType::sale)
            page->searchEdit()->setText(u"شا"_s);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QImage shot = harness.shot(tag);
        QVERIFY(!shot.isNull());
        // The README's pictures, kept small.
        const QString small = qEnvironmentVariable("POS_SCREENSHOT_SMALL");
        // Only two of the eight rows are saved here, and none when the variable is unset or empty.
        if (!small.isEmpty() && (tag == u"cashier_sale_dark"_s || tag == u"cashier_purchase_light"_s))
            QVERIFY(shot.scaledToWidth(960, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_RGB888)
                        .save(small + u"/"_s + tag + u".png"_s, "PNG", 9));
    }
};

// The page is made of widgets, so the test needs the QApplication this macro creates.
QTEST_MAIN(CashierPageShopTest)
#include "cashier_page_shop_test.moc"
