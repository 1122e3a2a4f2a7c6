#include "blocs/date_range.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "models/app_clock.h"
#include "screens/transactions/transaction_detail_panel.h"
#include "screens/transactions/transactions.h"
#include "screens/transactions/transactions_table.h"
#include "src/app_globals.h"
#include "tests/support/backend_process.h"
#include "tests/support/open_shop.h"
#include "tests/support/page_harness.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The changes' states: each request a change sends begins with its loading state.
QString change(const TransactionsCubit::State &state)
{
    if (std::holds_alternative<TransactionsLoading>(state))
        return u"loading"_s;
    if (const auto *s = std::get_if<TransactionsSuccess>(&state))
        return u"success: "_s + s->message;
    if (const auto *f = std::get_if<TransactionsFailure>(&state))
        return u"failure: "_s + f->message;
    return {};
}

double paidOf(const Transactions &tx)
{
    return tx.transactionCashAmount.value_or(0) + tx.transactionBankAmount.value_or(0);
}

} // namespace

// The transactions page against the demo shop of the stand-in backend, which answers every request
// after 2 s.
class TransactionsPageShopTest : public QObject
{
    Q_OBJECT

private slots:
    // A second press on "تحديث" while the payment is sent, or once its reply has come and the list
    // is fetched again (the panel still showing what was owed), sends nothing: one request, one
    // stored payment, no refusal.
    void slowPaymentOnePress_data()
    {
        QTest::addColumn<bool>("afterReply");
        QTest::newRow("while it is sent") << false;
        QTest::newRow("while the list is fetched again") << true;
    }

    void slowPaymentOnePress()
    {
        QFETCH(bool, afterReply);
        BackendProcess shop;
        QVERIFY(shop.start(true, {u"--fault-delay"_s, u"2000"_s}));
        QVERIFY(openShop(shop));
        AppGlobals::transactionsModel.reset(); // the page's own fetch fills it
        PageHarness harness;
        auto *page = new TransactionsScreen2(harness.host());
        harness.show(page);
        TransactionsCubit *cubit = page->cubit();
        QVERIFY(QTest::qWaitFor([] { return AppGlobals::transactionsModel.has_value(); }, 15000));
        cubit->dateRange = *DatePresets::range(u"Last 30 Days"_s, AppClock::now());
        cubit->filterByDate();

        // A debt of the month, paid 1.00 further.
        TransactionsTable *table = page->table();
        int row = -1;
        for (int i = 0; i < table->model()->rowCount() && row < 0; ++i) {
            const Transactions *tx = table->model()->at(i);
            if (tx->transactionPrice.value_or(0) - paidOf(*tx) >= 2)
                row = i;
        }
        QVERIFY(row >= 0);
        const qint64 id = *table->model()->at(row)->transactionId;
        const double paidBefore = paidOf(*table->model()->at(row));
        table->view()->scrollTo(table->model()->index(row, 0));
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {},
                          table->cellRect(row, TransactionsTableModel::total).center());
        TransactionDetailPanel *panel = page->panel();
        QCOMPARE(panel->record()->transactionId, std::optional<qint64>(id));
        QTest::keyClicks(panel->cashField(), u"1"_s);

        StateRecorder<TransactionsCubit> states(cubit, change);
        QTest::mouseClick(panel->payButton(), Qt::LeftButton);
        if (afterReply)
            QVERIFY(QTest::qWaitFor([&] { return !states.all<TransactionsSuccess>().isEmpty(); }, 10000));
        else
            QTest::qWait(500);
        QTest::mouseClick(panel->payButton(), Qt::LeftButton);

        // The panel shows the payment once the list has come again; a second request would have
        // had its answer 2 s after that.
        QVERIFY(
            QTest::qWaitFor([&] { return panel->record() && paidOf(*panel->record()) > paidBefore; }, 15000));
        QTest::qWait(2500);
        QCOMPARE(states.states, (QStringList {u"loading"_s, u"success: تم تسجيل الدفعة بنجاح"_s}));
        QVERIFY(panel->payButton()->isEnabled());

        // Stored once.
        waitTask(cubit->fetchTransactions());
        const TransactionRecord stored = TransactionsCubit::current(id);
        QVERIFY(stored);
        QCOMPARE(paidOf(*stored), paidBefore + 1);
    }
};

QTEST_MAIN(TransactionsPageShopTest)
#include "transactions_page_shop_test.moc"
