#pragma once

#include "models/transactions_model.h"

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

// How the state holders, which know no widgets, ask for a receipt or a payslip. The print service
// installs both handlers at start-up.
class PrintRequests
{
public:
    PrintRequests() = delete;

    // Completes once the receipt has been handed to the print dialog.
    using ReceiptHandler = std::function<QCoro::Task<>(Transactions)>;
    // Completes with none once the payslip has been saved (or its saving failed, which is only
    // logged), or with the reason it could not be made.
    using PayslipHandler = std::function<QCoro::Task<std::optional<QString>>(SalarySlip)>;

    // An empty function removes the handler.
    static void setReceiptHandler(ReceiptHandler handler);
    static void setPayslipHandler(PayslipHandler handler);

    // Without a handler the receipt is skipped.
    static QCoro::Task<> printTransaction(Transactions transaction);
    // Without a handler the payslip cannot be made.
    static QCoro::Task<std::optional<QString>> printSalary(SalarySlip slip);
};
