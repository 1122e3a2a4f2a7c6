#pragma once

#include "components/pdf_layout/pdf_document.h"
#include "models/users_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFont>
#include <QImage>
#include <QString>

#include <chrono>
#include <optional>

// How long a logo download may take before the document goes on without it.
constexpr std::chrono::milliseconds logoTimeLimit = std::chrono::seconds(10);

// The bytes of an image downloaded with a plain GET (no token, no header of ours), or none: on any
// status but 200, on a failure, on an address that is not http or https, and after the time limit.
// Failures other than a status write "Image load error: " and a description to standard output.
QCoro::Task<std::optional<QByteArray>> loadNetworkImage(QString address,
                                                        std::chrono::milliseconds limit = logoTimeLimit);

// The signed-in shop's logo ("gym_image"), downloaded with loadNetworkImage; a null image when the
// shop has none, the download fails or its bytes are no image.
QCoro::Task<QImage> loadShopLogo();

// Adds the A4 payslip of one salary payment to the document. Fetches the shop's logo; without one
// the logo box reads "LOGO".
QCoro::Task<> showSalaryLayout(pdf::Document &document, QFont typeface, Users employee, double deduction,
                               double allowance, double bonus, double baseSalary);

// The same page with the logo already at hand (a null image for none).
void addSalaryPage(pdf::Document &document, const QFont &typeface, const Users &employee, double deduction,
                   double allowance, double bonus, double baseSalary, const QImage &logo);
