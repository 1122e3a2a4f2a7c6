/*
 * Drives PrintService from outside: receipts through a replaceable printer chooser, payslips into
 * a downloads folder, and the balance a client owed before the printed sale. init() puts a
 * temporary folder, a recording file opener and a fixed date in place of the real ones, and
 * cleanup() takes them out again. Clients and employees reach the service through AppGlobals, so a
 * test fills those models before calling it. Results are then read from the saved PDF, the list of
 * opened paths and the captured standard output.
 */
#include "models/app_clock.h"
#include "services/payslip_printing.h"
#include "services/printer/print_service.h"
#include "services/receipt_printing.h"
#include "src/app_globals.h"
#include "tests/printing/pdf_text.h"
#include "tests/printing/print_fixtures.h"
#include "tests/printing/stdout_capture.h"
#include "tests/support/wait_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

// Needed because the clients column below holds this type; the optional tells a missing list from
// an empty one.
Q_DECLARE_METATYPE(std::optional<QList<Client>>)

// The receipt through the printer chooser, the previous balance, and payslips saved and opened.
class TestPrintService : public QObject
{
    Q_OBJECT

    QTemporaryDir _downloads;
    // Paths handed to the file opener, in order; nothing is really opened.
    QStringList _opened;

    // A sale to client 5 paid in cash only, so what stays open is price minus paid: owed(1, 200,
    // 50) leaves 150.
    static Transactions owed(qint64 id, double price, double paid)
    {
        Transactions t = sampleTransaction();
        t.transactionId = id;
        t.transactionClientId = u"5"_s;
        t.transactionPrice = price;
        t.transactionCashAmount = paid;
        t.transactionBankAmount = 0;
        return t;
    }

    // No transactions at all (nullopt) is a separate case from an empty list, and one row below
    // relies on it.
    static Client client(const QString &id, std::optional<QList<Transactions>> transactions)
    {
        Client c;
        c.clientId = id;
        c.clientName = u"سمير"_s;
        c.transactions = std::move(transactions);
        return c;
    }

    // Replaces the whole global model, so clients from an earlier call do not linger.
    static void setClients(std::optional<QList<Client>> clients)
    {
        ClientsModel model;
        model.clients = std::move(clients);
        AppGlobals::clientsModel = model;
    }

    static void setEmployees(QList<Users> employees)
    {
        UsersModel model;
        model.employees = std::move(employees);
        AppGlobals::usersModel = model;
    }

    QString pdfFolder() const { return _downloads.path() + u"/pdf"_s; }
    // Sorted by name, an order the numbering tests depend on. A folder that does not exist gives
    // an empty list.
    QStringList savedFiles() const { return QDir(pdfFolder()).entryList(QDir::Files, QDir::Name); }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so the test fails on the content it
        // expects.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        // When this check fails, Qt Test does not run the test function itself.
        QVERIFY(_downloads.isValid());
        // The temporary folder lasts as long as the test object. Payslips left by an earlier test
        // would change the numbers given to new ones, so the pdf folder is removed before each
        // test.
        QDir(pdfFolder()).removeRecursively();
        _opened.clear();
        AppGlobals::currentVendor = sampleShop();
        AppClock::setNowForTesting(QDateTime(QDate(2025, 3, 15), QTime(11, 0)));
        PrintService::setDownloadsFolderSource([this] { return _downloads.path(); });
        PrintService::setFileOpener([this](const QString &path) { _opened.append(path); });
        setEmployees({sampleEmployee()});
    }
    void cleanup()
    {
        AppGlobals::currentVendor.reset();
        AppGlobals::clientsModel.reset();
        AppGlobals::usersModel.reset();
        AppClock::setNowForTesting(QDateTime());
        PrintService::setDownloadsFolderSource({});
        PrintService::setFileOpener({});
        // Some tests install a chooser that refers to their own local variables, so it must not
        // outlive them.
        PrintService::setPrinterChooser({});
    }

    void previousBalanceFromTheClientsList_data()
    {
        QTest::addColumn<std::optional<QList<Client>>>("clients");
        QTest::addColumn<Transactions>("printed");
        QTest::addColumn<double>("expected");

        // Leaves 60 open. The balance printed as previous must not include this amount.
        const Transactions fresh = owed(900, 100, 40);
        // Client 4 owes 500, so adding up the wrong client, or both, would show at once.
        const QList<Client> owing150 {client(u"4"_s, QList<Transactions> {owed(1, 500, 0)}),
                                      client(u"5"_s, QList<Transactions> {owed(1, 200, 50)})};
        QTest::newRow("new sale to a client owing 150") << std::optional(owing150) << fresh << 150.0;
        // The record now holds the printed sale as well. Counting it would give 150 + 60 = 210, so
        // the sale being printed has to be left out to reach 150. The change affects this copy
        // only; owing150 stays as it was for later rows.
        QList<Client> withReprinted = owing150;
        withReprinted[1].transactions->append(fresh);
        QTest::newRow("reprint already in the record") << std::optional(withReprinted) << fresh << 150.0;
        // Client id "0" marks a cash customer, who has no previous balance whatever the list
        // contains.
        Transactions cash = fresh;
        cash.transactionClientId = u"0"_s;
        QTest::newRow("cash customer") << std::optional(withReprinted) << cash << 0.0;
        Transactions noParty = fresh;
        noParty.transactionClientId.reset();
        QTest::newRow("no client id") << std::optional(withReprinted) << noParty << 0.0;
        Transactions stranger = fresh;
        stranger.transactionClientId = u"77"_s;
        QTest::newRow("client not in the list") << std::optional(owing150) << stranger << 0.0;
        QTest::newRow("no clients list") << std::optional<QList<Client>>() << fresh << 0.0;
        QTest::newRow("record without transactions")
            << std::optional(QList<Client> {client(u"5"_s, std::nullopt)}) << fresh << 0.0;
        // Returns are not owed: they leave the balance as it is.
        QList<Client> withReturn = owing150;
        Transactions returned = owed(2, 30, 30);
        returned.transactionType = u"sale_return"_s;
        withReturn[1].transactions->append(returned);
        QTest::newRow("returns do not count") << std::optional(withReturn) << fresh << 150.0;
    }
    void previousBalanceFromTheClientsList()
    {
        QFETCH(std::optional<QList<Client>>, clients);
        QFETCH(Transactions, printed);
        QFETCH(double, expected);
        // For the row without a list the global stays as cleanup() left it, reset.
        if (clients)
            setClients(*clients);
        QCOMPARE(PrintService::previousBalance(printed), expected);
    }

    // The chooser proposes A4, as a dialog may; the receipt still prints on 80 mm.
    void receiptThroughChooser()
    {
        setClients(QList<Client> {client(u"5"_s, QList<Transactions> {owed(1, 200, 50)})});
        const QString output = _downloads.path() + u"/printed.pdf"_s;
        QStringList jobs;
        // The chooser receives the job's name and a callback that does the printing. Calling it
        // prints on the given printer; returning without calling it amounts to a cancelled dialog.
        PrintService::setPrinterChooser([&](const QString &job, std::function<void(QPrinter &)> print) {
            jobs.append(job);
            QPrinter printer(QPrinter::HighResolution);
            // Printing into a PDF file lets the test read the page back.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(output);
            printer.setPageSize(QPageSize(QPageSize::A4));
            // Called before the chooser returns, because the printer is a local variable and ends
            // with it.
            print(printer);
        });

        QElapsedTimer timer;
        timer.start();
        QString out;
        {
            StdoutCapture capture;
            waitTask(PrintService::printTransaction(owed(900, 100, 40)));
            out = capture.text();
        }
        // The call has to last at least a second, even though this chooser answers at once.
        QVERIFY(timer.elapsed() >= 1000);
        QCOMPARE(out, u"No thermal printer, using PDF print dialog...\n"_s);
        QCOMPARE(jobs, QStringList {u"Document"_s});

        const QByteArray printed = readFile(output);
        const PdfText::Info page = PdfText::info(printed);
        QCOMPARE(page.pages, 1);
        // 80 mm are 226.8 points, 227 as a whole number.
        QCOMPARE(page.size.width(), 227.0);
        const QStringList lines = PdfText::lines(printed);
        QVERIFY(PdfText::contains(lines, u"رقم المعاملة: 900"_s));
        // The earlier sale leaves 200 - 50 = 150 and this one 100 - 40 = 60, which makes 210 for
        // the current balance.
        QVERIFY(PdfText::lineWith(lines, u"الرصيد السابق:"_s)->contains(u"150.00"_s));
        QVERIFY(PdfText::lineWith(lines, u"المتبقي:"_s)->contains(u"60.00"_s));
        QVERIFY(PdfText::lineWith(lines, u"الرصيد الحالي:"_s)->contains(u"210.00"_s));
    }

    void cancelledDialogPrintsNothing()
    {
        int asked = 0;
        // Drops the callback, as a cancelled dialog would. The task still has to finish, and the
        // question is asked once only.
        PrintService::setPrinterChooser([&](const QString &, std::function<void(QPrinter &)>) { ++asked; });
        waitTask(PrintService::printTransaction(sampleTransaction()));
        QCOMPARE(asked, 1);
    }

    // The payment's own amounts; the base salary from the loaded employees list.
    void payslipSavedAndOpened()
    {
        // The request carries a deduction of 50, no allowance and a bonus of 100. The base of 900
        // comes from the employee's own record, so the net pay is 900 + 100 - 50 = 950. An empty
        // result means success.
        QCOMPARE(waitTask(PrintService::printSalary({u"7"_s, 50, 0, 100})), std::nullopt);
        // The name is a fixed word, the employee's name and the date of the fixed clock.
        const QString name = u"مرتب أحمد علي_2025-03-15.pdf"_s;
        QCOMPARE(savedFiles(), QStringList {name});
        QCOMPARE(_opened, QStringList {pdfFolder() + u'/' + name});

        const QByteArray saved = readFile(_opened.first());
        QCOMPARE(qRound(PdfText::info(saved).size.height()), 842);
        const QStringList lines = PdfText::lines(saved);
        QVERIFY(PdfText::lineWith(lines, u"الراتب الأساسي"_s)->contains(u"900.00"_s));
        QVERIFY(PdfText::lineWith(lines, u"المكافآت"_s)->contains(u"100.00"_s));
        QVERIFY(PdfText::lineWith(lines, u"الخصومات"_s)->contains(u"50.00"_s));
        QVERIFY(PdfText::lineWith(lines, u"البدلات"_s)->contains(u"0.00"_s));
        QVERIFY(PdfText::lineWith(lines, u"صافي الراتب:"_s)->contains(u"950.00"_s));
    }

    void secondPayslipOfTheDayIsNumbered()
    {
        for (int i = 0; i < 3; ++i)
            QCOMPARE(waitTask(PrintService::printSalary({u"7"_s, 0, 0, 0})), std::nullopt);
        // The first file carries no number and the second starts at (2). The plain name sorts last
        // because a blank comes before a full stop.
        QCOMPARE(savedFiles(),
                 (QStringList {u"مرتب أحمد علي_2025-03-15 (2).pdf"_s, u"مرتب أحمد علي_2025-03-15 (3).pdf"_s,
                               u"مرتب أحمد علي_2025-03-15.pdf"_s}));
        QCOMPARE(_opened.size(), 3);
        // The file just written is the one opened, not the day's first.
        QCOMPARE(QFileInfo(_opened.last()).fileName(), u"مرتب أحمد علي_2025-03-15 (3).pdf"_s);
    }

    void payslipFileNameNumberedAndSafe_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");

        // Number 1 adds nothing to the name; from the next row on, the number stands in brackets
        // before the extension.
        QTest::newRow("plain") << u"مرتب سارة"_s << 1 << u"مرتب سارة_2025-03-15.pdf"_s;
        QTest::newRow("numbered") << u"مرتب سارة"_s << 12 << u"مرتب سارة_2025-03-15 (12).pdf"_s;
        // Both kinds of slash become underscores while the dots stay. Without separators the dots
        // cannot lead out of the folder.
        QTest::newRow("path separators")
            << u"مرتب ../../etc/x\\y"_s << 1 << u"مرتب .._.._etc_x_y_2025-03-15.pdf"_s;
        // Seven characters that Windows does not allow in file names, each replaced by one
        // underscore.
        QTest::newRow("forbidden characters")
            << u"مرتب a<b>c:d\"e|f?g*h"_s << 1 << u"مرتب a_b_c_d_e_f_g_h_2025-03-15.pdf"_s;
        QTest::newRow("control characters") << u"مرتب a\nb\tc"_s << 1 << u"مرتب a_b_c_2025-03-15.pdf"_s;
    }
    void payslipFileNameNumberedAndSafe()
    {
        QFETCH(QString, base);
        QFETCH(int, number);
        QFETCH(QString, expected);
        // The date is an argument here, so the result does not depend on the clock.
        QCOMPARE(PrintService::payslipFileName(base, QDate(2025, 3, 15), number), expected);
    }

    // Cut between whole characters so the name fits 255 bytes, the number included.
    void longNameShortened()
    {
        Users employee = sampleEmployee();
        // The Arabic letter takes two bytes in UTF-8, so the first 200 characters alone need 400.
        // The fixed word and its blank take 9 bytes and the ending with (2) takes 19, which leaves
        // room for at most 113 letters in the numbered name.
        employee.userName = QString(200, QChar(0x0634)) + u"👩‍💼"_s + QString(100, u'x');
        setEmployees({employee});
        QCOMPARE(waitTask(PrintService::printSalary({u"7"_s, 0, 0, 0})), std::nullopt);
        // The same payslip again, so that a shortened name also has to make room for its number.
        QCOMPARE(waitTask(PrintService::printSalary({u"7"_s, 0, 0, 0})), std::nullopt);

        const QStringList files = savedFiles();
        QCOMPARE(files.size(), 2);
        for (const QString &file : files) {
            QVERIFY2(file.toUtf8().size() <= 255, qPrintable(QString::number(file.toUtf8().size())));
            // The beginning survives, so the shortening takes away the end of the employee's name.
            QVERIFY(file.startsWith(u"مرتب شش"_s));
            // U+FFFD is what decoding leaves behind when a character has been cut in the middle of
            // its bytes.
            QVERIFY(!file.contains(QChar(0xFFFD)));
        }
        // Shows that saving uses the same naming function, shortening included, with the fixed
        // word in front and 2 for the second file.
        QVERIFY(files.contains(
            PrintService::payslipFileName(u"مرتب "_s + *employee.userName, QDate(2025, 3, 15), 2)));
        // The numbered name needs four more bytes for its ending and so sorts first, leaving the
        // plain one at index 1.
        QVERIFY(files.at(1).endsWith(u"_2025-03-15.pdf"_s));
    }

    void employeeWithoutName()
    {
        Users employee = sampleEmployee();
        employee.userName.reset();
        setEmployees({employee});
        QCOMPARE(waitTask(PrintService::printSalary({u"7"_s, 0, 0, 0})), std::nullopt);
        // The employee's id takes the place of the missing name.
        QCOMPARE(savedFiles(), QStringList {u"مرتب 7_2025-03-15.pdf"_s});
    }

    void payslipFailsWithoutItsEmployee_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("employeeId");
        QTest::newRow("no employees list") << false << u"7"_s;
        QTest::newRow("no such employee") << true << u"8"_s;
        // The number 7 is written as "7", so "07" finds nobody although both have the same value.
        QTest::newRow("id compared as decimal text") << true << u"07"_s;
    }
    void payslipFailsWithoutItsEmployee()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, employeeId);
        if (!loaded)
            AppGlobals::usersModel.reset();
        const std::optional<QString> failure = waitTask(PrintService::printSalary({employeeId, 0, 0, 0}));
        // Here the caller does get a reason, unlike the failures to save tested further down.
        QVERIFY(failure && !failure->isEmpty());
        // init() removed this folder, so its absence shows that the service gave up before
        // preparing to save anything.
        QVERIFY(!QFileInfo::exists(pdfFolder()));
        QVERIFY(_opened.isEmpty());
    }

    // The payment stands: the caller sees no failure, standard output has the reason.
    void saveFailureLeavesThePaymentStanding_data()
    {
        QTest::addColumn<QString>("downloads"); // "FILE": a file where the folder should be
        QTest::addColumn<QString>("reason");
        QTest::newRow("no downloads folder") << QString() << u"Unable to access downloads directory."_s;
        // The row names no reason of its own, so only the common prefix and the single line are
        // checked.
        QTest::newRow("folder cannot be made") << u"FILE"_s << QString();
    }
    void saveFailureLeavesThePaymentStanding()
    {
        QFETCH(QString, downloads);
        QFETCH(QString, reason);
        // The temporary path is known only at run time, so the row holds a marker. Opening the
        // file for writing creates it, and a folder cannot then be made beneath it.
        if (downloads == u"FILE"_s) {
            downloads = _downloads.path() + u"/not-a-folder"_s;
            QFile blocker(downloads);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // Replaces the folder set by init(). The path is captured by value, so the function stays
        // valid until cleanup() removes it.
        PrintService::setDownloadsFolderSource([downloads] { return downloads; });

        QString out;
        std::optional<QString> failure;
        {
            StdoutCapture capture;
            failure = waitTask(PrintService::printSalary({u"7"_s, 0, 0, 0}));
            out = capture.text();
        }
        // No failure is returned even though no file was saved.
        QCOMPARE(failure, std::nullopt);
        QVERIFY2(out.startsWith(u"Error saving file: "_s) && out.endsWith(u'\n') && out.count(u'\n') == 1,
                 qPrintable(out));
        QVERIFY(out.contains(reason));
        QVERIFY(_opened.isEmpty());
    }

    // The holders' requests reach the service once its hooks are installed.
    void requestsFromHolders()
    {
        // Both holders are emptied first, so finding them filled afterwards proves that
        // installHooks() did it.
        PayslipPrinting::printer() = {};
        ReceiptPrinting::printer() = {};
        PrintService::installHooks();
        QVERIFY(PayslipPrinting::printer());
        QVERIFY(ReceiptPrinting::printer());

        int asked = 0;
        PrintService::setPrinterChooser([&](const QString &, std::function<void(QPrinter &)>) { ++asked; });
        QCOMPARE(waitTask(PayslipPrinting::printer()({u"7"_s, 10, 0, 5})), std::nullopt);
        QCOMPARE(savedFiles().size(), 1);
        // A failure passes through the holder to its caller unchanged in kind: an unknown employee
        // still gives a reason.
        QVERIFY(waitTask(PayslipPrinting::printer()({u"8"_s, 0, 0, 0})).has_value());
        waitTask(ReceiptPrinting::printer()(sampleTransaction()));
        // The payslips go to a file without asking for a printer, so the one question comes from
        // the receipt.
        QCOMPARE(asked, 1);
    }
};

QTEST_MAIN(TestPrintService)
#include "print_service_test.moc"
