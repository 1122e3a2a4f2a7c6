// Every operation of the employees holder against a failing backend: each fault ends in the
// failure state with its message, and the dialogs' fields keep what was typed.
#include "blocs/employee_bloc/employees_cubit.h"
#include "src/app_globals.h"
#include "tests/support/backend_faults.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QTest>

#include <chrono>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Faults = BackendFaults::HolderFaults<EmployeesCubit, EmployeesLoading, EmployeesLoaded,
                                           EmployeesFailure, EmployeesSuccess>;
using Operation = Faults::Operation;

// Expected for save and pay when the answer comes after their time limit, the two limits that
// initTestCase shortens.
const QString timedOut = u"خطأ انتهت مهلة الطلب"_s;

} // namespace

// Lets a QVariant, and so a test data column, carry the operation. The macro specialises a Qt
// template and must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class EmployeesFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        BackendFaults::signInOwner();
        // Below the fault's lateness, so "after the time limit" stays quick.
        EmployeesCubit::saveTimeLimit = 300ms;
        // Both limits are static members, so one assignment here holds for each cubit the rows
        // create.
        EmployeesCubit::payTimeLimit = 300ms;
    }

    void eachFaultFailsAndKeepsWhatIsHeld_data()
    {
        // QTest needs the columns in place before the first row is added.
        Faults::addColumns();
        const auto rows = &Faults::addRows;
        // A failed change passes through loading and failure, then returns to loaded, so the page
        // has a list to show again.
        const QStringList change {u"loading"_s, u"failure"_s, u"loaded"_s};
        // "error" alone is a lost connection; any other failure text is an error shown after "خطأ ".
        const FaultMessages listed {.all = u"خطأ error …"_s, .serverError = u"تحقق من الإتصال."_s};
        // Fetch expects a lone failure, with no loading before it and no loaded after it.
        rows(u"fetch, "_s, listed, false, u"/employees/show_employees.php"_s,
             [](EmployeesCubit &c) { return c.fetchEmployees(); }, {u"failure"_s});
        // The save reads every status and shows the failure text itself.
        rows(
            u"save, "_s, {.all = u"error …"_s, .late = timedOut}, true, u"/employees/create_employee.php"_s,
            [](EmployeesCubit &c) { return c.manageEmployee(std::nullopt, false); }, change);
        // The amounts agree with the texts typed in the test body: 100 and 2900 make up 3000, with
        // zeros as in the bonus and deduction fields.
        rows(
            u"pay, "_s, {.all = u"خطأ error …"_s, .serverError = u"تحقق من الإتصال."_s, .late = timedOut},
            true, u"/employees/pay_employee.php"_s,
            [](EmployeesCubit &c) { return c.payEmployee(u"5"_s, 100, 2900, 0, 0, 3000); }, change);
        rows(
            u"attend, "_s, {.all = u"تحقق من الإتصال."_s}, false, u"/employees/attend_employee.php"_s,
            [](EmployeesCubit &c) { return c.attendEmployee(u"5"_s); }, change);
    }

    void eachFaultFailsAndKeepsWhatIsHeld()
    {
        const auto [fault, message, path, operation, states] = Faults::row();
        // Declared before the cubit, so it is destroyed after it and outlives the cubit's
        // requests.
        FaultyBackend backend(fault, {path});
        AppGlobals::selectedPermissions = {u"cashier"_s, u"products"_s};
        EmployeesCubit cubit;
        // The same list fills the fields and checks them afterwards. It points into the cubit, so
        // it is valid only while the cubit lives.
        const QList<std::pair<TextField *, QString>> typed {{&cubit.nameController, u"سعاد"_s},
                                                            {&cubit.phoneController, u"0100"_s},
                                                            {&cubit.emailController, u"s@shop.example"_s},
                                                            {&cubit.salaryController, u"3000"_s},
                                                            {&cubit.dobController, u"1990-02-03"_s},
                                                            {&cubit.shiftStartController, u"09:00"_s},
                                                            {&cubit.shiftEndController, u"17:00"_s},
                                                            {&cubit.addressController, u"طنطا"_s},
                                                            {&cubit.cashController, u"2900"_s},
                                                            {&cubit.bankController, u"100"_s},
                                                            {&cubit.bonusController, u"0"_s},
                                                            {&cubit.deductionController, u"0"_s},
                                                            {&cubit.noteController, u"شهر مايو"_s}};
        for (const auto &[field, text] : typed)
            field->setText(text);
        // Attached after the typing and just before the operation, so the recorded states belong
        // to the operation alone.
        StateRecorder<EmployeesCubit> recorder(cubit, Faults::StateName());

        waitTask(operation(cubit));

        QCOMPARE(recorder.states, states);
        // value(0) yields a default failure when none was recorded, so the check below fails
        // instead of reading out of range.
        const QString shown = recorder.all<EmployeesFailure>().value(0).message;
        QVERIFY2(BackendFaults::matches(shown, message), qPrintable(shown));
        // Proves the failure came from the chosen fault and not from a request that never reached
        // the path.
        QVERIFY(backend.faultyRequests() >= 1);
        for (const auto &[field, text] : typed)
            QCOMPARE(field->text(), text);
        // The permissions are global, not part of the cubit, so they are checked apart from the
        // fields.
        QCOMPARE(AppGlobals::selectedPermissions, (QStringList {u"cashier"_s, u"products"_s}));
        // A late answer still arrives; nothing waits for it past this test.
        if (fault == BackendFault::Late)
            QTest::qWait(int(BackendFaults::lateBy.count()) + 200);
    }
};

// Runs on a QCoreApplication, so nothing built in this test may be a widget.
QTEST_GUILESS_MAIN(EmployeesFaultsTest)
#include "employees_faults_test.moc"
