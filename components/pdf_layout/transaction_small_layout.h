#pragma once

#include "components/pdf_layout/pdf_document.h"
#include "models/transactions_model.h"

#include <QCoroTask>
#include <QFont>
#include <QImage>

// The receipt on an 80 mm roll.
namespace ThermalReceipt {
// 80 mm, and 5 mm margins.
constexpr double pageWidth = 226.7716535433071;
constexpr double margin = 14.173228346456694;
} // namespace ThermalReceipt

// Adds the receipt of one transaction to the document: one page as tall as its content. Fetches
// the shop's logo; without one the application's logo stands in.
QCoro::Task<> showTransactionLayoutThermal(pdf::Document &document, QFont typeface, Transactions transaction,
                                           double previousBalance);

// The same page with the logo already at hand.
void addThermalReceiptPage(pdf::Document &document, const QFont &typeface, const Transactions &transaction,
                           double previousBalance, const QImage &logo);

// The application's own logo: the image asset, or one drawn here when the asset is missing.
QImage applicationLogo();
