/*
 * Checks the client profile screen against records built by hand, without a backend process. A
 * client carries its own embedded transactions, which feed the progress figures and the money
 * cards, while the count, the filter chips and the rows come from the shared list in AppGlobals;
 * several cases give the two different contents to tell them apart. The progress cases call a
 * static function directly, and the others fill the globals first, then build the screen inside a
 * PageHarness and read its labels, models and panel. Since those globals outlive a case, init()
 * clears them and signs in again before the next one.
 */
#include "components/general/chip_row.h"
#include "components/general/list_states.h"
#include "screens/clients/client_profile.h"
#include "screens/clients/client_transactions.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

QString label(const QWidget *page, const QString &name)
{
    const auto *l = page->findChild<QLabel *>(name);
    return l ? l->text() : u"<none>"_s;
}

// Texts as painted: without the isolates that keep numbers in order.
QString bare(QString text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Both are invisible, yet they
    // would make an exact string comparison fail.
    return text.remove(QChar(0x2066)).remove(QChar(0x2069));
}

// The sequence number doubles as the id, so a row can be recognised by either. It also picks the
// day: seq % 9 + 1 stays within 1 to 9 and fits the single digit after the 0. Sequence 11 gives 11
// % 9 + 1 = 3, hence the "2025-03-03" expected in the panel test.
Transactions shared(const QString &clientId, const QString &type, double price, double cash, double bank,
                    qint64 seq)
{
    Transactions t = makeTransaction(type, price, cash, bank);
    t.transactionClientId = clientId;
    t.transactionId = seq;
    t.transactionSeq = seq;
    t.transactionDateCreated = u"2025-03-0%1 10:15:00"_s.arg(seq % 9 + 1);
    return t;
}

// Replaces the whole shared list, so a case sees exactly the transactions it passes, those of
// other clients included.
void useTransactions(const QList<Transactions> &list)
{
    TransactionsModel m;
    m.transactions = list;
    AppGlobals::transactionsModel = m;
}

} // namespace

class ClientProfileTest : public QObject
{
    Q_OBJECT

private slots:
    // Expected texts depend on these resets: without a vendor the money cards fall back to "ج.م",
    // and without users the panel shows the creator's id instead of a name.
    void init()
    {
        AppGlobals::transactionsModel.reset();
        AppGlobals::usersModel.reset();
        AppGlobals::currentVendor.reset();
        signInAs(u"owner"_s);
    }

    void progressCountsPaidAndRemaining_data()
    {
        QTest::addColumn<QList<Transactions>>("embedded");
        QTest::addColumn<bool>("withList");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("remaining");
        // "no list" leaves the client's optional unset and "empty list" sets it to zero entries;
        // both count as fully paid, so nothing is divided by a zero total.
        QTest::newRow("no list") << QList<Transactions>() << false << 1.0 << 100 << 0;
        QTest::newRow("empty list") << QList<Transactions>() << true << 1.0 << 100 << 0;
        // Paying 450 of 300 would be a ratio of 1.5; it is capped at 1, which also keeps the
        // remaining share from going below 0.
        QTest::newRow("450 of 300") << QList<Transactions> {makeTransaction(u"sale"_s, 300, 450)} << true
                                    << 1.0 << 100 << 0;
        QTest::newRow("100 of 300") << QList<Transactions> {makeTransaction(u"sale"_s, 300, 100)} << true
                                    << 1.0 / 3 << 33 << 67;
        // 1 of 200 is 0.5 percent. It rounds up to 1, and the remaining share is 99, so the two
        // still add up to 100.
        QTest::newRow("half way up") << QList<Transactions> {makeTransaction(u"inventory"_s, 200, 1)} << true
                                     << 0.005 << 1 << 99;
        // The sale alone gives 50 / 100 = 0.5. Were the return included, it would be 90 / 140,
        // about 0.64.
        QTest::newRow("returns do not count")
            << QList<Transactions> {makeTransaction(u"sale"_s, 100, 50),
                                    makeTransaction(u"sale_return"_s, 40, 40)}
            << true << 0.5 << 50 << 50;
    }
    void progressCountsPaidAndRemaining()
    {
        QFETCH(QList<Transactions>, embedded);
        QFETCH(bool, withList);
        QFETCH(double, ratio);
        QFETCH(int, paid);
        QFETCH(int, remaining);
        Client c = makeParty(u"1"_s, u"سعيد"_s);
        if (withList)
            c.transactions = embedded;
        const auto p = ClientProfileScreen::progressOf(c);
        QCOMPARE(p.ratio, ratio);
        QCOMPARE(p.paid, paid);
        QCOMPARE(p.remaining, remaining);
    }

    // The sidebar: only the tiles that hold something, the four money cards with the shop's symbol or
    // "ج.م", the due card's colour, and the top bar's count from the shared list.
    void sidebarShowsFilledTilesAndMoneyCards()
    {
        // The text "null" stands in for a missing value here. The screen has to treat it like an
        // empty one: the name label stays empty, the avatar shows "?", and the phone tile shows
        // "-".
        Client c = makeParty(u"5"_s, u"null"_s, u"null"_s, u"supplier"_s);
        c.clientPhone2 = QString();
        c.clientEmail = u"null"_s;
        c.clientAddress = u"null"_s;
        c.clientDateCreated = u"2025-01-02 09:00:00"_s;
        // The return stays out of the totals: 300 in all and 450 paid, so the due card reads 300 -
        // 450 = -150, while the 20 has a card of its own.
        c.transactions = QList<Transactions> {makeTransaction(u"inventory"_s, 300, 450),
                                              makeTransaction(u"inventory_return"_s, 20, 15, 5)};
        // One shared transaction belongs to client 5 and the other to client 6, so the top bar
        // must count 1. The embedded list has two entries, which would show if the count were
        // taken from there.
        useTransactions(
            {shared(u"5"_s, u"inventory"_s, 300, 450, 0, 1), shared(u"6"_s, u"sale"_s, 10, 10, 0, 2)});
        PageHarness harness;
        auto *page = new ClientProfileScreen(harness.host(), c);
        harness.show(page);
        // The second phone, the email and the address leave no tile behind, whereas the phone
        // keeps its tile even without a number.
        QCOMPARE(page->infoTiles(), (QStringList {u"الهاتف: -"_s, u"تاريخ التسجيل: 2025-01-02 09:00:00"_s}));
        QCOMPARE(label(page, u"topAvatar"_s), u"?"_s);
        QCOMPARE(label(page, u"topKind"_s), u"مورد"_s);
        QCOMPARE(label(page, u"topName"_s), QString());
        QCOMPARE(bare(label(page, u"countPill"_s)), u"1 معاملة"_s);
        QStringList cards;
        for (const QString &card : page->financeCards())
            cards << bare(card);
        QCOMPARE(cards,
                 (QStringList {u"إجمالي المعاملات: 300.00 ج.م"_s, u"إجمالي المدفوع: 450.00 ج.م"_s,
                               u"المستحق (متبقي): -150.00 ج.م"_s, u"المرتجعات: 20.00 ج.م"_s}));
        // The due amount is negative, so the card takes the success colour; the next case, with
        // 200 still owed, expects the error colour.
        QCOMPARE(page->findChild<QFrame *>(u"dueCard"_s)->property("accent").toString(),
                 GlobalColors::success.name());
        QCOMPARE(bare(label(page, u"paidPercent"_s)), u"مدفوع 100%"_s);
        QCOMPARE(bare(label(page, u"leftPercent"_s)), u"متبقي 0%"_s);
        QTest::qWait(600); // the fade-in
        harness.shot(u"client_profile_sidebar"_s);
    }

    // Without the shared list the count is 0 and the list empty, while the summary still sums the
    // embedded transactions.
    void noSharedList()
    {
        // A vendor with its own currency replaces the "ج.م" fallback, so the due card below ends
        // in this symbol.
        Vendors shop;
        shop.gymCurrency = u"ر.س"_s;
        AppGlobals::currentVendor = shop;
        Client c = makeParty(u"7"_s, u"هدى"_s, u"0100"_s, u"client"_s);
        c.transactions = QList<Transactions> {makeTransaction(u"sale"_s, 300, 100)};
        PageHarness harness;
        auto *page = new ClientProfileScreen(harness.host(), c);
        harness.show(page);
        QCOMPARE(bare(label(page, u"countPill"_s)), u"0 معاملة"_s);
        QCOMPARE(page->listStates()->page(), ListStates::empty);
        QCOMPARE(bare(page->financeCards().at(2)), u"المستحق (متبقي): 200.00 ر.س"_s);
        QCOMPARE(page->findChild<QFrame *>(u"dueCard"_s)->property("accent").toString(),
                 GlobalColors::error.name());
        QCOMPARE(label(page, u"topAvatar"_s), u"ه"_s);
    }

    void filterChipsShowTheirTransactions_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<qint64>>("shown");
        // Sequence 7 belongs to client 10 and is missing from each expected list. It is an unpaid
        // sale, so it would turn up under all, sales and incomplete if the client were not checked
        // first.
        QTest::newRow("all") << u"الكل"_s << QList<qint64> {1, 2, 3, 4, 5, 6};
        QTest::newRow("sales") << u"مبيعات"_s << QList<qint64> {1, 2};
        QTest::newRow("purchases") << u"مشتريات"_s << QList<qint64> {3};
        QTest::newRow("returns") << u"مرتجع"_s << QList<qint64> {4, 5};
        // This filter cuts across the types: 2 is a sale with 10 paid of 50, and 6 is an expense
        // with 10 paid of 30. The expense has no chip for its own type and appears here and under
        // all.
        QTest::newRow("incomplete, any type") << u"غير مكتملة"_s << QList<qint64> {2, 6};
    }
    void filterChipsShowTheirTransactions()
    {
        QFETCH(QString, filter);
        QFETCH(QList<qint64>, shown);
        // Built as fully paid, then its cash amount is lowered to 10 against a price of 50, which
        // makes it incomplete. The expected rows put it under both the sales and the incomplete
        // chip.
        Transactions foreign = shared(u"9"_s, u"sale"_s, 50, 50, 0, 2);
        foreign.transactionCashAmount = 10;
        foreign.transactionMoreInfo = u"USD"_s;
        useTransactions(
            {shared(u"9"_s, u"sale"_s, 100, 100, 0, 1), foreign, shared(u"9"_s, u"inventory"_s, 10, 10, 0, 3),
             shared(u"9"_s, u"sale_return"_s, 5, 5, 0, 4), shared(u"9"_s, u"inventory_return"_s, 5, 5, 0, 5),
             shared(u"9"_s, u"expense"_s, 30, 0, 10, 6), shared(u"10"_s, u"sale"_s, 1, 0, 0, 7)});
        PageHarness harness;
        auto *page = new ClientProfileScreen(harness.host(), makeParty(u"9"_s, u"سعيد"_s));
        harness.show(page);
        // The chip is found by the position of its text in filters(), so the chips must stand in
        // the same order as that list.
        const int chip = int(ClientTx::filters().indexOf(filter));
        page->chips()->chips().at(chip)->click();
        QCOMPARE(page->txFilter(), filter);
        QList<qint64> rows;
        for (int i = 0; i < page->transactionsModel()->rowCount(); ++i)
            rows << page->transactionsModel()->at(i)->transactionSeq.value_or(-1);
        QCOMPARE(rows, shown);
        // The two pills count different things: the filtered one follows the chosen chip, the top
        // one stays at the client's 6 transactions.
        QCOMPARE(bare(label(page, u"filteredPill"_s)), QString::number(shown.size()) + u" معاملة"_s);
        QCOMPARE(bare(label(page, u"countPill"_s)), u"6 معاملة"_s);
    }

    // A row opens the panel, the same row closes it; a filter that hides the picked transaction keeps
    // the panel on it. The panel's lines for a sale of 1000 paid 600 + 100, and its product lines.
    void rowOpensAndClosesTheDetailPanel()
    {
        Transactions sale = shared(u"3"_s, u"sale"_s, 1000, 600, 100, 11);
        sale.transactionCreatedBy = u"42"_s;
        sale.transactionComment = u"تسليم غداً"_s;
        TransactionItem line;
        line.productName = u"شاي"_s;
        line.productCategory = u"مشروبات"_s;
        line.itemPrice = 12.5;
        line.itemQuantity = 3;
        sale.items = {line};
        // A fully paid purchase beside the incomplete sale: it is the row left under the purchases
        // chip, and its panel has nothing remaining to show.
        Transactions paid = shared(u"3"_s, u"inventory"_s, 50, 50, 0, 12);
        useTransactions({sale, paid});
        PageHarness harness;
        auto *page = new ClientProfileScreen(harness.host(), makeParty(u"3"_s, u"منى"_s));
        harness.show(page);
        // Item views receive mouse events on their viewport, and visualRect() answers in viewport
        // coordinates, so the clicks are sent there and not to the list itself.
        QListView *list = page->transactionsView();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(page->transactionsModel()->index(0)).center());
        QVERIFY(page->selectedTx());
        // The slot's width is waited for, since it may still be growing when the click returns.
        QTRY_COMPARE(page->panelSlot()->width(), ClientProfileScreen::panelWidth);
        QStringList pay;
        for (const QString &l : page->panel()->lines(u"تفاصيل الدفع"_s))
            pay << bare(l);
        // Paid is cash plus bank, 600 + 100 = 700, and the remainder is 1000 - 700 = 300; anything
        // above zero makes the state incomplete.
        QCOMPARE(pay,
                 (QStringList {u"الإجمالي: 1000.00 ج.م"_s, u"نقدي: 600.00 ج.م"_s, u"بنك / شبكة: 100.00 ج.م"_s,
                               u"المدفوع: 700.00 ج.م"_s, u"المتبقي: 300.00 ج.م"_s, u"الحالة: غير مكتملة"_s}));
        // No users list: the stored creator id.
        QCOMPARE(page->panel()->lines(u"معلومات إضافية"_s),
                 (QStringList {u"التاريخ: 2025-03-03 10:15:00"_s, u"ملاحظة: تسليم غداً"_s, u"بواسطة: 42"_s}));
        QCOMPARE(page->panel()->itemsTitle()->text(), u"المنتجات (1)"_s);
        QCOMPARE(page->panel()->itemsModel()->rowCount(), 1);
        QTest::qWait(600);
        harness.shot(u"client_profile_panel"_s);
        harness.setDark(false);
        harness.shot(u"client_profile_panel_light"_s);

        // Purchases only: the sale is hidden, the panel stays on it.
        page->chips()->chips().at(2)->click();
        QCOMPARE(page->transactionsModel()->rowCount(), 1);
        QVERIFY(page->selectedTx() && page->selectedTx()->transactionSeq == 11);
        QVERIFY(page->panelSlot()->width() > 0);
        // The paid purchase: no remaining line.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(page->transactionsModel()->index(0)).center());
        // Under the filter row 0 is the purchase and no longer the picked sale, so this click
        // moves the panel to another transaction instead of closing it.
        QVERIFY(page->selectedTx()->transactionSeq == 12);
        QVERIFY(!page->panel()->lines(u"تفاصيل الدفع"_s).join(u'|').contains(u"المتبقي"_s));
        // The same row a second time: now it is the picked one, so the selection is cleared and
        // the slot shrinks back to 0.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(page->transactionsModel()->index(0)).center());
        QVERIFY(!page->selectedTx());
        QTRY_COMPARE(page->panelSlot()->width(), 0);
    }
};

// The screen is made of widgets, so the cases need the full application object that this main
// creates.
QTEST_MAIN(ClientProfileTest)
#include "client_profile_test.moc"
