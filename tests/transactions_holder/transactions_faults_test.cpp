// The transactions holder against a failing backend: the list fetch and both changes of a
// transaction end in the failure state with the failure text, the list already held stays, and
// the payment fields keep the amounts typed.
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "src/app_globals.h"
#include "tests/support/backend_faults.h"
#include "tests/support/records.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

using Faults = BackendFaults::HolderFaults<TransactionsCubit, TransactionsLoading, TransactionsLoaded,
                                           TransactionsFailure, TransactionsSuccess>;
using Operation = Faults::Operation;

} // namespace

Q_DECLARE_METATYPE(Operation)

class TransactionsFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { BackendFaults::signInOwner(); }

    void eachFaultFailsAndKeepsWhatIsHeld_data()
    {
        Faults::addColumns();
        const auto rows = &Faults::addRows;
        // A failure text is shown as it is: "error" under the status rule, else with its description.
        const FaultMessages shown {.all = u"error …"_s, .serverError = u"error"_s};
        const QStringList change {u"loading"_s, u"failure"_s, u"loaded"_s};
        rows(u"fetch, "_s, shown, false, u"/cashier/show_transactions.php"_s,
             [](TransactionsCubit &c) { return c.fetchTransactions(); }, {u"failure"_s});
        rows(
            u"further payment, "_s, shown, false, u"/cashier/alter_transaction.php"_s,
            [](TransactionsCubit &c) { return c.alterTransaction(u"pay"_s, u"3"_s, u"11"_s); }, change);
        rows(
            u"deletion, "_s, shown, false, u"/cashier/alter_transaction.php"_s,
            [](TransactionsCubit &c) { return c.alterTransaction(u"delete"_s, u"3"_s, u"11"_s); }, change);
    }

    void eachFaultFailsAndKeepsWhatIsHeld()
    {
        const auto [fault, message, path, operation, states] = Faults::row();
        FaultyBackend backend(fault, {path});
        TransactionsModel held;
        held.transactions = QList<Transactions> {makeTransaction(u"sale"_s, 100, 40)};
        AppGlobals::transactionsModel = held;
        TransactionsCubit cubit;
        cubit.cashController.setText(u"35"_s);
        cubit.bankController.setText(u"25"_s);
        StateRecorder<TransactionsCubit> recorder(cubit, Faults::StateName());

        waitTask(operation(cubit));

        QCOMPARE(recorder.states, states);
        const QString shown = recorder.all<TransactionsFailure>().value(0).message;
        QVERIFY2(BackendFaults::matches(shown, message), qPrintable(shown));
        QVERIFY(backend.faultyRequests() >= 1);
        QCOMPARE(cubit.cashController.text(), u"35"_s);
        QCOMPARE(cubit.bankController.text(), u"25"_s);
        QCOMPARE(AppGlobals::transactionsModel->transactions->size(), 1);
        QVERIFY(!cubit.changeInFlight());
    }
};

QTEST_GUILESS_MAIN(TransactionsFaultsTest)
#include "transactions_faults_test.moc"
