/*
 * Drives the employee and attendance dialogs with simulated typing and clicks against a running
 * demo backend, then checks the employee list that comes back. The backend process is started once
 * in initTestCase(), while each test gets a new page, cubit and outcome recorder. Data flows from
 * the dialog's fields through the cubit to the backend, and returns by a refetch into
 * AppGlobals::usersModel, which the tests poll. What the backend stored carries over from one test
 * to the next, so the order of the test slots matters: the arrival test uses the employee that the
 * first test added.
 */
#include "blocs/employee_bloc/employees_cubit.h"
#include "screens/employees/add_edit_employee_dialog.h"
#include "screens/employees/attendance_dialog.h"
#include "screens/employees/date_picker_dialog.h"
#include "screens/employees/employee_chooser.h"
#include "screens/employees/employee_pickers.h"
#include "screens/employees/time_picker_dialog.h"
#include "services/apis/auth_api.h"
#include "services/apis/request_frame.h"
#include "src/app_globals.h"
#include "tests/support/backend_process.h"
#include "tests/support/open_shop.h"
#include "tests/support/page_harness.h"
#include "tests/support/state_recorder.h"
#include "tests/support/typing.h"
#include "tests/support/wait_task.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Looks in the shared list as last fetched and returns a copy, so the result stays usable after a
// refetch replaces the list. No list loaded and no match both give nullopt, which lets a test poll
// it while a fetch is still running.
std::optional<Users> employeeWithEmail(const QString &email)
{
    if (!AppGlobals::usersModel || !AppGlobals::usersModel->employees)
        return std::nullopt;
    for (const Users &u : *AppGlobals::usersModel->employees)
        if (u.userEmail == email)
            return u;
    return std::nullopt;
}

} // namespace

// The dialogs against the demo shop of the stand-in backend: what it stores from a new employee,
// a refused save, and an arrival recorded through the attendance dialog.
class EmployeeDialogsShopTest : public QObject
{
    Q_OBJECT

    BackendProcess m_shop;
    // The page is created under the harness's host and the cubit under the page, so cleanup()
    // deletes the harness alone.
    PageHarness *m_harness = nullptr;
    QWidget *m_page = nullptr;
    EmployeesCubit *m_cubit = nullptr;
    // The holder's outcomes: "success:" or "failure:" and the message.
    std::unique_ptr<StateRecorder<EmployeesCubit>> m_outcomes;

    // Gives null when no such dialog exists under the harness, so waiting for !dialog() waits
    // until it has been deleted, not just hidden.
    AddEditEmployeeDialog *dialog() const { return m_harness->findChild<AddEditEmployeeDialog *>(); }

    // Finds a chip by its "key" property, not by the label shown, and gives null when no chip has
    // that key.
    QPushButton *chip(AddEditEmployeeDialog *d, const QString &key) const
    {
        for (QPushButton *c : d->permissionChips())
            if (c->property("key").toString() == key)
                return c;
        return nullptr;
    }

    // A new employee's form, filled in; the shift starts at midnight so any arrival counts.
    AddEditEmployeeDialog *openFilled(const QString &email)
    {
        showAddEditEmployeeDialog(m_page, m_cubit, false, std::nullopt);
        QTest::qWait(20);
        AddEditEmployeeDialog *d = dialog();
        // The two trailing blanks are typed on purpose: the stored name is later compared without
        // them.
        typeKeys(d->nameEdit(), u"يوسف  "_s);
        typeKeys(d->phoneEdit(), u"01099887766"_s);
        typeKeys(d->emailEdit(), email);
        typeKeys(d->salaryEdit(), u"3750.5"_s);
        // The replacement chooser must be in place before the click, because the click on the
        // read-only field is what calls it. It answers at once with a fixed date, so no picker
        // opens.
        EmployeePickers::setDateChooser([](QWidget *, QDate, QDate, QDate,
                                           std::function<void(QDate)> picked) { picked(QDate(1999, 9, 9)); });
        QTest::mouseClick(d->dobEdit(), Qt::LeftButton);
        // Both shift fields use the same time chooser, so it is replaced between the two clicks:
        // the start gets 00:00 and the end 23:59, stored as "00:00-23:59".
        EmployeePickers::setTimeChooser(
            [](QWidget *, QTime, std::function<void(QTime)> picked) { picked(QTime(0, 0)); });
        QTest::mouseClick(d->shiftStartEdit(), Qt::LeftButton);
        EmployeePickers::setTimeChooser(
            [](QWidget *, QTime, std::function<void(QTime)> picked) { picked(QTime(23, 59)); });
        QTest::mouseClick(d->shiftEndEdit(), Qt::LeftButton);
        return d;
    }

private slots:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip the test slots, so none of them runs without a
        // backend.
        QVERIFY(m_shop.start(true));
        QVERIFY(openShop(m_shop));
        AppGlobals::country = u"Egypt"_s;
    }

    void init()
    {
        // Set before the cubit exists, so its first fetch already goes to the demo shop.
        RequestFrame::setBaseUrlForTesting(m_shop.baseUrl());
        m_harness = new PageHarness;
        m_page = new QWidget(m_harness->host());
        m_harness->show(m_page);
        m_cubit = new EmployeesCubit(m_page);
        // Loading, loaded and other states map to an empty string. The exact one-entry comparison
        // in refusedSaveKeepsTheDialog() relies on those not being listed.
        m_outcomes = std::make_unique<StateRecorder<EmployeesCubit>>(
            m_cubit, [](const EmployeesCubit::State &state) {
                if (const auto *s = std::get_if<EmployeesSuccess>(&state))
                    return u"success:"_s + s->message;
                if (const auto *f = std::get_if<EmployeesFailure>(&state))
                    return u"failure:"_s + f->message;
                return QString();
            });
        waitTask(m_cubit->fetchEmployees());
        QVERIFY(AppGlobals::usersModel && AppGlobals::usersModel->employees);
        // Drops whatever the first fetch produced, so the first entry seen in a test belongs to
        // that test's own action.
        m_outcomes->clear();
    }

    void cleanup()
    {
        // The recorder was built on the cubit, which goes away with the harness's page, so it is
        // released first.
        m_outcomes.reset();
        delete m_harness;
        m_harness = nullptr;
        // The choosers are static and would outlive this test; empty functions take the test's
        // answers out again.
        EmployeePickers::setDateChooser({});
        EmployeePickers::setTimeChooser({});
    }

    // The backend stores the keys in the order they were chosen, the trimmed name and the shift.
    void addStoresKeysInChosenOrder()
    {
        AddEditEmployeeDialog *d = openFilled(u"youssef@demo.shop"_s);
        QTest::mouseClick(d->roleButton(u"employee"_s), Qt::LeftButton);
        // "employees" is pressed before "cashier", the reverse of the order in which the chips
        // stand, so a list stored in chip order would fail the comparison below.
        QTest::mouseClick(chip(d, u"employees"_s), Qt::LeftButton);
        QTest::mouseClick(chip(d, u"cashier"_s), Qt::LeftButton);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // The dialog closes on the save's success, but the new employee is visible here just after
        // the refetch, so the two are waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(employeeWithEmail(u"youssef@demo.shop"_s).has_value(), 10000);
        // value(0) gives an empty string when nothing was recorded, so the check fails instead of
        // reading past the end.
        QCOMPARE(m_outcomes->states.value(0).startsWith(u"success:"_s), true);
        const Users stored = *employeeWithEmail(u"youssef@demo.shop"_s);
        QCOMPARE(stored.userName, u"يوسف"_s);
        QCOMPARE(stored.userType, u"employee"_s);
        QCOMPARE(stored.userPermissions, (QStringList {u"employees"_s, u"cashier"_s}));
        QCOMPARE(stored.userShift, u"00:00-23:59"_s);
        QCOMPARE(stored.userDob, u"1999-09-09"_s);
        QCOMPARE(stored.userCountry, u"egypt"_s);
        QVERIFY(m_cubit->nameController.text().isEmpty());
    }

    // A refused save keeps the dialog open with what was typed.
    void refusedSaveKeepsTheDialog()
    {
        // The demo owner's address is already taken, which makes the backend refuse an otherwise
        // complete form.
        AddEditEmployeeDialog *d = openFilled(QString::fromLatin1(BackendProcess::demoOwnerEmail));
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // The cubit returns to the loaded state after reporting a failure, so once this holds the
        // failure has been recorded.
        QTRY_VERIFY_WITH_TIMEOUT(m_cubit->is<EmployeesLoaded>(), 10000);
        QCOMPARE(m_outcomes->states, QStringList {u"failure:البريد الإلكتروني مستخدم بالفعل"_s});
        QVERIFY(dialog() && dialog()->isVisible());
        QCOMPARE(d->emailEdit()->text(), QString::fromLatin1(BackendProcess::demoOwnerEmail));
        QVERIFY(d->saveButton()->isEnabled());
    }

    // An arrival through the dialog: the request goes out after it closed, the refetched list shows
    // the employee at work today. Runs after addStoresKeysInChosenOrder, whose employee has no log yet.
    void arrivalSentAfterTheDialogCloses()
    {
        // Qt Test runs the slots in the order they are declared, so the employee added by the
        // first test is in the list that init() fetched.
        const std::optional<Users> added = employeeWithEmail(u"youssef@demo.shop"_s);
        QVERIFY(added);
        QCOMPARE(added->attStatus(), u"غائب"_s);
        showAttendanceDialog(m_page, m_cubit);
        QTest::qWait(20);
        auto *d = m_harness->findChild<AttendanceDialog *>();
        // choose() takes a row of the chooser, so the employee's place is looked up by e-mail; -1
        // means the chooser does not offer them.
        int row = -1;
        for (int i = 0; i < d->chooser()->employees().size(); ++i)
            if (d->chooser()->employees().at(i).userEmail == added->userEmail)
                row = i;
        QVERIFY(row >= 0);
        d->choose(row);
        QTest::mouseClick(d->registerButton(), Qt::LeftButton);
        // Checked without a wait: the dialog hides within the click itself, before any reply can
        // have arrived.
        QVERIFY(!d->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m_outcomes->states.isEmpty(), 10000);
        QVERIFY2(m_outcomes->states.first().startsWith(u"success:تم تسجيل حضور يوسف"_s),
                 qPrintable(m_outcomes->states.first()));
        QTRY_VERIFY_WITH_TIMEOUT(employeeWithEmail(u"youssef@demo.shop"_s)->attStatus() != u"غائب"_s, 10000);
    }
};

// Q_OBJECT is used in a .cpp file, so the generated .moc must be included after the class.
QTEST_MAIN(EmployeeDialogsShopTest)
#include "employee_dialogs_shop_test.moc"
