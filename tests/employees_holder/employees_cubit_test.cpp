/*
 * Runs EmployeesCubit against a local fake backend and checks the requests it sends, the states it
 * passes through and the form it leaves behind. A typical test scripts the reply, fills the
 * cubit's text controllers, attaches a Recorder and waits for the coroutine; states come back as
 * short strings and requests as recorded bodies. A successful save or payment goes on to fetch the
 * list again, so such tests must answer two endpoints. The employee record, the time limits and
 * the payslip printer are global, so init and the scope guards reset them between tests.
 */
#include "blocs/employee_bloc/employees_cubit.h"
#include "blocs/provider.h"
#include "services/apis/request_frame.h"
#include "services/payslip_printing.h"
#include "src/app_globals.h"
#include "tests/support/fake_backend.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QScopeGuard>
#include <QTest>

#include <chrono>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Flattens a state to text so that a whole run compares as one string list, with success and
// failure messages included. std::visit needs an overload for each alternative, so a state type
// added to the variant stops the build here until it has a name.
QString stateName(const EmployeesCubit::State &state)
{
    struct Namer
    {
        QString operator()(const EmployeesInitial &) const { return u"initial"_s; }
        QString operator()(const EmployeesLoading &) const { return u"loading"_s; }
        QString operator()(const EmployeesLoaded &) const { return u"loaded"_s; }
        QString operator()(const EmployeesSuccess &s) const { return u"success: "_s + s.message; }
        QString operator()(const EmployeesFailure &f) const { return u"failure: "_s + f.message; }
    };
    return std::visit(Namer {}, state);
}

// Starts out empty and takes in the states that follow its creation, so it is made after any
// preparation whose states should not count.
struct Recorder : StateRecorder<EmployeesCubit>
{
    explicit Recorder(EmployeesCubit &cubit)
        : StateRecorder(cubit, stateName)
    { }
};

// "7|name|phone|status" per employee.
QByteArray listReply(const QStringList &employees)
{
    QByteArray out = R"({"success":true,"message":"","employees":[)";
    for (qsizetype i = 0; i < employees.size(); ++i) {
        // Fields go into the JSON as they are, so they must not hold quotes or backslashes, and
        // four of them must be present since f[0] to f[3] are read unchecked. Passing the values
        // in one arg call keeps a "%1" inside a value from being replaced in turn.
        const QStringList f = employees[i].split(u'|');
        out += (i ? "," : "")
            + uR"({"user_id":"%1","user_name":"%2","user_phone":"%3","user_status":"%4","user_type":"employee","user_salary":"1000"})"_s
                  .arg(f[0], f[1], f[2], f[3])
                  .toUtf8();
    }
    return out + "]}";
}

// One employee per status, with one name capitalised, one in lower case and one in Arabic, so that
// the filter and search rows can single a person out.
const QByteArray threeEmployees = listReply(
    {u"7|Sara Adel|0100 555|active"_s, u"8|omar|0111 777|inactive"_s, u"12|ليلى|0122 999|suspended"_s});

QStringList names(const QList<Users> &list)
{
    QStringList out;
    for (const Users &u : list)
        out << u.userName.value_or(u"?"_s);
    return out;
}

QString formValue(const RecordedRequest &request, const QString &name)
{
    for (const auto &[key, value] : FakeBackend::parseForm(request.body))
        if (key == name)
            return value;
    return u"<none>"_s;
}

QString partValue(const RecordedRequest &request, const QString &name)
{
    for (const MultipartPart &part : FakeBackend::parseMultipart(request))
        if (part.name() == name)
            return QString::fromUtf8(part.data);
    return u"<none>"_s;
}

} // namespace

class TestEmployeesCubit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The cubit is given no backend in its constructor, so the address and the token are set
        // globally, once, before the first test.
        RequestFrame::setBaseUrlForTesting(m_fake.url());
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"token"_s; });
        Users me;
        me.userId = 1;
        me.userType = u"owner"_s;
        AppGlobals::currentUser = me;
    }

    void init()
    {
        m_fake.clearRequests();
        // Handlers of earlier tests may capture locals by reference and would dangle if called
        // again. With no handler set, the default reply answers.
        m_fake.setHandler({});
        AppGlobals::usersModel.reset();
        // The time-out test cuts both limits to 1 ms; left so, later tests could end in a time-out
        // before their reply arrives.
        EmployeesCubit::saveTimeLimit = 7000ms;
        EmployeesCubit::payTimeLimit = 10000ms;
    }

    void fetchReplyGivesStateAndList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("listed"); // -1: the shared record holds no list

        QTest::newRow("list") << 200 << threeEmployees << u"initial"_s << 3;
        // -2 means that no shared record may exist at all: a refusal and a server error leave it
        // unset, while a reply without the employees key stores a record whose list is absent.
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"message":"ممنوع"})")
                                 << u"failure: ممنوع"_s << -2;
        QTest::newRow("server error") << 500 << QByteArray("{}") << u"failure: تحقق من الإتصال."_s << -2;
        QTest::newRow("no employees key") << 200 << QByteArray(R"({"success":true,"message":""})")
                                          << u"failure: خطأ الرد لا يحمل قائمة الموظفين"_s << -1;
    }
    void fetchReplyGivesStateAndList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, state);
        QFETCH(int, listed);
        m_fake.setDefaultReply(ScriptedReply::json(reply, status));
        EmployeesCubit cubit;
        // Set before the fetch, because applied to the reply this filter would list Sara Adel
        // alone, 1 employee instead of the expected 3.
        cubit.switchFilters(u"نشط"_s);
        Recorder recorder(cubit);
        waitTask(cubit.fetchEmployees());
        QCOMPARE(recorder.states, QStringList {state});
        if (listed == -2) {
            QVERIFY(!AppGlobals::usersModel);
        } else if (listed == -1) {
            QVERIFY(AppGlobals::usersModel && !AppGlobals::usersModel->employees);
        } else {
            // Every employee shows after a refetch while the chip stays on its filter.
            QCOMPARE(cubit.employeesList().size(), listed);
            QCOMPARE(cubit.statusFilter(), u"نشط"_s);
        }
    }

    void filterAndSearch_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("found");

        const QStringList all {u"Sara Adel"_s, u"omar"_s, u"ليلى"_s};
        QTest::newRow("all, no query") << u"الكل"_s << QString() << all << QStringList();
        // A query of blanks is empty once trimmed, and an empty query gives no results rather than
        // all employees.
        QTest::newRow("blanks find nothing") << u"الكل"_s << u"   "_s << all << QStringList();
        QTest::newRow("active") << u"نشط"_s << QString() << QStringList {u"Sara Adel"_s} << QStringList();
        QTest::newRow("anything else is blocked")
            << u"محظور"_s << QString() << QStringList {u"ليلى"_s} << QStringList();
        // The filter decides the list and the query decides the results, independently: under the
        // closed filter the list holds omar, while "0100" still finds Sara Adel, who is active.
        QTest::newRow("closed filter, active employee's phone")
            << u"مغلق"_s << u"0100"_s << QStringList {u"omar"_s} << QStringList {u"Sara Adel"_s};
        // Names are matched against the query as typed and in lower case, but the name itself is
        // not lowered. "sara" is therefore not found in "Sara Adel", whereas "OMAR" becomes "omar"
        // and is found.
        QTest::newRow("closed filter, active employee's name")
            << u"مغلق"_s << u"sara"_s << QStringList {u"omar"_s} << QStringList();
        QTest::newRow("capitals in the query match as typed")
            << u"الكل"_s << u"Sara"_s << all << QStringList {u"Sara Adel"_s};
        QTest::newRow("capitals in the query, lower-case name")
            << u"الكل"_s << u"OMAR"_s << all << QStringList {u"omar"_s};
        QTest::newRow("by id") << u"الكل"_s << u"12"_s << all << QStringList {u"ليلى"_s};
        QTest::newRow("trimmed query, Arabic name")
            << u"الكل"_s << u" ليلى "_s << all << QStringList {u"ليلى"_s};
    }
    void filterAndSearch()
    {
        QFETCH(QString, filter);
        QFETCH(QString, query);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, found);
        m_fake.setDefaultReply(ScriptedReply::json(threeEmployees));
        EmployeesCubit cubit;
        waitTask(cubit.fetchEmployees());
        // The filter is chosen after the fetch, because a fetch lists everyone again.
        cubit.switchFilters(filter);
        cubit.searchController.setText(query);
        Recorder recorder(cubit);
        cubit.getMatch();
        QCOMPARE(recorder.states, QStringList {u"initial"_s});
        QCOMPARE(names(cubit.employeesList()), listed);
        QCOMPARE(names(cubit.searchResults()), found);
    }

    void paymentNoteJoinsItsParts_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<double>("bonus");
        QTest::addColumn<double>("deduction");
        QTest::addColumn<QString>("note");
        // Amounts keep at least one decimal, so 0 is written "0.0" and 100 "100.0". The bonus goes
        // under gift, the deduction under cut, and exchange is 0.0 in all three rows; an empty
        // comment keeps its key.
        QTest::newRow("nothing") << QString() << 0.0 << 0.0 << u"comment:||gift:0.0||cut:0.0||exchange:0.0"_s;
        QTest::newRow("amounts") << QString() << 100.0 << 50.0
                                 << u"comment:||gift:100.0||cut:50.0||exchange:0.0"_s;
        QTest::newRow("trimmed comment, fraction")
            << u"  مايو  "_s << 12.5 << 0.0 << u"comment:مايو||gift:12.5||cut:0.0||exchange:0.0"_s;
    }
    void paymentNoteJoinsItsParts()
    {
        QFETCH(QString, comment);
        QFETCH(double, bonus);
        QFETCH(double, deduction);
        QFETCH(QString, note);
        QCOMPARE(EmployeesCubit::paymentNote(comment, bonus, deduction), note);
    }

    // The save sends the form as typed: trimmed fields, the shift as typed, the keys in order.
    void saveSendsTheForm()
    {
        EmployeesCubit cubit;
        cubit.nameController.setText(u"  Mona  "_s);
        cubit.phoneController.setText(u"0100"_s);
        cubit.salaryController.setText(u" 2500 "_s);
        cubit.emailController.setText(u"m@x.eg"_s);
        cubit.shiftStartController.setText(u"09:00"_s);
        cubit.shiftEndController.setText(u"17:00"_s);
        cubit.setRole(u"admin"_s);
        AppGlobals::selectedPermissions = {u"employees"_s, u"cashier"_s};
        AppGlobals::country = u" EG "_s;
        // The save and the fetch that follows it reach the same server, so the reply is chosen by
        // path. The save's reply given to both would leave the fetch without an employee list and
        // turn the last state into a failure.
        m_fake.setHandler([](const RecordedRequest &r) {
            return ScriptedReply::json(r.path.endsWith(u"show_employees.php"_s)
                                           ? threeEmployees
                                           : QByteArray(R"({"success":true,"message":"تم الحفظ"})"));
        });
        Recorder recorder(cubit);
        waitTask(cubit.manageEmployee(std::nullopt, false));
        QCOMPARE(recorder.after(4),
                 (QStringList {u"loading"_s, u"success: تم الحفظ"_s, u"loaded"_s, u"initial"_s}));
        const RecordedRequest &save = m_fake.requests().first();
        QVERIFY(save.path.endsWith(u"create_employee.php"_s));
        QCOMPARE(partValue(save, u"user_name"_s), u"Mona"_s);
        QCOMPARE(partValue(save, u"user_salary"_s), u"2500"_s);
        QCOMPARE(partValue(save, u"user_shift"_s), u"09:00-17:00"_s);
        QCOMPARE(partValue(save, u"user_type"_s), u"admin"_s);
        QCOMPARE(partValue(save, u"user_permissions"_s), u"employees,cashier"_s);
        QCOMPARE(partValue(save, u"user_country"_s), u"eg"_s);
        // A new employee has no id, so the part is left out rather than sent empty.
        QCOMPARE(partValue(save, u"user_id"_s), u"<none>"_s);
        QVERIFY(cubit.nameController.text().isEmpty() && cubit.shiftStartController.text().isEmpty());

        // An edit goes to the update endpoint with its id; empty shift fields send "-".
        m_fake.clearRequests();
        // The successful save above emptied the form, which is why this update has no shift times
        // and sends "-".
        waitTask(cubit.manageEmployee(8, true));
        const RecordedRequest &update = m_fake.requests().first();
        QVERIFY(update.path.endsWith(u"update_employee.php"_s));
        QCOMPARE(partValue(update, u"user_id"_s), u"8"_s);
        QCOMPARE(partValue(update, u"user_shift"_s), u"-"_s);
    }

    void saveReplyGivesItsStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"message":"الهاتف مستخدم"})")
                                 << QStringList {u"loading"_s, u"failure: الهاتف مستخدم"_s, u"loaded"_s};
        QTest::newRow("unreadable: the failure text itself")
            << 200 << QByteArray("oops")
            << QStringList {u"loading"_s, u"failure: error [json*"_s, u"loaded"_s};
    }
    void saveReplyGivesItsStates()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, states);
        m_fake.setDefaultReply(ScriptedReply::json(reply, status));
        EmployeesCubit cubit;
        cubit.nameController.setText(u"Mona"_s);
        Recorder recorder(cubit);
        waitTask(cubit.manageEmployee(std::nullopt, false));
        QStringList seen = recorder.after(states.size());
        // A trailing "*" stands for the rest of a description.
        for (qsizetype i = 0; i < qMin(seen.size(), states.size()); ++i)
            if (states[i].endsWith(u'*') && seen[i].startsWith(states[i].chopped(1)))
                seen[i] = states[i];
        QCOMPARE(seen, states);
        // A failed save keeps what was typed, so that it can be corrected and sent again; a
        // successful save clears it.
        QCOMPARE(cubit.nameController.text(), u"Mona"_s);
    }

    // Past the limit the operation fails and ends; the late reply is still handled afterwards and
    // ends its own outcome, and until then the holder says a reply is awaited.
    void runsOnPastItsLimit_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("late");
        // A late success adds three states, the last one from the renewed fetch; a late refusal
        // adds two and fetches nothing.
        QTest::newRow("save, success") << false << QByteArray(R"({"success":true,"message":"تم"})")
                                       << QStringList {u"success: تم"_s, u"loaded"_s, u"initial"_s};
        QTest::newRow("save, refused") << false << QByteArray(R"({"success":false,"message":"لا"})")
                                       << QStringList {u"failure: لا"_s, u"loaded"_s};
        QTest::newRow("payment, success") << true << QByteArray(R"({"success":true,"message":"تم"})")
                                          << QStringList {u"success: تم"_s, u"loaded"_s, u"initial"_s};
        QTest::newRow("payment, refused") << true << QByteArray(R"({"success":false,"message":"لا"})")
                                          << QStringList {u"failure: لا"_s, u"loaded"_s};
    }
    void runsOnPastItsLimit()
    {
        QFETCH(bool, payment);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, late);
        EmployeesCubit::saveTimeLimit = 1ms;
        EmployeesCubit::payTimeLimit = 1ms;
        // The printer returns an error text or nothing, and nothing means that the payslip was
        // made.
        PayslipPrinting::printer() = [](const SalarySlip &) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        // QCOMPARE returns from the function on failure, so the printer is reset by a guard and
        // not by a last line that might be skipped.
        const auto restore = qScopeGuard([] { PayslipPrinting::printer() = {}; });
        // The answer comes well after the limit, so that a loaded machine cannot let it win the race.
        m_fake.setHandler([&](const RecordedRequest &r) {
            return r.path.endsWith(u"show_employees.php"_s) ? ScriptedReply::json(threeEmployees)
                                                            : ScriptedReply::json(reply).delayed(150);
        });
        EmployeesCubit cubit;
        cubit.nameController.setText(u"Mona"_s);
        Recorder recorder(cubit);
        QList<bool> awaited;
        // Samples awaitsReply at each change, so that awaited[i] belongs to states[i].
        connect(&cubit, &StateHolder::changed, &cubit, [&] { awaited << cubit.awaitsReply(); });
        waitTask(payment ? cubit.payEmployee(u"7"_s, 0, 100, 0, 0, 900)
                         : cubit.manageEmployee(std::nullopt, false));
        // waitTask returns once the time limit has ended the operation, before the late reply is
        // there. The states of both stages are therefore asked for together: 3 + 3 = 6 after a
        // success, 3 + 2 = 5 after a refusal.
        const QStringList states = recorder.after(3 + late.size());
        QCOMPARE(states.size(), 3 + late.size());
        QCOMPARE(states[0], u"loading"_s);
        QVERIFY2(states[1].startsWith(u"failure: خطأ "_s), qPrintable(states[1]));
        QCOMPARE(states[2], u"loaded"_s);
        QCOMPARE(states.mid(3), late);
        // Awaited through the time-out and the late outcome, no longer at its end.
        QCOMPARE(awaited.mid(0, 4), (QList<bool> {true, true, true, true}));
        // In both outcomes "loaded" is second in the late list, so this is entry 3 + 1 = 4: the
        // flag is already down when that state is announced.
        QCOMPARE(awaited.at(3 + late.indexOf(u"loaded"_s)), false);
        QVERIFY(!cubit.awaitsReply());
        // A late list of three means success, so a save that succeeds after its time-out still
        // clears the form, and one refused late keeps it.
        if (!payment)
            QCOMPARE(cubit.nameController.text().isEmpty(), late.size() == 3);
    }

    // The owner's own record is saved without a type: "owner" is never sent.
    void ownerIsNeverSent()
    {
        m_fake.setDefaultReply(ScriptedReply::json(R"({"success":false,"message":"لا"})"));
        EmployeesCubit cubit;
        cubit.setRole(u"owner"_s);
        waitTask(cubit.manageEmployee(1, true));
        // The part is present and holds the text "null"; it is not left out as the id of a new
        // employee is.
        QCOMPARE(partValue(m_fake.requests().first(), u"user_type"_s), u"null"_s);
    }

    void paymentSendsAndMakesItsPayslip_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("payslipMade");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<bool>("refetched");

        QTest::newRow("paid") << 200 << QByteArray(R"({"success":true,"message":"تم الصرف"})") << true
                              << QStringList {u"loading"_s, u"success: تم الصرف"_s, u"loaded"_s, u"initial"_s}
                              << true;
        // The payment stands even though its payslip fails: success is announced first, then the
        // printer's error text as a failure, and the list is not fetched again.
        QTest::newRow("paid, payslip not made")
            << 200 << QByteArray(R"({"success":true,"message":"تم الصرف"})") << false
            << QStringList {u"loading"_s, u"success: تم الصرف"_s, u"failure: خطأ no such employee"_s,
                            u"loaded"_s}
            << false;
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"message":"لا رصيد"})") << true
                                 << QStringList {u"loading"_s, u"failure: لا رصيد"_s, u"loaded"_s} << false;
        QTest::newRow("no connection")
            << 500 << QByteArray("{}") << true
            << QStringList {u"loading"_s, u"failure: تحقق من الإتصال."_s, u"loaded"_s} << false;
    }
    // The payment's request, its payslip made from the payment's own amounts, and what follows.
    void paymentSendsAndMakesItsPayslip()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, payslipMade);
        QFETCH(QStringList, states);
        QFETCH(bool, refetched);
        m_fake.setHandler([&](const RecordedRequest &r) {
            return r.path.endsWith(u"show_employees.php"_s) ? ScriptedReply::json(threeEmployees)
                                                            : ScriptedReply::json(reply, status);
        });
        std::optional<SalarySlip> slip;
        PayslipPrinting::printer() = [&](const SalarySlip &s) -> QCoro::Task<std::optional<QString>> {
            // Copied because the slip arrives by reference and is read after the payment has
            // ended.
            slip = s;
            co_return payslipMade ? std::nullopt : std::optional<QString>(u"no such employee"_s);
        };
        const auto restore = qScopeGuard([] { PayslipPrinting::printer() = {}; });

        EmployeesCubit cubit;
        cubit.noteController.setText(u" راتب مايو "_s);
        cubit.nameController.setText(u"left over"_s);
        Recorder recorder(cubit);
        // The arguments after the id are bank, cash, deduction, bonus and price, as the checks
        // below show. All five numbers differ, so two swapped ones would be noticed.
        waitTask(cubit.payEmployee(u"7"_s, 100, 850, 20, 50, 900));
        QCOMPARE(recorder.after(states.size()), states);

        const RecordedRequest &pay = m_fake.requests().first();
        QVERIFY(pay.path.endsWith(u"pay_employee.php"_s));
        QCOMPARE(formValue(pay, u"transaction_price"_s), u"900.0"_s);
        QCOMPARE(formValue(pay, u"transaction_cashAmount"_s), u"850.0"_s);
        QCOMPARE(formValue(pay, u"transaction_bankAmount"_s), u"100.0"_s);
        QCOMPARE(formValue(pay, u"transaction_clientId"_s), u"7"_s);
        QCOMPARE(formValue(pay, u"transaction_createdBy"_s), u"1"_s);
        // The note carries the bonus of 50 as gift and the deduction of 20 as cut, the same
        // amounts that the payslip must show.
        QCOMPARE(formValue(pay, u"transaction_moreInfo"_s),
                 u"comment:راتب مايو||gift:50.0||cut:20.0||exchange:0.0"_s);

        const bool accepted = states.value(1).startsWith(u"success"_s);
        // The printer must run just when the payment was accepted, which the second expected state
        // tells. It runs in both paid rows, also in the one where it reports an error.
        QCOMPARE(slip.has_value(), accepted);
        if (slip) {
            QCOMPARE(slip->employeeId, u"7"_s);
            QCOMPARE(slip->bonus, 50.0);
            QCOMPARE(slip->deduction, 20.0);
            QCOMPARE(slip->allowance, 0.0);
        }
        // Two requests are the payment and the renewed fetch of the list; one is the payment
        // alone.
        QCOMPARE(m_fake.requests().size(), refetched ? 2 : 1);
        // Only a payment whose payslip was made clears the employee form.
        QCOMPARE(cubit.nameController.text().isEmpty(), refetched);
    }

    void attendanceReplyGivesItsStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("recorded") << 200 << QByteArray(R"({"success":true,"message":"تم تسجيل الحضور"})")
                                  << QStringList {u"loading"_s, u"success: تم تسجيل الحضور"_s, u"loaded"_s,
                                                  u"initial"_s};
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"message":"مسجل بالفعل"})")
                                 << QStringList {u"loading"_s, u"failure: مسجل بالفعل"_s, u"loaded"_s};
        QTest::newRow("status above 299")
            << 500 << QByteArray("{}")
            << QStringList {u"loading"_s, u"failure: تحقق من الإتصال."_s, u"loaded"_s};
    }
    // Attendance goes through the same sequence as a save: a success ends in initial, while a
    // refusal or an error status stops at loaded.
    void attendanceReplyGivesItsStates()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, states);
        m_fake.setHandler([&](const RecordedRequest &r) {
            return r.path.endsWith(u"show_employees.php"_s) ? ScriptedReply::json(threeEmployees)
                                                            : ScriptedReply::json(reply, status);
        });
        EmployeesCubit cubit;
        Recorder recorder(cubit);
        waitTask(cubit.attendEmployee(u"8"_s));
        QCOMPARE(recorder.after(states.size()), states);
        QCOMPARE(formValue(m_fake.requests().first(), u"user_id"_s), u"8"_s);
    }

    void clearControllersLeavesThePaymentAndFilter()
    {
        m_fake.setDefaultReply(ScriptedReply::json(threeEmployees));
        EmployeesCubit cubit;
        waitTask(cubit.fetchEmployees());
        cubit.switchFilters(u"مغلق"_s);
        // "0" occurs in all three phone numbers, so the search has results to clear, while the
        // text in the search field must stay.
        cubit.searchController.setText(u"0"_s);
        cubit.getMatch();
        cubit.nameController.setText(u"x"_s);
        cubit.dobController.setText(u"1990-01-01"_s);
        cubit.cashController.setText(u"5"_s);
        cubit.setRole(u"admin"_s);
        cubit.clearControllers();
        QVERIFY(cubit.nameController.text().isEmpty() && cubit.dobController.text().isEmpty());
        QVERIFY(cubit.searchResults().isEmpty());
        QCOMPARE(cubit.searchController.text(), u"0"_s);
        QCOMPARE(cubit.cashController.text(), u"5"_s);
        QCOMPARE(cubit.role(), u"admin"_s);
        QCOMPARE(cubit.statusFilter(), u"مغلق"_s);
        // The one entry is omar, who matches the closed filter; clearing the form must not bring
        // the list back to all three.
        QCOMPARE(cubit.employeesList().size(), 1);
    }

    // A page hands its holder to a page it opens: found there, never owned there.
    void sharedHolderFoundButNeverOwned()
    {
        QObject root;
        // The root has a cubit of its own, so finding pageHolder from the child shows that the
        // nearest holder up the parent chain wins.
        Providers::provide<EmployeesCubit>(&root);
        auto *page = new QObject(&root);
        auto *pageHolder = new EmployeesCubit();
        {
            QObject profile;
            Providers::share(&profile, pageHolder);
            // Declared after its parent, so it is destroyed first and takes itself out of the
            // parent's children. In the other order the parent would delete an object that lives
            // on the stack.
            QObject child(&profile);
            QCOMPARE(EmployeesCubit::get(&child), pageHolder);
        }
        QCOMPARE(pageHolder->statusFilter(), EmployeesCubit::allFilter()); // still alive
        QObject profile(page);
        Providers::share(&profile, pageHolder);
        delete pageHolder;
        // The entry goes away with the deleted holder instead of leaving a dangling pointer. The
        // root's own cubit is not returned in its place, although the root is an ancestor of this
        // profile.
        QVERIFY(!Providers::of(&profile)->get(typeid(EmployeesCubit)));
    }

private:
    // One server lives as long as the test object, since its address is handed out once in
    // initTestCase.
    FakeBackend m_fake;
};

// A QCoreApplication is enough, as no widget is created here, yet its event loop is needed for the
// network replies that the coroutines wait for.
QTEST_GUILESS_MAIN(TestEmployeesCubit)
#include "employees_cubit_test.moc"
