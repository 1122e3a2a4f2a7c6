// Figures for the .xlsx reader and the product export. Modes:
//   xlsx_bench make FILE [ROWS]   write a product workbook of ROWS rows (100000)
//   xlsx_bench inproc FILE        inflate floor and reader time, best of 5, in this process
//   xlsx_bench read FILE          read once (for whole-process time), print rows and peak memory
//   xlsx_bench export [ROWS]      the export against libxlsxwriter alone for the same cells
//   xlsx_bench memory             what writing fresh memory costs here, per 4 kB page
#include "services/excel/excel_service.h"
#include "services/excel/xlsx_parser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// rows() picks an entry with i % 8, so the modulus and the number of entries here must change
// together.
const char *const categories[]
    = {"مشروبات", "بقالة", "منظفات", "ألبان", "مخبوزات", "حلويات", "خضروات", "فواكه"};

// Texts are held as UTF-8 std::string so that c_str() goes to libxlsxwriter with no conversion
// inside the timed loops.
struct Row
{
    std::string name, code, category;
    double price, cost, quota;
};

// Deterministic: the same count gives the same cells, which keeps runs comparable. Row 1 is
// P000001 with price 1.5, cost 1.25 and quota 1; row 500 wraps to price 0.5, cost 200.25 and quota
// 0.
std::vector<Row> rows(int count)
{
    std::vector<Row> out;
    out.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        // %06d pads but does not cut, so row 1000000 becomes P1000000; even a ten-digit int with
        // its P and terminator needs only 12 of the 16 bytes.
        char code[16];
        std::snprintf(code, sizeof code, "P%06d", i);
        out.push_back({"منتج تجريبي رقم " + std::to_string(i), code, categories[i % 8], double(i % 500) + 0.5,
                       double(i % 300) + 0.25, double(i % 100)});
    }
    return out;
}

// A high-water mark for the whole life of the process: it does not fall when memory is freed, so a
// baseline has to be taken before the work.
long peakKb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Faults served without disk access, counted since the process started; callers subtract an
// earlier reading.
long minorFaults()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Takes the minimum, not the mean, because other load on the machine can only add time. run is
// called once per round, so it must be repeatable.
double bestMs(int runs, const std::function<void()> &run)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Ends the process with status 1 when the file cannot be opened, so callers go on without a check.
QByteArray readAll(const char *path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return f.readAll();
}

// The header takes row 0 and the data starts at row 1. workbook_close is what assembles the file
// and frees the book, so its result decides the exit status.
int make(const char *path, int count)
{
    lxw_workbook *book = workbook_new(path);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "منتجات");
    const char *header[] = {"اسم المنتج", "الكود", "سعر البيع", "التكلفة", "القسم", "الكمية"};
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 0, c, header[c], nullptr);
    lxw_row_t r = 1;
    for (const Row &row : rows(count)) {
        worksheet_write_string(sheet, r, 0, row.name.c_str(), nullptr);
        worksheet_write_string(sheet, r, 1, row.code.c_str(), nullptr);
        worksheet_write_number(sheet, r, 2, row.price, nullptr);
        worksheet_write_number(sheet, r, 3, row.cost, nullptr);
        worksheet_write_string(sheet, r, 4, row.category.c_str(), nullptr);
        worksheet_write_number(sheet, r, 5, row.quota, nullptr);
        ++r;
    }
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}

int inproc(const char *path)
{
    const QByteArray bytes = readAll(path);
    qint64 inflated = 0;
    const double floorMs = bestMs(5, [&] {
        // Reset on each round; otherwise the five rounds would add up to five times the real size.
        inflated = 0;
        for (const auto &part : XlsxParser::unzip(bytes))
            inflated += part.second.size();
    });
    qsizetype count = 0;
    const double readMs = bestMs(5, [&] { count = XlsxParser::parse(bytes).rowCount(); });
    std::printf("file_bytes %lld\ninflated_bytes %lld\nrows %lld\ninflate_floor_ms %.1f\nreader_ms %.1f\n"
                "reader_vs_floor %.2f\n",
                qlonglong(bytes.size()), qlonglong(inflated), qlonglong(count), floorMs, readMs,
                readMs / floorMs);
    return 0;
}

// Parses once only, since a repeat could reuse memory already touched and hide page faults. Both
// baselines are taken after the file is loaded, which keeps its own bytes out of the fault count.
int read(const char *path)
{
    const QByteArray bytes = readAll(path);
    const long before = peakKb();
    const long faultsBefore = minorFaults();
    QElapsedTimer t;
    t.start();
    // Kept in a variable until the figures are printed, so freeing the rows is not part of
    // parse_ms.
    const auto result = XlsxParser::parse(bytes);
    std::printf("rows %lld\nparse_ms %.1f\nparse_page_faults %ld\npeak_before_parse_kb %ld\npeak_kb %ld\n",
                qlonglong(result.rowCount()), double(t.nsecsElapsed()) / 1e6, minorFaults() - faultsBefore,
                before, peakKb());
    return 0;
}

// Both inputs are built before the clocks start. The export begins from Product records holding
// QString, so any text conversion it does counts as its own cost.
int exportBench(int count)
{
    const std::vector<Row> data = rows(count);
    QList<Product> products;
    products.reserve(count);
    for (const Row &row : data) {
        Product p;
        p.productName = QString::fromStdString(row.name);
        p.productCode = QString::fromStdString(row.code);
        p.productCategory = QString::fromStdString(row.category);
        p.productPrice = row.price;
        products.append(p);
    }
    // Deletes the directory and the workbook in it when the function returns.
    QTemporaryDir dir;
    const QByteArray alonePath = QFile::encodeName(dir.filePath(u"alone.xlsx"_s));
    // libxlsxwriter alone: the same sheet and cells from ready UTF-8 texts, written to a file.
    const double aloneMs = bestMs(3, [&] {
        lxw_workbook *book = workbook_new(alonePath.constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        for (lxw_col_t c = 0; c < 6; ++c)
            worksheet_set_column_pixels(sheet, c, c, 150, nullptr);
        worksheet_right_to_left(sheet);
        const char *header[] = {"الاسم", "السعر", "الكود", "القسم"};
        for (lxw_col_t c = 0; c < 4; ++c)
            worksheet_write_string(sheet, 0, c, header[c], nullptr);
        lxw_row_t r = 1;
        for (const Row &row : data) {
            worksheet_write_string(sheet, r, 0, row.name.c_str(), nullptr);
            worksheet_write_number(sheet, r, 1, row.price, nullptr);
            worksheet_write_string(sheet, r, 2, row.code.c_str(), nullptr);
            worksheet_write_string(sheet, r, 3, row.category.c_str(), nullptr);
            ++r;
        }
        // Must stay inside the timed part: the library does its packing and file writing here.
        workbook_close(book);
    });
    qsizetype size = 0;
    const double exportMs = bestMs(3, [&] { size = ExcelService::workbookBytes(products).size(); });
    std::printf("export_rows %d\nexport_bytes %lld\nlibxlsxwriter_alone_ms %.1f\nexport_ms %.1f\n"
                "export_vs_alone %.2f\n",
                count, qlonglong(size), aloneMs, exportMs, exportMs / aloneMs);
    return 0;
}

} // namespace

// The cost of the first write to each page of 256 MB fresh from the system, and of writing it
// again: readers that fill large buffers pay the first on every run.
int memoryCost()
{
    const std::size_t size = std::size_t(256) << 20;
    // Mapped directly instead of through the allocator, which could hand back pages already
    // written. The system backs an anonymous page only at its first write.
    void *block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return 1;
    // volatile keeps the compiler from dropping writes that nothing reads.
    auto *bytes = static_cast<volatile char *>(block);
    QElapsedTimer t;
    t.start();
    for (std::size_t i = 0; i < size; i += 4096)
        bytes[i] = 1;
    const double first = double(t.nsecsElapsed()) / 1e3;
    t.restart();
    for (std::size_t i = 0; i < size; i += 4096)
        bytes[i] = 2;
    const double again = double(t.nsecsElapsed()) / 1e3;
    munmap(block, size);
    // 256 MB holds 65536 pages of 4096 bytes, so a first pass of 16384 microseconds prints as
    // 0.25.
    std::printf("fresh_page_us %.2f\nwarm_page_us %.3f\n", first / double(size / 4096),
                again / double(size / 4096));
    return 0;
}

// Each mode's result is the exit status. A mode lacking its FILE matches no branch and ends at the
// usage text with status 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc > 2)
        return make(argv[2], argc > 3 ? std::atoi(argv[3]) : 100000);
    if (mode == "inproc" && argc > 2)
        return inproc(argv[2]);
    if (mode == "read" && argc > 2)
        return read(argv[2]);
    if (mode == "memory")
        return memoryCost();
    if (mode == "export")
        return exportBench(argc > 2 ? std::atoi(argv[2]) : 100000);
    std::fprintf(stderr,
                 "usage: xlsx_bench make FILE [ROWS] | inproc FILE | read FILE | export [ROWS] | memory\n");
    return 2;
}
