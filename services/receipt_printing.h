#pragma once

#include "models/transactions_model.h"

#include <QCoroTask>

#include <functional>

// How the till prints a transaction it has just recorded. The print service installs its printer
// here; with none installed nothing is printed. The task completes once the receipt has been
// handed to the print dialog; it may throw.
namespace ReceiptPrinting {

using Printer = std::function<QCoro::Task<>(const Transactions &)>;

inline Printer &printer()
{
    static Printer installed;
    return installed;
}

} // namespace ReceiptPrinting
