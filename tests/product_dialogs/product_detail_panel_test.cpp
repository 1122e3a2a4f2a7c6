/*
 * Builds the product detail panel inside a page harness and reads back what it shows: label texts
 * found by object name, properties, style sheets and the buttons' effects. The path is the same in
 * most tests: a record goes through build(), then text() or findChild() fetches the widget and
 * QCOMPARE checks it. Several tests take their records from a _data table, and the history row
 * helpers are also called directly, without a panel. The signed-in user and the current vendor are
 * process-wide globals, so init() sets them again before a test runs, and a test that needs
 * another user or currency changes them before it builds its panel.
 */
#include "components/general/money_text.h"
#include "components/product_screen/product_detail_panel.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/support/page_harness.h"
#include "tests/support/records.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

// These types travel through the data tables as columns. The macro specialises a template, so it
// has to stand at global scope and ahead of the first use of the type with QtTest.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Product)
Q_DECLARE_METATYPE(Users)

namespace {

// The text as read, without the direction marks that keep numbers left to right.
QString plain(QString text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Other invisible marks stay in the
    // text and would make a comparison fail.
    text.remove(QChar(0x2066));
    text.remove(QChar(0x2069));
    return text;
}

// Id, name, code and category are fixed, so a test varies just the numbers, in the order price,
// cost, stock, sales. An empty optional stands for a value the record lacks.
Product product(std::optional<double> price, std::optional<double> cost, std::optional<qint64> quota,
                std::optional<qint64> sales)
{
    return makeProduct(7, u"Green Tea"_s, u"GT-1"_s, u"مشروبات"_s, price, cost, quota, sales);
}

// Quantity and total are strings here, which lets a test pass the word "null" or a negative amount
// as it stands. Fields not set here keep their defaults.
ProductHistroyModel line(const QString &type, std::optional<QString> date, const QString &qty,
                         const QString &total)
{
    ProductHistroyModel h;
    h.transactionType = type;
    h.transactionDateCreated = std::move(date);
    h.itemQuantity = qty;
    h.itemTotalPrice = total;
    return h;
}

} // namespace

// QtTest runs init() and cleanup() around each data row too, so a row starts with its own harness
// and the default globals.
class ProductDetailPanelTest : public QObject
{
    Q_OBJECT

    PageHarness *m_harness = nullptr;

    // Each call makes a new page and panel, with the page parented to the harness host, so tests
    // don't delete them. The counters are captured as pointers: they must outlive the clicks, and
    // a null one means that the callback isn't counted.
    ProductDetailPanel *build(const Product &p, int *closed = nullptr, int *edited = nullptr,
                              int *deleted = nullptr)
    {
        auto *page = new QWidget(m_harness->host());
        auto *panel = new ProductDetailPanel(
            p,
            [closed] {
                if (closed)
                    ++*closed;
            },
            [edited] {
                if (edited)
                    ++*edited;
            },
            [deleted] {
                if (deleted)
                    ++*deleted;
            },
            page);
        // A fixed size gives checks that depend on the layout, such as the elided name, a known
        // width.
        panel->setGeometry(0, 0, 370, 760);
        m_harness->show(page);
        return panel;
    }

    static QString text(QWidget *panel, const char *name)
    {
        auto *l = panel->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? plain(l->text()) : u"<none>"_s;
    }

private slots:
    void init()
    {
        m_harness = new PageHarness;
        // Globals outlive a test: the button test leaves an employee signed in and the money test
        // leaves a shop with its own currency. Without this reset their values would leak into the
        // next test, and the expected default symbol would depend on the order.
        AppGlobals::currentUser = makeUser(u"owner"_s);
        AppGlobals::currentVendor.reset();
    }
    void cleanup()
    {
        delete m_harness;
        m_harness = nullptr;
    }

    void marginProfitAndSoldRatio_data()
    {
        QTest::addColumn<Product>("record");
        QTest::addColumn<QString>("margin1");
        QTest::addColumn<QString>("margin2");
        QTest::addColumn<QString>("unitProfit");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<double>("fill");
        // Margin is (price - cost) / price, which has no value at price 0, so 0% is expected
        // there. The unit profit still shows the loss: 0 - 5 = -5.00.
        QTest::addRow("price 0, cost above") << product(0, 5, 4, 0) << u"0.0%"_s << u"0.00%"_s
                                             << u"-5.00 ج.م"_s << u"نسبة المبيعات: 0%"_s << 0.0;
        // A loss keeps its sign: (8 - 10) / 8 = -25%.
        QTest::addRow("cost above price") << product(8, 10, 4, 0) << u"-25.0%"_s << u"-25.00%"_s
                                          << u"-2.00 ج.م"_s << u"نسبة المبيعات: 0%"_s << 0.0;
        // The sold ratio is sales / (stock + sales). With both at 0 the divisor is 0, and the
        // ratio is expected to be 0 as well.
        QTest::addRow("nothing moved") << product(10, 7.5, 0, 0) << u"25.0%"_s << u"25.00%"_s << u"2.50 ج.م"_s
                                       << u"نسبة المبيعات: 0%"_s << 0.0;
        // 10 sold out of 30 + 10 gives 25%, and the bar is filled to 0.25.
        QTest::addRow("a quarter sold") << product(12, 9, 30, 10) << u"25.0%"_s << u"25.00%"_s
                                        << u"3.00 ج.م"_s << u"نسبة المبيعات: 25%"_s << 0.25;
        // Negative stock pushes the ratio past one: 5 / (-2 + 5) = 1.67. The label says 167%,
        // while the bar's fill stops at 1.0.
        QTest::addRow("negative stock") << product(3, 1, -2, 5) << u"66.7%"_s << u"66.67%"_s << u"2.00 ج.م"_s
                                        << u"نسبة المبيعات: 167%"_s << 1.0;
        // A default record has no price, cost, stock or sales, and the results are the same as if
        // they were 0.
        QTest::addRow("nothing known")
            << Product() << u"0.0%"_s << u"0.00%"_s << u"0.00 ج.م"_s << u"نسبة المبيعات: 0%"_s << 0.0;
    }

    // Margin (one decimal in the tile, two in the card), unit profit and the sold ratio with its bar.
    void marginProfitAndSoldRatio()
    {
        QFETCH(Product, record);
        QFETCH(QString, margin1);
        QFETCH(QString, margin2);
        QFETCH(QString, unitProfit);
        QFETCH(QString, ratio);
        QFETCH(double, fill);
        ProductDetailPanel *panel = build(record);
        QCOMPARE(text(panel, "marginTileValue"), margin1);
        QCOMPARE(text(panel, "marginValue"), margin2);
        QCOMPARE(text(panel, "unitProfitValue"), unitProfit);
        QCOMPARE(text(panel, "ratioLabel"), ratio);
        // The bar is looked up as a plain QWidget and its fill read as a property, so the test
        // needs no knowledge of its concrete class.
        QCOMPARE(panel->findChild<QWidget *>(u"soldBar"_s)->property("fill").toDouble(), fill);
    }

    void stockColouredByItsLevel_data()
    {
        QTest::addColumn<std::optional<qint64>>("stock");
        QTest::addColumn<QColor>("colour");
        // Missing stock and 0 share the error colour. The rows 9 and 10 pin the border between
        // warning and success, and -2 is a warning since it isn't exactly 0.
        QTest::addRow("none") << std::optional<qint64>() << GlobalColors::error;
        QTest::addRow("0") << std::optional<qint64>(0) << GlobalColors::error;
        QTest::addRow("9") << std::optional<qint64>(9) << GlobalColors::warning;
        QTest::addRow("10") << std::optional<qint64>(10) << GlobalColors::success;
        QTest::addRow("-2") << std::optional<qint64>(-2) << GlobalColors::warning;
    }

    void stockColouredByItsLevel()
    {
        QFETCH(std::optional<qint64>, stock);
        QFETCH(QColor, colour);
        // The level is checked twice: here in the static function, below in the style sheet of the
        // built label, so a panel that ignores the function would fail too.
        QCOMPARE(ProductDetailPanel::stockColor(stock), colour);
        ProductDetailPanel *panel = build(product(5, 2, stock, 0));
        auto *available = panel->findChild<QLabel *>(u"availableLabel"_s);
        QVERIFY(available->styleSheet().contains(GlobalColors::css(colour)));
        QCOMPARE(plain(available->text()), u"متاح: "_s + QString::number(stock.value_or(0)));
        QCOMPARE(text(panel, "stockTileValue"), QString::number(stock.value_or(0)));
    }

    // Money with two decimals and the shop's symbol; revenue and profit "0" when the reply had none.
    void moneyWithTwoDecimalsAndSymbol()
    {
        // 1000.125 is exact in binary, so it is a true tie at the third decimal. The expected
        // 1000.13 shows it rounded up, where rounding to even would give 1000.12.
        Product p = product(1250, 1000.125, 40, 3);
        p.productRevenue = 3750.5;
        ProductDetailPanel *panel = build(p);
        QCOMPARE(text(panel, "priceValue"), u"1250.00 ج.م"_s);
        QCOMPARE(text(panel, "costValue"), u"1000.13 ج.م"_s);
        QCOMPARE(text(panel, "revenueValue"), u"3750.50 ج.م"_s);
        QCOMPARE(text(panel, "profitValue"), u"0 ج.م"_s);
        QCOMPARE(text(panel, "soldTileValue"), u"3"_s);
        QCOMPARE(text(panel, "soldLabel"), u"مباع: 3"_s);

        Vendors shop;
        shop.gymCurrency = u"$"_s;
        AppGlobals::currentVendor = shop;
        // The panel is built anew after the currency change; the test doesn't ask an open panel to
        // pick up a new vendor.
        panel = build(p);
        QCOMPARE(text(panel, "priceValue"), u"1250.00 $"_s);
        QCOMPARE(text(panel, "profitValue"), u"0 $"_s);
        // A blank currency falls back to the default symbol. An amount that rounds to zero loses
        // its minus sign: -0.001 becomes 0.00, not -0.00.
        shop.gymCurrency = u" "_s;
        AppGlobals::currentVendor = shop;
        QCOMPARE(plain(Money::shop(-0.001)), u"0.00 ج.م"_s);
    }

    void headerShowsNameCategoryAndCode_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("subtitle");
        using T = std::optional<QString>;
        QTest::addRow("full") << T(u"Green Tea"_s) << T(u"مشروبات"_s) << T(u"GT-1"_s) << u"G"_s
                              << u"Green Tea"_s << u"مشروبات  ·  GT-1"_s;
        QTest::addRow("nothing") << T() << T() << T() << u"؟"_s << QString() << u"-  ·  -"_s;
        // An empty string counts as missing, for the badge as for the code.
        QTest::addRow("empty name") << T(u""_s) << T(u"x"_s) << T(u""_s) << u"؟"_s << QString()
                                    << u"x  ·  -"_s;
        // The thumb and its skin tone are two code points, or four QChars. The badge has to keep
        // them together; cutting after the first QChar would leave half a surrogate pair.
        QTest::addRow("emoji first") << T(u"👍🏽 Deal"_s) << T() << T(u"D"_s) << u"👍🏽"_s
                                     << u"👍🏽 Deal"_s << u"-  ·  D"_s;
    }

    void headerShowsNameCategoryAndCode()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, category);
        QFETCH(std::optional<QString>, code);
        QFETCH(QString, badge);
        QFETCH(QString, shownName);
        QFETCH(QString, subtitle);
        Product p;
        p.productName = name;
        p.productCategory = category;
        p.productCode = code;
        ProductDetailPanel *panel = build(p);
        QCOMPARE(text(panel, "nameBadge"), badge);
        // The visible text may be shortened to fit, so the whole name is read from the property.
        QCOMPARE(panel->findChild<QLabel *>(u"productName"_s)->property("fullText").toString(), shownName);
        QCOMPARE(text(panel, "productSubtitle"), subtitle);
    }

    void longNameIsElided()
    {
        Product p = product(1, 1, 1, 0);
        // 200 wide letters can't fit a 370 pixel panel at a normal font size, so the label has to
        // shorten them.
        p.productName = QString(200, u'W');
        ProductDetailPanel *panel = build(p);
        auto *name = panel->findChild<QLabel *>(u"productName"_s);
        // U+2026 is the ellipsis. The width check after it uses the label's own font, so a text
        // that ends in the sign but still overflows fails.
        QVERIFY(name->text().endsWith(QChar(0x2026)));
        QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
    }

    void buttonsFollowSalesAndPermission_data()
    {
        QTest::addColumn<std::optional<qint64>>("sales");
        QTest::addColumn<Users>("who");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        const Users owner = makeUser(u"owner"_s);
        QTest::addRow("owner, unsold") << std::optional<qint64>(0) << owner << true << true;
        // Unknown sales count as no sales, so delete is offered.
        QTest::addRow("owner, sales unknown") << std::optional<qint64>() << owner << true << true;
        QTest::addRow("owner, one sale") << std::optional<qint64>(1) << owner << true << false;
        QTest::addRow("employee with key")
            << std::optional<qint64>(0) << makeUser(u"employee"_s, {u"products"_s, u"products_edit"_s})
            << true << true;
        // The right to add products doesn't open the edit or delete button.
        QTest::addRow("employee without key")
            << std::optional<qint64>(0) << makeUser(u"employee"_s, {u"products"_s, u"products_add"_s})
            << false << false;
    }

    // Delete only for an unsold product; both buttons only with "products_edit"; each calls its callback.
    void buttonsFollowSalesAndPermission()
    {
        QFETCH(std::optional<qint64>, sales);
        QFETCH(Users, who);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        // Set ahead of build(), so that the panel is made for this user.
        AppGlobals::currentUser = who;
        int closed = 0, edited = 0, deleted = 0;
        ProductDetailPanel *panel = build(product(5, 3, 2, sales), &closed, &edited, &deleted);
        // The accessors are expected to return null for a button that isn't offered, which is why
        // the clicks below depend on the same flags.
        QCOMPARE(panel->editButton() != nullptr, edit);
        QCOMPARE(panel->deleteButton() != nullptr, remove);
        // A delete button that exists but is hidden counts as not shown. isVisibleTo() judges
        // visibility relative to the panel, whether or not the window itself is on screen.
        const QPushButton *shownDelete = panel->findChild<QPushButton *>(u"panelDelete"_s);
        QCOMPARE(shownDelete && shownDelete->isVisibleTo(panel), remove);
        if (edit)
            QTest::mouseClick(panel->editButton(), Qt::LeftButton);
        if (remove)
            QTest::mouseClick(panel->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        // Exact counts also catch one button that calls another's callback or calls its own twice.
        QCOMPARE(edited, edit ? 1 : 0);
        QCOMPARE(deleted, remove ? 1 : 0);
        QCOMPARE(closed, 1);
        QCOMPARE(panel->closeButton()->accessibleName(), u"إغلاق"_s);
    }

    void datesAndHistory()
    {
        Product p = product(5, 3, 2, 1);
        // The line break inside the stored date must show as a space, and the word "null" below
        // must read as a missing date.
        p.productDateCreated = u"2025-03-01\n09:12"_s;
        p.productDateModified = u"null"_s;
        ProductDetailPanel *panel = build(p);
        QCOMPARE(text(panel, "createdValue"), u"2025-03-01 09:12"_s);
        QCOMPARE(text(panel, "modifiedValue"), u"-"_s);
        QCOMPARE(text(panel, "historyTitle"), u"سجل المعاملات (0)"_s);
        QCOMPARE(text(panel, "noHistory"), u"لا يوجد سجل معاملات"_s);
        QVERIFY(!panel->historyView());

        // An empty list must give the same text as the record above, whose history this test had
        // not set.
        p.history = QList<ProductHistroyModel> {};
        panel = build(p);
        QCOMPARE(text(panel, "noHistory"), u"لا يوجد سجل معاملات"_s);

        // The second and third entries have a short date, no date or "null" as a number. They
        // still count, so the title says 3.
        p.history = QList<ProductHistroyModel> {line(u"sale"_s, u"2025-03-01 09:12:40"_s, u"2"_s, u"30.00"_s),
                                                line(u"expense"_s, u"2025-03"_s, u"1"_s, u"null"_s),
                                                line(u"sale_return"_s, std::nullopt, u"null"_s, u"-5"_s)};
        panel = build(p);
        QCOMPARE(text(panel, "historyTitle"), u"سجل المعاملات (3)"_s);
        const QLabel *none = panel->findChild<QLabel *>(u"noHistory"_s);
        QVERIFY(!none || !none->isVisibleTo(panel));
        QCOMPARE(panel->historyView()->model()->rowCount(), 3);
        // The view is as tall as its rows together, a gap included after the last one, so it needs
        // no scrolling of its own.
        QCOMPARE(panel->historyView()->height(), 3 * (HistoryRow::rowHeight + HistoryRow::gap));
    }

    void historyRowsColouredByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("themed");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("icon");
        QTest::addRow("sale") << u"sale"_s << false << GlobalColors::success << u"shopping_cart"_s;
        QTest::addRow("inventory") << u"inventory"_s << false << GlobalColors::info << u"inventory_2"_s;
        QTest::addRow("sale_return") << u"sale_return"_s << false << GlobalColors::warning
                                     << u"assignment_return"_s;
        QTest::addRow("inventory_return")
            << u"inventory_return"_s << false << GlobalColors::warning << u"assignment_return"_s;
        // This type has no fixed colour, so the empty QColor is a filler that the test doesn't
        // read while themed is true.
        QTest::addRow("expense") << u"expense"_s << true << QColor() << u"receipt"_s;
    }

    void historyRowsColouredByType()
    {
        QFETCH(QString, type);
        QFETCH(bool, themed);
        QFETCH(QColor, colour);
        QFETCH(QString, icon);
        // Fixed colours must be the same in both themes. The themed one is fetched after
        // setDark(), because it is taken from the host's current theme.
        for (bool dark : {true, false}) {
            m_harness->setDark(dark);
            const QColor expected = themed ? GlobalColors::textSecondary(m_harness->host()) : colour;
            QCOMPARE(HistoryRow::typeColor(type, m_harness->host()), expected);
        }
        QCOMPARE(HistoryRow::iconName(type), icon);
        // The time is cut off. A date without a day, such as "2025-03", gives a dash, as does a
        // missing one.
        QCOMPARE(HistoryRow::dateText(line(type, u"2025-03-01 09:12:40"_s, u"1"_s, u"2"_s)), u"2025-03-01"_s);
        QCOMPARE(HistoryRow::dateText(line(type, u"2025-03"_s, u"1"_s, u"2"_s)), u"-"_s);
        QCOMPARE(HistoryRow::dateText(line(type, std::nullopt, u"1"_s, u"2"_s)), u"-"_s);
        QCOMPARE(HistoryRow::quantityText(line(type, std::nullopt, u"3.5"_s, u"2"_s)), u"×3.5"_s);
        QCOMPARE(HistoryRow::totalText(line(type, std::nullopt, u"1"_s, u"null"_s)), u"-"_s);
        // The total is passed on as written: "12.5" gains neither a second decimal nor a currency
        // symbol.
        QCOMPARE(HistoryRow::totalText(line(type, std::nullopt, u"1"_s, u"12.5"_s)), u"12.5"_s);
    }

    // A theme switch recolours the open panel.
    void followsTheme()
    {
        // The theme is set before the build so that the saved style sheet is the dark one; the
        // panel isn't rebuilt after the switch.
        m_harness->setDark(true);
        ProductDetailPanel *panel = build(product(5, 3, 2, 1));
        const QString dark = panel->styleSheet();
        m_harness->setDark(false);
        QVERIFY(panel->styleSheet() != dark);
        // A changed sheet alone could be any change; this ties it to the surface colour of the
        // theme now in force.
        QVERIFY(panel->styleSheet().contains(GlobalColors::css(GlobalColors::surface(panel))));
    }
};

QTEST_MAIN(ProductDetailPanelTest)
#include "product_detail_panel_test.moc"
