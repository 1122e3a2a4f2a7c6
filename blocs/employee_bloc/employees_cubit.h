#pragma once

#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "models/users_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct EmployeesInitial
{
};
struct EmployeesLoading
{
};
struct EmployeesSuccess
{
    QString message;
};
struct EmployeesFailure
{
    QString message;
};
struct EmployeesLoaded
{
};

// The shop's employees: the list (kept in AppGlobals::usersModel), the employee dialog's and the
// salary dialog's fields, the page's search and status filter; saving, paying and attendance.
class EmployeesCubit
    : public Cubit<EmployeesInitial, EmployeesLoading, EmployeesSuccess, EmployeesFailure, EmployeesLoaded>
{
    Q_OBJECT
public:
    explicit EmployeesCubit(QObject *parent = nullptr);

    // The nearest holder provided above context.
    static EmployeesCubit *get(const QObject *context);

    // "الكل": every employee passes the status filter.
    static QString allFilter();
    // "نشط" for "active", "مغلق" for "inactive", "محظور" for anything else or none.
    static QString statusLabel(const Users &employee);
    // The note a salary payment sends: comment, bonus and deduction as the payslip reads them.
    static QString paymentNote(const QString &comment, double bonus, double deduction);

    // Saving covers the request and its handling; paying also covers the payslip.
    static inline std::chrono::milliseconds saveTimeLimit {7000};
    static inline std::chrono::milliseconds payTimeLimit {10000};

    // The employee dialog.
    TextField nameController;
    TextField phoneController;
    TextField emailController;
    TextField salaryController;
    TextField dobController; // YYYY-MM-DD
    TextField shiftStartController; // HH:MM
    TextField shiftEndController; // HH:MM
    TextField addressController;
    // The page's search field.
    TextField searchController;
    // The salary dialog.
    TextField cashController;
    TextField bankController;
    TextField bonusController;
    TextField deductionController;
    TextField noteController;

    // The user_type chosen in the employee dialog; "employee" at first.
    const QString &role() const { return _role; }
    void setRole(const QString &role) { _role = role; }
    // The selected status chip: allFilter() or a status label.
    const QString &statusFilter() const { return _statusFilter; }
    const QList<Users> &searchResults() const { return _searchResults; }
    // The employees that passed the status filter when it was last applied.
    const QList<Users> &employeesList() const { return _employeesList; }
    // A save or payment was sent and its reply not yet handled, also past its time limit: the
    // dialogs keep their confirm buttons disabled meanwhile, so a slow backend is never asked twice.
    bool awaitsReply() const { return _awaitedReplies > 0; }
    bool isBusy() const { return is<EmployeesLoading>() || awaitsReply(); }

    // Completes once the reply has been handled; never fails, emits no loading state.
    QCoro::Task<> fetchEmployees();
    // Sends the dialog's fields with role and AppGlobals::selectedPermissions; updates when edit is
    // set, otherwise creates. Ends with EmployeesLoaded.
    QCoro::Task<> manageEmployee(std::optional<qint64> userId, bool edit);
    // Posts the payment and, once accepted, saves and opens its payslip. Ends with EmployeesLoaded.
    QCoro::Task<> payEmployee(QString employeeId, double bank, double cash, double deduction, double bonus,
                              double baseSalary);
    // Records the employee's arrival today. Ends with EmployeesLoaded.
    QCoro::Task<> attendEmployee(QString employeeId);

    void switchFilters(const QString &filter);
    // Recomputes searchResults from the search field.
    void getMatch();
    // Empties the employee dialog's fields and the search results.
    void clearControllers();
    void refreshState();

private:
    // Whether the operation that sent a request has already ended (its time limit ran out).
    struct Sent
    {
        bool ended = false;
    };
    // Counts the awaited reply, shows loading, then waits at most limit for the operation begun by
    // start(sent); ends with the loaded state (a later reply ends its own, see replyHandled).
    QCoro::Task<> sendWithin(std::function<QCoro::Task<>(std::shared_ptr<Sent>)> start,
                             std::chrono::milliseconds limit);
    QCoro::Task<> receiveSave(std::optional<qint64> userId, bool edit, std::shared_ptr<Sent> sent);
    QCoro::Task<> receivePayment(QString employeeId, double bank, double cash, double deduction, double bonus,
                                 double baseSalary, std::shared_ptr<Sent> sent);
    QCoro::Task<> handlePayment(QString employeeId, double bank, double cash, double deduction, double bonus,
                                double baseSalary);
    // The reply of a sent request has been handled; past the limit the late outcome ends too.
    void replyHandled(const Sent &sent);
    void failWith(const std::exception &e);

    QString _role;
    QString _statusFilter;
    QList<Users> _searchResults;
    QList<Users> _employeesList;
    int _awaitedReplies = 0;
};
