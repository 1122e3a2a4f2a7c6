// The reports and treasury holders against a failing backend: each fault ends in the failure
// state (which carries no message), the reports fetch with its loaded state, and the treasury
// already held and its form stay.
#include "blocs/reports_bloc/reports_cubit.h"
#include "blocs/treasury_bloc/treasury_cubit.h"
#include "src/app_globals.h"
#include "tests/support/backend_faults.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QTest>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Each row builds its own FaultyBackend and its own holder, so a state signalled under one fault
// cannot be recorded under another.
class ReportsTreasuryFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    // timeLimit is static, so setting it once before the first row covers every reports holder
    // created later.
    void initTestCase()
    {
        BackendFaults::signInOwner();
        // Below the fault's lateness, so "after the time limit" stays quick.
        ReportsCubit::timeLimit = 300ms;
    }

    void reportsFailUnderEachFault_data()
    {
        BackendFaults::addColumns();
        BackendFaults::addRows({}, true);
    }

    void reportsFailUnderEachFault()
    {
        QFETCH(BackendFault, fault);
        FaultyBackend backend(fault, {u"/reports/show_reports.php"_s});
        ReportsCubit cubit;
        // Whatever is not one of the three named states is recorded as "initial".
        StateRecorder<ReportsCubit> recorder(cubit, [](const ReportsCubit::State &s) {
            if (std::holds_alternative<ReportsLoading>(s))
                return u"loading"_s;
            if (std::holds_alternative<ReportsFailure>(s))
                return u"failure"_s;
            if (std::holds_alternative<ReportsLoaded>(s))
                return u"loaded"_s;
            return u"initial"_s;
        });

        waitTask(cubit.fetchReports());

        // Only the first three states are compared, because a late reply can add another one after
        // the fetch has returned.
        QCOMPARE(recorder.states.mid(0, 3), (QStringList {u"loading"_s, u"failure"_s, u"loaded"_s}));
        // Shows that the fault was really met. The count is a lower bound, since the client may
        // repeat a request when a connection drops.
        QVERIFY(backend.faultyRequests() >= 1);
        // The extra 200 ms keep the holder and the backend in scope until the late reply has been
        // handled.
        if (fault == BackendFault::Late)
            QTest::qWait(int(BackendFaults::lateBy.count()) + 200); // the late reply arrives harmlessly
    }

    void treasuryFailsUnderEachFaultAndKeepsItsList_data()
    {
        BackendFaults::addColumns();
        BackendFaults::addRows({});
    }

    void treasuryFailsUnderEachFaultAndKeepsItsList()
    {
        QFETCH(BackendFault, fault);
        FaultyBackend backend(fault, {u"/treasury/show_treasury.php"_s});
        TreasuryModel held;
        Treasury movement;
        // One movement in the held list is enough: a list emptied by the failed fetch would show
        // in the size check below.
        movement.txAmount = 50;
        held.treasury = QList<Treasury> {movement};
        AppGlobals::treasuryModel = held;
        TreasuryCubit cubit;
        // The form is filled before the fetch so that a reset by the failure path would show. The
        // category is held in AppGlobals and not in the holder, so it is set and checked
        // separately.
        cubit.amountController.setText(u"75"_s);
        cubit.commentController.setText(u"إيجار"_s);
        AppGlobals::selectedCategory = u"مصروفات"_s;
        StateRecorder<TreasuryCubit> recorder(cubit, [](const TreasuryCubit::State &s) {
            return std::holds_alternative<TreasuryFailure>(s) ? u"failure"_s : u"initial"_s;
        });

        waitTask(cubit.fetchTreasury());

        // The whole sequence is compared here: one failure, with no initial before or after it.
        QCOMPARE(recorder.states, QStringList {u"failure"_s});
        QVERIFY(backend.faultyRequests() >= 1);
        QCOMPARE(AppGlobals::treasuryModel->treasury->size(), 1);
        QCOMPARE(cubit.amountController.text(), u"75"_s);
        QCOMPARE(cubit.commentController.text(), u"إيجار"_s);
        QCOMPARE(AppGlobals::selectedCategory, u"مصروفات"_s);
    }
};

QTEST_GUILESS_MAIN(ReportsTreasuryFaultsTest)
#include "reports_treasury_faults_test.moc"
