/*
 * Checks the till page through its own widgets, with no backend: requests go to a closed port, and
 * the catalogue, clients, user and clock are set by hand. init() puts these process-wide globals
 * back before each test, the test may change them, and open() then builds the page on what it
 * finds. Input goes in as key and mouse events or as text set on a field, and results are read
 * from the cubit, the models and the labels found by object name. cleanup() destroys the page
 * before the next test starts.
 */
#include "blocs/cashier_bloc/cashier_cubit.h"
#include "components/general/isolated.h"
#include "components/general/message_bar.h"
#include "models/app_clock.h"
#include "screens/cashier/cashier.h"
#include "screens/cashier/cashier_cart.h"
#include "screens/cashier/cashier_picker.h"
#include "screens/cashier/cashier_summary.h"
#include "screens/clients/add_edit_client_dialog.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"

#include <QAbstractItemView>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// An amount as the till shows it without a shop's symbol.
QString shown(const QString &figure)
{
    // Tests compare whole strings, so the marks isolated() puts round the figure and the space
    // before the currency must match the page's text character by character.
    return isolated(figure) + u" ج.م"_s;
}

// With owes set, the party gets one sale transaction, built with 100 and 40, and the picker test
// expects isDebit() to be true for it. Without it the transactions stay as makeParty left them.
Client party(const QString &id, const QString &name, const std::optional<QString> &phone, bool supplier,
             bool owes = false)
{
    Client c = makeParty(id, name, phone, supplier ? u"supplier"_s : u"client"_s);
    if (owes)
        c.transactions = QList<Transactions> {makeTransaction(u"sale"_s, 100, 40)};
    return c;
}

// Clicks the middle of a painted button inside a cell of the view.
void clickIn(QAbstractItemView *view, const QRect &rect)
{
    // Item views take their mouse events on the viewport, and visualRect() answers in viewport
    // coordinates, so the click goes there and not to the view. The short wait lets queued work
    // run before the test reads the result.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::qWait(5);
}

// Counts only labels that have text, in the order findChildren() returns them, so an empty label
// shifts the index of those after it. In the client selector 0 is the caption and 1 the chosen
// name. The frame must exist; an index past the end gives an empty string.
QString labelText(QWidget *parent, const char *frameName, int which)
{
    auto *frame = parent->findChild<QFrame *>(QString::fromLatin1(frameName));
    const QList<QLabel *> labels = frame->findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *l : labels)
        if (!l->text().isEmpty())
            texts.append(l->text());
    return texts.value(which);
}

} // namespace

class CashierPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PageHarness> m_harness;
    // Not owned here: the page is built on the harness's host, so the pointer holds from open()
    // until cleanup() resets the harness.
    CashierScreen2 *m_page = nullptr;

    // Called by the tests and not by init(), because some of them first change the signed-in user
    // and the page has to be built after that.
    CashierScreen2 *open()
    {
        m_harness = std::make_unique<PageHarness>();
        m_page = new CashierScreen2(m_harness->host());
        m_harness->show(m_page);
        QTest::qWait(20);
        return m_page;
    }

    // Replaces the text instead of adding to it, and sends real key events, so the search runs
    // after each letter as it does for a cashier.
    void type(const QString &text)
    {
        m_page->searchEdit()->setFocus();
        m_page->searchEdit()->clear();
        QTest::keyClicks(m_page->searchEdit(), text);
    }

    // The rectangle is in viewport coordinates, as clickIn needs it; the CartDelegate functions
    // take it to find the painted button within the cell.
    QRect cell(int row, int column)
    {
        QTableView *view = m_page->cart()->view();
        return view->visualRect(view->model()->index(row, column));
    }

private slots:
    void initTestCase()
    {
        // Requests go nowhere: a closed local port, no name to resolve.
        RequestFrame::setBaseUrlForTesting(QUrl(u"http://127.0.0.1:9"_s));
    }

    // The tests below rely on details of these records. The codes TEA-1 and RICE share an "e"; OIL
    // has a stock of 0 and RICE none recorded. Two clients differ only in the case of their name,
    // the phones 0100111 and 0155111 share "111", one client has no phone, and just one party is a
    // supplier.
    void init()
    {
        ProductsModel model;
        model.products
            = QList<Product> {makeProduct(1, u"شاي العروسة"_s, u"TEA-1"_s, u"عام"_s, 15, 10, 4, 5),
                              makeProduct(2, u"سكر"_s, u"SUG"_s, u"عام"_s, 12.5, 9, 5, 5),
                              makeProduct(3, u"أرز"_s, u"RICE"_s, u"عام"_s, 30, 22, std::nullopt, 5),
                              makeProduct(4, u"زيت"_s, u"OIL"_s, u"عام"_s, 60, 50, 0, 5)};
        AppGlobals::productsModel = model;
        ClientsModel clients;
        clients.clients = QList<Client> {party(u"1"_s, u"Ahmed"_s, u"0100111"_s, false),
                                         party(u"2"_s, u"مورد النيل"_s, u"0122"_s, true),
                                         party(u"3"_s, u"ahmed"_s, std::nullopt, false, true),
                                         party(u"4"_s, u"منى"_s, u"0155111"_s, false)};
        AppGlobals::clientsModel = clients;
        // The selection is global and would otherwise carry over from one test to the next, where
        // the selector is expected to show its prompt.
        AppGlobals::selectedClient.reset();
        AppGlobals::currentVendor.reset();
        // Also undoes the tests that sign in an employee or sign the user out.
        signInAs(u"owner"_s, {}, QString(), 3);
        // Fixes the day that opensOnSale expects to read as 5/3/2025, day before month.
        AppClock::setNowForTesting(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    }

    void cleanup()
    {
        m_harness.reset();
        m_page = nullptr;
        AppClock::setNowForTesting({});
    }

    void opensOnSale()
    {
        open();
        QTest::qWait(600);
        QCOMPARE(m_page->cubit()->operationType, OperationType::sale);
        QVERIFY(m_page->cart()->showsPlaceholder());
        QCOMPARE(m_page->todayText(), u"5/3/2025"_s);
        // The owner was signed in with an empty name, so this is the avatar's fallback letter;
        // with a name, as in tabsFollowPermissions, it shows the first letter.
        QCOMPARE(m_page->findChild<QLabel *>(u"avatar"_s)->text(), u"م"_s);
        QVERIFY(m_page->layoutDirection() == Qt::RightToLeft);
        // The fade has ended and left no effect behind.
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->findChild<QGraphicsEffect *>(), 5000);
        QCOMPARE(labelText(m_page, "clientSelector", 1), u"اختر عميلًا أو نقدي"_s);
        // The owner holds no permission keys in this setup and still gets all four tabs.
        for (int op = 0; op < 4; ++op)
            QVERIFY(m_page->tab(op));
    }

    // The numbers are OperationType values: 0 is there with the cashier key, "inventory" adds 1,
    // and "returns" adds both 2 and 3.
    void tabsFollowPermissions_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("tabs");
        QTest::newRow("cashier only") << QStringList {u"cashier"_s} << QList<int> {0};
        QTest::newRow("purchases") << QStringList {u"cashier"_s, u"inventory"_s} << QList<int> {0, 1};
        QTest::newRow("returns") << QStringList {u"cashier"_s, u"returns"_s} << QList<int> {0, 2, 3};
    }

    void tabsFollowPermissions()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, tabs);
        signInAs(u"employee"_s, keys, u"سارة"_s, 3);
        open();
        // tab() gives null for an operation the user may not use, so this loop catches a surplus
        // tab as well as a missing one.
        for (int op = 0; op < 4; ++op)
            QCOMPARE(m_page->tab(op) != nullptr, tabs.contains(op));
        QCOMPARE(m_page->findChild<QLabel *>(u"avatar"_s)->text(), u"س"_s);
    }

    void searchAndAdd()
    {
        open();
        QListView *results = m_page->resultsView();
        // Enter with no results changes nothing.
        type(u"zzz"_s);
        QTest::keyClick(m_page->searchEdit(), Qt::Key_Return);
        QVERIFY(m_page->cubit()->cart().isEmpty());

        type(u"e"_s);
        QVERIFY(results->isVisible());
        QCOMPARE(results->model()->rowCount(), 2); // the two codes holding an "e"
        // Enter takes a product from the results without a row being picked, then empties the
        // field, which closes the list.
        QTest::keyClick(m_page->searchEdit(), Qt::Key_Return);
        QCOMPARE(m_page->cubit()->cart().size(), 1);
        QCOMPARE(m_page->searchEdit()->text(), QString());
        QVERIFY(!results->isVisible());
        QVERIFY(!m_page->cart()->showsPlaceholder());

        // A tap on a row adds it; a tap on a row already in the cart does nothing.
        type(u"e"_s);
        // The last of the two rows is the product that Enter did not take above, so this tap adds
        // a second line instead of meeting a duplicate.
        const int rows = results->model()->rowCount();
        QCOMPARE(rows, 2);
        clickIn(results, results->visualRect(results->model()->index(rows - 1, 0)));
        QCOMPARE(m_page->cubit()->cart().size(), 2);
        // Both products are in the cart by now, so the tap is refused; unlike after an add, the
        // results stay open.
        type(u"TEA"_s);
        clickIn(results, results->visualRect(results->model()->index(0, 0)));
        QCOMPARE(m_page->cubit()->cart().size(), 2);
        QVERIFY(results->isVisible());

        // The field's clear button closes the results.
        m_page->searchEdit()->clear();
        QVERIFY(!results->isVisible());
    }

    // OIL has a stock of 0, so a sale cannot take it. The refusal still closes the results, and it
    // reaches the cashier only through the bar.
    void refusalShowsTheBar()
    {
        open();
        type(u"OIL"_s);
        QTest::keyClick(m_page->searchEdit(), Qt::Key_Return);
        QCOMPARE(m_page->messageBar()->currentText(), u"غير متوفر حاليا"_s);
        QVERIFY(!m_page->messageBar()->currentIsSuccess());
        QVERIFY(!m_page->resultsView()->isVisible());
        QVERIFY(m_page->cubit()->cart().isEmpty());
    }

    void cartButtonsAndEditDialog()
    {
        open();
        type(u"TEA"_s);
        QTest::keyClick(m_page->searchEdit(), Qt::Key_Return);
        QTableView *view = m_page->cart()->view();
        // A new line starts at 1 and the minus button stops there: it neither goes to 0 nor
        // removes the line. Two presses of plus then give 3.
        clickIn(view, CartDelegate::minusRect(cell(0, CartModel::quantity)));
        QCOMPARE(m_page->cubit()->cart().first().itemQuantity, 1);
        clickIn(view, CartDelegate::plusRect(cell(0, CartModel::quantity)));
        clickIn(view, CartDelegate::plusRect(cell(0, CartModel::quantity)));
        QCOMPARE(m_page->cubit()->cart().first().itemQuantity, 3);

        clickIn(view, CartDelegate::editRect(cell(0, CartModel::actions)));
        auto *dialog = m_page->findChild<CartLineDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->priceEdit()->text(), u"15.0"_s);
        QCOMPARE(dialog->quantityEdit()->text(), u"3"_s);
        // Only digits and points can be typed.
        dialog->quantityEdit()->clear();
        // The field drops the minus sign and the letter as they are typed, so "-2a.5" leaves
        // "2.5".
        QTest::keyClicks(dialog->quantityEdit(), u"-2a.5"_s);
        QCOMPARE(dialog->quantityEdit()->text(), u"2.5"_s);
        // A fraction can be typed but not saved as a quantity: save() leaves the dialog open and
        // the line at 3.
        dialog->save();
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_page->cubit()->cart().first().itemQuantity, 3);

        dialog->priceEdit()->setText(u"12.5"_s);
        dialog->quantityEdit()->setText(u"3"_s);
        dialog->save();
        QTest::qWait(5);
        // Accepts a dialog that is already deleted as well as one that is only hidden, as Qt may
        // delete it on a later turn of the event loop.
        QVERIFY(!m_page->findChild<CartLineDialog *>()
                || !m_page->findChild<CartLineDialog *>()->isVisible());
        QCOMPARE(view->model()->index(0, CartModel::price).data().toString(), shown(u"12.50"_s));
        QCOMPARE(view->model()->index(0, CartModel::total).data().toString(), shown(u"37.50"_s));
        // The large total carries the bare figure, without the currency and marks that shown()
        // adds to the cells: 3 x 12.50 = 37.50.
        QCOMPARE(m_page->findChild<QLabel *>(u"totalAmount"_s)->text(), u"37.50"_s);

        clickIn(view, CartDelegate::deleteRect(cell(0, CartModel::actions)));
        QVERIFY(m_page->cubit()->cart().isEmpty());
        QVERIFY(m_page->cart()->showsPlaceholder());
    }

    // All rows pay against a total of 100. With 60 the first card shows the 40 still due; once the
    // total is covered its caption changes and it shows the whole sum received, 150 or 70 + 30.
    // Change is what exceeds the total, so 150 gives 50 and the other rows 0.
    void paymentCardsShowPaidAndChange_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("firstCaption");
        QTest::addColumn<QString>("firstAmount");
        QTest::addColumn<QString>("change");
        QTest::newRow("part paid") << u"60"_s << QString() << u"المتبقي"_s << shown(u"40.00"_s)
                                   << shown(u"0.00"_s);
        QTest::newRow("paid over") << u"150"_s << QString() << u"تم الدفع"_s << shown(u"150.00"_s)
                                   << shown(u"50.00"_s);
        QTest::newRow("paid in two") << u"70"_s << u"30"_s << u"تم الدفع"_s << shown(u"100.00"_s)
                                     << shown(u"0.00"_s);
    }

    void paymentCardsShowPaidAndChange()
    {
        QFETCH(QString, cash);
        QFETCH(QString, bank);
        QFETCH(QString, firstCaption);
        QFETCH(QString, firstAmount);
        QFETCH(QString, change);
        open();
        // 4 x 25 = 100.
        type(u"SUG"_s);
        QTest::keyClick(m_page->searchEdit(), Qt::Key_Return);
        // Sets price and quantity through the cubit's own text controllers, without opening the
        // edit dialog; updateCartItem(0) then applies them to the first line.
        m_page->cubit()->priceController.setText(u"25"_s);
        m_page->cubit()->quantityController.setText(u"4"_s);
        m_page->cubit()->updateCartItem(0);
        QCOMPARE(labelText(m_page, "remainingCard", 0), u"المتبقي"_s);
        QTest::keyClicks(m_page->summary()->cashEdit(), cash);
        QTest::keyClicks(m_page->summary()->bankEdit(), bank);
        // What is typed into the page's field has to reach the cubit's controller, from which the
        // checkout takes the payment.
        QCOMPARE(m_page->cubit()->cashController.text(), cash);
        QCOMPARE(labelText(m_page, "remainingCard", 0), firstCaption);
        QCOMPARE(labelText(m_page, "remainingCard", 1), firstAmount);
        QCOMPARE(labelText(m_page, "changeCard", 1), change);
    }

    void pickerChoosesAndClears()
    {
        open();
        auto *selector = m_page->findChild<QFrame *>(u"clientSelector"_s);
        QTest::mouseClick(selector, Qt::LeftButton);
        ClientPickerDialog *picker = m_page->picker();
        QVERIFY(picker && picker->isVisible());
        QVERIFY(picker->cashTile());
        // Clients only, the last first.
        QStringList names;
        // The model lists the newest record first, so ids 4, 3 and 1 remain, and the supplier with
        // id 2 is left out.
        for (const Client &c : picker->model()->parties())
            names.append(c.clientName.value());
        QCOMPARE(names, (QStringList {u"منى"_s, u"ahmed"_s, u"Ahmed"_s}));
        QVERIFY(picker->model()->parties().at(1).isDebit());
        // Case ignored; part of a phone finds the record; a record without a phone is never found by one.
        QTest::keyClicks(picker->searchEdit(), u"Ahm"_s);
        QCOMPARE(picker->model()->rowCount(), 2);
        // Found in 0100111 and 0155111. The client without a phone must drop out here and not
        // match as an empty text.
        picker->searchEdit()->setText(u"111"_s);
        QCOMPARE(picker->model()->rowCount(), 2);
        picker->searchEdit()->setText(u"zz"_s);
        QCOMPARE(picker->model()->rowCount(), 0);
        QVERIFY(picker->findChild<QLabel *>(u"noResults"_s)->isVisible());
        picker->searchEdit()->setText(u"منى"_s);
        // The index counts the filtered rows, not all parties: row 0 is the one match left by the
        // search, the client with id 4.
        picker->choose(0);
        QVERIFY(!picker || !picker->isVisible());
        QCOMPARE(AppGlobals::selectedClient->clientId, u"4"_s);
        QCOMPARE(labelText(m_page, "clientSelector", 1), u"منى"_s);
        auto *clear = m_page->findChild<QToolButton *>(u"clearClient"_s);
        QVERIFY(clear->isVisible());
        clear->click();
        QVERIFY(!AppGlobals::selectedClient);
        QVERIFY(!clear->isVisible());
        QCOMPARE(labelText(m_page, "clientSelector", 1), u"اختر عميلًا أو نقدي"_s);
    }

    // On the purchase tab the same selector frame works with suppliers: caption, prompt and list
    // change, and the tile for a cash sale is gone because it exists only for clients.
    void supplierPickerAndAdd()
    {
        open();
        m_page->tab(int(OperationType::inventory))->click();
        QCOMPARE(labelText(m_page, "clientSelector", 0), u"المورد"_s);
        QCOMPARE(labelText(m_page, "clientSelector", 1), u"اختر موردًا"_s);
        QTest::mouseClick(m_page->findChild<QFrame *>(u"clientSelector"_s), Qt::LeftButton);
        // A QPointer turns null when the dialog is deleted, which is how the test below can tell
        // that the first picker is really gone and not just hidden.
        QPointer<ClientPickerDialog> picker = m_page->picker();
        QVERIFY(picker->suppliers());
        QVERIFY(!picker->cashTile());
        QCOMPARE(picker->model()->rowCount(), 1);

        // Cancelling the add dialog still closes the picker and opens it again 700 ms later.
        picker->addButton()->click();
        // The dialog lies over the window, with the picker out of sight beneath it.
        auto *add = m_page->window()->findChild<AddEditClientDialog *>();
        QVERIFY(add && add->isVisible());
        QVERIFY(!picker->isVisible());
        QVERIFY(add->isSupplier && !add->isEdit);
        QCOMPARE(add->windowTitle(), u"إضافة مورد"_s);
        QCOMPARE(add->field(u"balance"_s)->text(), QString());
        add->cancelButton()->click();
        // Long enough for the old picker to be deleted, yet well short of the 700 ms after which a
        // new one opens; the next lines can so tell the two apart.
        QTest::qWait(50);
        QVERIFY(!picker);
        QTRY_VERIFY_WITH_TIMEOUT(m_page->picker() && m_page->picker()->isVisible(), 1500);
        QVERIFY(m_page->picker()->suppliers());
    }

    void checkoutButtonsWhileBusy()
    {
        // No user signed in: the record cannot be built, so the holder fails at once.
        AppGlobals::currentUser.reset();
        open();
        type(u"TEA"_s);
        QTest::keyClick(m_page->searchEdit(), Qt::Key_Return);
        QPushButton *print = m_page->summary()->printButton();
        QPushButton *confirm = m_page->summary()->confirmButton();
        QVERIFY(print->isEnabled() && confirm->isEnabled());
        // The failure comes without any reply from a backend, but it may still arrive on a later
        // turn of the event loop, so the end of the checkout is polled. Afterwards both buttons
        // work again and the line is still in the cart, ready for another try.
        confirm->click();
        QTRY_VERIFY(!m_page->cubit()->checkingOut());
        QVERIFY(print->isEnabled() && confirm->isEnabled());
        QVERIFY(m_page->messageBar()->currentText().startsWith(u"error"_s));
        QCOMPARE(m_page->cubit()->cart().size(), 1);
    }
};

QTEST_MAIN(CashierPageTest)
#include "cashier_page_test.moc"
