// Times laying out and writing one 80 mm receipt (and one payslip) as PDF bytes, min / median /
// max, beside the floor: a page with the same font and logo and one line. Not run by ctest.
//   pos_print_bench [--runs N] [--only WORD] [--write FOLDER]
// --only times only the figures whose name holds WORD (for a profiler); --write also leaves one
// receipt of each till operation and a payslip in FOLDER for looking at.
#include "components/pdf_layout/pdf_document.h"
#include "components/pdf_layout/salary_layout.h"
#include "components/pdf_layout/transaction_small_layout.h"
#include "services/heap_limits.h"
#include "services/printer/print_service.h"
#include "src/app_globals.h"
#include "tests/printing/print_fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Milliseconds throughout.
struct Figures
{
    double min;
    double median;
    double p95;
    double max;
};

// Needs at least one run, since front() and back() are undefined on an empty vector; main() raises
// smaller numbers to 1.
Figures timeRuns(int runs, const std::function<QByteArray()> &work)
{
    // Five untimed calls first, so that costs paid only on first use stay out of the figures.
    for (int i = 0; i < 5; ++i)
        work();
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray bytes = work();
        // The clock is read before the result is checked and before its bytes are released, so
        // neither is counted.
        const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (bytes.isEmpty())
            std::fprintf(stderr, "empty document\n");
        ms.push_back(elapsed);
    }
    std::sort(ms.begin(), ms.end());
    // With 200 sorted runs the median is ms[100], the upper of the two middle values, and p95 is
    // ms[190]. A single run gives index 0 for both.
    return {ms.front(), ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back()};
}

// Filled by main() and read by report(); while empty, no figure is skipped.
QString only;

// The filter is a case-sensitive substring match made before any work, so a skipped figure costs
// no time and leaves a profile uncluttered.
void report(const char *what, int runs, const std::function<QByteArray()> &work)
{
    if (!only.isEmpty() && !QString::fromUtf8(what).contains(only))
        return;
    const Figures f = timeRuns(runs, work);
    std::printf("%-48s min %6.2f   median %6.2f   p95 %6.2f   max %6.2f ms\n", what, f.min, f.median, f.p95,
                f.max);
}

// The least a receipt can cost: an 80 mm page with the logo and one line in the same font.
QByteArray floorPage(const QFont &font, const QImage &logo)
{
    std::vector<pdf::NodePtr> parts;
    parts.push_back(pdf::aligned(pdf::image(logo, QSizeF(50, 50)), pdf::Align::Center));
    parts.push_back(pdf::text(u"شكراً لتعاملكم معنا"_s, font, {12, Qt::black, pdf::Align::Center}));
    pdf::Document document;
    document.addPage(
        {ThermalReceipt::pageWidth, std::nullopt, ThermalReceipt::margin, pdf::column(std::move(parts))});
    return document.toPdf();
}

// The logo comes in already loaded, so no download is part of the timing.
QByteArray receipt(const Transactions &t, const QFont &font, const QImage &logo)
{
    pdf::Document document;
    addThermalReceiptPage(document, font, t, 150, logo);
    return document.toPdf();
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt chooses its platform plugin when the application object is built, so this has to come
    // first. Offscreen needs no display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the application sets them.
    HeapLimits::apply();
    QGuiApplication app(argc, argv);
    int runs = 200;
    QString folder;
    const QStringList args = app.arguments();
    // Stops one short of the end, so an option always has a value after it; a lone option in last
    // place is ignored.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        // toInt() gives 0 for text that is no number, which then becomes one run.
        if (args[i] == u"--runs"_s)
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == u"--write"_s)
            folder = args[i + 1];
        else if (args[i] == u"--only"_s)
            only = args[i + 1];
    }

    // The layout functions take no shop argument, so the global has to be filled before the first
    // page.
    AppGlobals::currentVendor = sampleShop();
    // Font and logo are fetched once here, outside the timed work.
    const QFont font = PrintService::typeface();
    const QImage logo = applicationLogo();
    const Transactions sale = sampleTransaction();
    Transactions long40 = sale;
    // Only the lines are replaced, with quantities 1 to 40 and prices 1.25 to 50.00. The
    // transaction's price and payments stay those of the two-line sample, so they do not add up
    // with the lines.
    long40.items.clear();
    for (int i = 0; i < 40; ++i)
        long40.items.append(sampleLine(u"منتج رقم %1"_s.arg(i + 1), i + 1, 1.25 * (i + 1)));
    const Users employee = sampleEmployee();

    std::printf("font family: %s, %d runs each\n", qPrintable(font.family()), runs);
    report("blank 80 mm page, QPdfWriter only", runs, [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // The inner block destroys the painter and then the writer, which finishes the PDF before
        // the bytes are returned.
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            // 227 points are about 80 mm.
            writer.setPageSize(QPageSize(QSizeF(227, 500), QPageSize::Point));
            QPainter painter(&writer);
        }
        return bytes;
    });
    report("floor: logo and one line, same font", runs, [&] { return floorPage(font, logo); });
    report("receipt, 2 lines: lay out + write PDF", runs, [&] { return receipt(sale, font, logo); });
    report("receipt, 40 lines: lay out + write PDF", runs, [&] { return receipt(long40, font, logo); });
    report("payslip: lay out + write PDF", runs, [&] {
        pdf::Document document;
        // The null image keeps the logo out of the payslip's figure.
        addSalaryPage(document, font, employee, 15, 0, 20, 900, QImage());
        return document.toPdf();
    });

    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(folder + u'/' + name);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        };
        // The operation's type becomes part of the file name, as in receipt_sale_return.pdf.
        for (const QString &type : {u"sale"_s, u"inventory"_s, u"sale_return"_s, u"inventory_return"_s}) {
            Transactions t = sampleTransaction(type);
            write(u"receipt_"_s + type + u".pdf"_s, receipt(t, font, logo));
        }
        // These files are written whatever --only selected.
        write(u"receipt_40_lines.pdf"_s, receipt(long40, font, logo));
        pdf::Document payslip;
        addSalaryPage(payslip, font, employee, 15, 0, 20, 900, QImage());
        write(u"payslip.pdf"_s, payslip.toPdf());
        std::printf("documents written to %s\n", qPrintable(folder));
    }
    return 0;
}
