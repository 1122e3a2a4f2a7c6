/*
 * Renders transactions to PDF bytes in memory, reads the text lines and page data back through
 * PdfText, and compares them with what a printed roll should carry. The page tests change a copy
 * of the sample transaction, or the current shop, and pass it through render(); checkLine() then
 * looks up a printed label and the values beside it. The shop and the clock are global state, so
 * init() sets both before a test and cleanup() clears them after it.
 */
#include "components/pdf_layout/pdf_document.h"
#include "components/pdf_layout/transaction_small_layout.h"
#include "models/app_clock.h"
#include "services/printer/print_service.h"
#include "src/app_globals.h"
#include "tests/printing/pdf_text.h"
#include "tests/printing/print_fixtures.h"

#include <QTest>

// The 80 mm receipt as PDF: its texts, figures and page.
class TestReceiptLayout : public QObject
{
    Q_OBJECT

    static QByteArray render(const Transactions &t, double previousBalance = 0)
    {
        pdf::Document document;
        addThermalReceiptPage(document, PrintService::typeface(), t, previousBalance, applicationLogo());
        return document.toPdf();
    }

    // Replaces the three amounts and leaves the sample's items alone. Those add up to 17.50, so a
    // row expecting a subtotal of 100.00 also proves that the summary prints transactionPrice and
    // not a sum over the lines.
    static Transactions priced(double price, double cash, double bank)
    {
        Transactions t = sampleTransaction();
        t.transactionPrice = price;
        t.transactionCashAmount = cash;
        t.transactionBankAmount = bank;
        return t;
    }

    // The line holding the label also holds each of the parts.
    static void checkLine(const QStringList &lines, const QString &label, const QStringList &parts)
    {
        // QVERIFY2 returns from this helper alone: after a failure the calling test is marked
        // failed but still runs its next checks. The return here also keeps the loop below from
        // dereferencing a line that was not found.
        const auto line = PdfText::lineWith(lines, label);
        QVERIFY2(line, qPrintable(u"no line with "_s + label));
        // Parts are looked for anywhere in the line, in no particular order. An empty list
        // therefore checks just that the label is printed.
        for (const QString &part : parts)
            QVERIFY2(line->contains(PdfText::skeleton(part)), qPrintable(*line + u" lacks "_s + part));
    }

private slots:
    // Runs before each data row too, so a row may alter the shop without affecting the next one.
    void init()
    {
        AppGlobals::currentVendor = sampleShop();
        // A fixed day makes the footer's date predictable: it must read 2025-03-08 whenever the
        // test runs.
        AppClock::setNowForTesting(QDateTime(QDate(2025, 3, 8), QTime(9, 30)));
    }
    void cleanup()
    {
        AppGlobals::currentVendor.reset();
        AppClock::setNowForTesting(QDateTime());
    }

    void summaryFiguresOfThePayment_data()
    {
        QTest::addColumn<Transactions>("transaction");
        QTest::addColumn<double>("previous");
        // Paid is cash plus bank, remaining is price minus paid, and current is previous plus
        // remaining.
        QTest::addColumn<QStringList>("figures"); // subtotal, paid, remaining, previous, current

        QTest::newRow("cash sale, part paid")
            << priced(100, 40, 0) << 0.0
            << QStringList {u"100.00"_s, u"40.00"_s, u"60.00"_s, u"0.00"_s, u"60.00"_s};
        // Paid 30 + 10 = 40, remaining 100 - 40 = 60, current 150 + 60 = 210.
        QTest::newRow("client owing 150")
            << priced(100, 30, 10) << 150.0
            << QStringList {u"100.00"_s, u"40.00"_s, u"60.00"_s, u"150.00"_s, u"210.00"_s};
        // Nothing remains of this sale, so the older debt of 25 is carried over unchanged.
        QTest::newRow("paid in full")
            << priced(80, 50, 30) << 25.0
            << QStringList {u"80.00"_s, u"80.00"_s, u"0.00"_s, u"25.00"_s, u"25.00"_s};
        // 50 - 70 leaves -20: an overpayment keeps its minus sign and lowers the balance.
        QTest::newRow("paid beyond the total")
            << priced(50, 70, 0) << 0.0
            << QStringList {u"50.00"_s, u"70.00"_s, u"-20.00"_s, u"0.00"_s, u"-20.00"_s};
        // 0.3 - (0.1 + 0.2) is a hair below zero.
        QTest::newRow("rounding noise shows no minus")
            << priced(0.3, 0.1, 0.2) << 0.0
            << QStringList {u"0.30"_s, u"0.30"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s};
        // 12.125 is exact in binary and rounds up to 12.13, while 1.005 is stored slightly below
        // its written value and rounds down to 1.00.
        QTest::newRow("half cents on the stored value")
            << priced(12.125, 0, 0) << 1.005
            << QStringList {u"12.13"_s, u"0.00"_s, u"12.13"_s, u"1.00"_s, u"13.13"_s};
    }
    void summaryFiguresOfThePayment()
    {
        QFETCH(Transactions, transaction);
        QFETCH(double, previous);
        QFETCH(QStringList, figures);
        const QStringList lines = PdfText::lines(render(transaction, previous));

        // With the tax line at 0%, subtotal and final total show the same figure.
        checkLine(lines, u"المجموع الفرعي:"_s, {figures[0], u"ج.م"_s});
        checkLine(lines, u"الإجمالي النهائي:"_s, {figures[0], u"ج.م"_s});
        checkLine(lines, u"الضريبة (0%):"_s, {u"0.00"_s, u"ج.م"_s});
        checkLine(lines, u"المدفوع:"_s, {figures[1]});
        checkLine(lines, u"المتبقي:"_s, {figures[2]});
        checkLine(lines, u"الرصيد السابق:"_s, {figures[3]});
        checkLine(lines, u"الرصيد الحالي:"_s, {figures[4]});
        // checkLine() cannot catch a stray minus, because "-0.00" contains "0.00"; hence this
        // separate pass over the lines.
        for (const QString &line : lines)
            QVERIFY2(!line.contains(u"-0.00"_s), qPrintable(line));
    }

    // The sample's lines are 3 × 2.50 = 7.50 and 1 × 10.00, together 17.50.
    void itemLinesWithQuantityPriceAndTotal()
    {
        const QStringList lines = PdfText::lines(render(sampleTransaction()));
        checkLine(lines, u"تفاصيل المنتجات"_s, {});
        checkLine(lines, u"كمية"_s, {u"المنتج"_s, u"سعر"_s, u"مجموع"_s});
        checkLine(lines, u"قهوة عربية"_s, {u"3"_s, u"2.50"_s, u"7.50"_s});
        // With a quantity of 1, price and total are the same text, so 10.00 is listed once.
        checkLine(lines, u"سكر أبيض"_s, {u"1"_s, u"10.00"_s});
        checkLine(lines, u"المجموع الفرعي:"_s, {u"17.50"_s});
        QVERIFY(!PdfText::contains(lines, u"لا توجد منتجات"_s));
    }

    void lineWithoutValues()
    {
        Transactions t = sampleTransaction();
        // A default-made item has no name, quantity or price. The name falls back to a placeholder
        // and the numbers to zero; price and total stand in neighbouring columns and are read back
        // without a gap, as "0.000.00".
        t.items = {TransactionItem {}};
        const QStringList lines = PdfText::lines(render(t));
        checkLine(lines, u"غير محدد"_s, {u"0"_s, u"0.000.00"_s});
    }

    void receiptWithoutLinesSaysSo()
    {
        Transactions t = sampleTransaction();
        // An empty list replaces the whole table: the notice appears, and the section heading and
        // column titles both go.
        t.items.clear();
        const QStringList lines = PdfText::lines(render(t));
        QVERIFY(PdfText::contains(lines, u"لا توجد منتجات"_s));
        QVERIFY(!PdfText::contains(lines, u"تفاصيل المنتجات"_s));
        QVERIFY(!PdfText::contains(lines, u"كمية"_s));
    }

    void detailsShownOnlyWhenPresent_data()
    {
        QTest::addColumn<Transactions>("transaction");
        QTest::addColumn<QStringList>("present"); // a label and what its line holds, "|" between
        QTest::addColumn<QStringList>("absent");

        const Transactions sale = sampleTransaction();
        // The date is cut into pieces because checkLine() ignores their order, so the row does not
        // depend on how right-to-left text is read back. The hour is padded to two digits, month
        // and day are not.
        QTest::newRow("sale") << sale
                              << QStringList {u"رقم المعاملة: 1042"_s, u"التاريخ:|م|02:05|2025/3/1"_s,
                                              u"العميل: نقدي"_s, u"النوع: مبيعات"_s}
                              << QStringList {u"غير محدد"_s};
        // Missing fields are treated differently: number and date keep their label with a
        // placeholder, while the client line is dropped altogether.
        Transactions bare = sale;
        bare.transactionId.reset();
        bare.transactionDateCreated.reset();
        bare.clientName.reset();
        bare.transactionType = u"inventory"_s;
        QTest::newRow("no id, date or name")
            << bare << QStringList {u"رقم المعاملة: غير محدد"_s, u"التاريخ: غير محدد"_s, u"النوع: مشتريات"_s}
            << QStringList {u"العميل:"_s};
        // The date is stored as text. One that cannot be parsed prints the same placeholder as a
        // missing one.
        Transactions unreadable = sale;
        unreadable.transactionDateCreated = u"yesterday"_s;
        unreadable.transactionType = u"sale_return"_s;
        QTest::newRow("unreadable date")
            << unreadable << QStringList {u"التاريخ: غير محدد"_s, u"النوع: مرتجع مبيعات"_s} << QStringList {};
        Transactions purchaseReturn = sale;
        purchaseReturn.transactionType = u"inventory_return"_s;
        purchaseReturn.clientName = u"مورد الشرق"_s;
        QTest::newRow("purchase return")
            << purchaseReturn << QStringList {u"النوع: مرتجع مشتريات"_s, u"العميل: مورد الشرق"_s}
            << QStringList {};
    }
    void detailsShownOnlyWhenPresent()
    {
        QFETCH(Transactions, transaction);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QStringList lines = PdfText::lines(render(transaction));
        QVERIFY(PdfText::contains(lines, u"إيصال معاملة"_s));
        for (const QString &text : present) {
            // The first piece is the label, the rest are its values. An entry without "|" becomes
            // a label with no parts, so its whole text must be found in one line.
            QStringList parts = text.split(u'|');
            const QString label = parts.takeFirst();
            checkLine(lines, label, parts);
        }
        for (const QString &text : absent)
            QVERIFY2(!PdfText::contains(lines, text), qPrintable(text));
    }

    void headerWithOrWithoutAddressAndEmail_data()
    {
        QTest::addColumn<bool>("withAddressAndEmail");
        QTest::newRow("full shop") << true;
        QTest::newRow("no address, no e-mail") << false;
    }
    void headerWithOrWithoutAddressAndEmail()
    {
        QFETCH(bool, withAddressAndEmail);
        // Must come before render(), which reads the shop from the global; init() has already
        // filled both fields.
        if (!withAddressAndEmail) {
            AppGlobals::currentVendor->gymAddress.reset();
            AppGlobals::currentVendor->gymEmail.reset();
        }
        const QStringList lines = PdfText::lines(render(sampleTransaction()));
        QCOMPARE(lines.value(0), PdfText::skeleton(u"متجر النور"_s));
        QCOMPARE(lines.value(1), PdfText::skeleton(u"ت: 01012345678"_s));
        QCOMPARE(PdfText::contains(lines, u"شارع التحرير، القاهرة"_s), withAddressAndEmail);
        QCOMPARE(PdfText::contains(lines, u"shop@example.com"_s), withAddressAndEmail);
        // Without address and e-mail the title moves up to the third line, directly below the
        // phone, so no blank line is left for them.
        QCOMPARE(lines.value(2) == PdfText::skeleton(u"إيصال معاملة"_s), !withAddressAndEmail);
    }

    // The footer carries the day of printing, the details the transaction's own date.
    // The application's logo is white for the screens; on the white roll it must still show.
    void applicationLogoPrintsDark()
    {
        const QImage logo = applicationLogo();
        QVERIFY(!logo.isNull());
        qsizetype dark = 0;
        // Counts pixels with a grey value under 100 on the 0 to 255 scale; more than a tenth of
        // the image must be that dark. For 100 × 100 pixels that means over 1000.
        for (int y = 0; y < logo.height(); ++y)
            for (int x = 0; x < logo.width(); ++x)
                dark += qGray(logo.pixel(x, y)) < 100;
        QVERIFY2(dark > logo.width() * logo.height() / 10, qPrintable(QString::number(dark)));
    }

    void footerThanksAndCreationDate()
    {
        const QStringList lines = PdfText::lines(render(sampleTransaction()));
        const int count = static_cast<int>(lines.size());
        // Counted from the end, so the number of item lines above does not matter. value() gives
        // an empty string for an index out of range, which turns a receipt that is too short into
        // a failed comparison instead of a crash.
        QCOMPARE(lines.value(count - 4), PdfText::skeleton(u"شكراً لتعاملكم معنا"_s));
        QCOMPARE(lines.value(count - 3), PdfText::skeleton(u"في حالة وجود استفسار،"_s));
        QCOMPARE(lines.value(count - 2), PdfText::skeleton(u"يرجى التواصل معنا"_s));
        QCOMPARE(lines.value(count - 1), PdfText::skeleton(u"تم الإنشاء: 2025-03-08"_s));
    }

    void onePageFittingItsContent()
    {
        // Both receipts differ in their items alone, so the difference in height comes from the 38
        // additional lines.
        Transactions two = sampleTransaction();
        Transactions forty = two;
        forty.items.clear();
        for (int i = 0; i < 40; ++i)
            forty.items.append(sampleLine(u"منتج %1"_s.arg(i + 1), 1, 1));
        const PdfText::Info small = PdfText::info(render(two));
        const PdfText::Info tall = PdfText::info(render(forty));

        QCOMPARE(small.pages, 1);
        QCOMPARE(tall.pages, 1);
        // 80 mm, in whole points.
        QCOMPARE(small.size.width(), 227.0);
        // 80 / 25.4 × 72 = 226.8 points, rounded to 227. The width stays fixed while the height
        // follows the content.
        QCOMPARE(tall.size.width(), 227.0);
        QVERIFY2(small.size.height() > 500 && small.size.height() < 1000,
                 qPrintable(QString::number(small.size.height())));
        // At least 15 points for each of the 38 added lines, 570 in all.
        QVERIFY(tall.size.height() > small.size.height() + 38 * 15);
    }

    // The isolates that keep numbers left to right draw nothing: the receipt embeds its own font
    // alone, also where another installed font has glyphs for them (that one went in as well).
    void embedsItsFontAlone() { QCOMPARE(render(sampleTransaction()).count("/FontFile2"), 1); }

    void longProductNameCutAfterThreeLines()
    {
        Transactions t = sampleTransaction();
        QString name;
        for (int i = 1; i <= 30; ++i)
            name += u"كلمة%1 "_s.arg(i);
        // Thirty words are far too many for the column: the first must survive and the last must
        // be gone. The total, 2 × 5 = 10.00, has to be printed in spite of the cut.
        t.items = {sampleLine(name.trimmed(), 2, 5)};
        const QStringList lines = PdfText::lines(render(t));
        QVERIFY(PdfText::contains(lines, u"كلمة1"_s));
        QVERIFY(!PdfText::contains(lines, u"كلمة30"_s));
        QVERIFY(PdfText::contains(lines, u"10.00"_s));
    }
};

QTEST_MAIN(TestReceiptLayout)
#include "receipt_layout_test.moc"
