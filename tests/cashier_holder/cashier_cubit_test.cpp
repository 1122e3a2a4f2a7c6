/*
 * Checks the cubit's rules for search, cart, line edits, operations and payment split, with no
 * backend process involved. init() puts a fixed catalogue and a signed-in owner into the global
 * state before each test function, so a test may change them freely. A test types into the cubit's
 * text fields, calls its methods, and then compares cart, total and emitted states. The logs are
 * mostly started after the set-up steps, so that they hold only the states of the call being
 * checked.
 */
#include "blocs/cashier_bloc/cashier_cubit.h"
#include "src/app_globals.h"
#include "tests/cashier_holder/cashier_fixture.h"
#include "tests/support/records.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// 1 Tea: 3 in stock, 2 sold. 2 Sugar: none in stock. 3 Rice: no stock figure, none sold.
// 4 Oil: stock -2, no sales figure. 5 green tea: a code with a leading space.
QList<Product> catalogue()
{
    // The four numbers are price, cost, stock and quantity sold: Tea sells at 15 and costs 10. The
    // absent figures, the 0 and the negative stock are there on purpose, since each is treated
    // differently below.
    return {makeProduct(1, u"Tea"_s, u"tea-01"_s, u"Drinks"_s, 15, 10, 3, 2),
            makeProduct(2, u"Sugar"_s, u"SUG"_s, u"Grocery"_s, 12.5, 9, 0, 4),
            makeProduct(3, u"Rice"_s, u"r1"_s, std::nullopt, 3, 2, std::nullopt, 0),
            makeProduct(4, u"Oil"_s, std::nullopt, u"Kitchen"_s, 40, 30, -2, std::nullopt),
            makeProduct(5, u"شاي أخضر"_s, u" x9"_s, u"مشروبات"_s, 20, 14, 10, 10)};
}

// A product without an id shows up as -1, so the list stays as long as the results.
QList<qint64> resultIds(const CashierCubit &c)
{
    QList<qint64> ids;
    for (qsizetype i = 0; i < c.resultCount(); ++i)
        ids.append(c.result(i).productId.value_or(-1));
    return ids;
}

// Searches for the product by its name and adds the first result.
void add(CashierCubit &c, const QString &name)
{
    // The search also looks at code and category, so the name must bring up the wanted product
    // first. The cubit must have its operation set already, as it decides whether the product may
    // be added and at what price.
    c.searchController.setText(name);
    c.getMatch();
    c.addToCart(0);
}

} // namespace

// Needed for the OperationType columns in the test tables.
Q_DECLARE_METATYPE(OperationType)

class CashierCubitTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        setCatalogue(catalogue());
        // The owner may use the operations the tests switch to; with fewer rights switchPOS()
        // could refuse and leave the old operation in place.
        signInAs(u"owner"_s, {}, u"منى"_s, 7);
        AppGlobals::selectedClient.reset();
    }

    void searchFindsMatchingProducts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("spaces only") << u"   "_s << QList<qint64> {};
        QTest::newRow("case ignored on both sides") << u"TEA"_s << QList<qint64> {1};
        // Tea is found through its category "Drinks", Sugar through its name, Rice through name
        // and code. The order is that of the catalogue and not of how well they match.
        QTest::newRow("code, name or category, catalogue order") << u"r"_s << QList<qint64> {1, 2, 3};
        QTest::newRow("category") << u"kitchen"_s << QList<qint64> {4};
        // The text is not trimmed: " x" finds the code " x9", while " tea" finds nothing because
        // no field has a space before "tea".
        QTest::newRow("leading space kept") << u" x"_s << QList<qint64> {5};
        QTest::newRow("leading space matches no field without it") << u" tea"_s << QList<qint64> {};
        QTest::newRow("arabic") << u"مشروب"_s << QList<qint64> {5};
        // Tea's code ends in "01" and its name is "Tea", so joining the fields before searching
        // would wrongly give a match.
        QTest::newRow("never across two fields") << u"01tea"_s << QList<qint64> {};
        // Rice has no category and Oil no code; an absent field must not be searched as the word
        // "null".
        QTest::newRow("absent fields match nothing") << u"null"_s << QList<qint64> {};
        QTest::newRow("no match") << u"zzz"_s << QList<qint64> {};
    }

    void searchFindsMatchingProducts()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, ids);
        CashierCubit c;
        StateLog log(&c);
        c.searchController.setText(text);
        c.getMatch();
        QCOMPARE(resultIds(c), ids);
        // Exactly one state is emitted, also when nothing is found.
        QCOMPARE(log.states, QStringList {u"initial"_s});
    }

    void searchFollowsTheCatalogue()
    {
        CashierCubit c;
        c.searchController.setText(u"tea"_s);
        c.getMatch();
        // The starting point: only Tea matches, as the green tea has an Arabic name.
        QCOMPARE(resultIds(c), QList<qint64> {1});

        // Changed in place, then replaced whole, then gone.
        AppGlobals::productsModel->products->first().productName = u"Coffee"_s;
        AppGlobals::productsModel->products->first().productCode = u"c1"_s;
        // Category and figures are unchanged, but neither "Coffee" nor "c1" contains "tea", so the
        // product must drop out. The cubit therefore reads the catalogue at each search and keeps
        // no copy of its own.
        c.getMatch();
        QCOMPARE(resultIds(c), QList<qint64> {});
        setCatalogue({makeProduct(9, u"Black tea"_s, {}, {}, 1, 1, 1, 1)});
        c.getMatch();
        QCOMPARE(resultIds(c), QList<qint64> {9});
        AppGlobals::productsModel.reset();
        // With no catalogue loaded, the search ends with no results and clears the old ones.
        c.getMatch();
        QCOMPARE(c.resultCount(), 0);
    }

    void addToCart_data()
    {
        QTest::addColumn<OperationType>("op");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("added");
        QTest::addColumn<double>("unit");

        // A sale is refused only at a stock of exactly 0. An absent figure or a negative one does
        // not stop it, as the next two rows show.
        QTest::newRow("sale, none in stock") << OperationType::sale << u"Sugar"_s << false << 0.0;
        QTest::newRow("sale, no stock figure") << OperationType::sale << u"Rice"_s << true << 3.0;
        QTest::newRow("sale, negative stock") << OperationType::sale << u"Oil"_s << true << 40.0;
        // A sale return looks at the quantity sold instead of the stock, by the same rule: 0
        // refuses, an absent figure does not.
        QTest::newRow("sale return, none sold") << OperationType::saleReturn << u"Rice"_s << false << 0.0;
        QTest::newRow("sale return, no sales figure")
            << OperationType::saleReturn << u"Oil"_s << true << 40.0;
        QTest::newRow("sale return, none in stock")
            << OperationType::saleReturn << u"Sugar"_s << true << 12.5;
        // A purchase needs no stock and takes the cost of 9 as its unit value, not the price of
        // 12.5.
        QTest::newRow("purchase, none in stock") << OperationType::inventory << u"Sugar"_s << true << 9.0;
        QTest::newRow("purchase return, none in stock")
            << OperationType::inventoryReturn << u"Sugar"_s << false << 0.0;
        // A purchase return needs stock like a sale but is valued at cost like a purchase.
        QTest::newRow("purchase return at cost")
            << OperationType::inventoryReturn << u"Tea"_s << true << 10.0;
    }

    void addToCart()
    {
        QFETCH(OperationType, op);
        QFETCH(QString, name);
        QFETCH(bool, added);
        QFETCH(double, unit);
        CashierCubit c;
        int released = 0;
        // Counts the calls, as the focus is to be released only when a line was really added.
        c.releaseFocus = [&] {
            ++released;
        };
        c.switchPOS(op);
        c.searchController.setText(name);
        c.getMatch();
        // Started after the search, whose own state would otherwise come first.
        StateLog log(&c);
        c.addToCart(0);

        QCOMPARE(c.cart().size(), added ? 1 : 0);
        QCOMPARE(released, added ? 1 : 0);
        // Results and search text are emptied whether or not the product was added.
        QCOMPARE(c.resultCount(), 0);
        QCOMPARE(c.searchController.text(), QString());
        if (added) {
            QCOMPARE(log.states, QStringList {u"initial"_s});
            const TransactionItem &line = c.cart().first();
            QCOMPARE(line.productName, name);
            QCOMPARE(line.itemQuantity, 1);
            QCOMPARE(c.unitValue(line), unit);
            QCOMPARE(c.totalPrice, unit);
            // The cost always comes from the catalogue.
            QVERIFY(line.itemCost.has_value());
        } else {
            // The failure is followed at once by "initial", so the message does not remain the
            // current state.
            QCOMPARE(log.states, (QStringList {u"failure"_s, u"initial"_s}));
            QCOMPARE(log.messages(), QStringList {u"غير متوفر حاليا"_s});
        }
    }

    // A product already in the cart is neither added again nor raised in quantity, though the
    // search field is still emptied.
    void addTwiceAndOutside()
    {
        CashierCubit c;
        c.switchPOS(OperationType::sale);
        add(c, u"Tea"_s);
        int released = 0;
        // Set after the first add, so the count covers only the second one.
        c.releaseFocus = [&] {
            ++released;
        };
        add(c, u"tea-01"_s);
        QCOMPARE(c.cart().size(), 1);
        QCOMPARE(c.cart().first().itemQuantity, 1);
        QCOMPARE(released, 0);
        QCOMPARE(c.searchController.text(), QString());

        // A position outside the results changes nothing else.
        c.searchController.setText(u"rice"_s);
        c.getMatch();
        StateLog log(&c);
        // One below the range, the first position past the single result, and one far outside.
        for (qsizetype bad : {qsizetype(-1), qsizetype(1), qsizetype(1000)})
            c.addToCart(bad);
        // Unlike a refused product, a bad position gives only the failure and leaves search text
        // and results as they were.
        QCOMPARE(log.states, QStringList(3, u"failure"_s));
        QCOMPARE(log.messages(), QStringList(3, u"هذا المنتج غير موجود"_s));
        QCOMPARE(c.searchController.text(), u"rice"_s);
        QCOMPARE(c.resultCount(), 1);
        QCOMPARE(c.cart().size(), 1);
    }

    void quantityStaysWithinItsCap_data()
    {
        QTest::addColumn<OperationType>("op");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("setTo"); // through the edit dialog first, when not empty
        QTest::addColumn<int>("presses");
        QTest::addColumn<qint64>("quantity");

        // The line starts at 1 and five presses would make 6, but the stock of 3 holds it at 3.
        QTest::newRow("sale stops at stock")
            << OperationType::sale << u"Tea"_s << QString() << 5 << qint64(3);
        // The cap stops the plus button only when the quantity equals it. Typed to 5 with 3 in
        // stock, the line has passed that point and one press makes it 6.
        QTest::newRow("sale above stock rises")
            << OperationType::sale << u"Tea"_s << u"5"_s << 1 << qint64(6);
        // With no stock figure the product can be added, but the plus button does nothing.
        QTest::newRow("sale, no stock figure")
            << OperationType::sale << u"Rice"_s << QString() << 2 << qint64(1);
        // From 1 upwards the quantity never meets a stock of -2, so three presses make 4.
        QTest::newRow("sale, negative stock never equal")
            << OperationType::sale << u"Oil"_s << QString() << 3 << qint64(4);
        // The cap for a sale return is the quantity sold, 2 for Tea, and not its stock of 3.
        QTest::newRow("sale return stops at sold")
            << OperationType::saleReturn << u"Tea"_s << QString() << 5 << qint64(2);
        // One piece and six presses make 7, although there is none in stock.
        QTest::newRow("purchase has no cap")
            << OperationType::inventory << u"Sugar"_s << QString() << 6 << qint64(7);
        QTest::newRow("purchase return stops at stock")
            << OperationType::inventoryReturn << u"Tea"_s << QString() << 5 << qint64(3);
    }

    void quantityStaysWithinItsCap()
    {
        QFETCH(OperationType, op);
        QFETCH(QString, name);
        QFETCH(QString, setTo);
        QFETCH(int, presses);
        QFETCH(qint64, quantity);
        CashierCubit c;
        c.switchPOS(op);
        add(c, name);
        QCOMPARE(c.cart().size(), 1);
        if (!setTo.isEmpty()) {
            // Tea's own price, so the edit changes only the quantity. Both fields must be readable
            // or the edit is refused.
            c.priceController.setText(u"15"_s);
            c.quantityController.setText(setTo);
            c.updateCartItem(0);
        }
        for (int i = 0; i < presses; ++i)
            c.incrementCartProduct(0);
        QCOMPARE(c.cart().first().itemQuantity, quantity);
        QCOMPARE(c.totalPrice, c.unitValue(c.cart().first()) * double(quantity));
    }

    void capUsesTheCatalogueOfNow()
    {
        CashierCubit c;
        c.switchPOS(OperationType::sale);
        add(c, u"Tea"_s);
        // The product is in the cart but no longer in the catalogue. The cap is looked up at each
        // press, so without a product there the quantity stays at 1.
        setCatalogue({});
        c.incrementCartProduct(0);
        QCOMPARE(c.cart().first().itemQuantity, 1);
    }

    void minusAndRemove()
    {
        CashierCubit c;
        c.switchPOS(OperationType::sale);
        add(c, u"Tea"_s);
        add(c, u"Rice"_s);
        StateLog log(&c);
        // The minus button stops at 1 and then emits nothing. Taking a line out is left to
        // removeFromCart().
        c.decrementCartProduct(0);
        QCOMPARE(c.cart().first().itemQuantity, 1);
        QVERIFY(log.states.isEmpty());

        c.incrementCartProduct(0);
        c.incrementCartProduct(0);
        c.decrementCartProduct(0);
        // Two up from 1 and one down again.
        QCOMPARE(c.cart().first().itemQuantity, 2);
        // A quantity of 0 set by hand does not go below it.
        c.priceController.setText(u"3"_s);
        c.quantityController.setText(u"0"_s);
        // The line edit accepts a 0 that the minus button would never reach.
        c.updateCartItem(1);
        c.decrementCartProduct(1);
        QCOMPARE(c.cart().at(1).itemQuantity, 0);
        // Two Tea at 15 make 30; Rice with quantity 0 adds nothing.
        QCOMPARE(c.totalPrice, 30.0);

        c.removeFromCart(0);
        QCOMPARE(c.cart().size(), 1);
        QCOMPARE(c.cart().first().productName, u"Rice"_s);
        // Only Rice with its quantity of 0 is left, so the total is worked out again on removal.
        QCOMPARE(c.totalPrice, 0.0);

        // Positions outside the cart change nothing and emit nothing.
        log.clear();
        // The cart holds one line, so 1 is the first position past its end.
        for (qsizetype bad : {qsizetype(-1), qsizetype(1), qsizetype(99)}) {
            c.incrementCartProduct(bad);
            c.decrementCartProduct(bad);
            c.removeFromCart(bad);
            c.updateCartItem(bad);
        }
        QVERIFY(log.states.isEmpty());
        QCOMPARE(c.cart().size(), 1);
    }

    void lineEditSavedOrRefused_data()
    {
        QTest::addColumn<OperationType>("op");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<double>("unit");
        QTest::addColumn<qint64>("qty");

        QTest::newRow("sale line") << OperationType::sale << u"12.5"_s << u"3"_s << true << 12.5 << qint64(3);
        // A typed 0 is a valid quantity and keeps the line in the cart with a value of nothing.
        QTest::newRow("quantity 0 kept")
            << OperationType::sale << u"15"_s << u"0"_s << true << 15.0 << qint64(0);
        // This row and the five after it up to the negative quantity have one field that cannot be
        // used. Price and quantity are then both left at 15 and 1, even when the other field is
        // fine.
        QTest::newRow("empty quantity")
            << OperationType::sale << u"12.5"_s << QString() << false << 15.0 << qint64(1);
        QTest::newRow("fractional quantity")
            << OperationType::sale << u"12.5"_s << u"2.5"_s << false << 15.0 << qint64(1);
        QTest::newRow("two points") << OperationType::sale << u"1.2.5"_s << u"2"_s << false << 15.0
                                    << qint64(1);
        QTest::newRow("empty price") << OperationType::sale << QString() << u"2"_s << false << 15.0
                                     << qint64(1);
        QTest::newRow("negative quantity")
            << OperationType::sale << u"15"_s << u"-2"_s << false << 15.0 << qint64(1);
        // In a purchase the field sets the cost, so 7.5 replaces Tea's cost of 10.
        QTest::newRow("purchase cost")
            << OperationType::inventory << u"7.5"_s << u"2"_s << true << 7.5 << qint64(2);
    }

    void lineEditSavedOrRefused()
    {
        QFETCH(OperationType, op);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(bool, saved);
        QFETCH(double, unit);
        QFETCH(qint64, qty);
        CashierCubit c;
        c.switchPOS(op);
        add(c, u"Tea"_s);
        // Taken before the edit, as a refused one must leave exactly this value.
        const double before = c.unitValue(c.cart().first());
        c.priceController.setText(price);
        c.quantityController.setText(quantity);
        StateLog log(&c);
        // The result tells the caller whether the edit was taken, so it can keep its dialog open
        // for another try.
        QCOMPARE(c.updateCartItem(0), saved);

        const TransactionItem &line = c.cart().first();
        QCOMPARE(c.unitValue(line), saved ? unit : before);
        QCOMPARE(line.itemQuantity, qty);
        QCOMPARE(c.totalPrice, c.unitValue(line) * double(qty));
        // A refused edit emits no state at all, not even a failure.
        QCOMPARE(log.states, saved ? QStringList {u"initial"_s} : QStringList {});
        // Saved fields are emptied; unread ones stay for another try.
        QCOMPARE(c.priceController.text(), saved ? QString() : price);
        if (op == OperationType::inventory) {
            // An edited cost is also the price the line is sent and printed with.
            QCOMPARE(line.itemPrice, line.itemCost);
        } else {
            // Outside a purchase the edited value is the selling price, and the cost of 10 from
            // the catalogue stays.
            QCOMPARE(line.itemCost, 10.0);
        }
    }

    void totalOfTwoLines()
    {
        // Its own small catalogue, with enough stock for the plus button to work.
        setCatalogue(
            {makeProduct(1, u"A"_s, {}, {}, 12.5, 1, 10, 10), makeProduct(2, u"B"_s, {}, {}, 3, 1, 10, 10)});
        CashierCubit c;
        c.switchPOS(OperationType::sale);
        add(c, u"A"_s);
        add(c, u"B"_s);
        c.incrementCartProduct(0);
        // Two of A at 12.5 and one of B at 3 make 28.
        QCOMPARE(c.totalPrice, 28.0);
    }

    void switchOperation()
    {
        CashierCubit c;
        // A new cubit has no operation until the first switch.
        QVERIFY(!c.operationType);
        StateLog log(&c);
        c.switchPOS(OperationType::sale);
        QCOMPARE(log.states, QStringList {u"initial"_s});
        // The first switch empties the payment fields.
        QCOMPARE(c.cashController.text(), QString());
        QCOMPARE(c.bankController.text(), QString());

        add(c, u"Tea"_s);
        c.cashController.setText(u"5"_s);
        c.commentController.setText(u"note"_s);
        c.priceController.setText(u"9"_s);
        AppGlobals::selectedClient = makeParty(u"4"_s, u"Ali"_s);
        log.clear();
        // Choosing the current operation again must do nothing, or a stray press would empty a
        // filled cart.
        c.switchPOS(OperationType::sale);
        QVERIFY(log.states.isEmpty());
        QCOMPARE(c.cart().size(), 1);
        QVERIFY(AppGlobals::selectedClient);

        // A different operation has other prices and another kind of party, so cart, payment,
        // comment and client are dropped.
        c.switchPOS(OperationType::inventory);
        QCOMPARE(c.operationType, OperationType::inventory);
        QVERIFY(c.cart().isEmpty());
        QCOMPARE(c.cashController.text(), QString());
        QCOMPARE(c.commentController.text(), QString());
        QVERIFY(!AppGlobals::selectedClient);
        QCOMPARE(c.totalPrice, 0.0);
        // The line edit's price field keeps its text.
        QCOMPARE(c.priceController.text(), u"9"_s);
    }

    void operationsFollowPermissions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<OperationType>("op");
        QTest::addColumn<bool>("allowed");

        const QStringList cashier {u"cashier"_s};
        // The owner needs no keys.
        QTest::newRow("owner buys") << u"owner"_s << QStringList {} << OperationType::inventory << true;
        QTest::newRow("owner returns")
            << u"owner"_s << QStringList {} << OperationType::inventoryReturn << true;
        // The "cashier" key allows sales but neither purchases nor returns.
        QTest::newRow("cashier sells") << u"employee"_s << cashier << OperationType::sale << true;
        QTest::newRow("cashier buys not") << u"employee"_s << cashier << OperationType::inventory << false;
        QTest::newRow("cashier returns not")
            << u"employee"_s << cashier << OperationType::saleReturn << false;
        QTest::newRow("inventory key buys") << u"employee"_s << QStringList {u"cashier"_s, u"inventory"_s}
                                            << OperationType::inventory << true;
        // Buying and returning a purchase are separate rights: the "inventory" key covers only the
        // first.
        QTest::newRow("inventory key returns not")
            << u"employee"_s << QStringList {u"inventory"_s} << OperationType::inventoryReturn << false;
        // The "returns" key is enough for a purchase return, without the "inventory" key.
        QTest::newRow("returns key, both returns")
            << u"employee"_s << QStringList {u"returns"_s} << OperationType::inventoryReturn << true;
        // An "admin" is bound by the keys like an employee, so "cashier" alone does not allow a
        // return.
        QTest::newRow("admin is not the owner")
            << u"admin"_s << cashier << OperationType::saleReturn << false;
    }

    void operationsFollowPermissions()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, keys);
        QFETCH(OperationType, op);
        QFETCH(bool, allowed);
        signInAs(type, keys, u"منى"_s, 7);
        QCOMPARE(CashierCubit::mayUse(op), allowed);
        CashierCubit c;
        // A sale is the starting point in each row. The row with only the "inventory" key shows
        // that this first switch works without the "cashier" key too.
        c.switchPOS(OperationType::sale);
        add(c, u"Tea"_s);
        c.switchPOS(op);
        QCOMPARE(c.operationType, allowed ? op : OperationType::sale);
        // The cart is emptied only if the operation really changed. A refused switch, or one to
        // the sale already chosen, keeps the line.
        QCOMPARE(c.cart().size(), allowed && op != OperationType::sale ? 0 : 1);
    }

    void clearAllEmptiesCartFieldsAndClient()
    {
        CashierCubit c;
        // Tea has 2 sold, so it can be added in a sale return.
        c.switchPOS(OperationType::saleReturn);
        add(c, u"Tea"_s);
        c.searchController.setText(u"r"_s);
        c.getMatch();
        c.cashController.setText(u"1"_s);
        c.bankController.setText(u"2"_s);
        c.quantityController.setText(u"3"_s);
        c.priceController.setText(u"4"_s);
        AppGlobals::selectedClient = makeParty(u"4"_s, u"Ali"_s);
        StateLog log(&c);
        c.clearAll();
        // Everything is cleared under a single state, so a listener does not see it half done.
        QCOMPARE(log.states, QStringList {u"initial"_s});
        QVERIFY(c.cart().isEmpty());
        QCOMPARE(c.resultCount(), 0);
        for (const TextField *f : {&c.searchController, &c.cashController, &c.bankController,
                                   &c.quantityController, &c.commentController})
            QCOMPARE(f->text(), QString());
        // The price field is the one that is not emptied, the same as on a switch of operation.
        QCOMPARE(c.priceController.text(), u"4"_s);
        QVERIFY(!AppGlobals::selectedClient);
        QCOMPARE(c.operationType, OperationType::saleReturn);
    }

    void paymentSplitStaysWithinTheTotal_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<double>("cashPart");
        QTest::addColumn<double>("bankPart");

        QTest::newRow("bank over the total") << QString() << u"150"_s << 0.0 << 100.0;
        QTest::newRow("cash over the total") << u"150"_s << QString() << 100.0 << 0.0;
        // Cash is counted first: 60 of the 100 are covered, so the bank part is cut from 70 to 40.
        QTest::newRow("together over, cash kept") << u"60"_s << u"70"_s << 60.0 << 40.0;
        // Cash alone covers the total, so it is cut to 100 and nothing is left for the bank.
        QTest::newRow("cash alone over") << u"120"_s << u"30"_s << 100.0 << 0.0;
        // A payment below the total stays as typed; the missing 50 are owed.
        QTest::newRow("part owed") << u"30"_s << u"20"_s << 30.0 << 20.0;
        QTest::newRow("exactly the total") << u"70"_s << u"30"_s << 70.0 << 30.0;
        // Text that cannot be read as a number counts as 0 and does not stop the split.
        QTest::newRow("not a number") << u"1..2"_s << QString() << 0.0 << 0.0;
        // A negative amount counts as 0 too, so it cannot raise the bank part or the debt.
        QTest::newRow("negative counts as 0") << u"-50"_s << u"20"_s << 0.0 << 20.0;
    }

    void paymentSplitStaysWithinTheTotal()
    {
        QFETCH(QString, cash);
        QFETCH(QString, bank);
        QFETCH(double, cashPart);
        QFETCH(double, bankPart);
        // Both functions are static and take the typed text and a total of 100, so no cubit or
        // cart is needed.
        const auto [c, b]
            = CashierCubit::splitPayment(CashierCubit::amountOf(cash), CashierCubit::amountOf(bank), 100);
        QCOMPARE(c, cashPart);
        QCOMPARE(b, bankPart);
        // The rule behind the rows: the recorded parts together never exceed the total.
        QVERIFY(c + b <= 100);
    }
};

QTEST_GUILESS_MAIN(CashierCubitTest)
#include "cashier_cubit_test.moc"
