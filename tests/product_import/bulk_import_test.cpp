/*
 * Checks the product import with no window: cells become a sheet, headers are guessed for fields,
 * number text is parsed, rows become products, and products become the upload list. The cases are
 * mostly tables of compact string lists, turned into in-memory sheets by small helpers, and
 * results are compared as pipe-joined lines. Reading and parsing each give either a message or a
 * result, and the tests unpack whichever they expect. The known product codes come from the global
 * AppGlobals::productsModel, so a test must set it before it parses, and it is reset after each
 * one.
 */
#include "components/product_screen/bulk_import.h"
#include "models/json_rules.h"
#include "src/app_globals.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Cells written compactly: "#12.5" is a number, anything else a text.
XlsxRow row(const QStringList &cells)
{
    XlsxRow r;
    for (const QString &c : cells) {
        // "#12" becomes the double 12.0 while "12" stays text, which matters because the two take
        // different ways through the cell readers. A text that itself starts with "#" cannot be
        // written in this notation.
        if (c.startsWith(u'#'))
            r.append(c.mid(1).toDouble());
        else
            r.append(c);
    }
    return r;
}

QList<XlsxRow> rows(const QList<QStringList> &cells)
{
    QList<XlsxRow> out;
    for (const QStringList &c : cells)
        out.append(row(c));
    return out;
}

// A sheet whose every row is a data row.
BulkImport::Sheet sheetOf(const QStringList &headers, const QList<XlsxRow> &data)
{
    // The list of data rows starts empty and then gets each index in turn. Blank rows are
    // therefore listed too and reach parseProducts, whereas readSheet leaves them out of its list.
    BulkImport::Sheet sheet {headers, XlsxSheet::fromRows(data), {}};
    for (qsizetype i = 0; i < data.size(); ++i)
        sheet.rows.append(i);
    return sheet;
}

// A review row as "name|code|price|cost|category|quota".
QStringList describe(const BulkImport::ProductList &products)
{
    // Empty fields still get their separator, so a line always has five bars: a product with only
    // a name and a code reads "a|X1||||".
    QStringList out;
    for (const auto &p : products)
        out.append(QStringList {p->name, p->code, p->price, p->cost, p->category, p->quota}.join(u'|'));
    return out;
}

BulkImport::Mapping mapping(const QStringList &chosen)
{
    BulkImport::Mapping m;
    // The list may be shorter than the number of fields; the fields past its end stay unmapped.
    for (int f = 0; f < BulkImport::fieldCount && f < chosen.size(); ++f) {
        // A null string means "no column". The test is for null and not for empty, so that a
        // column with a blank header could still be chosen.
        if (!chosen[f].isNull())
            m[f] = chosen[f];
    }
    return m;
}

} // namespace

class TestBulkImport : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after each data row as well as each plain test, so the catalogue codes of
    // one case cannot turn another case's products into duplicates.
    void cleanup() { AppGlobals::productsModel.reset(); }

    void sheetReadToHeadersAndRows_data()
    {
        QTest::addColumn<QList<XlsxRow>>("sheet");
        QTest::addColumn<QStringList>("headers"); // empty: the message below
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<QString>("message");

        // Two blank rows stand before the header and one between the data rows. None of them
        // counts, which leaves "a" and "b" as the 2 data rows.
        QTest::newRow("header on the third row") << rows(
            {{u""_s}, {u" "_s, u""_s}, {u"Name"_s, u"Price"_s}, {u"a"_s, u"#1"_s}, {u" "_s}, {u"b"_s}})
                                                 << QStringList {u"Name"_s, u"Price"_s} << 2 << QString();
        // The blank header in the middle has to stay: headers are matched to cells by position,
        // and dropping it would move Price from column 2 to column 1.
        QTest::newRow("blank headers dropped from the end only")
            << rows({{u"Name"_s, u""_s, u"Price"_s, u"  "_s}, {u"a"_s}})
            << QStringList {u"Name"_s, u""_s, u"Price"_s} << 1 << QString();
        // A number used as a header is turned into text with its decimal part, so the cell 12
        // gives "12.0" and not "12".
        QTest::newRow("number header")
            << rows({{u"#12"_s}, {u"#1"_s}}) << QStringList {u"12.0"_s} << 1 << QString();
        // The three failures have separate messages: no rows at all, rows without a single filled
        // cell, and a header row with nothing filled below it.
        QTest::newRow("no rows") << QList<XlsxRow> {} << QStringList {} << 0 << u"الملف فارغ أو تالف"_s;
        QTest::newRow("only blank cells") << rows({{u" "_s}, {u""_s, u""_s}}) << QStringList {} << 0
                                          << u"لم يتم العثور على أعمدة في الملف"_s;
        QTest::newRow("header without data")
            << rows({{u"Name"_s}, {u" "_s}}) << QStringList {} << 0 << u"لا توجد بيانات في الملف"_s;
    }
    void sheetReadToHeadersAndRows()
    {
        QFETCH(QList<XlsxRow>, sheet);
        QFETCH(QStringList, headers);
        QFETCH(int, dataRows);
        QFETCH(QString, message);
        // The result is a variant of message and sheet. std::get throws on the wrong alternative,
        // so a sheet where a message was expected ends the test as a failure.
        const auto read = BulkImport::readSheet(XlsxSheet::fromRows(sheet));
        if (!message.isEmpty()) {
            QCOMPARE(std::get<QString>(read), message);
            return;
        }
        QCOMPARE(std::get<BulkImport::Sheet>(read).headers, headers);
        QCOMPARE(std::get<BulkImport::Sheet>(read).rows.size(), dataRows);
    }

    void headersGuessTheirField_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("guessed"); // per field, "-" for none

        // A header taken by one field stays open to the others. The code column stands first and
        // is guessed for the name as well, so the real name column to its right goes unused until
        // the user changes the mapping.
        QTest::newRow("Arabic code left of name: both take it")
            << QStringList {u"كود المنتج"_s, u"اسم المنتج"_s}
            << QStringList {u"كود المنتج"_s, u"كود المنتج"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s};
        // The same rule for prices: the cost column comes first and is guessed for both price and
        // cost, and the sale price column is left without a field.
        QTest::newRow("cost price left of sale price: both take it")
            << QStringList {u"الاسم"_s, u"سعر التكلفة"_s, u"سعر البيع"_s}
            << QStringList {u"الاسم"_s, u"-"_s, u"سعر التكلفة"_s, u"سعر التكلفة"_s, u"-"_s, u"-"_s};
        QTest::newRow("English, any case")
            << QStringList {u"Product NAME"_s, u"SKU"_s, u"Sell Price"_s, u"Purchase"_s, u"Type"_s, u"Qty"_s}
            << QStringList {u"Product NAME"_s, u"SKU"_s, u"Sell Price"_s, u"Purchase"_s, u"Type"_s, u"Qty"_s};
        QTest::newRow("nothing known")
            << QStringList {u"x"_s, u""_s} << QStringList {u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s};
    }
    void headersGuessTheirField()
    {
        QFETCH(QStringList, headers);
        QFETCH(QStringList, guessed);
        const auto m = BulkImport::guess(headers);
        QStringList got;
        // The guesses come in field order: name, code, price, cost, category, quota. An unset one
        // is shown as "-" to tell it from a column with an empty header.
        for (const auto &h : m)
            got.append(h.value_or(u"-"_s));
        QCOMPARE(got, guessed);
    }

    void numberReadFromTheCell_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("isInt");
        QTest::addColumn<QString>("expected");

        QTest::newRow("text with a currency") << u"EGP 12.50"_s << false << u"12.5"_s;
        QTest::newRow("quantity with a unit") << u"3 pcs"_s << true << u"3"_s;
        // The fraction is cut off, not rounded: 12.7 gives 12.
        QTest::newRow("number cell, whole part") << u"#12.7"_s << true << u"12"_s;
        QTest::newRow("whole number") << u"#12"_s << false << u"12.0"_s;
        QTest::newRow("spaces removed") << u"1 250"_s << false << u"1250.0"_s;
        QTest::newRow("minus sign not read") << u"-5"_s << false << u"5.0"_s;
        // A comma counts as a thousands separator only when exactly three digits follow it. In
        // "1,25" two follow, so the number ends before the comma and gives 1.0, not 1.25 or 125.
        QTest::newRow("comma ends the run") << u"1,25"_s << false << u"1.0"_s;
        QTest::newRow("thousands separators") << u"1,250.00"_s << false << u"1250.0"_s;
        // The point between the two letters of the currency must not be taken for the start of the
        // number; the digits after it are what is read.
        QTest::newRow("after the currency ج.م") << u"ج.م 12.50"_s << false << u"12.5"_s;
        QTest::newRow("thousands after a currency") << u"ج.م 12,345,678"_s << false << u"12345678.0"_s;
        QTest::newRow("thousands, whole part") << u"1,250.75"_s << true << u"1250"_s;
        // The whole run "1.2.3" is taken and is not a valid number, so the result is 0.0 and not
        // 1.2.
        QTest::newRow("two points") << u"1.2.3"_s << false << u"0.0"_s;
        QTest::newRow("a point alone") << u"."_s << false << u"0.0"_s;
        QTest::newRow("four digits after a comma") << u"1,2345"_s << false << u"1.0"_s;
        // At most three digits may stand before the first comma, so "1234,567" is not read as
        // grouped and only 1234 remains.
        QTest::newRow("four digits before a comma") << u"1234,567"_s << false << u"1234.0"_s;
        QTest::newRow("comma first") << u",5"_s << false << u"5.0"_s;
        // The comma at the end spoils the grouping of the whole text: the result falls back to the
        // digits before the first comma, 12, and not to 12345.
        QTest::newRow("comma last") << u"12,345,"_s << false << u"12.0"_s;
        QTest::newRow("point last") << u"5."_s << false << u"5.0"_s;
        QTest::newRow("point first") << u"x.5"_s << false << u"0.5"_s;
        // A point without digits still counts as a number that failed to parse and gives 0.0. Text
        // with neither a point nor an ASCII digit gives an empty string, as the last two cases
        // show.
        QTest::newRow("points between letters") << u"a.b"_s << false << u"0.0"_s;
        QTest::newRow("second run not read") << u"a1b2"_s << true << u"1"_s;
        QTest::newRow("Arabic-Indic digits") << u"١٢"_s << false << QString();
        QTest::newRow("empty text") << u""_s << false << QString();
    }
    void numberReadFromTheCell()
    {
        QFETCH(QString, cell);
        QFETCH(bool, isInt);
        QFETCH(QString, expected);
        // The cell is the only one in a one-row sheet. Reading column 1 of the same row then shows
        // that a row shorter than its header gives an empty string and does not read out of
        // bounds.
        QCOMPARE(BulkImport::numCell(XlsxSheet::fromRows({row({cell})}), 0, 0, isInt), expected);
        QCOMPARE(BulkImport::numCell(XlsxSheet::fromRows({row({cell})}), 0, 1, isInt),
                 QString()); // past the row's end
    }

    void rowsBecomeProductsOrSkipped_data()
    {
        QTest::addColumn<QList<XlsxRow>>("data");
        QTest::addColumn<QStringList>("chosen"); // header per field, null for none
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<QStringList>("expected"); // one message when none is left
        QTest::addColumn<int>("skipped");

        // A null string, which mapping() leaves unmapped.
        const QString n; // unmapped
        const QStringList all {u"Name"_s, u"Code"_s, u"Price"_s, u"Cost"_s, u"Cat"_s, u"Qty"_s};
        // The name is trimmed, and the code is trimmed and upper-cased, but the category keeps its
        // leading space at this stage; uploadList trims it later.
        QTest::newRow("fields read") << rows(
            {{u" شاي "_s, u" p-1 "_s, u"EGP 12.50"_s, u"#10"_s, u" مشروبات"_s, u"3 pcs"_s}})
                                     << all << QStringList {}
                                     << QStringList {u"شاي|P-1|12.5|10.0| مشروبات|3"_s} << 0;
        // Codes are upper-cased before they are compared, so x1 and X1 are the same code. The
        // first row stays and the second is counted as skipped.
        QTest::newRow("codes differing in case repeat")
            << rows({{u"a"_s, u"x1"_s}, {u"b"_s, u"X1"_s}}) << all << QStringList {}
            << QStringList {u"a|X1|||||"_s}.mid(0, 0) + QStringList {u"a|X1||||"_s} << 1;
        // Only the sheet's codes are upper-cased. The row's x1 becomes X1, which differs from the
        // catalogue's x1 and is kept, while X2 matches exactly and is skipped.
        QTest::newRow("catalogue codes compare exactly")
            << rows({{u"a"_s, u"x1"_s}, {u"b"_s, u"X2"_s}}) << all << QStringList {u"x1"_s, u"X2"_s}
            << QStringList {u"a|X1||||"_s} << 1;
        // A generated number follows the row's position, not the count of products kept. Row 1
        // would be P0001, which is taken, so it is skipped; row 2 has no name and is dropped
        // without being counted; row 3 gets P0003.
        QTest::newRow("generated codes, taken ones skipped")
            << rows({{u"a"_s}, {u""_s}, {u"c"_s}}) << QStringList {u"Name"_s, n, n, n, n, n}
            << QStringList {u"P0001"_s} << QStringList {u"c|P0003||||"_s} << 1;
        // Both rows get a code that is already in the catalogue, so nothing is left and the
        // message takes the place of a review. The skipped count is not compared in that case.
        QTest::newRow("all codes taken")
            << rows({{u"a"_s}, {u"b"_s}}) << QStringList {u"Name"_s} << QStringList {u"P0001"_s, u"P0002"_s}
            << QStringList {u"لم يتم العثور على منتجات صالحة للاستيراد"_s} << 0;
        // With a code column present, a blank cell gives an empty code and not a generated one.
        // The second empty code then repeats the first and is skipped.
        QTest::newRow("blank codes: the first stays") << rows({{u"a"_s, u" "_s}, {u"b"_s, u""_s}}) << all
                                                      << QStringList {} << QStringList {u"a|||||"_s} << 1;
        // Row 1 ends before the code column, and a missing cell does get a generated code, unlike
        // a blank one. The other two rows have no name and are dropped without being counted.
        QTest::newRow("short rows") << rows({{u"a"_s}, {}, {u""_s, u"c"_s}}) << all << QStringList {}
                                    << QStringList {u"a|P0001||||"_s} << 0;
        QTest::newRow("name unmapped") << rows({{u"a"_s}}) << QStringList {n, u"Code"_s} << QStringList {}
                                       << QStringList {u"يجب اختيار عمود اسم المنتج على الأقل"_s} << 0;
    }
    void rowsBecomeProductsOrSkipped()
    {
        QFETCH(QList<XlsxRow>, data);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, catalogue);
        QFETCH(QStringList, expected);
        QFETCH(int, skipped);
        ProductsModel model;
        // The product list is optional, so it has to be set, even to an empty list, before codes
        // are appended through it.
        model.products = QList<Product>();
        for (const QString &code : catalogue) {
            Product p;
            p.productCode = code;
            model.products->append(p);
        }
        // catalogueCodes() takes no argument and reads this global, so it must be filled before
        // the call below.
        AppGlobals::productsModel = model;
        const BulkImport::Sheet sheet
            = sheetOf({u"Name"_s, u"Code"_s, u"Price"_s, u"Cost"_s, u"Cat"_s, u"Qty"_s}, data);
        const auto built = BulkImport::parseProducts(sheet, mapping(chosen), BulkImport::catalogueCodes());
        if (const auto *message = std::get_if<QString>(&built)) {
            QCOMPARE(QStringList {*message}, expected);
            return;
        }
        QCOMPARE(describe(std::get<BulkImport::Review>(built).products), expected);
        QCOMPARE(std::get<BulkImport::Review>(built).skipped, skipped);
    }

    void duplicateHeadersMapToTheLeftmost()
    {
        // A mapping holds the header's text, not its column, so two equal headers cannot be told
        // apart. The lookup settles on the first.
        const BulkImport::Sheet sheet = sheetOf({u"Name"_s, u"Name"_s}, rows({{u"left"_s, u"right"_s}}));
        const auto built = BulkImport::parseProducts(sheet, mapping({u"Name"_s}), {});
        QCOMPARE(describe(std::get<BulkImport::Review>(built).products), QStringList {u"left|P0001||||"_s});
    }

    void generatedCodesGrowPastFourDigits()
    {
        QList<XlsxRow> data;
        // 10000 rows are the fewest that need a fifth digit: the number is padded to four digits
        // but never cut, so the last code is P10000.
        for (int i = 0; i < 10000; ++i)
            data.append(row({u"n"_s}));
        const auto built = BulkImport::parseProducts(sheetOf({u"Name"_s}, data), mapping({u"Name"_s}), {});
        const auto &products = std::get<BulkImport::Review>(built).products;
        QCOMPARE(products.first()->code, u"P0001"_s);
        QCOMPARE(products.last()->code, u"P10000"_s);
    }

    void uploadList()
    {
        BulkImport::ProductList rows;
        const auto add = [&](QStringList f) {
            auto p = std::make_shared<BulkImport::EditableProduct>();
            // value() gives an empty string past the end of the list, so a row may be written with
            // only its first fields.
            for (int i = 0; i < BulkImport::fieldCount; ++i)
                (*p)[BulkImport::Field(i)] = f.value(i);
            rows.append(p);
        };
        // The review fields are free text, so they are cleaned once more here. The price 12
        // becomes 12.0, the unreadable cost becomes 0.0, a blank category gets the "غير محدد"
        // label and an empty quota becomes 0.
        add({u" شاي "_s, u" p-1 "_s, u"12"_s, u"1.2.3"_s, u"  "_s, u""_s});
        // A row whose name is blank after trimming is not uploaded, which is why three rows give a
        // list of two.
        add({u"  "_s, u"X"_s, u"5"_s});
        // The code repeats the first row's once trimmed and upper-cased, yet both rows stay:
        // duplicates are only dropped in parseProducts, not here.
        add({u"بن"_s, u"P-1"_s, u"."_s, u"0.5"_s, u" بقالة "_s, u"7"_s});
        const QList<Product> list = BulkImport::uploadList(rows);
        QCOMPARE(list.size(), 2);
        // The comparison is on the encoded text, so it also fixes the key order, with cost before
        // price, and that numbers are sent as strings.
        QCOMPARE(JsonRules::encode(list[0].addJson()),
                 uR"({"product_name":"شاي","product_code":"P-1","product_cost":"0.0","product_price":"12.0",)"
                 uR"("product_category":"غير محدد","product_quota":"0"})"_s);
        QCOMPARE(JsonRules::encode(list[1].addJson()),
                 uR"({"product_name":"بن","product_code":"P-1","product_cost":"0.5","product_price":"0.0",)"
                 uR"("product_category":"بقالة","product_quota":"7"})"_s);
    }

    // The listed rows follow the search; additions and deletions keep the others.
    void reviewRowsFollowTheSearch()
    {
        ReviewModel model;
        BulkImport::ProductList products;
        for (const QString &name : {u"Tea"_s, u"Coffee"_s, u"Green tea"_s}) {
            auto p = std::make_shared<BulkImport::EditableProduct>();
            p->name = name;
            p->category = name == u"Coffee"_s ? u"TEA things"_s : u"x"_s;
            products.append(p);
        }
        model.setProducts(products);
        QCOMPARE(model.rowCount(), 3);
        model.setSearch(u"TEA"_s);
        QCOMPARE(model.rowCount(), 3); // Coffee by its category
        model.setSearch(u"green"_s);
        QCOMPARE(model.rowCount(), 1);
        // Row 0 is the first listed row, here "Green tea", which is products[2]. The model shares
        // the product objects with the caller, so the edit shows in the test's own list.
        QVERIFY(model.setData(model.index(0, BulkImport::price), u"9.5"_s, Qt::EditRole));
        QCOMPARE(products[2]->price, u"9.5"_s);
        model.addRow();
        QCOMPARE(model.rowCount(), 1); // the new row is not listed under the search
        QCOMPARE(model.products().size(), 4);
        // Deletes only the listed "Green tea" and clears the search, so the blank new row, Tea and
        // Coffee are all listed again.
        model.removeAllListed();
        QCOMPARE(model.search(), QString());
        QCOMPARE(model.products().size(), 3);
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(),
                 QString()); // the added row on top
        model.removeListed(0);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), u"Coffee"_s);
    }
};

// A QCoreApplication is enough for the parser and the review model. A test that creates widgets
// cannot be added here without changing this macro.
QTEST_GUILESS_MAIN(TestBulkImport)
#include "bulk_import_test.moc"
