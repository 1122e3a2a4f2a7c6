/*
 * Sends laid-out receipts to a chosen printer and writes payslips to PDF files. Once installHooks
 * has run, calls made through ReceiptPrinting and PayslipPrinting arrive at printTransaction and
 * printSalary. The receipt path works out the earlier balance, lays out the document and leaves it
 * to a callback that draws when a printer is picked. The payslip path finds the employee, renders
 * to bytes and passes them to save. Three process-wide slots can replace the dialog, the file
 * opener and the downloads folder.
 */
#include "services/printer/print_service.h"

#include "components/pdf_layout/pdf_document.h"
#include "components/pdf_layout/salary_layout.h"
#include "components/pdf_layout/standard_output.h"
#include "components/pdf_layout/transaction_small_layout.h"
#include "models/app_clock.h"
#include "models/json_rules.h"
#include "services/receipt_printing.h"
#include "src/app_globals.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <chrono>
#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

PrintService::PrinterChooser &chooserOverride()
{
    static PrintService::PrinterChooser chooser;
    return chooser;
}

PrintService::FileOpener &openerOverride()
{
    static PrintService::FileOpener opener;
    return opener;
}

PrintService::FolderSource &folderOverride()
{
    static PrintService::FolderSource source;
    return source;
}

void choosePrinterWithDialog(const QString &jobName, std::function<void(QPrinter &)> print)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    auto *dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
    dialog->setWindowTitle(jobName);
    // The dialog's connections own the printer, so it lives until the dialog is gone.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, printer, print = std::move(print)](int result) {
                         if (result == QDialog::Accepted)
                             print(*printer);
                         dialog->deleteLater();
                     });
    dialog->open();
}

std::optional<Client> partyOf(const Transactions &transaction)
{
    if (!transaction.transactionClientId || *transaction.transactionClientId == u"0"_s)
        return std::nullopt;
    if (!AppGlobals::clientsModel || !AppGlobals::clientsModel->clients)
        return std::nullopt;
    for (const Client &client : std::as_const(*AppGlobals::clientsModel->clients)) {
        if (client.clientId == transaction.transactionClientId)
            return client;
    }
    return std::nullopt;
}

// Characters no file name may hold on the platforms the application runs on.
bool forbiddenInFileName(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"<>:\"/\\|?*").contains(c);
}

// The longest start of the text, cut between characters as the reader sees them, whose UTF-8 form
// fits the budget.
QString fitBytes(const QString &text, qsizetype budget)
{
    if (text.toUtf8().size() <= budget)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    qsizetype bytes = 0;
    qsizetype start = 0;
    // toNextBoundary gives -1 past the end, which ends the loop. With a budget of 5 and three
    // letters of 2 bytes each, the total goes 2, 4, 6, and the third letter breaks out with fits
    // at 2. A first character larger than the budget leaves the result empty.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        bytes += QStringView(text).mid(start, end - start).toUtf8().size();
        if (bytes > budget)
            break;
        fits = end;
        start = end;
    }
    return text.left(fits);
}

void saveFailed(const QString &description)
{
    writeStandardOutput(u"Error saving file: "_s + description);
}

} // namespace

void PrintService::installHooks()
{
    // The coroutine takes its transaction by value, so the referenced one need not outlive this
    // call.
    ReceiptPrinting::printer() = [](const Transactions &transaction) {
        return PrintService::printTransaction(transaction);
    };
    PayslipPrinting::printer() = [](const SalarySlip &slip) {
        return PrintService::printSalary(slip);
    };
}

double PrintService::previousBalance(const Transactions &transaction)
{
    std::optional<Client> party = partyOf(transaction);
    if (!party)
        return 0;
    if (party->transactions && transaction.transactionId) {
        party->transactions->removeIf(
            [&](const Transactions &t) { return t.transactionId == transaction.transactionId; });
    }
    return party->totalLeft();
}

QFont PrintService::typeface()
{
    // The initialiser runs once, so a failed load is remembered too and the warning appears a
    // single time. Fonts need the application object, so the first call must come after it exists.
    static const QFont font = [] {
        const int id = QFontDatabase::addApplicationFont(u":/fonts/Cairo_700Bold.ttf"_s);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (families.isEmpty()) {
            qWarning() << "Cairo Bold is not bundled; documents use the default font";
            return QFont();
        }
        QFont cairo(families.first());
        cairo.setWeight(QFont::Bold);
        // Hinting bends glyphs to one device's pixel grid; without it the widths measured in
        // layout hold at a printer's resolution.
        cairo.setHintingPreference(QFont::PreferNoHinting);
        return cairo;
    }();
    return font;
}

QCoro::Task<> PrintService::printTransaction(Transactions transaction)
{
    writeStandardOutput(u"No thermal printer, using PDF print dialog..."_s);
    // Shared, because the print callback may run long after this coroutine has finished, and its
    // capture then keeps the document alive.
    auto document = std::make_shared<pdf::Document>();
    // Taken before the transaction is moved into the layout call below.
    const double balance = previousBalance(transaction);
    const QFont font = typeface();
    co_await showTransactionLayoutThermal(*document, font, std::move(transaction), balance);

    co_await QCoro::sleepFor(1s);

    const QString jobName = u"Document"_s;
    // The same layout is drawn on whatever printer is chosen, at its own 80 mm page size.
    auto print = [document, jobName](QPrinter &printer) {
        printer.setDocName(jobName);
        printer.setFullPage(true);
        if (!document->render(printer))
            qWarning() << "The receipt could not be drawn on the chosen printer";
    };
    const PrinterChooser chooser = chooserOverride();
    if (chooser)
        chooser(jobName, std::move(print));
    else
        choosePrinterWithDialog(jobName, std::move(print));
}

QCoro::Task<std::optional<QString>> PrintService::printSalary(SalarySlip slip)
{
    if (!AppGlobals::usersModel || !AppGlobals::usersModel->employees)
        co_return u"no employees list is loaded"_s;
    std::optional<Users> employee;
    // Ids are compared as decimal text, so 7 matches "7" but not "07". Users without an id are
    // passed over and the first match wins.
    for (const Users &user : std::as_const(*AppGlobals::usersModel->employees)) {
        if (user.userId && QString::number(*user.userId) == slip.employeeId) {
            employee = user;
            break;
        }
    }
    if (!employee)
        co_return u"no employee has the id %1"_s.arg(slip.employeeId);

    const double baseSalary
        = employee->userSalary ? JsonRules::parseReal(*employee->userSalary).value_or(0) : 0;
    const QString name = u"مرتب "_s + employee->userName.value_or(slip.employeeId);

    pdf::Document document;
    const QFont font = typeface();
    co_await showSalaryLayout(document, font, *employee, slip.deduction, slip.allowance, slip.bonus,
                              baseSalary);
    QByteArray bytes = document.toPdf();
    co_await save(std::move(bytes), name);
    co_return std::nullopt;
}

QString PrintService::payslipFileName(const QString &baseName, const QDate &date, int number)
{
    QString safe = baseName;
    for (QChar &c : safe) {
        if (forbiddenInFileName(c))
            c = u'_';
    }
    // Built and measured first, so that shortening falls on the name and leaves the date, number
    // and extension whole. The form _YYYY-MM-DD.pdf takes 15 bytes and leaves 240 for the name;
    // number 2 adds " (2)", 4 more, and leaves 236.
    const QString suffix = u"_"_s + date.toString(u"yyyy-MM-dd"_s)
        + (number > 1 ? u" (%1)"_s.arg(number) : QString()) + u".pdf"_s;
    // 255 bytes of UTF-8 is the tightest common limit; it also keeps within 255 UTF-16 units.
    constexpr qsizetype limit = 255;
    return fitBytes(safe, limit - suffix.toUtf8().size()) + suffix;
}

QCoro::Task<> PrintService::save(QByteArray pdf, QString baseName)
{
    // Read once, so the tries below keep one date even across midnight.
    const QDate today = AppClock::now().date();
    const FolderSource source = folderOverride();
    const QString downloads
        = source ? source() : QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty()) {
        saveFailed(u"Unable to access downloads directory."_s);
        co_return;
    }
    const QString folder = downloads + u"/pdf"_s;
    if (!QDir().mkpath(folder)) {
        saveFailed(u"Unable to create the folder %1"_s.arg(folder));
        co_return;
    }

    // A second payslip of the same day gets the next number instead of replacing the first.
    constexpr int mostPerDay = 9999;
    QFile file;
    for (int number = 1;; ++number) {
        if (number > mostPerDay) {
            saveFailed(u"Too many payslips named %1 today"_s.arg(baseName));
            co_return;
        }
        file.setFileName(folder + u'/' + payslipFileName(baseName, today, number));
        // NewOnly makes creation fail when the name is taken, so the test and the claim are one
        // step and an existing file is never overwritten.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // A failed open with the file present means the name is taken, and the loop tries the next
        // number. With no file there the cause is something else, so it stops.
        if (!file.exists()) {
            saveFailed(file.errorString());
            co_return;
        }
    }
    // QFile buffers writes, so a full disk may show up only at flush.
    if (file.write(pdf) != pdf.size() || !file.flush()) {
        // Reported before close and remove, which can change the error text. The partial file is
        // then deleted, which also frees its number.
        saveFailed(file.errorString());
        file.close();
        file.remove();
        co_return;
    }
    // Closed before the path is handed on, so the opener finds the file complete and no longer
    // held open here.
    file.close();

    const QString path = file.fileName();
    const FileOpener opener = openerOverride();
    if (opener)
        opener(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void PrintService::setPrinterChooser(PrinterChooser chooser)
{
    chooserOverride() = std::move(chooser);
}

void PrintService::setFileOpener(FileOpener opener)
{
    openerOverride() = std::move(opener);
}

// The source gives the parent folder; save adds /pdf to it and treats an empty answer as a
// failure.
void PrintService::setDownloadsFolderSource(FolderSource source)
{
    folderOverride() = std::move(source);
}
