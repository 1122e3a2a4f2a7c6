/*
 * Drives the till's cubit against a running backend process and checks what the backend has stored
 * after each checkout, not only what the cubit shows. One backend is started for the whole class,
 * and two tests start their own to stop it or slow it down. The base URL, token, selected client
 * and receipt printer are global, so cleanup() puts them back after each test function. Stock and
 * sales move on from test to test, which is why the expectations are differences from figures read
 * just before.
 */
#include "blocs/cashier_bloc/cashier_cubit.h"
#include "services/apis/auth_api.h"
#include "services/apis/clients_api.h"
#include "services/apis/products_api.h"
#include "services/apis/request_frame.h"
#include "services/apis/transaction_api.h"
#include "services/receipt_printing.h"
#include "src/app_globals.h"
#include "tests/cashier_holder/cashier_fixture.h"
#include "tests/support/backend_process.h"
#include "tests/support/open_shop.h"
#include "tests/support/wait_task.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

// Lets the test tables hold an OperationType column and QFETCH read it.
Q_DECLARE_METATYPE(OperationType)

namespace {

// Kept as int in the test table, since no metatype is declared for it here.
enum class Party { cash, client, supplier };

// What the till reads: the catalogue and the clients.
constexpr ShopLoad tillLoad {.catalogue = true, .clients = true};

// The backend's own view, read again.
Product productOnBackend(qint64 id)
{
    // Fetched anew, so the figures do not come from the catalogue the cubit works on. A missing
    // product aborts the run, because an empty one returned in its place would only confuse the
    // checks that follow.
    const ProductsModel model = ProductsModel::fromJson(waitTask(ProductsApi().fetchProducts()).json());
    for (const Product &p : model.products.value())
        if (p.productId == id)
            return p;
    qFatal("product gone");
}

Client partyOnBackend(const QString &id)
{
    const ClientsModel model = ClientsModel::fromJson(waitTask(ClientsApi().fetchClients()).json());
    for (const Client &c : model.clients.value())
        if (c.clientId == id)
            return c;
    qFatal("party gone");
}

QList<Transactions> transactionsOnBackend()
{
    return TransactionsModel::fromJson(waitTask(TransactionsApi().fetchTransactions()).json())
        .transactions.value();
}

// Goes by the greatest id and not by the place in the list. The list must not be empty. The result
// refers into it, so a caller passing a temporary list has to copy the transaction in the same
// statement.
const Transactions &newest(const QList<Transactions> &list)
{
    return *std::max_element(list.cbegin(), list.cend(), [](const Transactions &a, const Transactions &b) {
        return a.transactionId < b.transactionId;
    });
}

// A product that can be sold and returned a few times.
Product stocked()
{
    // Reads the loaded catalogue, so openShop() must have run. An absent figure counts as 0 and
    // rules the product out. The copy returned keeps the figures from before the checkout, which
    // the tests use as their starting point.
    for (const Product &p : AppGlobals::productsModel->products.value())
        if (p.productQuota.value_or(0) >= 10 && p.productSales.value_or(0) >= 3)
            return p;
    qFatal("no stocked product in the demo shop");
}

// Takes the first match from the loaded clients, where suppliers are in the same list as
// customers.
Client firstParty(bool supplier)
{
    for (const Client &c : AppGlobals::clientsModel->clients.value())
        if (c.isSupplier() == supplier)
            return c;
    qFatal("no party of that kind in the demo shop");
}

// Puts the product in the cart at the given quantity.
void addLine(CashierCubit &c, const Product &p, qint64 quantity)
{
    // The search can also hit other products, so the position is looked up by id before adding.
    c.searchController.setText(p.productCode.value());
    c.getMatch();
    for (qsizetype i = 0; i < c.resultCount(); ++i)
        if (c.result(i).productId == p.productId) {
            c.addToCart(i);
            // Adding empties the results, so the loop must not go on with the old positions.
            break;
        }
    // A new line starts at 1, so a quantity of 2 takes one press. The presses go to the last line,
    // so the product must not be in the cart already, and the stock must allow the quantity.
    for (qint64 q = 1; q < quantity; ++q)
        c.incrementCartProduct(c.cart().size() - 1);
}

} // namespace

class CashierCheckoutTest : public QObject
{
    Q_OBJECT

    BackendProcess m_shop;
    // The token of the shared backend, kept because opening another one replaces the global token.
    std::optional<QString> m_token;

    // Address and token belong together: with only one of them restored, requests would reach a
    // backend with the token of another.
    void backToShop()
    {
        RequestFrame::setBaseUrlForTesting(m_shop.baseUrl());
        BackendProcess::token = m_token;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_shop.start(true));
        QVERIFY(openShop(m_shop, tillLoad));
        // Read after openShop(), when the token for this shop is in place.
        m_token = BackendProcess::token;
    }

    // Runs after each test function and each data row. The printer has to go because the one set
    // in a test refers to a local list of that test.
    void cleanup()
    {
        ReceiptPrinting::printer() = {};
        AppGlobals::selectedClient.reset();
        backToShop();
    }

    void checkoutMovesStockSalesAndPayments_data()
    {
        QTest::addColumn<OperationType>("op");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<int>("party");
        QTest::addColumn<bool>("print");
        // Change of the stock and of the quantity sold, per unit in the cart.
        QTest::addColumn<int>("stockSign");
        // Purchases and purchase returns have 0 here: they move the stock but not the quantity
        // sold.
        QTest::addColumn<int>("salesSign");
        // Part of the total paid in cash and by bank; the rest is owed.
        QTest::addColumn<double>("cashShare");
        // The words "all" and "half" in the cash and bank columns are turned into amounts once the
        // total is known.
        QTest::addColumn<double>("bankShare");

        // The customer hands over far more than the total, yet only the total is to be recorded as
        // cash, hence a share of 1.0.
        QTest::newRow("cash sale, paid over, printed") << OperationType::sale << 2 << u"100000"_s << QString()
                                                       << int(Party::cash) << true << -1 << 1 << 1.0 << 0.0;
        // Both payment fields stay empty, so the whole price is added to what the client owes.
        QTest::newRow("sale on debt to a client") << OperationType::sale << 1 << QString() << QString()
                                                  << int(Party::client) << false << -1 << 1 << 0.0 << 0.0;
        QTest::newRow("purchase from a supplier, half paid by bank")
            << OperationType::inventory << 2 << QString() << u"half"_s << int(Party::supplier) << true << 1
            << 0 << 0.0 << 0.5;
        QTest::newRow("sale return") << OperationType::saleReturn << 1 << u"all"_s << QString()
                                     << int(Party::client) << false << 1 << -1 << 1.0 << 0.0;
        QTest::newRow("purchase return to a supplier")
            << OperationType::inventoryReturn << 2 << QString() << u"all"_s << int(Party::supplier) << false
            << -1 << 0 << 0.0 << 1.0;
    }

    void checkoutMovesStockSalesAndPayments()
    {
        QFETCH(OperationType, op);
        QFETCH(int, quantity);
        QFETCH(QString, cash);
        QFETCH(QString, bank);
        QFETCH(int, party);
        QFETCH(bool, print);
        QFETCH(int, stockSign);
        QFETCH(int, salesSign);
        QFETCH(double, cashShare);
        QFETCH(double, bankShare);

        // Opened again for each row, so the loaded catalogue has the stock that the rows before it
        // left behind.
        QVERIFY(openShop(m_shop, tillLoad));
        const Product p = stocked();
        QList<Transactions> printed;
        // Stands in for the printer: it copies the receipt and finishes at once, so the checkout
        // does not wait for it.
        ReceiptPrinting::printer() = [&](const Transactions &t) -> QCoro::Task<> {
            printed.append(t);
            co_return;
        };
        // Stays empty for a cash sale, which is then expected under client id "0".
        std::optional<Client> who;
        if (party != int(Party::cash))
            who = firstParty(party == int(Party::supplier));
        const double owedBefore = who ? partyOnBackend(who->clientId.value()).totalLeft() : 0;
        const qsizetype countBefore = transactionsOnBackend().size();

        CashierCubit c;
        // Comes before the line is added, since the operation decides between price and cost and a
        // switch to another one empties the cart.
        c.switchPOS(op);
        addLine(c, p, quantity);
        QCOMPARE(c.cart().size(), 1);
        QCOMPARE(c.cart().first().itemQuantity, quantity);
        const double total = c.totalPrice;
        QVERIFY(total > 0);
        // A total of 25.5 gives "25.50" for "all" and "12.75" for "half"; other texts pass
        // unchanged. The total was copied beforehand because the checkout empties the cart.
        const auto amount = [&](const QString &text) {
            return text == u"all"_s ? QString::number(total, 'f', 2)
                : text == u"half"_s ? QString::number(total / 2, 'f', 2)
                                    : text;
        };
        c.cashController.setText(amount(cash));
        c.bankController.setText(amount(bank));
        c.commentController.setText(u"  ملاحظة  "_s);
        // Set after switchPOS(), which drops the selected client when the operation changes.
        AppGlobals::selectedClient = who;

        // Started only now, so that the states from filling the cart are not in the log.
        StateLog log(&c);
        waitTask(c.createReceipt(print, print));
        QCOMPARE(log.states, (QStringList {u"loading"_s, u"success"_s, u"initial"_s, u"loaded"_s}));
        QCOMPARE(log.messages().size(), 1);
        QVERIFY(!log.messages().first().isEmpty());
        QVERIFY(c.cart().isEmpty());
        // A successful checkout empties cart, client and fields but stays in the same operation,
        // ready for the next customer.
        QVERIFY(!AppGlobals::selectedClient);
        QCOMPARE(c.cashController.text(), QString());
        QCOMPARE(c.operationType, op);
        QVERIFY(!c.checkingOut());

        const Product after = productOnBackend(p.productId.value());
        // With 20 in stock, selling 2 must leave 18, and a return of 1 must give 21.
        QCOMPARE(after.productQuota.value(), p.productQuota.value() + stockSign * quantity);
        QCOMPARE(after.productSales.value(), p.productSales.value() + salesSign * quantity);

        const QList<Transactions> list = transactionsOnBackend();
        QCOMPARE(list.size(), countBefore + 1);
        const Transactions &t = newest(list);
        QCOMPARE(t.transactionType, operationTypeText(op));
        // Amounts are recorded with two decimals, so the total is rounded the same way: 33.333 is
        // expected as 33.33.
        QCOMPARE(t.transactionPrice.value(), std::round(total * 100) / 100);
        QCOMPARE(t.transactionCashAmount.value(), std::round(total * cashShare * 100) / 100);
        QCOMPARE(t.transactionBankAmount.value(), std::round(total * bankShare * 100) / 100);
        QCOMPARE(t.transactionClientId.value_or(u"0"_s), who ? who->clientId.value() : u"0"_s);
        // The spaces typed around the comment are gone from the stored text.
        QCOMPARE(t.transactionComment, u"ملاحظة"_s);
        QCOMPARE(t.items.size(), 1);
        QCOMPARE(t.items.first().itemQuantity, quantity);

        // With 50 owed before, a price of 20 and 10 paid, 60 must be left. Returns are not
        // compared here.
        if (who && (op == OperationType::sale || op == OperationType::inventory)) {
            const double paid = t.transactionCashAmount.value() + t.transactionBankAmount.value();
            QCOMPARE(partyOnBackend(who->clientId.value()).totalLeft(),
                     owedBefore + t.transactionPrice.value() - paid);
        }

        QCOMPARE(printed.size(), print ? 1 : 0);
        if (print) {
            const Transactions &r = printed.first();
            // The receipt carries the id, sequence number and date that the backend holds, so it
            // is printed from the stored transaction's data.
            QCOMPARE(r.transactionId, t.transactionId);
            QCOMPARE(r.transactionSeq, t.transactionSeq);
            QCOMPARE(r.transactionDateCreated, t.transactionDateCreated);
            QCOMPARE(r.clientName, who ? who->clientName : u"نقدي"_s);
            // What is printed is what was recorded.
            QCOMPARE(r.items.first().itemPrice.value() * quantity, t.transactionPrice.value());
        }
    }

    // In a purchase the price field holds the cost. 4 pieces at 3.25 make 13, and the line is
    // stored with 3.25 as both price and cost.
    void editedPurchaseCostIsThePrice()
    {
        QVERIFY(openShop(m_shop, tillLoad));
        const Product p = stocked();
        CashierCubit c;
        c.switchPOS(OperationType::inventory);
        addLine(c, p, 1);
        c.priceController.setText(u"3.25"_s);
        c.quantityController.setText(u"4"_s);
        c.updateCartItem(0);
        c.cashController.setText(u"13"_s);
        waitTask(c.createReceipt(false, false));
        const Transactions t = newest(transactionsOnBackend());
        QCOMPARE(t.transactionPrice.value(), 13.0);
        QCOMPARE(t.items.first().itemPrice.value(), 3.25);
        QCOMPARE(t.items.first().itemCost.value(), 3.25);
        QCOMPARE(productOnBackend(p.productId.value()).productQuota.value(), p.productQuota.value() + 4);
    }

    void refusedCheckoutStoresNothing_data()
    {
        QTest::addColumn<bool>("emptyCart");
        QTest::addColumn<QString>("message"); // empty: the backend's own
        QTest::newRow("empty cart") << true << u"لا يوجد منتجات في السلة"_s;
        QTest::newRow("more than in stock") << false << QString();
    }

    void refusedCheckoutStoresNothing()
    {
        QFETCH(bool, emptyCart);
        QFETCH(QString, message);
        QVERIFY(openShop(m_shop, tillLoad));
        const Product p = stocked();
        const qsizetype countBefore = transactionsOnBackend().size();
        CashierCubit c;
        c.switchPOS(OperationType::sale);
        if (!emptyCart) {
            addLine(c, p, 1);
            c.priceController.setText(u"1"_s);
            // Typed in through the line edit, because the plus button stops at the stock. One more
            // than is there must be refused by the backend.
            c.quantityController.setText(QString::number(p.productQuota.value() + 1));
            c.updateCartItem(0);
        }
        c.cashController.setText(u"50"_s);
        StateLog log(&c);
        waitTask(c.createReceipt(true, true));
        // There is no "initial" between failure and loaded, as nothing is cleared.
        QCOMPARE(log.states, (QStringList {u"loading"_s, u"failure"_s, u"loaded"_s}));
        if (!message.isEmpty())
            QCOMPARE(log.messages(), QStringList {message});
        else
            QVERIFY(!log.messages().first().isEmpty());
        // Cart and cash field survive the refusal, so the cashier can correct the line and try
        // again.
        QCOMPARE(c.cart().size(), emptyCart ? 0 : 1);
        QCOMPARE(c.cashController.text(), u"50"_s);
        QCOMPARE(transactionsOnBackend().size(), countBefore);
        QCOMPARE(productOnBackend(p.productId.value()).productQuota, p.productQuota);
    }

    void backendDownFailsTheCheckout()
    {
        // A process of its own, so that stopping it leaves the shared backend running for the
        // other tests.
        BackendProcess gone;
        QVERIFY(gone.start(true));
        QVERIFY(openShop(gone, tillLoad));
        CashierCubit c;
        c.switchPOS(OperationType::sale);
        addLine(c, stocked(), 1);
        AppGlobals::selectedClient = firstParty(false);
        // Stopped only after catalogue, client and cart are ready, so the checkout request is the
        // one that fails.
        gone.stop();
        StateLog log(&c);
        waitTask(c.createReceipt(false, false));
        QCOMPARE(log.states, (QStringList {u"loading"_s, u"failure"_s, u"loaded"_s}));
        QVERIFY2(log.messages().first().startsWith(u"error"_s), qPrintable(log.messages().first()));
        QCOMPARE(c.cart().size(), 1);
        QVERIFY(AppGlobals::selectedClient);
    }

    void slowReplyPressedTwice()
    {
        BackendProcess slow;
        // The delayed reply leaves time to use the till while the checkout is running.
        QVERIFY(slow.start(true, {u"--fault-delay"_s, u"800"_s}));
        QVERIFY(openShop(slow, tillLoad));
        const QList<Product> &all = AppGlobals::productsModel->products.value();
        const Product first = stocked();
        // Dereferenced straight away, so the shop must have another product with more than 2 in
        // stock.
        const Product second = *std::find_if(all.cbegin(), all.cend(), [&](const Product &p) {
            return p.productId != first.productId && p.productQuota.value_or(0) > 2;
        });
        const qsizetype countBefore = transactionsOnBackend().size();

        CashierCubit c;
        c.switchPOS(OperationType::sale);
        addLine(c, first, 1);
        c.cashController.setText(u"10"_s);
        StateLog log(&c);
        // The task is held and not waited for: it has run up to its first wait, so the checkout is
        // already marked as running on the next line.
        QCoro::Task<> running = c.createReceipt(true, true);
        QVERIFY(c.checkingOut());
        // A second press, a changed line and a new one while the reply is on its way.
        waitTask(c.createReceipt(false, false));
        c.incrementCartProduct(0);
        addLine(c, second, 1);
        QVERIFY(c.checkingOut());
        waitTask(std::move(running));

        // The three "initial" states in the middle come from the raised quantity, the search and
        // the added line. The second press adds no state at all.
        QCOMPARE(log.states,
                 (QStringList {u"loading"_s, u"initial"_s, u"initial"_s, u"initial"_s, u"success"_s,
                               u"initial"_s, u"loaded"_s}));
        QCOMPARE(transactionsOnBackend().size(), countBefore + 1);
        const Transactions t = newest(transactionsOnBackend());
        QCOMPARE(t.items.size(), 1);
        // The backend gets the quantity from the moment of the first press, not the 2 the cart
        // shows by then.
        QCOMPARE(t.items.first().itemQuantity, 1);
        QCOMPARE(productOnBackend(first.productId.value()).productQuota.value(),
                 first.productQuota.value() - 1);
        // Nothing added or changed meanwhile is lost.
        QCOMPARE(c.cart().size(), 2);
        // The changed line stays whole with its 2 pieces, not reduced by the one already sold.
        QCOMPARE(c.cart().at(0).itemQuantity, 2);
        QCOMPARE(c.cart().at(1).itemProductId, second.productId);
        QCOMPARE(c.totalPrice, 2 * first.productPrice.value() + second.productPrice.value());
        QVERIFY(!c.checkingOut());
    }
};

// Gives the tests an event loop for the network replies without needing a display.
QTEST_GUILESS_MAIN(CashierCheckoutTest)
#include "cashier_checkout_test.moc"
