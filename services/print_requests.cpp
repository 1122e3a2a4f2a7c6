/*
 * Forwards receipt and payslip requests to two replaceable handlers kept for the life of the
 * process. The setters fill the slots; each print call copies its slot, then awaits that copy with
 * the caller's data moved in.
 */
#include "services/print_requests.h"

#include <QDebug>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

PrintRequests::ReceiptHandler &receiptHandler()
{
    // Built on first use, so a setter may run even during static initialisation.
    static PrintRequests::ReceiptHandler handler;
    return handler;
}

PrintRequests::PayslipHandler &payslipHandler()
{
    static PrintRequests::PayslipHandler handler;
    return handler;
}

} // namespace

void PrintRequests::setReceiptHandler(ReceiptHandler handler)
{
    receiptHandler() = std::move(handler);
}

void PrintRequests::setPayslipHandler(PayslipHandler handler)
{
    payslipHandler() = std::move(handler);
}

QCoro::Task<> PrintRequests::printTransaction(Transactions transaction)
{
    // A copy: the handler may be replaced while this call waits.
    const ReceiptHandler handler = receiptHandler();
    if (!handler) {
        qDebug() << "No receipt printer installed; receipt skipped";
        co_return;
    }
    co_await handler(std::move(transaction));
}

QCoro::Task<std::optional<QString>> PrintRequests::printSalary(SalarySlip slip)
{
    // The copy sits in the coroutine frame, so the callable outlives the task it returned.
    const PayslipHandler handler = payslipHandler();
    if (!handler)
        co_return u"no payslip printer is installed"_s;
    std::optional<QString> failure = co_await handler(std::move(slip));
    co_return failure;
}
