#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// One salary payment's payslip: who was paid and the payment's own amounts.
struct SalarySlip
{
    // The employee's user_id in decimal.
    QString employeeId;
    double deduction = 0;
    double allowance = 0;
    double bonus = 0;
};

// How the salary payment makes its payslip. The print service installs its maker here at start-up.
// The task completes with none once the payslip has been laid out and its saving tried (a failure
// to save is only written to standard output), or with the reason it could not be made: no
// employees list loaded, no employee with that id.
namespace PayslipPrinting {

using Printer = std::function<QCoro::Task<std::optional<QString>>(const SalarySlip &)>;

inline Printer &printer()
{
    static Printer installed;
    return installed;
}

} // namespace PayslipPrinting
