/*
 * Runs the XLSX parser over hand-built, random, library-made and hostile workbooks, and checks
 * either the rows it gives or the error it throws. Most data slots hold sheet XML or whole
 * archives built in memory with the fixtures, and the test slot of the same name parses them and
 * compares a printed form of the rows. The random test uses a second, pattern-based reader as its
 * reference, and the openpyxl test uses what openpyxl itself reads back. Archives that give no
 * usable sheet are expected to yield no rows, while broken limits are expected to throw XlsxError.
 */
#include "services/excel/xlsx_parser.h"
#include "tests/excel/xlsx_fixtures.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;
using namespace fixtures;

// Lets a whole XlsxLimits value be a column of test data, which addColumn and QFETCH in the limits
// test need.
Q_DECLARE_METATYPE(XlsxLimits)

namespace {

// The rows of a workbook holding one worksheet and the given shared strings.
QStringList readSheet(const QByteArray &rows, const QList<QByteArray> &shared = {})
{
    // No workbook part is added, so the parser falls back to the first worksheet stored, which is
    // this one.
    QList<ZipEntry> parts {{"xl/worksheets/sheet1.xml", sheet(rows)}};
    // With no texts the part is left out of the archive altogether, instead of being written as an
    // empty table.
    if (!shared.isEmpty())
        parts.append({"xl/sharedStrings.xml", sst(shared)});
    return describe(XlsxParser::parse(zip(parts)));
}

// Index 0 gives Name and index 1 gives Price, so 2 is the first index out of range; the expected
// rows below count on this.
const QList<QByteArray> nameSst {"<t>Name</t>", "<t>Price</t>"};

} // namespace

// Qt Test calls the private slots in the order declared and runs a slot once for each row added by
// the slot of the same name ending in _data. Renaming one of a pair without the other cuts the
// test off from its data.
class TestXlsxReader : public QObject
{
    Q_OBJECT

private slots:
    void cellsReadInPlace_data();
    void cellsReadInPlace();
    void escapedTextsReadAsWritten_data();
    void escapedTextsReadAsWritten();
    void columnLettersGiveTheIndex_data();
    void columnLettersGiveTheIndex();
    void matchesPatternForm();
    void archivesReadOrRefused_data();
    void archivesReadOrRefused();
    void truncatedArchive();
    void libxlsxwriterWorkbooksRead_data();
    void libxlsxwriterWorkbooksRead();
    void openpyxlWorkbooksReadAsOpenpyxlReads();
    void hostile_data();
    void hostile();
    void limits_data();
    void limits();
    void progress();
};

// The expected rows are in the form describe prints: cells joined by a bar, texts in quotes,
// numbers bare and with a decimal part. A comparison therefore checks the type of a cell as well
// as its value: 7.0 is a number, "007" would be a text.
void TestXlsxReader::cellsReadInPlace_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("shared text, gap, number")
        << QByteArray(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1"><v>12.5</v></c></row>)")
        << QStringList {uR"("Name" | "" | 12.5)"_s};
    QTest::newRow("rows 1 and 3 give two rows")
        << QByteArray(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="3"><c r="A3"><v>3</v></c></row>)")
        << QStringList {u"1.0"_s, u"3.0"_s};
    // A cell without a value still sets the width of its row, so B1 gives two empty cells. A row
    // without cells gives nothing at all, hence one expected row and not two.
    QTest::newRow("cells without value, a row without cells")
        << QByteArray(R"(<row r="1"><c r="B1" s="2"></c></row><row r="2"></row>)")
        << QStringList {uR"("" | "")"_s};
    // AA is 1 * 26 + 1 = 27 counted from one, so 26 empty cells come before the value.
    QTest::newRow("column AA lands at 26")
        << QByteArray(R"(<row><c r="AA1"><v>5</v></c></row>)")
        << QStringList {(QStringList(26, u"\"\""_s) << u"5.0"_s).join(u" | "_s)};
    // Only the exact text 1 is true. The third cell has a space before its 1 and reads as FALSE,
    // unlike shared indexes and numbers, where spaces around the digits are accepted.
    QTest::newRow("booleans") << QByteArray(R"(<row><c r="A1" t="b"><v>0</v></c><c r="B1" t="b"><v>1</v></c>)"
                                            R"(<c r="C1" t="b"><v> 1</v></c></row>)")
                              << QStringList {uR"("FALSE" | "TRUE" | "FALSE")"_s};
    // A bad index gives an empty text and no error, so one broken cell does not cost the sheet.
    // With two shared texts, 2 is just past the end, 1.0 is not a whole-number text, and 1 between
    // spaces still finds Price.
    QTest::newRow("shared index out of range, negative, not whole")
        << QByteArray(R"(<row><c r="A1" t="s"><v>2</v></c><c r="B1" t="s"><v>-1</v></c>)"
                      R"(<c r="C1" t="s"><v>1.0</v></c><c r="D1" t="s"><v> 1 </v></c></row>)")
        << QStringList {uR"("" | "" | "" | "Price")"_s};
    // The whole text has to be a number, apart from spaces around it. A missing digit on one side
    // of the point is fine, but a point alone, an exponent without digits or trailing letters keep
    // the cell a text exactly as written.
    QTest::newRow("number texts")
        << QByteArray(R"(<row><c r="A1"><v>007</v></c><c r="B1"><v>12abc</v></c><c r="C1"><v> 1e3 </v></c>)"
                      R"(<c r="D1"><v>-.5</v></c><c r="E1"><v>+3</v></c><c r="F1"><v>1.</v></c>)"
                      R"(<c r="G1"><v>.</v></c><c r="H1"><v>1e</v></c><c r="I1"><v>1.2.3</v></c></row>)")
        << QStringList {uR"(7.0 | "12abc" | 1000.0 | -0.5 | 3.0 | 1.0 | "." | "1e" | "1.2.3")"_s};
    // Values that fall through as plain text are not unescaped, so the ampersand reference stays
    // as it is in the file. Cells of type str differ: the same value there reads as A&B.
    QTest::newRow("untyped value keeps its references")
        << QByteArray(R"(<row><c r="A1" t="e"><v>A&amp;B</v></c><c r="B1"><v>#N/A</v></c></row>)")
        << QStringList {uR"("A&amp;B" | "#N/A")"_s};
    QTest::newRow("formula gives its cached value")
        << QByteArray(R"(<row><c r="A1"><f>B1*2</f><v>8</v></c></row>)") << QStringList {u"8.0"_s};
    // Cells are placed by their letters and not by their order, so the second B1 overwrites the
    // first and does not move on to column C.
    QTest::newRow("later cell with the same letters replaces")
        << QByteArray(R"(<row><c r="B1"><v>1</v></c><c r="B1"><v>2</v></c></row>)")
        << QStringList {uR"("" | 2.0)"_s};
    // Rows come out in the order they stand in the XML. Sorting by the r attribute, or leaving
    // gaps for missing numbers, would fail here.
    QTest::newRow("row numbers play no part")
        << QByteArray(R"(<row r="9"><c r="A9"><v>9</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)")
        << QStringList {u"9.0"_s, u"2.0"_s};

    // What the patterns cannot see stays unseen.
    QTest::newRow("r not the first attribute is not read")
        << QByteArray(R"(<row><c s="1" r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)")
        << QStringList {uR"("" | 2.0)"_s};
    // Element names are matched as literal text without regard to namespaces, so a prefix hides
    // the rows; the result is an empty list and not an error.
    QTest::newRow("prefixed elements give no rows")
        << QByteArray(R"(<x:row><x:c r="A1"><x:v>1</x:v></x:c></x:row>)") << QStringList {};

    // Mends.
    QTest::newRow("inline string, runs joined") << QByteArray(
        R"(<row><c r="A1" t="inlineStr"><is><r><t>Ab</t></r><r><t xml:space="preserve"> cd</t></r></is></c>)"
        R"(<c r="B1" t="inlineStr"><is><t>&#1588;&#1575;&#1610;</t></is></c><c r="C1" t="inlineStr"></c></row>)")
                                                << QStringList {uR"("Ab cd" | "شاي" | "")"_s};
    // The leading zeros are the point: read as a number, 00123 would become 123.0 and a product
    // code would be lost. The second cell also shows that the formula text is skipped and the
    // cached value unescaped.
    QTest::newRow("str is a text, never a number") << QByteArray(
        R"(<row><c r="A1" t="str"><v>00123</v></c><c r="B1" t="str"><f>A1</f><v>A&amp;B</v></c></row>)")
                                                   << QStringList {uR"("00123" | "A&B")"_s};
    QTest::newRow("value with attributes") << QByteArray(
        R"(<row><c r="A1" t="s"><v xml:space="preserve">1</v></c><c r="B1"><v a="1">4</v></c></row>)")
                                           << QStringList {uR"("Price" | 4.0)"_s};
    // If the end of A1 were looked for further on, A1 would swallow B1 and take its value. The
    // self-closing D1 has no value either, yet it widens the row to four cells, with C1 filled in
    // as empty.
    QTest::newRow("self-closing cell keeps its column, the next keeps its own")
        << QByteArray(R"(<row><c r="A1" s="3"/><c r="B1" t="s"><v>0</v></c><c r="D1" s="1"/></row>)")
        << QStringList {uR"("" | "Name" | "" | "")"_s};
    QTest::newRow("row of self-closing cells")
        << QByteArray(R"(<row><c r="C1" s="1"/></row>)") << QStringList {uR"("" | "" | "")"_s};
}

void TestXlsxReader::cellsReadInPlace()
{
    QFETCH(QByteArray, rows);
    QFETCH(QStringList, expected);
    QCOMPARE(readSheet(rows, nameSst), expected);
}

void TestXlsxReader::escapedTextsReadAsWritten_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("expected");

    QTest::newRow("named references")
        << QByteArray("&lt;a&gt; &quot;b&quot; &apos;c&apos; &amp;") << u"<a> \"b\" 'c' &"_s;
    // The result of one replacement is not scanned again. Replacing the ampersand first and the
    // other names after it would turn this text into a bare less-than sign.
    QTest::newRow("one pass") << QByteArray("&amp;lt;") << u"&lt;"_s;
    // A hexadecimal reference needs a small x; the last one, with a capital X, stays as written.
    QTest::newRow("decimal and hex") << QByteArray("&#1588;&#x627;&#X627;") << u"شا&#X627;"_s;
    // A carriage return given as a reference survives as one, whereas a raw one in the next row
    // becomes a line feed. Line ends must therefore be normalized before references are resolved,
    // or without touching their results.
    QTest::newRow("line feed references") << QByteArray("a&#10;b&#xA;c&#13;") << u"a\nb\nc\r"_s;
    QTest::newRow("CR LF and lone CR") << QByteArray("a\r\nb\rc\n") << u"a\nb\nc\n"_s;
    // Unknown names, a surrogate, the null character, a reference without its semicolon and a bare
    // ampersand are all copied through unchanged, so no character of the text is dropped.
    QTest::newRow("unknown or invalid stays")
        << QByteArray("&nbsp; &#xD800; &#0; &amp &#12a; & x") << u"&nbsp; &#xD800; &#0; &amp &#12a; & x"_s;
    // The code 005F stands for an underscore and protects what follows it. After A, the carriage
    // return and x, it gives an underscore, and the remaining x0041_ must stay text and not be
    // read as a second escape for A.
    QTest::newRow("escapes") << QByteArray("_x0041__x000D_x_x005F_x0041_") << u"A\rx_x0041_"_s;
    // An escape needs exactly four hexadecimal digits between its underscores; two digits, or
    // letters past F, leave the text alone.
    QTest::newRow("not an escape") << QByteArray("_x12_ _xZZZZ_") << u"_x12_ _xZZZZ_"_s;
    // The lone lead byte becomes one replacement character and must not take the less-than sign
    // after it along.
    QTest::newRow("malformed UTF-8") << QByteArray("a\xC3<b") << u"a\uFFFD<b"_s;
}

void TestXlsxReader::escapedTextsReadAsWritten()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, expected);
    QCOMPARE(XlsxParser::unescapeXml(raw), expected);
    // The same text as a shared string.
    QCOMPARE(XlsxParser::parseSST(sst({"<t>" + raw + "</t>"})), QStringList {expected});
}

// Letters count in base 26 with A as 1, so XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column
// allowed. XFE is one past it.
void TestXlsxReader::columnLettersGiveTheIndex_data()
{
    QTest::addColumn<QByteArray>("letters");
    QTest::addColumn<int>("expected"); // 0: refused

    QTest::newRow("A") << QByteArray("A") << 1;
    QTest::newRow("Z") << QByteArray("Z") << 26;
    QTest::newRow("AA") << QByteArray("AA") << 27;
    QTest::newRow("AZ") << QByteArray("AZ") << 52;
    QTest::newRow("BA") << QByteArray("BA") << 53;
    QTest::newRow("XFD") << QByteArray("XFD") << 16384;
    QTest::newRow("XFE") << QByteArray("XFE") << 0;
    // 26 to the power of 20 does not fit in 64 bits, so a sum left to wrap could land on a column
    // that looks valid.
    QTest::newRow("far right") << QByteArray("ZZZZZZZZZZZZZZZZZZZZ") << 0;
}

void TestXlsxReader::columnLettersGiveTheIndex()
{
    QFETCH(QByteArray, letters);
    QFETCH(int, expected);
    // Valid columns start at 1, which leaves 0 free to mark a refusal in the table.
    if (expected) {
        QCOMPARE(XlsxParser::colLetterToIndex(letters), expected);
        return;
    }
    QVERIFY_THROWS_EXCEPTION(XlsxError, XlsxParser::colLetterToIndex(letters));
    try {
        // The same letters go through a whole parse as well, to show that the error leaves the
        // parser and is not swallowed as an unreadable sheet. Its message has to name the last
        // column allowed.
        readSheet("<row><c r=\"" + letters + "1\"><v>1</v></c></row>");
        QFAIL("no error");
    } catch (const XlsxError &e) {
        QVERIFY(e.message().contains(u"XFD"_s));
    }
}

// Random small sheets built only of what no mend touches read as the patterns read them.
void TestXlsxReader::matchesPatternForm()
{
    const QList<QByteArray> items {
        "<t>Name</t>",
        "<r><t>Ab</t></r><r><rPr><b/><sz val=\"11\"/></rPr><t xml:space=\"preserve\"> cd</t></r>",
        "<t>A&amp;B &amp;lt;</t>",
        "<t>line&#10;two&#13;</t>",
        "<t>شاي</t>",
        "<t></t>",
        "<t>x</t><rPh sb=\"0\" eb=\"1\"><t>y</t></rPh><phoneticPr fontId=\"1\"/>",
        "<t>&quot;q&quot; &apos;</t>",
    };
    // The shared-string type is listed twice, so two picks in seven use it and the shared table
    // gets a fair share of the checks.
    const QList<QByteArray> attrs {"",         " t=\"s\"",         " t=\"s\"", " t=\"b\"",
                                   " s=\"2\"", " t=\"n\" s=\"1\"", " t=\"e\""};
    // A round has at most five shared texts, so 7 and 99 are out of range whenever the cell is a
    // shared one, while the small numbers hit or miss depending on the size of the table. The odd
    // texts test number reading in the other cells.
    const QList<QByteArray> values {"0",   "1",   "2",     "7", " 3 ", "007", "12abc",
                                    "1e3", "-.5", "&amp;", "x", "99",  "1.5", ""};
    const QList<QByteArray> letters {"A", "B", "C", "Z", "AA", "AB"};
    // The seed is fixed, so each run builds the same sheets and a failing round fails again.
    // Adding or moving a call to the generator changes every sheet after it.
    QRandomGenerator rng(20240501);
    const auto pick = [&](const auto &list) {
        return list.at(rng.bounded(int(list.size())));
    };

    for (int round = 0; round < 600; ++round) {
        QList<QByteArray> shared;
        for (int i = rng.bounded(6); i > 0; --i)
            shared.append(pick(items));
        QByteArray rows;
        bool mended = false;
        // Rows are numbered downwards, from at most 6 to 1. Four of the twelve kinds below are
        // special forms; the other eight build an ordinary row with up to four cells.
        for (int r = rng.bounded(1, 7); r > 0; --r) {
            const int kind = rng.bounded(12);
            if (kind == 10) { // the data ends early: what follows is not read
                rows += "</sheetData>";
                continue;
            }
            if (kind == 11) { // the end of the data inside a row's tag
                rows += R"(<row r="3" x="</sheetData>"><c r="A3"><v>1</v></c></row>)";
                continue;
            }
            if (kind == 0) {
                rows += "<row r=\"7\"></row>";
                continue;
            }
            if (kind == 1) {
                rows += "<row r=\"8\" spans=\"1:2\"/>";
                continue;
            }
            rows += "<row r=\"" + QByteArray::number(r) + "\" spans=\"1:3\">";
            // The letters are picked freely, so one row can hold cells out of order or the same
            // column twice, and both readers must place them alike.
            for (int c = rng.bounded(5); c > 0; --c) {
                const QByteArray ref = pick(letters) + QByteArray::number(r);
                // Seven of the twelve numbers pick a special cell and the remaining five fall to
                // the plain form with a random type and value.
                switch (rng.bounded(12)) {
                case 0:
                    rows += "<c r=\"" + ref + "\" s=\"1\"></c>";
                    break;
                case 8: // a mend: the patterns pair it with the next cell's end
                    rows += "<c r=\"" + ref + "\" s=\"1\"/>";
                    mended = true;
                    break;
                case 9: // a tag inside the attributes, a space between cells
                    rows += "<c r=\"" + ref + "\" x=\"</row\"><v>5</v></c> ";
                    break;
                case 10:
                    rows += "<c r=\"" + ref + "\">\n<v>" + pick(values) + "</v>\n</c>";
                    break;
                case 11:
                    rows += "<c r=\"" + ref + "\"><v>1</v><v>2</v></c>";
                    break;
                // The r attribute comes second here, which hides the cell from the patterns; the
                // parser has to pass over it too.
                case 1:
                    rows += "<c s=\"1\" r=\"" + ref + "\"><v>4</v></c>";
                    break;
                case 2:
                    rows += "<c r=\"" + ref + "\"><f>A1*2</f><v>" + pick(values) + "</v></c>";
                    break;
                default:
                    rows += "<c r=\"" + ref + "\"" + pick(attrs) + "><v>" + pick(values) + "</v></c>";
                }
            }
            // One ordinary row in twenty is left open, so it runs on into whatever follows. Both
            // readers must agree on where it ends.
            rows += rng.bounded(20) == 0 ? QByteArray() : QByteArray("</row>");
        }
        const QByteArray sstXml = sst(shared);
        const QByteArray sheetXml = sheet(rows);
        // The patterns work on decoded text and the parser on UTF-8 bytes. Their shared texts are
        // compared first, and the same list then goes to both sheet readers, so a later difference
        // can only come from the sheet.
        const QStringList patternShared = patternSST(QString::fromUtf8(sstXml));
        QCOMPARE(XlsxParser::parseSST(sstXml), patternShared);
        const QStringList expected = describe(patternSheet(QString::fromUtf8(sheetXml), patternShared));
        const QStringList actual = describe(XlsxParser::parseSheet(sheetXml, patternShared));
        // A sheet with a self-closing cell is meant to read differently from the patterns, so it
        // skips this comparison. It still takes part in the windowed one below.
        if (!mended) {
            if (actual != expected)
                qWarning().noquote() << "sheet:" << sheetXml << "\nshared:" << sstXml;
            QCOMPARE(actual, expected);
        }

        // Read from a workbook a few bytes at a time: a match cut by the window's end reads whole.
        XlsxLimits limits;
        // Windows run from 16 to 199 bytes, shorter than many rows, so tags, values and references
        // are regularly cut in two.
        limits.window = rng.bounded(16, 200);
        const QByteArray book
            = zip({{"xl/sharedStrings.xml", sstXml}, {"xl/worksheets/sheet1.xml", sheetXml}});
        const QStringList windowed = describe(XlsxParser::parse(book, {}, limits));
        if (windowed != actual)
            qWarning().noquote() << "window:" << limits.window << "sheet:" << sheetXml
                                 << "\nshared:" << sstXml;
        // The reference is the parser's own result from the whole sheet, which makes this check
        // hold for mended sheets as well.
        QCOMPARE(windowed, actual);
    }
}

void TestXlsxReader::archivesReadOrRefused_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QStringList>("expected");

    // The three sheets give "first", 2.0 and 3.0, so the result alone tells which worksheet was
    // chosen. The first one also fails if the shared strings were not found.
    const QByteArray one = sheet(R"(<row><c r="A1" t="s"><v>0</v></c></row>)");
    const QByteArray two = sheet(R"(<row><c r="A1"><v>2</v></c></row>)");
    const QByteArray three = sheet(R"(<row><c r="A1"><v>3</v></c></row>)");
    const ZipEntry strings {"xl/sharedStrings.xml", sst({"<t>first</t>"})};

    // Storage order decides and not the number in the name: sheet2 comes first in the archive and
    // wins over sheet1.
    QTest::newRow("first worksheet stored, without a workbook")
        << zip({{"xl/worksheets/sheet2.xml", two}, {"xl/worksheets/sheet1.xml", one}, strings})
        << QStringList {u"2.0"_s};
    // The worksheets are stored in reverse and the strings after them, so the right answer needs
    // both the tab order from the workbook and strings that are found wherever they lie.
    QTest::newRow("first tab of the workbook, stored last")
        << zip(QList<ZipEntry> {{"xl/worksheets/sheet3.xml", three},
                                {"xl/worksheets/sheet2.xml", two},
                                {"xl/worksheets/sheet1.xml", one},
                                strings}
               + workbookParts({"worksheets/sheet1.xml", "worksheets/sheet2.xml", "worksheets/sheet3.xml"}))
        << QStringList {u"\"first\""_s};
    // A leading slash makes the target count from the root of the archive; without one it counts
    // from the xl folder.
    QTest::newRow("tab target given from the root")
        << zip(QList<ZipEntry> {{"xl/worksheets/sheet1.xml", one}, {"xl/worksheets/data.xml", three}}
               + workbookParts({"/xl/worksheets/data.xml", "worksheets/sheet1.xml"}))
        << QStringList {u"3.0"_s};
    QTest::newRow("tab target missing: first worksheet stored")
        << zip(QList<ZipEntry> {{"xl/worksheets/sheet2.xml", two}} + workbookParts({"worksheets/sheet9.xml"}))
        << QStringList {u"2.0"_s};
    // Only the first of the workbook's parts is added. Without the relationships its tab cannot be
    // tied to a file, so storage order decides again.
    QTest::newRow("workbook without relationships: first worksheet stored")
        << zip({{"xl/worksheets/sheet2.xml", two},
                {"xl/worksheets/sheet1.xml", one},
                workbookParts({"worksheets/sheet1.xml"}).first()})
        << QStringList {u"2.0"_s};
    QTest::newRow("no shared strings: texts empty, numbers read")
        << zip({{"xl/worksheets/sheet1.xml",
                 sheet(R"(<row><c r="A1" t="s"><v>0</v></c><c r="B1"><v>5</v></c></row>)")}})
        << QStringList {uR"("" | 5.0)"_s};
    QTest::newRow("stored worksheet reads as a deflated one")
        << zip({strings, {"xl/worksheets/sheet1.xml", one, 0}}) << QStringList {u"\"first\""_s};
    // The fields of an entry are its name, its content, the compression method with 8 for deflate
    // and 0 for stored, whether a data descriptor is used, and raw bytes to put in place of the
    // compressed content.
    QTest::newRow("data descriptors, sizes from the central directory") << zip(
        {{"xl/sharedStrings.xml", strings.content, 8, true}, {"xl/worksheets/sheet1.xml", one, 8, true}})
                                                                        << QStringList {u"\"first\""_s};
    QTest::newRow("data descriptors after a prefix") << zip(
        {{"xl/sharedStrings.xml", strings.content, 8, true}, {"xl/worksheets/sheet1.xml", one, 8, true}},
        true, QByteArray(1000, 'x')) << QStringList {u"\"first\""_s};
    // The second argument leaves out the central directory. The sizes then stand only behind the
    // data, and the entry is skipped instead of its end being guessed.
    QTest::newRow("data descriptors without a central directory are passed over")
        << zip({{"xl/worksheets/sheet1.xml", one, 8, true}}, false) << QStringList {};
    // The bytes start with a reserved deflate block type, so inflating fails at once. The parser
    // must then go on to the next worksheet and not give up.
    QTest::newRow("damaged entry is passed over")
        << zip({{"xl/worksheets/sheet1.xml", one, 8, false, QByteArray("\xff\xff\xff\xff")},
                {"xl/worksheets/sheet2.xml", two}})
        << QStringList {u"2.0"_s};
    QTest::newRow("unknown method is passed over")
        << zip({{"xl/worksheets/sheet1.xml", one, 12}, {"xl/worksheets/sheet2.xml", two}})
        << QStringList {u"2.0"_s};
    QTest::newRow("a repeated name takes the later content")
        << zip({{"xl/worksheets/sheet1.xml", one}, {"xl/worksheets/sheet1.xml", three}})
        << QStringList {u"3.0"_s};
    QTest::newRow("not an archive") << QByteArray("<html>not a workbook</html>") << QStringList {};
    QTest::newRow("empty file") << QByteArray() << QStringList {};
    QTest::newRow("archive without worksheets") << zip({strings}) << QStringList {};
}

void TestXlsxReader::archivesReadOrRefused()
{
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, expected);
    // Refused here means an empty list: an XlsxError escaping from parse would fail the row.
    QCOMPARE(describe(XlsxParser::parse(archive)), expected);
}

void TestXlsxReader::truncatedArchive()
{
    QByteArray rows;
    for (int r = 1; r <= 200; ++r)
        rows += "<row><c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
    const QByteArray whole
        = zip({{"xl/sharedStrings.xml", sst({"<t>x</t>"})}, {"xl/worksheets/sheet1.xml", sheet(rows)}});
    QCOMPARE(XlsxParser::parse(whole).rowCount(), 200);
    // Cuts are tried every seven bytes, from an empty file almost to the full length, through
    // headers, compressed data and directory alike.
    for (qsizetype cut = 0; cut < whole.size(); cut += 7) {
        const auto parsed = XlsxParser::parse(QByteArrayView(whole).first(cut));
        // Either all 200 rows come back or none. Anything between would look like a complete but
        // shorter sheet, and a caller could not tell that data was lost.
        QVERIFY(parsed.rowCount() == 0 || parsed.rowCount() == 200);
    }
}

void TestXlsxReader::libxlsxwriterWorkbooksRead_data()
{
    QTest::addColumn<bool>("constantMemory");
    QTest::newRow("shared strings") << false;
    QTest::newRow("constant memory, inline strings") << true;
}

void TestXlsxReader::libxlsxwriterWorkbooksRead()
{
    QFETCH(bool, constantMemory);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(u"w.xlsx"_s));
    // Zeroed options keep the library's defaults for everything except the mode under test.
    lxw_workbook_options options {};
    options.constant_memory = constantMemory;
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    // The tab added first is the one the parser must read; the second holds a text that would show
    // up if the wrong one were chosen.
    lxw_worksheet *products = workbook_add_worksheet(book, "منتجات");
    lxw_worksheet *other = workbook_add_worksheet(book, "أخرى");
    worksheet_write_string(other, 0, 0, "not this tab", nullptr);
    const char *header[] = {"الاسم", "الكود", "السعر", "القسم"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(products, 0, lxw_col_t(c), header[c], nullptr);
    // Cells are written row by row from the top. In constant memory mode the library flushes a row
    // once a later one is begun, so going back to an earlier row would lose cells.
    worksheet_write_string(products, 1, 0, "شاي & بن <ممتاز>", nullptr);
    worksheet_write_string(products, 1, 1, "00123", nullptr);
    worksheet_write_number(products, 1, 2, 12.5, nullptr);
    worksheet_write_string(products, 1, 3, "سطر\nثان", nullptr);
    worksheet_write_string(products, 2, 0, "قهوة", nullptr);
    worksheet_write_number(products, 2, 2, 40, nullptr);
    worksheet_write_boolean(products, 2, 3, 1, nullptr);
    // Closing writes the file and frees the workbook, so it must come before the read below, and
    // neither the book nor its sheets may be used afterwards.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    // The outer parentheses keep the commas in the braces from being taken as macro arguments. The
    // line feed is joined on separately because a raw string does not read escapes.
    QCOMPARE(describe(XlsxParser::parse(readFile(dir.filePath(u"w.xlsx"_s)))),
             (QStringList {uR"("الاسم" | "الكود" | "السعر" | "القسم")"_s,
                           uR"("شاي & بن <ممتاز>" | "00123" | 12.5 | "سطر)"_s + u'\n' + uR"(ثان")"_s,
                           uR"("قهوة" | "" | 40.0 | "TRUE")"_s}));
}

// openpyxl writes texts inline with numeric references; its read-back is the reference here, and
// the same workbook zipped to a stream (data descriptors) reads the same.
void TestXlsxReader::openpyxlWorkbooksReadAsOpenpyxlReads()
{
    QTemporaryDir dir;
    // The Stream class offers writing but no seeking, so zipfile cannot go back to fill in the
    // sizes and has to put them behind the data. Only JSON goes to standard output, since the test
    // parses all that is printed.
    const QString script = uR"PY(
import io, json, sys, zipfile, openpyxl
out = sys.argv[1]
rows = [["الاسم", "الكود", "السعر", None, "الكمية"],
        ["شاي & بن <ممتاز>", "00123", 12.5, None, 7],
        ["سطر\r\nثان", "A-1", 1250, None, None],
        [None, None, None, None, None],
        ["كرتونة", None, 0.1, "x_y", -3]]
for mode in ("normal", "write_only"):
    wb = openpyxl.Workbook(write_only=(mode == "write_only"))
    ws = wb.create_sheet("منتجات") if mode == "write_only" else wb.active
    for r in rows:
        ws.append(r)
    wb.create_sheet("أخرى").append(["not this tab"])
    wb.save(f"{out}/{mode}.xlsx")
class Stream(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)
src = zipfile.ZipFile(f"{out}/normal.xlsx")
with open(f"{out}/streamed.xlsx", "wb") as f:
    with zipfile.ZipFile(Stream(f), "w", zipfile.ZIP_DEFLATED) as z:
        for info in src.infolist():
            z.writestr(info.filename, src.read(info.filename))
back = openpyxl.load_workbook(f"{out}/normal.xlsx", read_only=True).worksheets[0]
print(json.dumps([list(r) for r in back.iter_rows(values_only=True)], ensure_ascii=False))
)PY"_s;
    const QByteArray printed = python(script, {dir.path()});
    QVERIFY2(!printed.isEmpty(), "python3-openpyxl is needed: scripts/setup.sh installs it");

    // The rows as openpyxl reads them: empty rows dropped, a row as long as its last value.
    QStringList expected;
    // The expected rows are printed in the same form as describe uses. Whole numbers are fetched
    // as doubles too, so a 7 in the JSON becomes 7.0 like in the parser's output.
    for (const Json &row : Json::parse(printed.toStdString())) {
        QStringList cells;
        for (const Json &v : row) {
            if (v.is_null())
                cells.append(u"\"\""_s);
            else if (v.is_string())
                cells.append(u'"' + QString::fromStdString(v.get<std::string>()) + u'"');
            else
                cells.append(JsonRules::numberText(v.get<double>()));
        }
        // Only empty cells at the end are dropped; the gap in the middle of the header row stays,
        // because it holds the later column in place.
        while (!cells.isEmpty() && cells.last() == u"\"\""_s)
            cells.removeLast();
        if (!cells.isEmpty())
            expected.append(cells.join(u" | "_s));
    }
    // Five rows are written and the blank one drops out. The fixed count keeps the comparison
    // below from passing on an empty reference.
    QCOMPARE(expected.size(), 4);
    QVERIFY(expected[1].contains(u"\"شاي & بن <ممتاز>\" | \"00123\" | 12.5"_s));

    for (const QString &name : {u"normal"_s, u"write_only"_s, u"streamed"_s}) {
        const QByteArray bytes = readFile(dir.filePath(name + u".xlsx"_s));
        // Makes sure the streamed file really takes the descriptor path; if zipfile had filled in
        // the sizes, the third round would only repeat the first.
        if (name == u"streamed"_s)
            QVERIFY(XlsxParser::u16(bytes, 6) & 0x8); // written with data descriptors
        QCOMPARE(describe(XlsxParser::parse(bytes)), expected);
    }
}

void TestXlsxReader::hostile_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<int>("rows"); // -1: refused with a message
    QTest::addColumn<QString>("message");

    // A bomb that declares its size is refused at once; one whose headers claim 0 bytes is
    // inflated up to the cap (limits below).
    const QByteArray bomb = zeroBomb((qint64(256) << 20) + 1);
    QByteArray declared = zip({{"xl/worksheets/sheet1.xml", {}, 8, false, bomb}});
    // The sheet is the only entry, so its local header starts at byte 0 and the size field lies at
    // bytes 22 to 25, lowest first. Byte 23 is already zero, and the central directory is left as
    // it was.
    declared[22] = char(0x01); // uncompressed size in the local header: 0x11000001
    declared[24] = char(0x00);
    declared[25] = char(0x11);
    QTest::newRow("declared bomb") << declared << -1 << u"256"_s;
    QTest::newRow("unclosed rows") << zip(
        {{"xl/worksheets/sheet1.xml", sheet(QByteArray("<row>").repeated(200000))}})
                                   << 0 << QString();
    QTest::newRow("unclosed cells") << zip(
        {{"xl/worksheets/sheet1.xml",
          sheet("<row>" + QByteArray("<c r=\"A1\"><v>1</v>").repeated(200000) + "</row>")}})
                                    << 0 << QString();
    QTest::newRow("cells without end of tag")
        << zip({{"xl/worksheets/sheet1.xml",
                 sheet("<row>" + QByteArray("<c r=\"A1\" ").repeated(200000) + "</row>")}})
        << 0 << QString();
    // The single closing pair at the end gives the first cell an end, so one row is read, while
    // each unclosed value invites another search through the rest.
    QTest::newRow("unclosed values") << zip(
        {{"xl/worksheets/sheet1.xml",
          sheet("<row>" + QByteArray("<c r=\"A1\"><v>1<v>").repeated(100000) + "</c></row>")}})
                                     << 1 << QString();
    QTest::newRow("unclosed shared strings")
        << zip({{"xl/sharedStrings.xml", "<sst>" + QByteArray("<si><t>x").repeated(200000)},
                {"xl/worksheets/sheet1.xml", sheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>")}})
        << 1 << QString();
    // All 1000 rows are complete, but the data never closes, so none of them counts.
    QTest::newRow("unclosed sheet data")
        << zip({{"xl/worksheets/sheet1.xml",
                 "<sheetData>" + QByteArray("<row><c r=\"A1\"><v>1</v></c></row>").repeated(1000)}})
        << 0 << QString();
    // Each of the 4 MiB of ampersands could start a search for a semicolon that never comes;
    // searching to the end from every one would be quadratic.
    QTest::newRow("references without their end")
        << zip({{"xl/sharedStrings.xml", sst({"<t>" + QByteArray(4 << 20, '&') + "</t>"})},
                {"xl/worksheets/sheet1.xml", sheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>")}})
        << 1 << QString();
    QTest::newRow("column beyond XFD")
        << zip({{"xl/worksheets/sheet1.xml", sheet("<row><c r=\"XFE1\"><v>1</v></c></row>")}}) << -1
        << u"XFD"_s;
    // A limit counts as it did when parts were inflated whole before reading: not in data that
    // never closes, nor in a copy of a part that turns out damaged.
    QTest::newRow("beyond XFD in data never closed")
        << zip({{"xl/worksheets/sheet1.xml", "<sheetData><row><c r=\"XFE1\"><v>1</v></c></row>"}}) << 0
        << QString();
    // The spaces keep the cut far behind the bad cell, so the parser meets XFE before it can know
    // that the stream is damaged.
    const QByteArray pastXfd = sheet("<row><c r=\"XFE1\"><v>1</v></c></row>" + QByteArray(300000, ' '));
    const QByteArray good = sheet("<row><c r=\"A1\"><v>7</v></c></row>");
    // The later copy of a name normally wins. Here it breaks off 40 bytes early, so its column
    // error must be dropped along with it and the good first copy gives the one row.
    QTest::newRow("beyond XFD in a damaged copy")
        << zip({{"xl/worksheets/sheet1.xml", good},
                {"xl/worksheets/sheet1.xml", {}, 8, false, deflateRaw(pastXfd).chopped(40)}})
        << 1 << QString();
    // The cells filled in before XFD count towards the cap. Each row makes 16384 of them, so the
    // million is passed in row 62, though the file itself holds only 400 cells.
    QTest::newRow("many rows to the last column")
        << zip({{"xl/worksheets/sheet1.xml", sheet(QByteArray("<row><c r=\"XFD1\"/></row>").repeated(400))}})
        << -1 << u"1000000"_s;
    // Padding the archive's sizes do not foresee: the cells' block grows by remapping, many times.
    QTest::newRow("padding outgrows the blocks")
        << zip({{"xl/worksheets/sheet1.xml", sheet(QByteArray("<row><c r=\"Z1\"/></row>").repeated(30000))}})
        << 30000 << QString();
    // One cell a row makes 300000 cells, well under the cap of a million: a large but honest sheet
    // has to be read in full.
    QByteArray many;
    for (int r = 1; r <= 300000; ++r)
        many += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r)
            + "\"><v>1</v></c></row>";
    QTest::newRow("huge row count") << zip({{"xl/worksheets/sheet1.xml", sheet(many)}}) << 300000
                                    << QString();
}

void TestXlsxReader::hostile()
{
    QFETCH(QByteArray, archive);
    QFETCH(int, rows);
    QFETCH(QString, message);
    QElapsedTimer timer;
    timer.start();
    if (rows >= 0) {
        QCOMPARE(XlsxParser::parse(archive).rowCount(), rows);
    } else {
        // A negative count in the table means that parse must throw, and that the message must
        // name the limit that was broken.
        try {
            XlsxParser::parse(archive);
            QFAIL("no error");
        } catch (const XlsxError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }
    // Bounded work, with room for a loaded machine; a quadratic scan would take minutes.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
}

void TestXlsxReader::limits_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<XlsxLimits>("limits");
    QTest::addColumn<QString>("message"); // empty: read

    // The headers claim no bytes, so the cap can only take hold while inflating. The content is
    // one byte over the 16 MiB allowed for a part.
    QTest::newRow("deflate bomb claiming no size")
        << zip({{"xl/worksheets/sheet1.xml", {}, 8, false, zeroBomb((qint64(16) << 20) + 1)}})
        << XlsxLimits {qint64(16) << 20, qint64(64) << 20, 1000} << u"16 ميجابايت"_s;

    const QByteArray filler(3 << 20, ' ');
    const QByteArray big = sheet("<row><c r=\"A1\"><v>1</v></c></row>" + filler);
    // In order: bytes for one part, bytes for all parts together, and the number of cells or
    // shared texts. The window keeps its default.
    const XlsxLimits small {qint64(4) << 20, qint64(5) << 20, 1000};
    // Each part is a little over 3 MiB and passes its own cap of 4, but together they exceed 6 MiB
    // against a total of 5.
    QTest::newRow("parts together over the total")
        << zip({{"xl/sharedStrings.xml", sst({"<t>x</t>"}) + filler}, {"xl/worksheets/sheet1.xml", big}})
        << small << u"5 ميجابايت"_s;
    // At over 6 MiB this part breaks both caps, and the message has to name the one for a single
    // part. Stored data is never inflated, so the cap must hold on that path too.
    QTest::newRow("stored part over its cap")
        << zip({{"xl/worksheets/sheet1.xml", big + filler, 0}}) << small << u"4 ميجابايت"_s;
    // The three sheets would come to more than 9 MiB. Reading succeeds only if the two that are
    // not the first tab stay untouched.
    QTest::newRow("other tabs are not inflated") << zip({{"xl/worksheets/sheet1.xml", big},
                                                         {"xl/worksheets/sheet2.xml", big},
                                                         {"xl/worksheets/sheet3.xml", big}})
                                                 << small << QString();
    // J is the tenth column, so 101 rows make 1010 cells with the empty ones counted. The row at
    // the cap below has 100 rows and exactly 1000 cells, which is still allowed.
    QTest::newRow("cells over the cap")
        << zip({{"xl/worksheets/sheet1.xml",
                 sheet(QByteArray("<row><c r=\"J1\"><v>1</v></c></row>").repeated(101))}})
        << small << u"1000"_s;
    // The worksheet uses none of these texts; the table is counted for itself.
    QTest::newRow("texts over the cap")
        << zip({{"xl/sharedStrings.xml", sst(QList<QByteArray>(1001, "<t>x</t>"))},
                {"xl/worksheets/sheet1.xml", sheet("<row><c r=\"A1\"><v>1</v></c></row>")}})
        << small << u"1000"_s;
    QTest::newRow("cells at the cap")
        << zip({{"xl/worksheets/sheet1.xml",
                 sheet(QByteArray("<row><c r=\"J1\"><v>1</v></c></row>").repeated(100))}})
        << small << QString();
}

void TestXlsxReader::limits()
{
    QFETCH(QByteArray, archive);
    QFETCH(XlsxLimits, limits);
    QFETCH(QString, message);
    try {
        const auto rows = XlsxParser::parse(archive, {}, limits);
        // Getting this far means nothing was thrown, which is right only for rows of the table
        // without a message. The catch below holds the opposite case to the same rule.
        QVERIFY2(message.isEmpty(), "no error");
        QVERIFY(!rows.isEmpty());
    } catch (const XlsxError &e) {
        QVERIFY2(!message.isEmpty() && e.message().contains(message), qPrintable(e.message()));
    }
}

void TestXlsxReader::progress()
{
    const QByteArray archive
        = zip({{"xl/worksheets/sheet1.xml",
                sheet(QByteArray("<row><c r=\"A1\"><v>1</v></c></row>").repeated(10000))}});
    QList<double> seen;
    // The callback notes the share and returns true to let the parse go on; the comma puts both
    // into one return.
    QCOMPARE(XlsxParser::parse(archive, [&](double share) { return seen.append(share), true; }).rowCount(),
             10000);
    QVERIFY(seen.size() >= 4);
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    // The last report has to be exactly 1.0, so a display fed by it does not stop short of the
    // end.
    QCOMPARE(seen.last(), 1.0);

    int calls = 0;
    // The callback returns true on its first call and false on its second. The parse must then end
    // with XlsxCancelled, and the count of 2 shows that it is not called again after refusing.
    QVERIFY_THROWS_EXCEPTION(XlsxCancelled, XlsxParser::parse(archive, [&](double) { return ++calls < 2; }));
    QCOMPARE(calls, 2);
}

// The tests need no window system, so the main function sets up only a core application. The moc
// output is included after it because the test class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "xlsx_reader_test.moc"
