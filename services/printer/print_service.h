#pragma once

#include "models/transactions_model.h"
#include "services/payslip_printing.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QPrinter;

// Lays out receipts and hands them to the print dialog; lays out payslips, saves them as PDF files
// in the downloads folder and opens them.
class PrintService
{
public:
    PrintService() = delete;

    // Asks the user for a printer for the job and calls print with it; never calls it when the
    // user cancels. Returns at once: the choice may come later.
    using PrinterChooser = std::function<void(const QString &jobName, std::function<void(QPrinter &)> print)>;
    // Opens a saved file with the system's application for it.
    using FileOpener = std::function<void(const QString &path)>;
    // The user's downloads folder, empty when the platform has none.
    using FolderSource = std::function<QString()>;

    // Makes the till's receipts (ReceiptPrinting) and the salary payment's payslips
    // (PayslipPrinting) come here.
    static void installHooks();

    // Lays out the receipt, waits a second and opens the print dialog; completes once the dialog
    // has it, without waiting for the user.
    static QCoro::Task<> printTransaction(Transactions transaction);
    // Lays out the payslip of a payment and saves it. Completes with the reason when there is no
    // such employee in the loaded list; a failure to save is only written to standard output.
    static QCoro::Task<std::optional<QString>> printSalary(SalarySlip slip);
    // Writes the bytes to a new file in the "pdf" folder of the downloads folder and opens it.
    // Never fails towards the caller: failures go to standard output.
    static QCoro::Task<> save(QByteArray pdf, QString baseName);

    // What the transaction's party owed before it: the party's loaded record without this
    // transaction (a reprint's own transaction is already in it). 0 for a cash customer and a
    // party missing from the loaded clients list.
    static double previousBalance(const Transactions &transaction);
    // Cairo Bold, loaded once from the resources; the default font when it is not bundled.
    static QFont typeface();
    // "<name>_<YYYY-MM-DD>.pdf", the name with path separators and characters file systems refuse
    // replaced by "_" and shortened to fit a file name; from the second file of a day on, the
    // number in brackets before ".pdf".
    static QString payslipFileName(const QString &baseName, const QDate &date, int number = 1);

    // Seams; an empty function restores the platform's own.
    static void setPrinterChooser(PrinterChooser chooser);
    static void setFileOpener(FileOpener opener);
    static void setDownloadsFolderSource(FolderSource source);
};
