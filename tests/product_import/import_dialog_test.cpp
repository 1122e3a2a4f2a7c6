/*
 * Drives the import dialog through its steps of picking a file, mapping the columns, reviewing the
 * rows and uploading them, and checks what it shows at each. Workbooks are written to a temporary
 * directory, handed to the dialog in place of the file picker, and read asynchronously, so a test
 * waits for the read before it looks at the step. All dialogs open over one window that lives for
 * the whole run, and the global catalogue is set to a single known code before each test. The
 * upload tests talk to a real backend process or to one that answers with faults.
 */
#include "blocs/products_bloc/products_cubit.h"
#include "components/product_screen/excel_sheet.h"
#include "services/apis/request_frame.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/excel/xlsx_fixtures.h"
#include "tests/support/backend_faults.h"
#include "tests/support/backend_process.h"
#include "tests/support/page_harness.h"
#include "tests/support/wait_task.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

// A workbook whose first tab holds the given rows as texts ("#12.5" a number).
QString workbook(const QString &dir, const QString &name, const QList<QStringList> &rows, int extraTabs = 1)
{
    const QString path = dir + u'/' + name;
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *first = workbook_add_worksheet(book, "منتجات");
    // The extra tabs are added after the product tab, so the products stay on the first one. Their
    // single text would show up in the headers if a wrong tab were read.
    for (int t = 0; t < extraTabs; ++t)
        worksheet_write_string(workbook_add_worksheet(book, nullptr), 0, 0, "other tab", nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &cell = rows[r][c];
            if (cell.startsWith(u'#'))
                worksheet_write_number(first, lxw_row_t(r), lxw_col_t(c), cell.mid(1).toDouble(), nullptr);
            else if (!cell.isEmpty())
                worksheet_write_string(first, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(), nullptr);
        }
    }
    // libxlsxwriter writes the file only on closing, which also frees the workbook and its sheets;
    // none of these pointers may be used afterwards.
    workbook_close(book);
    return path;
}

// The order is that of the BulkImport fields, so header[f] is the expected guess for field f.
const QStringList header {u"اسم المنتج"_s, u"الكود"_s, u"سعر البيع"_s, u"التكلفة"_s, u"القسم"_s, u"الكمية"_s};

QList<QStringList> productRows()
{
    // Each row covers one case: a price with a currency, a price with a thousands separator and a
    // quantity with a unit, a code equal to the first but for its case, a blank code with a
    // fractional quantity, and a code that init() puts in the catalogue.
    return {header,
            {u"شاي العروسة 250 جم"_s, u"tea-1"_s, u"EGP 12.50"_s, u"#10"_s, u"مشروبات"_s, u"#24"_s},
            {u"بن محوج"_s, u"P-7"_s, u"1,250.00"_s, u"#900"_s, u"مشروبات"_s, u"3 pcs"_s},
            {u"سكر ناعم"_s, u"TEA-1"_s, u"#20"_s, u"#18"_s, u"بقالة"_s, u"#100"_s},
            {u"أرز مصري"_s, u""_s, u"#35.75"_s, u"#30"_s, u"بقالة"_s, u"#12.7"_s},
            {u"مكرونة"_s, u"OLD-1"_s, u"#9"_s, u"#7"_s, u""_s, u""_s}};
}

// A workbook laid out as Excel saves one: parts in its order (the shared strings after the
// sheets), rows with spans, styled cells, a rich-text string, a formula with its text result, and
// the product table on the first of two tabs.
QByteArray excelStyleWorkbook()
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                          "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\"";
    // A cell with t="s" holds an index into the shared strings, so row 1 points at entries 0 to 5,
    // the headers. B3 is a formula with a text result, whose leading zeros must survive; C3 is a
    // formula with the stored result 36; E3 has a style but no value and must read as blank.
    const QByteArray sheet1 = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet "
        + ns
        + " mc:Ignorable=\"x14ac\"><dimension ref=\"A1:F4\"/><sheetViews><sheetView rightToLeft=\"1\" "
          "tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\" "
          "x14ac:dyDescent=\"0.25\"/><sheetData>"
          "<row r=\"1\" spans=\"1:6\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
          "<c r=\"B1\" s=\"1\" t=\"s\"><v>1</v></c><c r=\"C1\" s=\"1\" t=\"s\"><v>2</v></c>"
          "<c r=\"D1\" s=\"1\" t=\"s\"><v>3</v></c><c r=\"E1\" s=\"1\" t=\"s\"><v>4</v></c>"
          "<c r=\"F1\" s=\"1\" t=\"s\"><v>5</v></c></row>"
          "<row r=\"2\" spans=\"1:6\" x14ac:dyDescent=\"0.25\"><c r=\"A2\" t=\"s\"><v>6</v></c>"
          "<c r=\"B2\" s=\"2\" t=\"s\"><v>7</v></c><c r=\"C2\" s=\"3\"><v>15.75</v></c>"
          "<c r=\"D2\" s=\"3\"><v>11</v></c><c r=\"E2\" t=\"s\"><v>8</v></c><c r=\"F2\"><v>48</v></c></row>"
          "<row r=\"3\" spans=\"1:6\" x14ac:dyDescent=\"0.25\"><c r=\"A3\" t=\"s\"><v>9</v></c>"
          "<c r=\"B3\" t=\"str\"><f>\"0\"&amp;\"0456\"</f><v>00456</v></c><c r=\"C3\" s=\"3\"><f>D3*1.2</f>"
          "<v>36</v></c><c r=\"D3\" s=\"3\"><v>30</v></c><c r=\"E3\" s=\"2\"/><c r=\"F3\"><v>4</v></c></row>"
          "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
          "footer=\"0.3\"/></worksheet>";
    // The only cell points at entry 10, a text that is in none of the expected rows, so reading
    // this tab by mistake would show.
    const QByteArray sheet2 = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet "
        + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>10</v></c></row></sheetData></worksheet>";
    // Entry 6 is split into two formatted runs that have to be joined to "جبنة رومي". The second
    // run begins with a space that xml:space keeps, and losing it would run the two words
    // together.
    const QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst " + ns
        + " count=\"11\" uniqueCount=\"11\"><si><t>اسم الصنف</t></si><si><t>الكود</t></si><si><t>سعر "
          "البيع</t></si>"
          "<si><t>التكلفة</t></si><si><t>القسم</t></si><si><t>الكمية</t></si>"
          "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>جبنة</t></r><r><t xml:space=\"preserve\"> "
          "رومي</t></r></si>"
          "<si><t>R-10</t></si><si><t>ألبان</t></si><si><t>خبز بلدي</t></si><si><t>ملاحظات</t></si></sst>";
    QList<fixtures::ZipEntry> parts {
        {"[Content_Types].xml", "<Types/>"},
        {"_rels/.rels", "<Relationships/>"},
        {"docProps/app.xml", "<Properties/>"},
        {"docProps/core.xml", "<cp:coreProperties/>"},
    };
    const auto book = fixtures::workbookParts({"worksheets/sheet1.xml", "worksheets/sheet2.xml"});
    parts += book;
    // The shared strings come after both sheets, so a reader that goes through the archive in
    // order meets the indexes before the texts they stand for.
    parts += {{"xl/worksheets/sheet1.xml", sheet1},
              {"xl/worksheets/sheet2.xml", sheet2},
              {"xl/theme/theme1.xml", "<a:theme/>"},
              {"xl/styles.xml", "<styleSheet/>"},
              {"xl/sharedStrings.xml", strings}};
    return fixtures::zip(parts);
}

// One emission of messageShown, kept so that a test can check the text and the kind of message
// later.
struct Shown
{
    QString message;
    bool error = false;
};

} // namespace

class TestImportDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    ProductsCubit _cubit;
    PageHarness *_window = nullptr; // the window the dialogs open over

    // Picks the file and waits until the dialog has read it.
    static void pick(BulkImportDialog &d, const QString &path)
    {
        // The spy has to exist before the click, or a read that ends at once would be missed. A
        // failed check returns from this helper only, not from the calling test, so callers check
        // the step themselves afterwards.
        QSignalSpy read(&d, &BulkImportDialog::fileRead);
        // Stands in for the file picker, which would otherwise wait for a person to choose a file.
        BulkImportDialog::setNextFileName(path);
        d.findChild<QPushButton *>(u"mainButton"_s)->click();
        // A quick read can end before the click returns.
        QVERIFY(!read.isEmpty() || read.wait(60000));
    }

private slots:
    void initTestCase()
    {
        _window = new PageHarness;
        QFontDatabase::addApplicationFont(u":/fonts/Cairo_700Bold.ttf"_s);
        // addApplicationFont gives -1 when the file cannot be loaded. The application then keeps
        // its default font and the tests still run, with other text widths.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(POS_SOURCE_DIR)
                                                         + u"/.deps/fonts/Cairo_700Bold.ttf"_s);
        if (id >= 0)
            QApplication::setFont(QFont(u"Cairo"_s, 10));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x12, 0x14, 0x1C));
        dark.setColor(QPalette::Base, QColor(0x1A, 0x1D, 0x29));
        dark.setColor(QPalette::AlternateBase, QColor(0x23, 0x27, 0x36));
        dark.setColor(QPalette::WindowText, QColor(0xF1, 0xF2, 0xF6));
        dark.setColor(QPalette::Text, QColor(0xF1, 0xF2, 0xF6));
        dark.setColor(QPalette::ButtonText, QColor(0xF1, 0xF2, 0xF6));
        dark.setColor(QPalette::Button, QColor(0x23, 0x27, 0x36));
        dark.setColor(QPalette::Mid, QColor(0x34, 0x39, 0x4C));
        dark.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x90, 0xA6));
        QApplication::setPalette(dark);
    }

    void init()
    {
        // Runs before each data row too, so an upload or a fetch in one test cannot leave its
        // products in the next. OLD-1 is the code that productRows() repeats.
        ProductsModel catalogue;
        Product taken;
        taken.productCode = u"OLD-1"_s;
        catalogue.products = QList<Product> {taken};
        AppGlobals::productsModel = catalogue;
    }

    void cleanupTestCase() { delete _window; }

    // The review table's columns fill its width, also when the weights do not divide it evenly (the
    // head had a strip left unpainted at the end).
    void reviewColumnsFillTheWidth()
    {
        const QString path = workbook(_dir.path(), u"widths.xlsx"_s, productRows());
        BulkImportDialog d(_window, &_cubit);
        d.open();
        pick(d, path);
        d.parseProducts();
        QCOMPARE(d.step(), BulkImportDialog::Step::preview);
        auto *table = d.findChild<QTableView *>(u"reviewTable"_s);
        // The columns are sized once the event loop has laid out the table, so the comparison is
        // retried and not made only once.
        QTRY_COMPARE(table->horizontalHeader()->length(), table->viewport()->width());
    }

    // The review lines alternate between the surface and the card at 40 %; the line under the
    // pointer is tinted with the accent in place of its stripe and carries the accent's bar on its
    // right edge, until the pointer leaves.
    void reviewLineUnderThePointer()
    {
        BulkImportDialog d(_window, &_cubit);
        d.open();
        pick(d, workbook(_dir.path(), u"hover.xlsx"_s, productRows()));
        d.parseProducts();
        auto *table = d.findChild<QTableView *>(u"reviewTable"_s);
        QTRY_VERIFY(table->isVisible() && table->model()->rowCount() >= 2);
        // The colours are looked up for the table itself, so the expected values follow the theme
        // the window happens to be in.
        const QColor surface = GlobalColors::surface(table);
        // Gives the colour seen when a translucent one is painted on the surface. For a channel of
        // 0.2 at 40 % over 0.1 that is 0.2 * 0.4 + 0.1 * 0.6 = 0.14.
        const auto over = [&surface](const QColor &top) {
            const auto channel = [&top](float a, float b) {
                return a * top.alphaF() + b * (1 - top.alphaF());
            };
            return QColor::fromRgbF(channel(top.redF(), surface.redF()),
                                    channel(top.greenF(), surface.greenF()),
                                    channel(top.blueF(), surface.blueF()));
        };
        // Above the field's outline, in the middle of the line's first cell, and on its right edge.
        const auto shown = [table](int row, bool edge) {
            // The edge is taken from column 0, which holds the line's right side only while the
            // table is laid out from right to left.
            const QRect cell = table->visualRect(table->model()->index(row, 0));
            return table->viewport()->grab().toImage().pixelColor(edge ? cell.right() : cell.center().x(),
                                                                  cell.top() + 1);
        };
        // Blending in floating point and painting in 8 bits can round differently, so each channel
        // may be off by one.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
                && std::abs(a.blue() - b.blue()) <= 1;
        };
        const QColor odd = over(GlobalColors::withOpacity(GlobalColors::card(table), 0.4));
        QTRY_VERIFY(near(shown(0, false), surface));
        QVERIFY(near(shown(1, false), odd));
        QVERIFY(near(shown(1, true), odd));

        // The signal is emitted directly, as no real pointer moves in the test. It names column 2
        // while the colours are read in column 0, which shows that the whole line is tinted and
        // not just the cell.
        emit table->entered(table->model()->index(1, 2));
        const QColor tint = over(GlobalColors::withOpacity(GlobalColors::primary, 26 / 255.0));
        QTRY_VERIFY(near(shown(1, false), tint));
        QVERIFY(near(shown(1, true), GlobalColors::primary));
        // The neighbouring line must keep its own colour, so the tint is not simply painted over
        // the whole table.
        QVERIFY(near(shown(0, false), surface));

        QEvent leave(QEvent::Leave);
        // The event goes to the viewport and not to the table, because the viewport is the widget
        // that lies under the pointer.
        QCoreApplication::sendEvent(table->viewport(), &leave);
        QTRY_VERIFY(near(shown(1, false), odd));
        QVERIFY(near(shown(1, true), odd));
    }

    // The application's font has its size in pixels: the title is a quarter larger, with no warning.
    void titleInThePixelSizedFont()
    {
        const QFont before = _window->font();
        // The window is shared by all tests, and a failed check returns early, so the old font is
        // put back by a guard and not by a last line.
        const auto restore = qScopeGuard([this, before] { _window->setFont(before); });
        QFont font = before;
        // A font sized in pixels reports a point size of -1. Enlarging it through its point size
        // would make Qt warn, and the line below turns that warning into a failure.
        font.setPixelSize(13);
        _window->setFont(font);
        QTest::failOnWarning(QRegularExpression(u"[Pp]oint size"_s));
        BulkImportDialog d(_window, &_cubit);
        const QFont title = d.findChild<QLabel *>(u"dialogTitle"_s)->font();
        // 13 * 1.25 is 16.25, which gives 16 whole pixels.
        QCOMPARE(title.pixelSize(), 16);
        QVERIFY(title.bold());
    }

    // The three steps on a workbook with the products on its first tab, in both themes (the
    // pictures go under POS_SCREENSHOT_DIR when it is set).
    void stepsThrough_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void stepsThrough()
    {
        QFETCH(bool, dark);
        _window->setDark(dark);
        const QString theme = dark ? u"_dark"_s : u"_light"_s;
        const auto shoot = [&](const QString &step) {
            _window->shot(u"import_"_s + step + theme);
        };
        BulkImportDialog d(_window, &_cubit);
        d.open();
        shoot(u"1_pick"_s);
        QCOMPARE(d.step(), BulkImportDialog::Step::pick);
        QCOMPARE(d.findChild<QPushButton *>(u"mainButton"_s)->text(), u"اختيار ملف"_s);

        QList<Shown> shown;
        // Connected before the file is picked, so the later count of exactly one message also
        // shows that reading and guessing said nothing.
        connect(&d, &BulkImportDialog::messageShown, this, [&](const QString &m, bool e) {
            shown.append({m, e});
        });
        // Two extra tabs make three in all, with the products still on the first.
        pick(d, workbook(_dir.path(), u"products.xlsx"_s, productRows(), 2));
        QCOMPARE(d.step(), BulkImportDialog::Step::map);
        QCOMPARE(d.headers(), header);
        // Every field guessed from its header; the list offers "none" then each header.
        for (int f = 0; f < BulkImport::fieldCount; ++f)
            QCOMPARE(d.mapping()[f], std::optional(header[f]));
        // Six headers and the "none" entry make 7.
        QCOMPARE(d.findChild<QComboBox *>(u"mapping_price"_s)->count(), 7);
        QCOMPARE(d.findChild<QLabel *>(u"loadedBanner"_s)->text(), u"تم تحميل الملف · 6 عمود · 5 صف"_s);
        shoot(u"2_map"_s);

        d.findChild<QPushButton *>(u"mainButton"_s)->click();
        QCOMPARE(d.step(), BulkImportDialog::Step::preview);
        // TEA-1 repeats tea-1 once upper-cased; OLD-1 is in the catalogue.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].message, u"تم تخطي 2 صف بسبب كود مكرر"_s);
        QVERIFY(!shown[0].error);
        // The bar's colour tells a notice from an error; the unreadable workbooks below expect the
        // other colour.
        QVERIFY(d.findChild<QWidget *>(u"messageBar"_s)->styleSheet().contains(u"#4fa3e0"_s));
        ReviewModel *model = d.reviewModel();
        QCOMPARE(model->rowCount(), 3);
        const auto row = [&](int r) {
            QStringList cells;
            for (int c = 0; c < BulkImport::fieldCount; ++c)
                cells.append(model->data(model->index(r, c), Qt::DisplayRole).toString());
            return cells.join(u'|');
        };
        QCOMPARE(row(0), u"شاي العروسة 250 جم|TEA-1|12.5|10.0|مشروبات|24"_s);
        QCOMPARE(row(1), u"بن محوج|P-7|1250.0|900.0|مشروبات|3"_s);
        // The blank code stays empty, as the sheet has a code column, and the quantity 12.7 is cut
        // to 12.
        QCOMPARE(row(2), u"أرز مصري||35.75|30.0|بقالة|12"_s);
        QCOMPARE(d.findChild<QPushButton *>(u"mainButton"_s)->text(), u"رفع 3 منتج"_s);
        QCOMPARE(d.findChild<QLabel *>(u"countBadge"_s)->text(), u"3 منتج"_s);
        shoot(u"3_review"_s);

        // The search lists some rows; the upload still takes all of them.
        auto *search = d.findChild<QLineEdit *>(u"searchField"_s);
        search->setText(u"مشروبات"_s);
        QCOMPARE(model->rowCount(), 2);
        // Both buttons count the listed rows, 2 of the 3, while the upload list built below still
        // has 3.
        QCOMPARE(d.findChild<QPushButton *>(u"mainButton"_s)->text(), u"رفع 2 منتج"_s);
        QCOMPARE(d.findChild<QPushButton *>(u"deleteResults"_s)->text(), u"حذف نتائج البحث (2)"_s);
        QCOMPARE(BulkImport::uploadList(model->products()).size(), 3);
        shoot(u"4_search"_s);
        // Deletes the two listed rows and clears the search field, so the one row that was hidden
        // is listed again.
        d.findChild<QPushButton *>(u"deleteResults"_s)->click();
        QCOMPARE(search->text(), QString());
        QCOMPARE(model->rowCount(), 1);

        // Back to the mapping and forward again rebuilds the rows from the sheet.
        d.goBack();
        // Going back keeps the sheet that was read and the mapping, so no second file is needed.
        // Parsing again starts from the sheet, so the two deleted rows return and edits made in
        // the review are lost.
        QCOMPARE(d.step(), BulkImportDialog::Step::map);
        d.parseProducts();
        QCOMPARE(model->rowCount(), 3);
    }

    void unreadableWorkbookSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("file"); // written as is; empty: a workbook of the rows below
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("message");

        QTest::newRow("not a workbook")
            << QByteArray("just text") << QList<QStringList> {} << u"الملف فارغ أو تالف"_s;
        QTest::newRow("blank cells only")
            << QByteArray() << QList<QStringList> {{u" "_s}} << u"لم يتم العثور على أعمدة في الملف"_s;
        QTest::newRow("headers only")
            << QByteArray() << QList<QStringList> {header} << u"لا توجد بيانات في الملف"_s;
        // The bytes "-" only mark this case: no file is written and the path points at nothing.
        // The expected text ends with a colon because the reason follows it, which is why only the
        // start of the message is compared.
        QTest::newRow("missing file")
            << QByteArray("-") << QList<QStringList> {} << u"حدث خطأ أثناء قراءة الملف: "_s;
    }
    void unreadableWorkbookSaysWhy()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, message);
        QString path = _dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".xlsx"_s);
        if (file == "-") {
            path = _dir.filePath(u"none.xlsx"_s);
        } else if (file.isEmpty()) {
            path = workbook(_dir.path(), QFileInfo(path).fileName(), rows);
        } else {
            // The file object goes out of scope at the end of this branch, which flushes and
            // closes the file before the dialog opens it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        BulkImportDialog d(_window, &_cubit);
        d.open();
        QSignalSpy shown(&d, &BulkImportDialog::messageShown);
        pick(d, path);
        // After a failed read the dialog stays on its first step, so the user can pick another
        // file.
        QCOMPARE(d.step(), BulkImportDialog::Step::pick);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0][0].toString().startsWith(message), qPrintable(shown[0][0].toString()));
        QCOMPARE(shown[0][1].toBool(), true);
        QVERIFY(d.findChild<QWidget *>(u"messageBar"_s)->styleSheet().contains(u"#ff5c6a"_s));
    }

    void cancelledPickerChangesNothing()
    {
        BulkImportDialog d(_window, &_cubit);
        d.open();
        QSignalSpy shown(&d, &BulkImportDialog::messageShown);
        BulkImportDialog::setNextFileName(QString());
        // Waits for the task itself and not, as pick() does, for the end of a read, since a null
        // name stands for a cancelled picker and there is nothing to read.
        waitTask(d.pickFile());
        QCOMPARE(d.step(), BulkImportDialog::Step::pick);
        QCOMPARE(shown.size(), 0);
    }

    void mappingErrors()
    {
        BulkImportDialog d(_window, &_cubit);
        d.open();
        // The only row repeats the catalogue's OLD-1, so it is skipped and no product is left to
        // review.
        pick(d, workbook(_dir.path(), u"map.xlsx"_s, {header, {u"مكرونة"_s, u"OLD-1"_s}}));
        QSignalSpy shown(&d, &BulkImportDialog::messageShown);
        d.parseProducts();
        QCOMPARE(shown.last()[0].toString(), u"لم يتم العثور على منتجات صالحة للاستيراد"_s);
        // Without a name column no row can become a product, and parsing refuses before it looks
        // at the rows. Both errors leave the dialog on the mapping step, where they can be put
        // right.
        d.setMapping(BulkImport::name, std::nullopt);
        d.parseProducts();
        QCOMPARE(shown.last()[0].toString(), u"يجب اختيار عمود اسم المنتج على الأقل"_s);
        QCOMPARE(d.step(), BulkImportDialog::Step::map);
    }

    // A large workbook is read off the user-interface thread, with its progress shown.
    void staysResponsiveWhileReading()
    {
        QList<QStringList> rows {header};
        // The size makes the read last long enough for several timer ticks; with a few rows the
        // count below could stay at zero even though the thread is free.
        for (int i = 1; i <= 60000; ++i)
            rows.append({u"منتج "_s + QString::number(i), u"C"_s + QString::number(i), u"#12.5"_s});
        const QString path = workbook(_dir.path(), u"large.xlsx"_s, rows);
        BulkImportDialog d(_window, &_cubit);
        d.open();
        int ticks = 0;
        bool progressShown = false;
        QTimer tick;
        // The timer fires only while the event loop of this thread runs. If the workbook were read
        // on the same thread, no tick would come until the end and both checks would fail.
        connect(&tick, &QTimer::timeout, this, [&] {
            ++ticks;
            // The bar is gone again once the read is over, so it has to be seen while the read is
            // under way; one sighting is enough.
            progressShown = progressShown || d.findChild<QProgressBar *>(u"readProgress"_s)->isVisible();
        });
        tick.start(10);
        pick(d, path);
        QCOMPARE(d.step(), BulkImportDialog::Step::map);
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        QVERIFY(progressShown);
        QVERIFY(!d.findChild<QProgressBar *>(u"readProgress"_s)->isVisible());
    }

    // Workbooks of other writers, the product table on the first of two tabs.
    void otherWritersWorkbooksRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected"); // the review rows, fields joined by "|"

        // Saved by LibreOffice Calc from the .fods beside it (soffice --headless --convert-to xlsx).
        QFile lo(QStringLiteral(POS_SOURCE_DIR)
                 + u"/tests/product_import/fixtures/libreoffice_two_tabs.xlsx"_s);
        QVERIFY(lo.open(QIODevice::ReadOnly));
        // The first code keeps its leading zeros as text, while the second, 622.0, has the form
        // that a number cell takes when it is turned into text. Fields left blank stay empty and
        // do not stop the row.
        QTest::newRow("LibreOffice") << lo.readAll()
                                     << QStringList {u"شاي أخضر & نعناع|00123|12.5|9.0|مشروبات|30"_s,
                                                     u"عسل نحل|622.0|85.25||بقالة|7"_s,
                                                     u"زيت زيتون||140.0|120.0||5"_s};
        QTest::newRow("Excel layout")
            << excelStyleWorkbook()
            << QStringList {u"جبنة رومي|R-10|15.75|11.0|ألبان|48"_s, u"خبز بلدي|00456|36.0|30.0||4"_s};
    }
    void otherWritersWorkbooksRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        const QString path = _dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".xlsx"_s);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // The bytes must be on disk before the dialog reads the file from its own thread of work,
        // so the file is closed here and not at the end of the test.
        out.close();
        BulkImportDialog d(_window, &_cubit);
        d.open();
        pick(d, path);
        QCOMPARE(d.step(), BulkImportDialog::Step::map);
        d.parseProducts();
        QCOMPARE(d.step(), BulkImportDialog::Step::preview);
        QStringList rows;
        ReviewModel *model = d.reviewModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < BulkImport::fieldCount; ++c)
                cells.append(model->data(model->index(r, c), Qt::DisplayRole).toString());
            rows.append(cells.join(u'|'));
        }
        QCOMPARE(rows, expected);
    }

    // A success closes the dialog and the rows reach the catalogue; a failure leaves the dialog
    // open with the rows as they were edited, and says why.
    void uploadClosesOrKeepsTheRows()
    {
        BackendProcess backend;
        QVERIFY(backend.start(true));
        QVERIFY(backend.signIn(QString::fromLatin1(BackendProcess::demoOwnerEmail),
                               QString::fromLatin1(BackendProcess::demoPassword)));
        ProductsCubit cubit;
        waitTask(cubit.fetchProducts());
        const QString path
            = workbook(_dir.path(), u"upload.xlsx"_s,
                       {header,
                        {u"عصير مانجو مستورد"_s, u"imp-1"_s, u"#15"_s, u"#11"_s, u""_s, u""_s},
                        {u"بسكويت بالتمر"_s, u"imp-2"_s, u"#7.5"_s, u"#5"_s, u"حلويات"_s, u"#40"_s}});

        // Failure first: the backend is gone.
        {
            BulkImportDialog d(_window, &cubit);
            d.open();
            pick(d, path);
            d.parseProducts();
            QCOMPARE(d.step(), BulkImportDialog::Step::preview);
            // An edit that differs from the sheet's 15 shows later that the rows were kept as they
            // are, not built again from the file.
            d.reviewModel()->setData(d.reviewModel()->index(0, BulkImport::price), u"16"_s, Qt::EditRole);
            // Stopped only now, after the sign-in and the fetch have succeeded, so the upload is
            // the one request that fails.
            backend.stop();
            QSignalSpy failed(&d, &BulkImportDialog::uploadFailed);
            QSignalSpy shown(&d, &BulkImportDialog::messageShown);
            waitTask(d.upload());
            QCOMPARE(failed.size(), 1);
            QVERIFY(d.isVisible());
            QCOMPARE(d.step(), BulkImportDialog::Step::preview);
            QCOMPARE(d.reviewModel()->rowCount(), 2);
            QCOMPARE(d.reviewModel()
                         ->data(d.reviewModel()->index(0, BulkImport::price), Qt::DisplayRole)
                         .toString(),
                     u"16"_s);
            // The button must be usable again after the failure, or the user could not retry with
            // the rows still open.
            QVERIFY(d.findChild<QPushButton *>(u"mainButton"_s)->isEnabled());
            QCOMPARE(shown.size(), 1);
            QVERIFY(shown[0][1].toBool());
        }

        QVERIFY(backend.start()); // the same data, the demo shop in it
        QVERIFY(backend.signIn(QString::fromLatin1(BackendProcess::demoOwnerEmail),
                               QString::fromLatin1(BackendProcess::demoPassword)));
        // An accepted upload closes the dialog, which then deletes itself.
        QPointer<BulkImportDialog> dialog = new BulkImportDialog(_window, &cubit);
        // The guard holds its own QPointer, which turns null when the dialog deletes itself;
        // deleting null does nothing. It matters only when a check fails before the dialog has
        // closed.
        const auto cleanup = qScopeGuard([dialog] { delete dialog.data(); });
        dialog->open();
        pick(*dialog, path);
        dialog->parseProducts();
        bool accepted = false;
        // The result is read while the signal is being handled, as the dialog may be gone by the
        // time upload() has finished.
        connect(dialog, &AppDialog::closed, this, [&] { accepted = dialog->accepted(); });
        waitTask(dialog->upload());
        QVERIFY(accepted);
        QTRY_VERIFY(dialog.isNull());
        // The refetch after the success brings the two products, the blank category as "غير محدد".
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The count must be exactly two: a second copy of either product, for instance one
                // left by the failed attempt, would fail the test as a missing one does. The codes
                // are compared in upper case, as the import stores them.
                int found = 0;
                for (const Product &p : *AppGlobals::productsModel->products) {
                    if (p.productCode == u"IMP-1"_s && p.productCategory == u"غير محدد"_s)
                        ++found;
                    if (p.productCode == u"IMP-2"_s && p.productQuota == 40)
                        ++found;
                }
                return found == 2;
            }(),
            20000);
    }

    // Under every fault of the backend the review stays as it was edited, the dialog open on it.
    void uploadUnderFaults_data()
    {
        BackendFaults::addColumns();
        BackendFaults::addRows({});
    }

    void uploadUnderFaults()
    {
        QFETCH(BackendFault, fault);
        // Nobody signs in for this test, so the requests get a fixed token. The guard below
        // removes the replacement even when a check fails, so later tests are not affected.
        RequestFrame::setTokenSourceForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return u"tok"_s; });
        const auto restore = qScopeGuard([] { RequestFrame::setTokenSourceForTesting({}); });
        // The fault is tied to the bulk upload's path, the one request this test is about.
        FaultyBackend backend(fault, {u"/products/add_product_bulk.php"_s});
        ProductsCubit cubit;
        const QString path
            = workbook(_dir.path(), u"faults.xlsx"_s,
                       {header,
                        {u"عصير جوافة"_s, u"flt-1"_s, u"#12"_s, u"#9"_s, u"مشروبات"_s, u"#6"_s},
                        {u"كعك"_s, u"flt-2"_s, u"#20"_s, u"#14"_s, u"حلويات"_s, u"#3"_s}});
        BulkImportDialog d(_window, &cubit);
        d.open();
        pick(d, path);
        d.parseProducts();
        QCOMPARE(d.step(), BulkImportDialog::Step::preview);
        d.reviewModel()->setData(d.reviewModel()->index(1, BulkImport::price), u"22"_s, Qt::EditRole);
        QSignalSpy failed(&d, &BulkImportDialog::uploadFailed);
        waitTask(d.upload());
        // Exactly one signal, however often the request may have been sent, so the user is told of
        // the failure once.
        QCOMPARE(failed.size(), 1);
        QVERIFY(d.isVisible());
        QCOMPARE(d.step(), BulkImportDialog::Step::preview);
        QCOMPARE(d.reviewModel()->rowCount(), 2);
        QCOMPARE(
            d.reviewModel()->data(d.reviewModel()->index(1, BulkImport::price), Qt::DisplayRole).toString(),
            u"22"_s);
        QVERIFY(d.findChild<QPushButton *>(u"mainButton"_s)->isEnabled());
        // Shows that the upload really met the fault; without it, a dialog that failed before
        // sending anything would pass as well.
        QVERIFY(backend.faultyRequests() >= 1);
    }

    // Importing adds products: without "products_add" the dialog does not open.
    void importNeedsProductsAdd_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("opens");
        // An owner needs no keys. For an employee the key for adding decides, and neither
        // "products" nor "products_edit" stands in for it.
        QTest::newRow("owner") << u"owner"_s << QStringList() << true;
        QTest::newRow("with the key")
            << u"employee"_s << QStringList {u"products"_s, u"products_add"_s} << true;
        QTest::newRow("without it") << u"employee"_s << QStringList {u"products"_s, u"products_edit"_s}
                                    << false;
    }
    void importNeedsProductsAdd()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, keys);
        QFETCH(bool, opens);
        Users user;
        user.userType = type;
        user.userPermissions = keys;
        AppGlobals::currentUser = user;
        // The signed-in user is global and is cleared again, also after a failed check, so the
        // permissions do not carry over into other tests.
        const auto restore = qScopeGuard([] { AppGlobals::currentUser.reset(); });
        showBulkImportSheet(_window, &_cubit);
        // The function is not asked for the dialog, so it is looked up among the window's
        // children. One that was never created and one that is hidden both count as not opened.
        auto *dialog = _window->findChild<BulkImportDialog *>();
        QCOMPARE(dialog != nullptr && dialog->isVisible(), opens);
        // The dialog must not stay under the shared window, or the next case would find this one.
        // Deleting a null pointer does nothing.
        delete dialog;
    }

    void closingWhileReadingStopsTheRead()
    {
        QList<QStringList> rows {header};
        for (int i = 1; i <= 60000; ++i)
            rows.append({u"منتج "_s + QString::number(i)});
        const QString path = workbook(_dir.path(), u"closing.xlsx"_s, rows);
        // Created on the heap so that it can be destroyed while the read is still going on.
        auto *d = new BulkImportDialog(_window, &_cubit);
        BulkImportDialog::setNextFileName(path);
        // The task is not awaited, so the next line deletes the dialog in the middle of the read.
        // There is no check at the end: a result delivered to the deleted dialog during the wait
        // would show as a crash.
        d->pickFile();
        delete d;
        QTest::qWait(200); // the read ends without touching the closed dialog
    }
};

// Widgets need a full QApplication, which this macro creates when the test is built with Qt
// Widgets.
QTEST_MAIN(TestImportDialog)
#include "import_dialog_test.moc"
