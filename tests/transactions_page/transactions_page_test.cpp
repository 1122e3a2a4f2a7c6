/*
 * Drives the transactions page through its widgets against a scripted backend and checks what the
 * user sees, what is sent and which entry stays selected. Before a test, the setup starts a new
 * fake server, fixes the clock at 11 March 2025 and empties the shared models; a page is then
 * opened and waits for its first list. The scripted replies read two pieces of state, a paid flag
 * and a set of deleted ids, so a payment or deletion sent by the page changes the next list it
 * fetches. Expected figures all derive from the same four transactions, so a change to that list
 * shifts counts, sums and row numbers in many tests.
 */
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "components/general/app_dialog.h"
#include "components/general/message_bar.h"
#include "components/general/summary_card.h"
#include "components/general/text_block.h"
#include "models/app_clock.h"
#include "screens/clients/client_profile.h"
#include "screens/employees/employee_transactions.h"
#include "screens/employees/employee_tx_chip.h"
#include "screens/employees/employee_tx_detail_panel.h"
#include "screens/employees/employee_tx_texts.h"
#include "screens/transactions/date_range_dialog.h"
#include "screens/transactions/transaction_detail_panel.h"
#include "screens/transactions/transactions.h"
#include "screens/transactions/transactions_table.h"
#include "services/apis/request_frame.h"
#include "services/printer/print_service.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/support/fake_backend.h"
#include "tests/support/page_harness.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

using namespace Qt::Literals::StringLiterals;

namespace {

// Today for the page: the list's dates lie around it.
const QDateTime today(QDate(2025, 3, 11), QTime(15, 0));

// Three transactions today (a paid sale of a client, a purchase on credit, a cash expense), one
// sale last week; after a payment the purchase is paid in full; deleted ones are left out.
QByteArray listReply(bool paid, const QSet<qint64> &deleted = {})
{
    // The purchase costs 100. With 40 in cash and nothing by bank, 60 is left and it counts as
    // incomplete; with 100 nothing is left. The value is spliced into the JSON as a bare number.
    const QByteArray purchaseCash = paid ? "100" : "40";
    // The id stands beside its JSON text so that a deletion can be matched without parsing. The
    // order matters too: tests address today's entries as row 0 (sale), row 1 (purchase) and row 2
    // (expense).
    const QList<std::pair<qint64, QByteArray>> entries {
        {1, R"({"transaction_id":1,"transaction_seq":11,"transaction_type":"sale","transaction_price":75,
       "transaction_cashAmount":75,"transaction_bankAmount":0,"transaction_clientId":"5","client_name":"Samir Adel",
       "transaction_createdBy":"9","transaction_dateCreated":"2025-03-11 10:00:00","transaction_comment":"",
       "items":[{"item_productId":3,"product_name":"قلم","product_category":"أدوات","item_price":2.5,"item_cost":1,
                 "item_quantity":3,"item_totalPrice":7.5},
                {"item_productId":4,"product_name":"Green Tea","product_category":"مشروبات","item_price":67.5,
                 "item_cost":50,"item_quantity":1,"item_totalPrice":67.5}]})"},
        {2,
         R"({"transaction_id":2,"transaction_seq":12,"transaction_type":"inventory","transaction_price":100,
       "transaction_cashAmount":)"
             + purchaseCash + R"(,"transaction_bankAmount":0,"transaction_clientId":"6",
       "client_name":"مورد النور","transaction_createdBy":"1","transaction_dateCreated":"2025-03-11 11:00:00",
       "transaction_dateModified":"2025-03-11 12:00:00","transaction_comment":"دفعة أولى","items":[]})"},
        {3, R"({"transaction_id":3,"transaction_seq":13,"transaction_type":"expense","transaction_price":20,
       "transaction_cashAmount":20,"transaction_bankAmount":0,"transaction_clientId":"0",
       "transaction_dateCreated":"2025-03-11 12:30:00","items":[]})"},
        {4, R"({"transaction_id":4,"transaction_seq":14,"transaction_type":"sale","transaction_price":30,
       "transaction_cashAmount":30,"transaction_bankAmount":0,"transaction_clientId":"5","client_name":"samir",
       "transaction_dateCreated":"2025-03-05 09:00:00","items":[]})"}};
    // The entries are joined after filtering, so the commas stay right whichever ids are missing;
    // with all four deleted the reply holds an empty array.
    QByteArrayList kept;
    for (const auto &[id, entry] : entries)
        if (!deleted.contains(id))
            kept << entry;
    return R"({"success":true,"message":"ok","transactions":[)" + kept.join(',') + "]}";
}

// A text without the direction marks that keep numbers in order.
QString plain(QString text)
{
    // These are the Unicode directional isolates and their closing mark. They are invisible, yet
    // one inside "60.00 ج.م" would make a comparison with the bare text fail.
    for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}

// The default user of the tests. The owner type carries no permission list here and still gets the
// pay and delete controls; withoutEditKey() starts from this user and changes just the type and
// the permissions.
Users owner()
{
    Users u;
    u.userId = 1;
    u.userName = u"أحمد"_s;
    u.userType = u"owner"_s;
    return u;
}

// A clients list holding client 5 alone. The sale's client is therefore found in it, while the
// purchase's client 6 is not, and that difference is what the link and card tests rely on.
ClientsModel clients()
{
    Client c;
    c.clientId = u"5"_s;
    c.clientName = u"Samir Adel"_s;
    // An empty list is assigned, so the field holds a value rather than being left as it was
    // constructed.
    c.transactions = QList<Transactions>();
    ClientsModel m;
    m.clients = QList<Client> {c};
    return m;
}

} // namespace

// Qt Test runs the private slots as tests, apart from the reserved names: initTestCase() runs once
// at the start, init() and cleanup() run around every test and every data row, and a slot ending
// in _data supplies the rows for its namesake. The helpers further down are plain private methods,
// so they are not run as tests.
class TransactionsPageTest : public QObject
{
    Q_OBJECT

private slots:
    // The opener has to be copied before the first init() replaces it with a recorder;
    // clientCardOpensTheProfile() puts this copy back.
    void initTestCase() { m_defaultOpener = TransactionsScreen2::clientProfileOpener(); }

    // Builds the whole world of one test from nothing, so that no payment, deletion or loaded list
    // of an earlier test carries over. Tests that need another user or a clients list set it
    // afterwards, before opening the page.
    void init()
    {
        m_fake = std::make_unique<FakeBackend>();
        m_paid = false;
        m_deleted.clear();
        // The handler reads m_paid and m_deleted when a request arrives, not when it is installed.
        // A test can therefore alter m_deleted midway and the next list follows, as
        // goneTransactionClosesPanel() does.
        m_fake->setHandler([this](const RecordedRequest &r) {
            if (r.path.endsWith(u"show_transactions.php"_s))
                return ScriptedReply::json(listReply(m_paid, m_deleted));
            if (r.path.endsWith(u"alter_transaction.php"_s)) {
                QHash<QString, QString> form;
                for (const auto &[key, value] : FakeBackend::parseForm(r.body))
                    form.insert(key, value);
                // Deletion is told apart by the action field. Any other action on this path counts
                // as a payment, whatever its amounts or id, and marks the purchase paid in full.
                if (form.value(u"action"_s) == u"delete"_s) {
                    m_deleted.insert(form.value(u"transaction_id"_s).toLongLong());
                    return ScriptedReply::json(R"({"success":true,"message":"تم حذف الفاتورة"})");
                }
                m_paid = true;
                return ScriptedReply::json(R"({"success":true,"message":"تم تسجيل الدفعة بنجاح"})");
            }
            // Other paths get a successful reply with empty products and categories, which lets
            // the catalogue fetch after a deletion succeed.
            return ScriptedReply::json(R"({"success":true,"message":"ok","products":[],"categories":[]})");
        });
        // The address comes from the server made above, so this must follow its creation. The
        // token source yields a fixed value, so requests need no login.
        RequestFrame::setBaseUrlForTesting(m_fake->url());
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; });
        // With the clock fixed, "today" covers the three entries of 11 March and leaves out the
        // one of 5 March, whatever day the tests run.
        AppClock::setNowForTesting(today);
        AppGlobals::currentUser = owner();
        AppGlobals::clientsModel.reset();
        AppGlobals::usersModel.reset();
        // openPage() takes a filled transactionsModel as the sign that the list has arrived. Left
        // over from an earlier test, it would end that wait at once with old data.
        AppGlobals::transactionsModel.reset();
        // Instead of opening a profile, the recorder notes the client's id, so a test can compare
        // which clients were opened and in what order.
        TransactionsScreen2::clientProfileOpener() = [this](QWidget *, const Client &c) {
            m_opened << c.clientId.value_or(QString());
        };
        m_opened.clear();
    }

    // Runs after a failed test as well. The overrides are global, so they are taken back here; the
    // base address goes before the server it points to is destroyed.
    void cleanup()
    {
        RequestFrame::setBaseUrlForTesting({});
        RequestFrame::setTokenSourceForTesting({});
        AppClock::setNowForTesting({});
        // The chooser set by the print test captures that test's local variables by reference, so
        // it must not outlive the test.
        PrintService::setPrinterChooser({});
        m_fake.reset();
    }

    // Today's three by default: cards, rows, footer; the tabs in their order.
    void opensOnToday()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        QCOMPARE(page->table()->model()->rowCount(), 3);
        QStringList labels;
        for (QPushButton *tab : page->tabs())
            labels << tab->text();
        QCOMPARE(labels, TransactionsCubit::tabs());
        QVERIFY(page->tabs().first()->property("selected").toBool());
        QCOMPARE(page->dateButton()->label(), u"اليوم"_s);
        // Three transactions, and below them the two item lines of the sale; the purchase and the
        // expense have none.
        QCOMPARE(page->cardValue(0)->text(), u"3"_s);
        QCOMPARE(page->cardCaption(0)->text(), u"2 صنف"_s);
        // The sums over today's rows: 75 + 100 + 20 = 195 in total, 75 + 40 + 20 = 135 collected,
        // 195 - 135 = 60 left. The last card counts the incomplete ones, here the purchase alone.
        QVERIFY(plain(page->cardValue(1)->text()).contains(u"195.00 ج.م"_s));
        QVERIFY(plain(page->cardValue(2)->text()).contains(u"135.00 ج.م"_s));
        QVERIFY(plain(page->cardValue(3)->text()).contains(u"60.00 ج.م"_s));
        QCOMPARE(page->cardValue(4)->text(), u"1"_s);
        QCOMPARE(page->table()->countLabel()->text(), u"3 معاملة"_s);
        // The expense has no transaction_createdBy, so the cell falls back to a dash. The sale has
        // "9", and with no users list loaded the id itself is expected.
        QCOMPARE(TransactionsTableModel::cellText(*page->table()->model()->at(2), TransactionsTableModel::by),
                 u"-"_s);
        QCOMPARE(TransactionsTableModel::cellText(*page->table()->model()->at(0), TransactionsTableModel::by),
                 u"9"_s);
        harness.shot(u"transactions_page"_s);
    }

    void emptyListAndSpinner()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        // None of the four entries is of this tab's type, so the filter leaves nothing. The body
        // must switch to its page for an empty list and the cards must read zero rather than keep
        // today's figures.
        clickTab(page, u"سحب"_s);
        QCOMPARE(page->table()->bodyPage(), 2);
        QCOMPARE(page->cardValue(0)->text(), u"0"_s);
        QCOMPARE(page->cardCaption(0)->text(), u"0 صنف"_s);
        QVERIFY(plain(page->cardValue(3)->text()).contains(u"0.00 ج.م"_s));
        QCOMPARE(page->cardValue(4)->text(), u"0"_s);
    }

    // The search covers the whole list, whatever the range and tab; a tab ends it.
    void searchAndTabs()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        // Sales within today leave transaction 1; transaction 4 is a sale too but lies on 5 March.
        // This narrow view is the starting point that the search then has to ignore.
        clickTab(page, u"مبيعات"_s);
        QCOMPARE(page->table()->model()->rowCount(), 1);
        // Typed in capitals, this matches both "Samir Adel" and "samir", so the match does not
        // depend on case.
        QTest::keyClicks(page->searchField(), u"SAMIR"_s);
        QVERIFY(page->cubit()->isSearching());
        QCOMPARE(page->table()->model()->rowCount(), 2); // today's and last week's
        QCOMPARE(page->resultChip()->text(), u"2 نتيجة"_s);
        QVERIFY(page->resultChip()->isVisible());
        QVERIFY(page->table()->searchChip()->isVisible());
        // While a search runs no tab is highlighted, since the rows are not limited to any type.
        for (QPushButton *tab : page->tabs())
            QVERIFY(!tab->property("selected").toBool());
        // The cards are computed from the matches, not from the tab's or the day's rows.
        QCOMPARE(page->cardValue(0)->text(), u"2"_s);
        page->searchField()->clear();
        page->searchField()->insert(u"مشروبات"_s); // a category only
        // The word stands in the category of one item, Green Tea in transaction 1, and in no
        // client name, so this match shows that the search looks into the items.
        QCOMPARE(page->table()->model()->rowCount(), 1);
        clickTab(page, u"مبيعات"_s); // the tab already chosen ends the search
        QVERIFY(!page->cubit()->isSearching());
        QVERIFY(page->searchField()->text().isEmpty());
        // Back to today's sales. The search had one row as well, so the count alone would not show
        // the change; the checks on isSearching() and the empty field do.
        QCOMPARE(page->table()->model()->rowCount(), 1);
        QVERIFY(page->tabs().at(1)->property("selected").toBool());
    }

    // Taps on rows open, switch and close the panel; the cash sale's name is plain text.
    void rowsAndPanel()
    {
        PageHarness harness;
        AppGlobals::clientsModel = clients();
        auto *page = openPage(harness);
        TransactionsTable *table = page->table();
        tapCell(table, 0, TransactionsTableModel::total);
        // The comparison is by pointer: the selection must be the very entry that the model holds
        // for the row, not an equal copy.
        QCOMPARE(page->selected(), table->model()->at(0));
        // The target is compared just after the tap, while the slot may still be growing;
        // keyboardRowIsFramed() waits for the slot's real width instead.
        QCOMPARE(page->panelTarget(), 360);
        tapCell(table, 1, TransactionsTableModel::total);
        QCOMPARE(page->selected(), table->model()->at(1));
        // A second tap on the selected row closes the panel, and any column will do: the row was
        // opened on the total and is closed on the date.
        tapCell(table, 1, TransactionsTableModel::date);
        QVERIFY(!page->selected());
        // The cash expense: a tap on its name is a tap on the row.
        tapCell(table, 2, TransactionsTableModel::person);
        QCOMPARE(page->selected(), table->model()->at(2));
        QVERIFY(m_opened.isEmpty());
        // A client's name is a link: the profile opens, the selection stays.
        const QRect cell = table->cellRect(0, TransactionsTableModel::person);
        // The link covers part of the cell, so its own rectangle is asked for and clicked in the
        // middle. A tap elsewhere in the cell need not hit the name.
        const QRect link = table->delegate()->linkRect(cell, *table->model()->at(0));
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, link.center());
        QCOMPARE(m_opened, QStringList {u"5"_s});
        // Row 2 was selected before the link in row 0 was clicked, so an unwanted row selection
        // would show up here as a change.
        QCOMPARE(page->selected(), table->model()->at(2));
        // A supplier missing from the clients list opens the cash placeholder.
        tapCell(table, 1, TransactionsTableModel::total);
        // The purchase's client 6 is not in clients(), so the id handed to the opener is "0" and
        // not "6". The list keeps the earlier "5", which proves one call per click.
        QTest::mouseClick(page->panel()->clientCard(), Qt::LeftButton);
        QCOMPARE(m_opened, (QStringList {u"5"_s, u"0"_s}));
    }

    // The row the keyboard is on is framed while the table has the focus: after a tap on the first
    // row (its panel opens) and two presses of Down the third row changes; with the focus elsewhere
    // it looks as it did; back in the table, Enter opens it.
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
        auto *page = openPage(harness);
        TransactionsTable *table = page->table();
        QTableView *view = table->view();
        QCOMPARE(table->model()->rowCount(), 3);
        tapCell(table, 0, TransactionsTableModel::total);
        auto *slot = page->findChild<QWidget *>(u"txPanelSlot"_s);
        QVERIFY(slot);
        // The opening panel takes width from the table. Pictures taken before the slot is at full
        // width would differ in size and fail for a reason that has nothing to do with the frame.
        QTRY_COMPARE(slot->width(), TransactionsScreen2::panelWidth);
        QTRY_VERIFY(view->hasFocus());
        // Takes a picture of one whole row, from the left of its first cell to the right of its
        // last, so that a frame drawn along the row's edges is included.
        const auto rowShot = [&](int row) {
            // The fades of the rows' backgrounds run out first.
            QTest::qWait(250);
            return view->viewport()
                ->grab(table->cellRect(row, 0).united(
                    table->cellRect(row, TransactionsTableModel::columnCount_ - 1)))
                .toImage();
        };
        // Row 2 is neither selected nor current at this point, so this is its plain look, used as
        // the reference twice below.
        const QImage before = rowShot(2);
        // The tap made row 0 current, so two presses lead over row 1 to row 2. Moving the current
        // row does not select it; Enter does that at the end.
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 2);
        QVERIFY2(rowShot(2) != before, "the row the keyboard is on looks as before");
        harness.shot(u"transactions_keyboard_row_"_s + (dark ? u"dark"_s : u"light"_s));
        // Moving the focus away must remove the frame while the current row stays 2. The picture
        // has to equal the reference exactly, pixel for pixel.
        page->searchField()->setFocus();
        QTRY_VERIFY(!view->hasFocus());
        QCOMPARE(view->currentIndex().row(), 2);
        QCOMPARE(rowShot(2), before);
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(page->selected(), table->model()->at(2));
    }

    void panelTexts()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        tapCell(page->table(), 0, TransactionsTableModel::total);
        TransactionDetailPanel *panel = page->panel();
        // detailValue() gives null when the panel has no line for a caption. The sale is paid in
        // full, 75 of 75, so it has no line for an amount left and no pay section.
        QVERIFY(!panel->detailValue(u"المتبقي"_s));
        // isVisibleTo() asks whether the section would show if the panel did, so the answer does
        // not depend on how far the panel has opened.
        QVERIFY(!panel->paySection()->isVisibleTo(panel));
        QVERIFY(!panel->detailValue(u"ملاحظة"_s)); // an empty comment
        QVERIFY(!panel->detailValue(u"آخر تعديل"_s));
        QCOMPARE(panel->itemsTitle()->text(), u"المنتجات (2)"_s);
        QCOMPARE(EmployeeTxItemsModel::quantityText(panel->itemsModel()->line(0)), u"×3"_s);
        QCOMPARE(EmployeeTxItemsModel::totalText(panel->itemsModel()->line(0)), u"7.50"_s);
        // No clients list yet: every card has the cash look.
        QVERIFY(panel->clientCard()->property("cashLook").toBool());

        // The purchase shows the opposite case in the same panel: 100 - 40 - 0 = 60 is left, so
        // the amount, the pay section, the comment and the incomplete status must all appear.
        tapCell(page->table(), 1, TransactionsTableModel::total);
        QVERIFY(plain(panel->detailValue(u"المتبقي"_s)->text()).contains(u"60.00 ج.م"_s));
        QVERIFY(panel->paySection()->isVisibleTo(panel));
        QCOMPARE(panel->detailValue(u"الحالة"_s)->text(), u"غير مكتملة"_s);
        QCOMPARE(panel->detailValue(u"ملاحظة"_s)->text(), u"دفعة أولى"_s);
        QCOMPARE(panel->itemsTitle()->text(), u"المنتجات (0)"_s);
        QTest::qWait(350); // the slot has opened
        harness.shot(u"transactions_panel"_s);
    }

    // A further payment: one request with the typed amounts, the green bar, the fields emptied
    // and the panel showing the transaction as it now stands.
    void furtherPaymentSendsAndUpdatesThePanel()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        tapCell(page->table(), 1, TransactionsTableModel::total);
        TransactionDetailPanel *panel = page->panel();
        QTest::keyClicks(panel->cashField(), u"6a0"_s); // letters are not taken
        QCOMPARE(panel->cashField()->text(), u"60"_s);
        // Drops the requests made while the page opened, so that index 0 below is the payment
        // itself.
        m_fake->clearRequests();
        QTest::mouseClick(panel->payButton(), Qt::LeftButton);
        // The button must be disabled within the click, before any reply. A delay here would let
        // the second press send a second payment.
        QVERIFY(!panel->payButton()->isEnabled());
        QTest::mouseClick(panel->payButton(), Qt::LeftButton); // a second press changes nothing
        // Waits for the cubit to be back in its initial state and for two requests, the payment
        // and the list fetched after it. Either one alone could be true too early.
        QVERIFY(QTest::qWaitFor(
            [&] { return page->cubit()->is<TransactionsInitial>() && m_fake->requests().size() >= 2; }));
        QTest::qWait(50);
        // The body is compared as a whole, so the order of the fields and the form of the amounts
        // count: 60 is sent as "60.0" and the bank field left empty as "0.0".
        QCOMPARE(QString::fromUtf8(m_fake->requests().at(0).body),
                 u"action=pay&bank_amount=0.0&cash_amount=60.0&transaction_id=2&client_id=6"_s);
        // The second request being the list also shows that the second press sent no further
        // payment in between.
        QVERIFY(m_fake->requests().at(1).path.endsWith(u"show_transactions.php"_s));
        QCOMPARE(page->messageBar()->currentText(), u"تم تسجيل الدفعة بنجاح"_s);
        QVERIFY(panel->cashField()->text().isEmpty());
        QVERIFY(panel->payButton()->isEnabled());
        // The reply now gives 100 in cash, so nothing is left and the pay section goes.
        QVERIFY(QTest::qWaitFor([&] { return !panel->paySection()->isVisibleTo(panel); }));
        QCOMPARE(panel->detailValue(u"الحالة"_s)->text(), u"مكتملة"_s);
        // The selection must point at the entry in the list now displayed, not at the one from
        // before the refetch.
        QCOMPARE(page->selected(), page->table()->model()->at(1));
    }

    // A payment by the keys keeps the focus in the panel while it is sent and once it has settled
    // and its section gone; the page's first control («اليوم») does not take it, so a Space then
    // opens no date range.
    void paymentByKeysKeepsTheFocusInThePanel()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        // Qt gives the keyboard focus to widgets of the active window, so without this the
        // hasFocus() check below could not be met.
        harness.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&harness));
        tapCell(page->table(), 1, TransactionsTableModel::total);
        TransactionDetailPanel *panel = page->panel();
        QTest::keyClicks(panel->cashField(), u"60"_s);
        panel->payButton()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(panel->payButton()->hasFocus());
        // The panel has controls left to take it.
        const auto focusedOutside = [panel]() -> QString {
            QWidget *focused = QApplication::focusWidget();
            if (!focused)
                return u"nothing holds the focus"_s;
            if (panel->isAncestorOf(focused))
                return {};
            return u"the focus went to %1 %2 «%3»"_s.arg(
                QString::fromLatin1(focused->metaObject()->className()), focused->objectName(),
                focused->accessibleName());
        };
        QTest::keyClick(panel->payButton(), Qt::Key_Space);
        // Qt moves the focus on from a widget that is disabled while it has it, and again from one
        // that is hidden. The check below covers the first case; the one after the section has
        // gone covers the second.
        QVERIFY(!panel->payButton()->isEnabled());
        QVERIFY2(focusedOutside().isEmpty(), qPrintable(u"while sent: "_s + focusedOutside()));
        QVERIFY(QTest::qWaitFor([&] { return !panel->paySection()->isVisibleTo(panel); }));
        QCOMPARE(panel->detailValue(u"الحالة"_s)->text(), u"مكتملة"_s);
        QVERIFY2(focusedOutside().isEmpty(), qPrintable(u"settled: "_s + focusedOutside()));
        // The key goes to whichever widget has the focus now. Had that been the date button, Space
        // would press it and the dialog would be found below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::qWait(50);
        QVERIFY2(!harness.findChild<DateRangeDialog *>(), "Space opened the date range");
    }

    // Deletion: cancelling sends nothing; "حذف" sends no amounts, closes the panel and refetches
    // the catalogue through the root products holder.
    void deletionSendsNoAmountsAndRefetches()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        tapCell(page->table(), 1, TransactionsTableModel::total);
        TransactionDetailPanel *panel = page->panel();
        // Leaves "55" in the cash field. The deletion must still send 0.0 for both amounts, so an
        // amount typed but not paid does not slip into the request.
        panel->cashField()->setText(u"5"_s);
        QTest::keyClicks(panel->cashField(), u"5"_s);
        m_fake->clearRequests();
        QTest::mouseClick(panel->deleteButton(), Qt::LeftButton);
        auto *dialog = harness.findChild<QWidget *>(u"txDeleteDialog"_s);
        QVERIFY(dialog && dialog->isVisible());
        // The question names the transaction by its sequence number 12, while the request below
        // carries its id 2. The two must not be mixed up.
        QCOMPARE(dialog->findChild<TextBlock *>(u"txDeleteText"_s)->text(),
                 u"هل أنت متأكد من حذف الفاتورة #12؟ هذا الإجراء لا يمكن التراجع عنه."_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"txDeleteCancel"_s), Qt::LeftButton);
        QTest::qWait(20);
        // Holds because the requests were cleared before the dialog opened; one sent on cancelling
        // would be the sole entry.
        QVERIFY(m_fake->requests().isEmpty());
        QVERIFY(page->selected());

        QTest::mouseClick(panel->deleteButton(), Qt::LeftButton);
        // The dialog is looked up again instead of using the earlier pointer, which may no longer
        // be the one on the screen.
        dialog = harness.findChild<QWidget *>(u"txDeleteDialog"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"txDeleteConfirm"_s), Qt::LeftButton);
        // Three requests are awaited: the deletion, the catalogue and the list. The deletion must
        // come first; the order of the other two is left open by comparing just the last part of
        // their paths.
        QVERIFY(QTest::qWaitFor([&] { return m_fake->requests().size() >= 3; }));
        QCOMPARE(QString::fromUtf8(m_fake->requests().at(0).body),
                 u"action=delete&bank_amount=0.0&cash_amount=0.0&transaction_id=2&client_id=6"_s);
        QStringList paths;
        for (const RecordedRequest &r : m_fake->requests())
            paths << r.path.section(u'/', -1);
        QVERIFY(paths.contains(u"show_products.php"_s));
        QVERIFY(paths.contains(u"show_transactions.php"_s));
        QVERIFY(!page->selected());
    }

    // Without "transactions_edit" neither change is offered.
    void withoutEditKey()
    {
        PageHarness harness;
        // The same user with another type and the single permission "transactions": enough to see
        // the page, not to change anything on it.
        Users staff = owner();
        staff.userType = u"employee"_s;
        staff.userPermissions = QStringList {u"transactions"_s};
        AppGlobals::currentUser = staff;
        auto *page = openPage(harness);
        tapCell(page->table(), 1, TransactionsTableModel::total);
        QVERIFY(!page->panel()->deleteButton()->isVisibleTo(page->panel()));
        // The purchase has 60 left, for which the owner does get this section in panelTexts(). It
        // is missing here because of the permission, not because of the amount.
        QVERIFY(!page->panel()->paySection()->isVisibleTo(page->panel()));
        QVERIFY(page->panel()->printButton()->isVisibleTo(page->panel()));
    }

    // A client's card opens the client's profile over the page.
    void clientCardOpensTheProfile()
    {
        PageHarness harness;
        AppGlobals::clientsModel = clients();
        // Replaces the recorder set by init() with the application's own opener, so a real profile
        // screen is put on the host. The next init() brings the recorder back.
        TransactionsScreen2::clientProfileOpener() = m_defaultOpener;
        auto *page = openPage(harness);
        tapCell(page->table(), 0, TransactionsTableModel::total);
        QTest::mouseClick(page->panel()->clientCard(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<ClientProfileScreen *>(harness.host()->top()); }));
    }

    // The print button hands the receipt of the selected transaction to the print dialog.
    void reprintHandsTheReceiptToThePrintDialog()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"receipt.pdf"_s);
        int jobs = 0;
        // Stands in for the print dialog: it counts the calls and prints to a file in a temporary
        // folder, so no printer is needed. The callback paints the receipt on the printer it is
        // given.
        PrintService::setPrinterChooser([&](const QString &, std::function<void(QPrinter &)> print) {
            ++jobs;
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            print(printer);
        });
        tapCell(page->table(), 0, TransactionsTableModel::total);
        QTest::mouseClick(page->panel()->printButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return jobs > 0; }, 5000));
        QCOMPARE(jobs, 1);
        // QFileInfo gives size 0 for a missing file, so this covers both a file that was not
        // written and one with next to nothing in it.
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    // The date dialog: presets, the calendar's choice, apply and reset.
    void dateDialogPresetsCalendarApplyReset()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        QTest::mouseClick(page->dateButton(), Qt::LeftButton);
        auto *d = harness.findChild<DateRangeDialog *>();
        QVERIFY(d);
        // The dialog opens with the page's current range, here the single day 11 March, and with
        // the custom entry highlighted instead of a preset.
        QCOMPARE(d->preset(), u"Custom"_s);
        QVERIFY(d->entry(u"Custom"_s)->chosen());
        QCOMPARE(d->countText()->text(), u"1 يوم محدد"_s);
        QCOMPARE(d->rangeText()->text(), u"11/03/2025 - 11/03/2025"_s);
        QTest::mouseClick(d->entry(u"Last 7 Days"_s), Qt::LeftButton);
        // Both ends count: 5 to 11 March is seven days, so the start lies six days before today,
        // not seven.
        QCOMPARE(d->countText()->text(), u"7 يوم محدد"_s);
        QCOMPARE(d->calendar()->rangeStart(), QDate(2025, 3, 5));
        QCOMPARE(d->preset(), u"Last 7 Days"_s);
        harness.shot(u"transactions_dates"_s);
        // "مخصص" changes the highlight only.
        QTest::mouseClick(d->entry(u"Custom"_s), Qt::LeftButton);
        QCOMPARE(d->countText()->text(), u"7 يوم محدد"_s);
        // The cubit still holds the start set when the page opened, 15:00 included. Choices stay
        // inside the dialog until they are applied, and then the start becomes midnight.
        QCOMPARE(page->cubit()->dateRange.start, today); // nothing written yet
        QTest::mouseClick(d->applyButton(), Qt::LeftButton);
        QCOMPARE(page->cubit()->dateRange.start, QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
        QCOMPARE(page->dateButton()->label(), u"من 2025-03-05 إلى  2025-03-11"_s);
        // The range begins at 00:00 on 5 March, so transaction 4 at 09:00 that day comes in as the
        // fourth row.
        QCOMPARE(page->table()->model()->rowCount(), 4);

        // A single day on the calendar, then reset.
        QTest::mouseClick(page->dateButton(), Qt::LeftButton);
        d = harness.findChild<DateRangeDialog *>();
        // The calendar's signal is emitted directly, which spares the test from finding the day's
        // cell on the screen.
        emit d->calendar()->clicked(QDate(2025, 3, 5));
        QCOMPARE(*d->start(), QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
        // Start and end are the same midnight, yet the sale at 09:00 is listed after applying. The
        // end must therefore be taken as the whole day and not as that instant.
        QCOMPARE(*d->end(), *d->start());
        QCOMPARE(d->countText()->text(), u"1 يوم محدد"_s);
        QVERIFY(d->applyButton()->isEnabled());
        QTest::mouseClick(d->applyButton(), Qt::LeftButton);
        QCOMPARE(page->dateButton()->label(), u"2025-03-05"_s);
        QCOMPARE(page->table()->model()->rowCount(), 1);
        QTest::mouseClick(page->dateButton(), Qt::LeftButton);
        d = harness.findChild<DateRangeDialog *>();
        // Reset takes effect on the page at once, with no press on the apply button: the label and
        // today's three rows are back.
        QTest::mouseClick(d->resetButton(), Qt::LeftButton);
        QCOMPARE(page->dateButton()->label(), u"اليوم"_s);
        QCOMPARE(page->table()->model()->rowCount(), 3);
    }

    // With a search typed, the list shown stays current: a payment's new figures reach the row, the
    // cards, the count and the panel; a deleted transaction leaves the matches and its panel closes.
    void searchFollowsChanges()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        // The word is part of the purchase's client name and of no other, so the single match is
        // transaction 2.
        typeKeys(page->searchField(), u"النور"_s);
        TransactionsTable *table = page->table();
        QCOMPARE(table->model()->rowCount(), 1);
        tapCell(table, 0, TransactionsTableModel::total);
        TransactionDetailPanel *panel = page->panel();
        QTest::keyClicks(panel->cashField(), u"60"_s);
        QTest::mouseClick(panel->payButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !panel->paySection()->isVisibleTo(panel); }));
        QVERIFY(page->cubit()->isSearching());
        QCOMPARE(table->model()->rowCount(), 1);
        // Read after the payment has settled, because the refetch may have replaced the entries.
        // The pointer is not used again once the deletion starts.
        const Transactions *row = table->model()->at(0);
        // 40 paid before and 60 now make 100.00, equal to the price, which also turns the status
        // to complete.
        QCOMPARE(TransactionsTableModel::cellText(*row, TransactionsTableModel::cash), u"100.00"_s);
        QCOMPARE(TransactionsTableModel::cellText(*row, TransactionsTableModel::status), u"مكتملة"_s);
        QCOMPARE(page->cardValue(0)->text(), u"1"_s);
        QVERIFY(plain(page->cardValue(2)->text()).contains(u"100.00 ج.م"_s));
        QVERIFY(plain(page->cardValue(3)->text()).contains(u"0.00 ج.م"_s));
        QCOMPARE(page->cardValue(4)->text(), u"0"_s);
        QCOMPARE(table->countLabel()->text(), u"1 معاملة"_s);
        QCOMPARE(page->selected(), row);
        QCOMPARE(panel->detailValue(u"الحالة"_s)->text(), u"مكتملة"_s);

        // Deleted while the search is still typed.
        QTest::mouseClick(panel->deleteButton(), Qt::LeftButton);
        auto *dialog = harness.findChild<QWidget *>(u"txDeleteDialog"_s);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"txDeleteConfirm"_s), Qt::LeftButton);
        // The first condition shows that the server has handled the deletion, the second that the
        // cubit is back in its initial state; the short wait after it lets the page follow.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_deleted.contains(2) && page->cubit()->is<TransactionsInitial>(); }));
        QTest::qWait(50);
        QVERIFY(page->cubit()->isSearching());
        QCOMPARE(page->searchField()->text(), u"النور"_s);
        // No rows, although two others of today still exist: the typed search stays in force and
        // the page does not fall back to the day's list.
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(table->countLabel()->text(), u"0 معاملة"_s);
        QCOMPARE(page->resultChip()->text(), u"0 نتيجة"_s);
        QCOMPARE(page->cardValue(0)->text(), u"0"_s);
        QVERIFY(!page->selected());
    }

    // A refetch that no longer holds the transaction in the panel (deleted elsewhere) closes the
    // panel; one that still holds it leaves the panel open.
    void goneTransactionClosesPanel_data()
    {
        // "search" is typed before the row is opened, empty for none; "gone" says whether the
        // backend loses transaction 1 before the refresh. The last row guards against a panel that
        // closes on every refetch.
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("gone");
        QTest::newRow("deleted elsewhere") << QString() << true;
        QTest::newRow("deleted elsewhere, while searching") << u"samir"_s << true;
        QTest::newRow("still there") << QString() << false;
    }

    void goneTransactionClosesPanel()
    {
        QFETCH(QString, search);
        QFETCH(bool, gone);
        PageHarness harness;
        auto *page = openPage(harness);
        if (!search.isEmpty())
            typeKeys(page->searchField(), search);
        tapCell(page->table(), 0, TransactionsTableModel::total);
        // Row 0 is transaction 1 with and without the search, since it comes before transaction 4,
        // the other match for "samir".
        QCOMPARE(page->selected()->transactionId, std::optional<qint64>(1));
        // Changes the backend alone. The page cannot know of it until the refresh button fetches
        // the list again.
        if (gone)
            m_deleted.insert(1);
        // The spy has to exist before the click, or a change made during it would be missed and
        // the wait would run out.
        QSignalSpy states(page->cubit(), &StateHolder::changed);
        QTest::mouseClick(page->findChild<QPushButton *>(u"refresh"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !states.isEmpty(); }));
        QVERIFY(page->cubit()->is<TransactionsInitial>());
        // One expression covers both cases: a selection must remain exactly when the transaction
        // does.
        QCOMPARE(page->selected() != nullptr, !gone);
        QCOMPARE(page->panelTarget(), gone ? 0 : TransactionsScreen2::panelWidth);
        // With "gone" set, no row may still hold id 1. In the row "still there" the second half of
        // the condition is true, so the loop asks for nothing.
        for (int row = 0; row < page->table()->model()->rowCount(); ++row)
            QVERIFY(page->table()->model()->at(row)->transactionId != 1 || !gone);
    }

    // The type tabs' highlight fades over 200 ms.
    void tabFadeLength()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        QPushButton *sales = page->tabs().at(1);
        QTest::mouseClick(sales, Qt::LeftButton);
        // The length is read from the animation object that belongs to the tab, so the test does
        // not depend on timing. The first tab, which loses the highlight, must fade just as long.
        auto *fade = sales->findChild<QVariantAnimation *>();
        QVERIFY(fade);
        QCOMPARE(fade->duration(), 200);
        QCOMPARE(page->tabs().first()->findChild<QVariantAnimation *>()->duration(), 200);
    }

    // Each of the panel's figures is one element of the tree, read as caption and value; its
    // caption and value are not read again on their own.
    void panelFiguresRead()
    {
        PageHarness harness;
        auto *page = openPage(harness);
        TransactionDetailPanel *panel = page->panel();
        tapCell(page->table(), 1, TransactionsTableModel::total);
        // The figures of the unpaid purchase: 100 in total, 40 in cash, 0 by bank, so 40 + 0 = 40
        // collected and 60 left.
        const QList<std::pair<QString, QString>> figures {
            {u"الإجمالي"_s, u"الإجمالي: 100.00 ج.م"_s},   {u"نقدي"_s, u"نقدي: 40.00 ج.م"_s},
            {u"بنك / شبكة"_s, u"بنك / شبكة: 0.00 ج.م"_s}, {u"المحصّل"_s, u"المحصّل: 40.00 ج.م"_s},
            {u"المتبقي"_s, u"المتبقي: 60.00 ج.م"_s},      {u"الحالة"_s, u"الحالة: غير مكتملة"_s},
            {u"ملاحظة"_s, u"ملاحظة: دفعة أولى"_s}};
        for (const auto &[caption, name] : figures) {
            QLabel *value = panel->detailValue(caption);
            QVERIFY2(value, qPrintable(caption));
            // The value label's parent widget is the line holding both caption and value, and it
            // is this line that has to speak for the two.
            QAccessibleInterface *line = QAccessible::queryAccessibleInterface(value->parentWidget());
            QCOMPARE(line->role(), QAccessible::StaticText);
            QCOMPARE(plain(line->text(QAccessible::Name)), name);
            // No children means that a screen reader finds nothing inside the line to read a
            // second time.
            QCOMPARE(line->childCount(), 0);
            QAccessibleInterface *section = line->parent();
            QVERIFY(section && section->indexOfChild(line) >= 0);
            // The labels must not turn up beside the line either, as siblings named by the caption
            // alone.
            for (int i = 0; i < section->childCount(); ++i)
                QVERIFY2(section->child(i)->text(QAccessible::Name) != caption, qPrintable(caption));
        }
    }

    // A client's card opens the profile from the keyboard: Tab reaches it, Enter and Space press
    // it; a cash customer's is no Tab stop.
    void clientCardFromKeyboard()
    {
        PageHarness harness;
        AppGlobals::clientsModel = clients();
        auto *page = openPage(harness);
        TransactionDetailPanel *panel = page->panel();
        tapCell(page->table(), 0, TransactionsTableModel::total);
        QFrame *card = panel->clientCard();
        // With client 5 in the list the card acts as a button: reachable by Tab, with the button
        // role and the client's name as its spoken name.
        QVERIFY(card->focusPolicy() & Qt::TabFocus);
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), u"Samir Adel"_s);
        card->setFocus();
        QTest::keyClick(card, Qt::Key_Return);
        QTest::keyClick(card, Qt::Key_Space);
        // Two entries for two keys: Enter and Space each opened the profile once.
        QCOMPARE(m_opened, (QStringList {u"5"_s, u"5"_s}));
        // The cash expense's card takes no focus and opens nothing.
        tapCell(page->table(), 2, TransactionsTableModel::total);
        QCOMPARE(card->focusPolicy(), Qt::NoFocus);
        // The key is sent straight to the card although it takes no focus, which shows that the
        // card itself ignores it. The count stays at the two openings from before.
        QTest::keyClick(card, Qt::Key_Return);
        QCOMPARE(m_opened.size(), 2);
    }

    // The date dialog's month bar follows the theme: the card behind it, its title and arrows drawn
    // in the theme's text colour, the arrows named.
    void dateDialogTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void dateDialogTheme()
    {
        QFETCH(bool, dark);
        PageHarness harness;
        harness.setDark(dark);
        auto *page = openPage(harness);
        QTest::mouseClick(page->dateButton(), Qt::LeftButton);
        auto *d = harness.findChild<DateRangeDialog *>();
        QVERIFY(d);
        // Gives the dialog time to settle before the picture is taken, since the checks below read
        // colours from single pixels.
        QTest::qWait(400);
        harness.shot(dark ? u"transactions_dates_dark"_s : u"transactions_dates_light"_s);
        RangeCalendar *calendar = d->calendar();
        // These object names are the ones QCalendarWidget gives its own inner widgets. They are
        // the way to reach the bar, the title and the arrows from outside.
        QWidget *bar = calendar->findChild<QWidget *>(u"qt_calendar_navigationbar"_s);
        QVERIFY(bar && bar->isVisible());
        const QImage shot = harness.grab().toImage();
        // The picture shows the whole harness, so positions inside the bar have to be shifted by
        // the bar's corner before a pixel is read.
        const QPoint origin = bar->mapTo(&harness, QPoint());
        const QColor card = GlobalColors::card(d->dialog()), ink = GlobalColors::textPrimary(d->dialog());
        // The sum of the differences in red, green and blue, from 0 for equal colours to 765
        // between black and white.
        const auto distance = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                + std::abs(a.blue() - b.blue());
        };
        // Allows for small deviations: 7 off in each channel gives 21 and passes, 8 gives 24 and
        // does not.
        const auto near = [&](const QColor &a, const QColor &b) {
            return distance(a, b) < 24;
        };
        // The strip between the arrows and the title is the card.
        auto *month = calendar->findChild<QToolButton *>(u"qt_calendar_monthbutton"_s);
        auto *previous = calendar->findChild<QToolButton *>(u"qt_calendar_prevmonth"_s);
        auto *next = calendar->findChild<QToolButton *>(u"qt_calendar_nextmonth"_s);
        QVERIFY(month && previous && next);
        // The middle between the title's right edge and the left edge of the arrow for the
        // previous month: with edges at 100 and 140, x is 120. This relies on the arrow lying to
        // the right of the title, as in a right-to-left layout.
        const QPoint gap = origin
            + QPoint((month->geometry().right() + previous->geometry().left()) / 2, bar->height() / 2);
        QVERIFY2(near(shot.pixelColor(gap), card),
                 qPrintable(shot.pixelColor(gap).name() + u" is not "_s + card.name()));
        // Each of the title and the arrows has pixels far nearer the text colour than the strip's.
        for (const QToolButton *part : {month, previous, next}) {
            const QRect area(part->mapTo(&harness, QPoint()), part->size());
            bool inked = false;
            for (int y = area.top(); y <= area.bottom() && !inked; ++y)
                for (int x = area.left(); x <= area.right() && !inked; ++x)
                    inked = 3 * distance(shot.pixelColor(x, y), ink) < distance(shot.pixelColor(x, y), card);
            QVERIFY2(inked, qPrintable(part->objectName()));
        }
        QCOMPARE(previous->accessibleName(), u"الشهر السابق"_s);
        QCOMPARE(next->accessibleName(), u"الشهر التالي"_s);
        // The arrows do what they say.
        const int shown = calendar->monthShown();
        QTest::mouseClick(next, Qt::LeftButton);
        // Months run from 1 to 12, so the step wraps: 3 gives 4, and 12 % 12 + 1 gives 1.
        QCOMPARE(calendar->monthShown(), shown % 12 + 1);
    }

private:
    // Opens the page and returns once the first list is there. What the page depends on, such as
    // the user, the theme or the clients list, is set by the tests before this call.
    TransactionsScreen2 *openPage(PageHarness &harness)
    {
        auto *page = new TransactionsScreen2(harness.host());
        harness.show(page);
        // init() emptied the model, so a value in it means that this page's own fetch has
        // finished. After ten seconds a warning is printed and the test goes on, to fail at its
        // first check of the rows.
        if (!QTest::qWaitFor([&] { return AppGlobals::transactionsModel.has_value(); }, 10000))
            qWarning("no list");
        // The model is filled before the page has finished reacting to it; this pause lets the
        // rows and the cards catch up.
        QTest::qWait(450);
        return page;
    }

    // Finds the tab by its text, so tests do not depend on the order of the tabs. A label that
    // matches no tab clicks nothing and reports nothing.
    void clickTab(TransactionsScreen2 *page, const QString &label)
    {
        for (QPushButton *tab : page->tabs())
            if (tab->text() == label)
                QTest::mouseClick(tab, Qt::LeftButton);
    }

    // The click goes to the viewport, because an item view receives its mouse events there and
    // cell rectangles are given in its coordinates. The short wait lets queued events run before
    // the test looks at the result.
    void tapCell(TransactionsTable *table, int row, int column)
    {
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {},
                          table->cellRect(row, column).center());
        QTest::qWait(10);
    }

    // The application's own opener, saved once before any test replaces it.
    std::function<void(QWidget *, const Client &)> m_defaultOpener;
    std::unique_ptr<FakeBackend> m_fake;
    // Set by the first payment request of a test and read when the list is built; init() sets it
    // back.
    bool m_paid = false;
    // Ids that the next list leaves out, added by a deletion request or directly by a test that
    // plays a deletion made elsewhere.
    QSet<qint64> m_deleted;
    // Client ids in the order in which their profiles were asked for.
    QStringList m_opened;
};

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// defined in a .cpp, so the code moc generates for it has to be included here, after the class.
QTEST_MAIN(TransactionsPageTest)
#include "transactions_page_test.moc"
