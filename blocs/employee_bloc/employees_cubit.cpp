/*
 * Loads the employee list, saves and pays employees, records attendance, and filters or searches
 * the loaded list, reporting each outcome as an emitted state. Saves and payments run through
 * sendWithin, which stops waiting at a time limit while the request itself goes on; a shared Sent
 * record then tells the late half to emit the closing state. The full list lives in
 * AppGlobals::usersModel, which a fetch replaces; filtering and searching copy their matches from
 * it into the cubit's own lists. The cubit can be destroyed while a coroutine is suspended, so
 * members are touched after a co_await only once a QPointer check has passed.
 */
#include "blocs/employee_bloc/employees_cubit.h"

#include "blocs/provider.h"
#include "blocs/reply_outcome.h"
#include "blocs/time_limit.h"
#include "models/json_rules.h"
#include "services/apis/employees_api.h"
#include "services/payslip_printing.h"
#include "src/app_globals.h"

#include <QPointer>

#include <optional>
#include <stdexcept>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// The list and the payment take plain "error" for their failure; another failure text is thrown.
constexpr ReplyRule plainErrorRule {.failures = ReplyRule::plainErrorOnly};

// Says "check the connection"; each ReplyOutcome::of call in these methods passes it as its text
// argument.
QString noConnection()
{
    return u"تحقق من الإتصال."_s;
}

// The text to show for a reply under plainErrorRule that is not accepted; none for one that is.
std::optional<QString> refusalOf(const ServiceResult &reply)
{
    // Three ways out: none for an accepted reply, a returned text that callers show as it is, or a
    // throw for another failure, which failWith shows with its prefix. Callers must therefore call
    // this inside their try block.
    const ReplyOutcome outcome = ReplyOutcome::of(reply, plainErrorRule, noConnection());
    if (outcome.kind == ReplyOutcome::otherFailure)
        throw std::runtime_error(outcome.text.toStdString());
    if (!outcome.isAccepted())
        return outcome.text;
    return std::nullopt;
}

// The static empty list gives the reference something to point at before the first load. Do not
// keep the reference across a fetch, which replaces the model it points into.
const QList<Users> &sharedEmployees()
{
    static const QList<Users> none;
    if (AppGlobals::usersModel && AppGlobals::usersModel->employees)
        return *AppGlobals::usersModel->employees;
    return none;
}

} // namespace

EmployeesCubit::EmployeesCubit(QObject *parent)
    : Cubit(parent)
    , _role(u"employee"_s)
    , _statusFilter(allFilter())
{ }

EmployeesCubit *EmployeesCubit::get(const QObject *context)
{
    return lookup<EmployeesCubit>(context);
}

QString EmployeesCubit::allFilter()
{
    return u"الكل"_s;
}

QString EmployeesCubit::statusLabel(const Users &employee)
{
    // These labels are also the filter values: switchFilters and getMatch compare them with the
    // chosen chip's text, so a changed wording must change there too. A missing status fails both
    // comparisons and gets the last label.
    if (employee.userStatus == u"active"_s)
        return u"نشط"_s;
    if (employee.userStatus == u"inactive"_s)
        return u"مغلق"_s;
    return u"محظور"_s;
}

// Takes bonus before deduction, while the payment methods pass deduction before bonus. Both are
// doubles, so a swapped pair would compile unnoticed.
QString EmployeesCubit::paymentNote(const QString &comment, double bonus, double deduction)
{
    return u"comment:"_s + comment.trimmed() + u"||gift:"_s + JsonRules::numberText(bonus) + u"||cut:"_s
        + JsonRules::numberText(deduction) + u"||exchange:"_s + JsonRules::numberText(0.0);
}

void EmployeesCubit::failWith(const std::exception &e)
{
    // The texts thrown here were made by toStdString, which writes UTF-8, so fromUtf8 brings the
    // Arabic back intact.
    emitState(EmployeesFailure {u"خطأ "_s + QString::fromUtf8(e.what())});
}

QCoro::Task<> EmployeesCubit::fetchEmployees()
{
    // Becomes null when the cubit is destroyed, whereas the coroutine's plain this pointer would
    // dangle.
    QPointer<EmployeesCubit> self(this);
    try {
        const ServiceResult reply = co_await EmployeesApi().fetchEmployees();
        if (!self)
            co_return;
        if (const std::optional<QString> failure = refusalOf(reply)) {
            emitState(EmployeesFailure {*failure});
            co_return;
        }
        AppGlobals::usersModel = UsersModel::fromJson(reply.json());
        // An accepted reply without a list counts as a failure, not as a shop without employees.
        if (!AppGlobals::usersModel->employees)
            throw std::runtime_error(u"الرد لا يحمل قائمة الموظفين"_s.toStdString());
        // The filter is not applied again: the chip stays selected while every employee shows.
        _employeesList = *AppGlobals::usersModel->employees;
        emitState(EmployeesInitial {});
    } catch (const std::exception &e) {
        if (self)
            failWith(e);
    }
}

QCoro::Task<> EmployeesCubit::sendWithin(std::function<QCoro::Task<>(std::shared_ptr<Sent>)> start,
                                         std::chrono::milliseconds limit)
{
    QPointer<EmployeesCubit> self(this);
    auto sent = std::make_shared<Sent>();
    // A count rather than a flag: with a late save still out and a payment sent, it is 2, and the
    // first reply to be handled leaves awaitsReply() true.
    ++_awaitedReplies;
    emitState(EmployeesLoading {});
    try {
        co_await withTimeLimit(start(sent), limit);
    } catch (const std::exception &e) {
        if (self)
            failWith(e);
    }
    // Set after the wait, whether it succeeded or failed. A reply handled in time has already seen
    // false in replyHandled and emitted nothing more, so EmployeesLoaded comes once, from here.
    sent->ended = true;
    if (self)
        emitState(EmployeesLoaded {});
}

QCoro::Task<> EmployeesCubit::manageEmployee(std::optional<qint64> userId, bool edit)
{
    // The lambda is no coroutine itself: it only calls receiveSave, whose arguments are kept in
    // that coroutine's own frame. A save running past the limit thus needs nothing from the
    // lambda's captures.
    return sendWithin([this, userId, edit](
                          std::shared_ptr<Sent> sent) { return receiveSave(userId, edit, std::move(sent)); },
                      saveTimeLimit);
}

void EmployeesCubit::replyHandled(const Sent &sent)
{
    // Lowered before the state is emitted, so a listener that asks awaitsReply() on
    // EmployeesLoaded gets the new answer.
    --_awaitedReplies;
    // A reply that came past the time limit ends its own outcome, so the dialogs redraw.
    if (sent.ended)
        emitState(EmployeesLoaded {});
}

// A QCoro task starts running when called, so the fields are read before the request first
// suspends; later typing does not change what is sent.
QCoro::Task<> EmployeesCubit::receiveSave(std::optional<qint64> userId, bool edit, std::shared_ptr<Sent> sent)
{
    QPointer<EmployeesCubit> self(this);
    Users user;
    user.userId = userId;
    user.userName = nameController.text().trimmed();
    user.userPhone = phoneController.text().trimmed();
    user.userSalary = salaryController.text().trimmed();
    // The owner's record keeps its type on the backend: "owner" is never sent.
    if (_role != u"owner"_s)
        user.userType = _role;
    user.userDob = dobController.text().trimmed();
    user.userAddress = addressController.text().trimmed();
    // "09:00" and "17:00" give "09:00-17:00"; two empty fields give "-".
    user.userShift = shiftStartController.text() + u'-' + shiftEndController.text();
    user.userPermissions = AppGlobals::selectedPermissions;
    user.userEmail = emailController.text().trimmed();
    user.userCountry = AppGlobals::country.toLower().trimmed();

    // Past the time limit this runs on: a late reply is handled all the same.
    try {
        const ServiceResult reply = co_await EmployeesApi().manageEmployee(edit, std::move(user));
        if (!self)
            co_return;
        // A failure of the save shows its text as it came.
        constexpr ReplyRule rule {.shows = ReplyRule::failureText};
        const ReplyOutcome outcome = ReplyOutcome::of(reply, rule, noConnection());
        if (!outcome.isAccepted()) {
            // The fields keep their text on a failure, so the user can correct and resend them.
            emitState(EmployeesFailure {outcome.text});
        } else {
            emitState(EmployeesSuccess {outcome.text});
            // Started but not awaited: the save's time limit is not spent on reloading the list,
            // and fetchEmployees reports its own failures.
            fetchEmployees();
            clearControllers();
        }
    } catch (const std::exception &e) {
        if (self)
            failWith(e);
    }
    if (self)
        replyHandled(*sent);
}

QCoro::Task<> EmployeesCubit::payEmployee(QString employeeId, double bank, double cash, double deduction,
                                          double bonus, double baseSalary)
{
    // The closure moves employeeId out when called, so it can start one payment only; sendWithin
    // calls it once.
    return sendWithin(
        [this, employeeId = std::move(employeeId), bank, cash, deduction, bonus,
         baseSalary](std::shared_ptr<Sent> sent) mutable {
            return receivePayment(std::move(employeeId), bank, cash, deduction, bonus, baseSalary,
                                  std::move(sent));
        },
        payTimeLimit);
}

// handlePayment has several early exits. Wrapping it here lowers the reply count in one place,
// whichever exit it took.
QCoro::Task<> EmployeesCubit::receivePayment(QString employeeId, double bank, double cash, double deduction,
                                             double bonus, double baseSalary, std::shared_ptr<Sent> sent)
{
    QPointer<EmployeesCubit> self(this);
    co_await handlePayment(std::move(employeeId), bank, cash, deduction, bonus, baseSalary);
    if (self)
        replyHandled(*sent);
}

QCoro::Task<> EmployeesCubit::handlePayment(QString employeeId, double bank, double cash, double deduction,
                                            double bonus, double baseSalary)
{
    QPointer<EmployeesCubit> self(this);
    // Built before the request, since the note field may change while the reply is awaited.
    const QString note = paymentNote(noteController.text(), bonus, deduction);
    try {
        const ServiceResult reply
            = co_await EmployeesApi().payEmployee(note, employeeId, bank, cash, baseSalary);
        if (!self)
            co_return;
        if (const std::optional<QString> failure = refusalOf(reply)) {
            emitState(EmployeesFailure {*failure});
            co_return;
        }
        emitState(EmployeesSuccess {reply.message()});
        // The payment stands even when its payslip cannot be made.
        const PayslipPrinting::Printer &printer = PayslipPrinting::printer();
        if (!printer)
            throw std::runtime_error(u"تعذّر حفظ قسيمة المرتب"_s.toStdString());
        // A named slip: GCC 12 destroys a braced temporary built inside co_await twice.
        const SalarySlip slip {employeeId, deduction, 0.0, bonus};
        const std::optional<QString> refusal = co_await printer(slip);
        if (!self)
            co_return;
        // A refusal text from the printer becomes a throw, so it reaches the same handler as the
        // other errors. The states are then EmployeesSuccess for the payment, followed by
        // EmployeesFailure for the slip.
        if (refusal)
            throw std::runtime_error(refusal->toStdString());
        fetchEmployees();
        clearControllers();
    } catch (const std::exception &e) {
        if (self)
            failWith(e);
    }
}

QCoro::Task<> EmployeesCubit::attendEmployee(QString employeeId)
{
    QPointer<EmployeesCubit> self(this);
    emitState(EmployeesLoading {});
    ServiceResult reply;
    try {
        reply = co_await EmployeesApi().attendEmployee(std::move(employeeId));
    } catch (const std::exception &) {
        // A thrown error is turned into a failed reply, so one decision below covers both and
        // EmployeesLoaded still ends the operation.
        reply = ServiceResult::failure(u"error"_s);
    }
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, {}, noConnection());
    if (!outcome.isAccepted()) {
        emitState(EmployeesFailure {outcome.text});
    } else {
        emitState(EmployeesSuccess {outcome.text});
        fetchEmployees();
    }
    emitState(EmployeesLoaded {});
}

void EmployeesCubit::switchFilters(const QString &filter)
{
    _statusFilter = filter;
    // Filters from the full shared list, not from the last result; otherwise going from "نشط" to
    // "مغلق" would find nobody.
    _employeesList.clear();
    for (const Users &employee : sharedEmployees())
        if (filter == allFilter() || statusLabel(employee) == filter)
            _employeesList.append(employee);
    refreshState();
}

void EmployeesCubit::getMatch()
{
    _searchResults.clear();
    // Both sides lower-cased: a name typed with capitals is found by the same capitals.
    const QString query = searchController.text().trimmed().toLower();
    // contains() is true for an empty text, so without this test an empty search would list each
    // employee that has a phone or an id.
    if (!query.isEmpty()) {
        for (const Users &employee : sharedEmployees()) {
            // The first match decides, so an employee is listed once. Phone and id matches ignore
            // the status chip, name matches must pass it: with "نشط" chosen, "12" still finds a
            // blocked employee with id 312.
            if (employee.userPhone && employee.userPhone->toLower().trimmed().contains(query))
                _searchResults.append(employee);
            else if (employee.userId && QString::number(*employee.userId).contains(query))
                _searchResults.append(employee);
            else if (employee.userName && employee.userName->toLower().trimmed().contains(query)
                     && (_statusFilter == allFilter() || _statusFilter == statusLabel(employee)))
                _searchResults.append(employee);
        }
    }
    emitState(EmployeesInitial {});
}

// The salary dialog's fields and the search text stay as they are.
void EmployeesCubit::clearControllers()
{
    nameController.clear();
    phoneController.clear();
    emailController.clear();
    addressController.clear();
    dobController.clear();
    shiftStartController.clear();
    shiftEndController.clear();
    salaryController.clear();
    _searchResults.clear();
}

void EmployeesCubit::refreshState()
{
    emitState(EmployeesInitial {});
}
