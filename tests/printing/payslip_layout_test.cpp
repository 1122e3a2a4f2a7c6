/*
 * Renders the A4 payslip to PDF and reads it back through poppler's tools to check figures,
 * labels, optional lines and positions. Tests call render(), split the result into skeleton lines
 * and look each label up with checkLine(), so spacing and bidi marks do not matter. The shop and
 * the clock are global state: init() sets both before each test row, and cleanup() clears the shop
 * again. The logo is passed in as an image, so nothing is downloaded here.
 */
#include "components/pdf_layout/pdf_document.h"
#include "components/pdf_layout/salary_layout.h"
#include "models/app_clock.h"
#include "services/printer/print_service.h"
#include "src/app_globals.h"
#include "tests/printing/pdf_text.h"
#include "tests/printing/print_fixtures.h"

#include <QTest>

// The A4 payslip as PDF: its figures, the employee box, the page.
class TestPayslipLayout : public QObject
{
    Q_OBJECT

    static QByteArray render(const Users &employee, double deduction = 15, double allowance = 0,
                             double bonus = 20, double base = 900, const QImage &logo = QImage())
    {
        // With the defaults the gross pay is 900 + 0 + 20 = 920 and the net pay 920 - 15 = 905.
        // The four amounts are neighbouring doubles, so a swapped pair would compile without
        // complaint.
        pdf::Document document;
        addSalaryPage(document, PrintService::typeface(), employee, deduction, allowance, bonus, base, logo);
        return document.toPdf();
    }

    // Label and parts are both reduced to skeletons before comparing. An empty parts list asks
    // only that the line exists. A failed check returns from this helper, not from the calling
    // test, which goes on to its next line.
    static void checkLine(const QStringList &lines, const QString &label, const QStringList &parts)
    {
        const auto line = PdfText::lineWith(lines, label);
        QVERIFY2(line, qPrintable(u"no line with "_s + label));
        for (const QString &part : parts)
            QVERIFY2(line->contains(PdfText::skeleton(part)), qPrintable(*line + u" lacks "_s + part));
    }

    static Transactions datedOn(const std::optional<QString> &date)
    {
        Transactions t = sampleTransaction();
        t.transactionDateCreated = date;
        return t;
    }

private slots:
    void init()
    {
        AppGlobals::currentVendor = sampleShop();
        // The payment date and the count of this month's transactions depend on the current day,
        // so the clock is held at 15 March 2025.
        AppClock::setNowForTesting(QDateTime(QDate(2025, 3, 15), QTime(11, 0)));
    }
    void cleanup()
    {
        AppGlobals::currentVendor.reset();
        AppClock::setNowForTesting(QDateTime());
    }

    void amountsAndNetPayShown_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("bonus");
        QTest::addColumn<double>("allowance");
        QTest::addColumn<double>("deduction");
        QTest::addColumn<QStringList>("shown"); // base, allowance, bonus, gross, deduction, net

        // The input columns run base, bonus, allowance, deduction, while the expected texts put
        // the allowance before the bonus.
        QTest::newRow("900 + 20 - 15")
            << 900.0 << 20.0 << 0.0 << 15.0
            << QStringList {u"900.00"_s, u"0.00"_s, u"20.00"_s, u"920.00"_s, u"15.00"_s, u"905.00"_s};
        // The net pay is not cut off at zero: 100 - 150 prints as -50.00.
        QTest::newRow("deduction beyond the gross pay")
            << 100.0 << 0.0 << 0.0 << 150.0
            << QStringList {u"100.00"_s, u"0.00"_s, u"0.00"_s, u"100.00"_s, u"150.00"_s, u"-50.00"_s};
        // 1000.5 + 30 + 0.25 = 1030.75. These fractions are exact in binary, so rounding cannot
        // blur the expected text.
        QTest::newRow("allowance counts in the gross pay")
            << 1000.5 << 0.25 << 30.0 << 0.0
            << QStringList {u"1000.50"_s, u"30.00"_s, u"0.25"_s, u"1030.75"_s, u"0.00"_s, u"1030.75"_s};
    }
    void amountsAndNetPayShown()
    {
        QFETCH(double, base);
        QFETCH(double, bonus);
        QFETCH(double, allowance);
        QFETCH(double, deduction);
        QFETCH(QStringList, shown);
        // render() takes the amounts in another order than the columns above: deduction,
        // allowance, bonus, base.
        const QStringList lines = PdfText::lines(render(sampleEmployee(), deduction, allowance, bonus, base));

        checkLine(lines, u"إيصال صرف راتب"_s, {});
        checkLine(lines, u"تفاصيل الراتب:"_s, {});
        checkLine(lines, u"الراتب الأساسي"_s, {shown[0], u"ج.م"_s});
        checkLine(lines, u"البدلات"_s, {shown[1], u"ج.م"_s});
        checkLine(lines, u"المكافآت"_s, {shown[2], u"ج.م"_s});
        checkLine(lines, u"الراتب الإجمالي:"_s, {shown[3], u"ج.م"_s});
        checkLine(lines, u"الخصومات"_s, {shown[4], u"ج.م"_s});
        checkLine(lines, u"صافي الراتب:"_s, {shown[5], u"ج.م"_s});
    }

    void employeeLinesWithRoleAndPhone_data()
    {
        QTest::addColumn<Users>("employee");
        QTest::addColumn<QString>("role"); // empty: no role shown
        QTest::addColumn<bool>("phone");

        // One employee is altered from row to row, and each row stores a copy of its state at that
        // point. The order matters: the phone is cleared only for the last row.
        Users employee = sampleEmployee();
        QTest::newRow("employee") << employee << u"موظف"_s << true;
        employee.userType = u"admin"_s;
        QTest::newRow("admin") << employee << u"أدمن"_s << true;
        employee.userType = u"owner"_s;
        QTest::newRow("owner") << employee << u"مالك"_s << true;
        employee.userType.reset();
        employee.userPhone.reset();
        QTest::newRow("no type, no phone") << employee << QString() << false;
    }
    void employeeLinesWithRoleAndPhone()
    {
        QFETCH(Users, employee);
        QFETCH(QString, role);
        QFETCH(bool, phone);
        const QStringList lines = PdfText::lines(render(employee));

        // Phone and payment date share one visual line, so the date's label is looked for as a
        // part of the phone's line.
        checkLine(lines, u"هاتف الموظف:"_s,
                  {phone ? u"01198765432"_s : u"غير محدد"_s, u"تاريخ الدفع:"_s, u"2025-03-15"_s});
        checkLine(lines, u"اسم الموظف:"_s, {u"أحمد علي"_s});
        // Without a user type the whole label has to disappear, not just its value.
        if (role.isEmpty())
            QVERIFY(!PdfText::contains(lines, u"المنصب:"_s));
        else
            checkLine(lines, u"المنصب:"_s, {role});
        // A missing phone is left out of this line altogether, unlike the employee's phone line,
        // which shows a placeholder. The check on the optional comes first because the following
        // lines dereference it.
        const auto third = PdfText::lineWith(lines, u"معاملات هذا الشهر:"_s);
        QVERIFY(third);
        QCOMPARE(third->contains(PdfText::skeleton(u"الهاتف: 01198765432"_s)), phone);
        if (!phone)
            QVERIFY(!third->contains(PdfText::skeleton(u"الهاتف:"_s)));
    }

    // Dated in March 2025 (today's month) only; the date is the text before the first blank.
    void transactionsThisMonth()
    {
        Users employee = sampleEmployee();
        // The first and last day of March count. The others fail on the year, the month, a missing
        // date, another date format and a day 40 that does not exist, which leaves 2.
        employee.transactions = {datedOn(u"2025-03-01 08:00:00"_s),
                                 datedOn(u"2025-03-31 23:59:00"_s),
                                 datedOn(u"2024-03-10 10:00:00"_s),
                                 datedOn(u"2025-02-28 10:00:00"_s),
                                 datedOn(std::nullopt),
                                 datedOn(u"03/10/2025"_s),
                                 datedOn(u"2025-03-40 10:00"_s)};
        const QStringList lines = PdfText::lines(render(employee));
        checkLine(lines, u"معاملات هذا الشهر: 2"_s, {});
    }

    void headerWithOrWithoutShopDetails_data()
    {
        QTest::addColumn<bool>("fullShop");
        QTest::addColumn<bool>("withLogo");
        QTest::newRow("full shop, logo") << true << true;
        QTest::newRow("bare shop, no logo") << false << false;
    }
    void headerWithOrWithoutShopDetails()
    {
        QFETCH(bool, fullShop);
        QFETCH(bool, withLogo);
        // Only the contact details go; name and currency stay. init() sets a new shop before each
        // row, so the resets do not carry over.
        if (!fullShop) {
            AppGlobals::currentVendor->gymPhone.reset();
            AppGlobals::currentVendor->gymAddress.reset();
            AppGlobals::currentVendor->gymEmail.reset();
        }
        // A null image stands for no logo and should bring up the "LOGO" box.
        QImage logo;
        if (withLogo) {
            logo = QImage(64, 32, QImage::Format_RGB32);
            logo.fill(Qt::darkBlue);
        }
        const QStringList lines = PdfText::lines(render(sampleEmployee(), 15, 0, 20, 900, logo));

        QCOMPARE(PdfText::contains(lines, u"LOGO"_s), !withLogo);
        checkLine(lines, u"متجر النور"_s, {});
        checkLine(lines, u"الهاتف:"_s, {fullShop ? u"01012345678"_s : u"غير محدد"_s});
        checkLine(lines, u"العنوان:"_s, {fullShop ? u"شارع التحرير، القاهرة"_s : u"غير محدد"_s});
        checkLine(lines, u"البريد الإلكتروني:"_s, {fullShop ? u"shop@example.com"_s : u"غير محدد"_s});
    }

    // One A4 page; the summary and the footer stand at its bottom, the free space above them.
    void pageAndBottomSections()
    {
        const QByteArray bytes = render(sampleEmployee());
        const PdfText::Info page = PdfText::info(bytes);
        QCOMPARE(page.pages, 1);
        // A4 is 595.28 by 841.89 points, hence the rounding.
        QCOMPARE(qRound(page.size.width()), 595);
        QCOMPARE(qRound(page.size.height()), 842);

        // Bonus 20.00 ends the breakdown, gross pay 920.00 opens the summary, the footer's date
        // is the last "2025-03-15".
        const QList<double> bonus = PdfText::wordTops(bytes, u"20.00"_s);
        // wordTops() compares whole words, so looking for 20.00 does not also find 920.00.
        const QList<double> gross = PdfText::wordTops(bytes, u"920.00"_s);
        const QList<double> dates = PdfText::wordTops(bytes, u"2025-03-15"_s);
        // The positions below are meaningful only if each amount occurs once. The date occurs
        // twice: as the payment date and in the footer.
        QCOMPARE(bonus.size(), 1);
        QCOMPARE(gross.size(), 1);
        QCOMPARE(dates.size(), 2);
        // The footer's date has to start between 782 and 822 points from the top of the page.
        QVERIFY2(dates.last() > 842 - 20 - 40 && dates.last() < 842 - 20,
                 qPrintable(QString::number(dates.last())));
        // A gap of more than 60 points shows that the free space lies between breakdown and
        // summary, not below the footer.
        QVERIFY2(gross.first() - bonus.first() > 60,
                 qPrintable(u"%1 %2"_s.arg(bonus.first()).arg(gross.first())));

        const QStringList lines = PdfText::lines(bytes);
        // value() gives an empty string for an index out of range, so a page with too few lines
        // fails the comparison instead of crashing.
        QCOMPARE(lines.value(lines.size() - 3), PdfText::skeleton(u"شكراً لعملكم الجاد والمتميز"_s));
        QCOMPARE(lines.value(lines.size() - 2),
                 PdfText::skeleton(u"في حالة وجود أي استفسار، يرجى التواصل مع إدارة الموارد البشرية"_s));
        checkLine(lines, u"تم إنشاء هذا الإيصال بتاريخ:"_s, {u"2025-03-15"_s});
    }
};

QTEST_MAIN(TestPayslipLayout)
#include "payslip_layout_test.moc"
