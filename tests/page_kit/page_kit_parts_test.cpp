/*
 * Checks the small pieces the pages are built from: money and transaction texts, item lines,
 * buttons, the sliding panel, avatars, bars and detail lines. Where a test has a _data slot, Qt
 * Test calls that first and then runs the test once per row, with QFETCH reading the columns by
 * name and exact type. The state shared between tests is the signed-in shop in AppGlobals, which
 * the currency and money tests set and cleanup() clears. Animated widgets run with short real
 * durations and are awaited through the QTRY macros, while painted ones are checked by reading
 * pixels of an image.
 */
#include "components/general/captioned_edit.h"
#include "components/general/choice_button.h"
#include "components/general/detail_parts.h"
#include "components/general/initial_avatar.h"
#include "components/general/isolated.h"
#include "components/general/money_text.h"
#include "components/general/scrolling_column.h"
#include "components/general/share_bar.h"
#include "components/general/side_panel_slot.h"
#include "components/general/tx_item_lines.h"
#include "components/general/tx_texts.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "tests/page_kit/page_kit_fixture.h"
#include "tests/support/records.h"

#include <QAccessible>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Test columns keep their values through Qt's meta-type system, so the types used as columns are
// declared to it. The macro specialises a template and has to stand outside any namespace.
Q_DECLARE_METATYPE(Transactions)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(SidePanelSlot::Restart)

using namespace Qt::Literals::StringLiterals;

namespace {

// A chosen button that shows its level and paints nothing.
class ChoiceProbe : public ChoiceButton
{
public:
    using ChoiceButton::ChoiceButton;
    using ChoiceButton::iconName;
    using ChoiceButton::level;

protected:
    // The tests read level() and iconName(), made public above, and no pixels, so nothing needs to
    // be drawn.
    void paintEvent(QPaintEvent *) override { }
};

} // namespace

class PageKitPartsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row, not just after each test. Without it a row that expects no shop
    // would find the one set by the row before.
    void cleanup() { resetSession(); }

    // One rule for the shop's symbol: "ج.م" without a shop, without a symbol, or with blanks only.
    void currency_data()
    {
        // Two flags keep three cases apart: no shop at all, a shop whose currency was never set,
        // and a shop whose currency is set but empty.
        QTest::addColumn<bool>("shop");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("shown");
        QTest::addRow("no shop") << false << false << QString() << u"ج.م"_s;
        QTest::addRow("no symbol") << true << false << QString() << u"ج.م"_s;
        QTest::addRow("empty") << true << true << QString() << u"ج.م"_s;
        QTest::addRow("blanks") << true << true << u"  "_s << u"ج.م"_s;
        // Blanks count only when there is nothing else: " $ " is kept with its spaces, while "  "
        // falls back.
        QTest::addRow("stored as is") << true << true << u" $ "_s << u" $ "_s;
        QTest::addRow("riyal") << true << true << u"ر.س"_s << u"ر.س"_s;
    }
    void currency()
    {
        QFETCH(bool, shop);
        QFETCH(bool, stored);
        QFETCH(QString, symbol);
        QFETCH(QString, shown);
        // The "no shop" row sets nothing and relies on currentVendor being empty.
        if (shop) {
            Vendors v;
            if (stored)
                v.gymCurrency = symbol;
            AppGlobals::currentVendor = v;
        }
        QCOMPARE(Money::symbol(), shown);
        // U+2066 opens a left-to-right isolate and U+2069 closes it, which keeps the minus in
        // front of the figure inside right-to-left text.
        QCOMPARE(isolated(u"-5.00"_s), QChar(0x2066) + u"-5.00"_s + QChar(0x2069));
    }

    // Money as every page writes it: two decimals rounded on the stored value, half-way away from
    // zero, never "-0.00"; whole amounts the same way; with the symbol, the figure in a left-to-right
    // isolate and the shop's symbol, "ج.م" without one.
    void money_data()
    {
        QTest::addColumn<double>("amount");
        // None: no shop signed in; a null text: a shop without a symbol.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("symbol");
        // The value streamed into a row must have exactly the column's type, so the empty case is
        // a typed optional and the other rows wrap their text in one.
        const std::optional<QString> noShop;
        QTest::addRow("plain") << 35.0 << std::optional(u"ر.س"_s) << u"35.00"_s << u"35"_s << u"ر.س"_s;
        // 12.5 is a half when rounded to whole units and goes up to 13, while two decimals show it
        // unchanged.
        QTest::addRow("one decimal") << 12.5 << std::optional(u"$"_s) << u"12.50"_s << u"13"_s << u"$"_s;
        QTest::addRow("a minus stays in front") << -150.0 << noShop << u"-150.00"_s << u"-150"_s << u"ج.م"_s;
        QTest::addRow("symbol as stored")
            << 1.0 << std::optional(u" $ "_s) << u"1.00"_s << u"1"_s << u" $ "_s;
        QTest::addRow("blank symbol falls back")
            << 3.0 << std::optional(u"  "_s) << u"3.00"_s << u"3"_s << u"ج.م"_s;
        QTest::addRow("no symbol falls back")
            << 3.0 << std::optional<QString>(QString()) << u"3.00"_s << u"3"_s << u"ج.م"_s;
        // Rounded to two decimals this is zero, and the sign has to go with the digits.
        QTest::addRow("no -0.00") << -0.001 << noShop << u"0.00"_s << u"0"_s << u"ج.م"_s;
        QTest::addRow("negative zero") << -0.0 << noShop << u"0.00"_s << u"0"_s << u"ج.م"_s;
        // The sign is decided after rounding, separately for each form: -0.40 keeps its minus,
        // while the whole amount rounds to 0 and loses it.
        QTest::addRow("no -0 when whole") << -0.4 << noShop << u"-0.40"_s << u"0"_s << u"ج.م"_s;
        // 0.125 is exact in binary, so this is a true half and moves away from zero to 0.13.
        QTest::addRow("half away on the stored value") << 0.125 << noShop << u"0.13"_s << u"0"_s << u"ج.م"_s;
        QTest::addRow("half away below zero") << -0.125 << noShop << u"-0.13"_s << u"0"_s << u"ج.م"_s;
        // The double nearest to 1.005 lies slightly below it, so it is not a half and rounds down
        // to 1.00.
        QTest::addRow("stored just below half") << 1.005 << noShop << u"1.00"_s << u"1"_s << u"ج.م"_s;
        QTest::addRow("whole half away") << -2.5 << noShop << u"-2.50"_s << u"-3"_s << u"ج.م"_s;
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, plain);
        QFETCH(QString, whole);
        QFETCH(QString, symbol);
        // Three cases from one column: no value leaves the shop signed out, a null text signs in a
        // shop without a currency, and any other text is stored as it is, blanks included.
        if (stored) {
            Vendors shop;
            if (!stored->isNull())
                shop.gymCurrency = *stored;
            AppGlobals::currentVendor = shop;
        }
        QCOMPARE(Money::plain(amount), plain);
        QCOMPARE(Money::whole(amount), whole);
        QCOMPARE(Money::symbol(), symbol);
        // Only the figure is inside the isolate; the space and the symbol follow it. For 35.0 and
        // "ر.س" that is the isolated "35.00", a space, then "ر.س".
        const QString shown = QChar(0x2066) + plain + QChar(0x2069) + u' ' + symbol;
        // The three ways to build the text must agree: with the shop's own symbol, with a symbol
        // given, and from a figure already formatted.
        QCOMPARE(Money::shop(amount), shown);
        QCOMPARE(Money::text(amount, symbol), shown);
        QCOMPARE(Money::withSymbol(whole, symbol), QChar(0x2066) + whole + QChar(0x2069) + u' ' + symbol);
    }

    // A type's colour and icon: sales, purchases and returns alike everywhere; an expense, a deposit
    // and a cash-out only where a list tells them apart, else the secondary colour and the other icon.
    void txTypes_data()
    {
        QTest::addColumn<QString>("type");
        // Tells which of expense, deposit and cash-out the list under test keeps apart; 0 means
        // none. It is held as an int to serve as a column.
        QTest::addColumn<int>("kinds");
        QTest::addColumn<bool>("ownIcons");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("icon");
        // Asked with a null widget, just as txTypes() asks typeColor(), so both sides get the
        // colour from the same source.
        const QColor secondary = GlobalColors::textSecondary(nullptr);
        QTest::addRow("sale") << u"sale"_s << 0 << false << GlobalColors::success << u"shopping_cart"_s;
        QTest::addRow("purchase") << u"inventory"_s << 0 << false << GlobalColors::info << u"inventory_2"_s;
        QTest::addRow("sale return") << u"sale_return"_s << 0 << false << GlobalColors::warning
                                     << u"assignment_return"_s;
        // A list's own icons replace the picture only; the colour still follows the type.
        QTest::addRow("purchase return, own icons")
            << u"inventory_return"_s << 0 << true << GlobalColors::warning << u"own_undo"_s;
        QTest::addRow("expense told apart")
            << u"expense"_s << int(TxTexts::Expense) << false << GlobalColors::error << u"money_off"_s;
        // With kinds at 0 the expense loses its own colour and icon, and the icon comes from the
        // "other" entry of the set passed in.
        QTest::addRow("expense not told apart") << u"expense"_s << 0 << true << secondary << u"own_other"_s;
        QTest::addRow("deposit") << u"deposit"_s << int(TxTexts::AllKinds) << false
                                 << GlobalColors::primaryLight << u"arrow_downward"_s;
        // Telling expenses apart does nothing for a deposit, which falls back here although it has
        // its own look in the row before.
        QTest::addRow("deposit, expenses only")
            << u"deposit"_s << int(TxTexts::Expense) << false << secondary << u"receipt"_s;
        QTest::addRow("cash-out") << u"cashout"_s << int(TxTexts::AllKinds) << false << GlobalColors::error
                                  << u"arrow_upward"_s;
        // A type that is not known falls back even when all kinds are told apart.
        QTest::addRow("unknown") << u"gift"_s << int(TxTexts::AllKinds) << false << secondary << u"receipt"_s;
    }
    void txTypes()
    {
        QFETCH(QString, type);
        QFETCH(int, kinds);
        QFETCH(bool, ownIcons);
        QFETCH(QColor, colour);
        QFETCH(QString, icon);
        // The rows without own icons pass a default set instead, which yields "assignment_return"
        // for a sale return and "receipt" for the rest.
        const TxTexts::TypeIcons own {
            .saleReturn = u"own_return"_s, .inventoryReturn = u"own_undo"_s, .other = u"own_other"_s};
        QCOMPARE(TxTexts::typeColor(type, nullptr, kinds), colour);
        QCOMPARE(TxTexts::typeIcon(type, kinds, ownIcons ? own : TxTexts::TypeIcons {}), icon);
    }

    // Paid to the cent, an absent amount leaving it unknown (unpaid for the status and the filter);
    // amounts with two decimals; the date's first ten characters; the filters.
    void txTexts_data()
    {
        QTest::addColumn<Transactions>("tx");
        QTest::addColumn<int>("paid"); // -1 unknown
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("filters"); // the filters it passes besides "الكل"
        // In doubles 0.1 + 0.2 comes out slightly above 0.3, so comparing the raw sums would not
        // find them equal; in cents it is 30 against 30.
        Transactions cents = makeTransaction(u"sale"_s, 0.3, 0.1, 0.2);
        cents.transactionDateCreated = u"2025-03-09 14:05:00"_s;
        QTest::addRow("0.1 + 0.2 pays 0.3")
            << cents << 1 << u"0.30"_s << u"2025-03-09"_s << QStringList {u"مبيعات"_s};
        // 30 + 19.99 = 49.99, one cent under 50. The date has fewer than ten characters and must
        // come back whole.
        Transactions owed = makeTransaction(u"sale_return"_s, 50, 30, 19.99);
        owed.transactionDateCreated = u"2025-03"_s;
        QTest::addRow("a cent short")
            << owed << 0 << u"50.00"_s << u"2025-03"_s << QStringList {u"مرتجع"_s, u"غير مكتملة"_s};
        // No amount and no date is set: the payment is unknown, the texts show "-", and the
        // unfinished filter still lets it through.
        Transactions bare;
        bare.transactionType = u"inventory"_s;
        QTest::addRow("absent amounts")
            << bare << -1 << u"-"_s << u"-"_s << QStringList {u"مشتريات"_s, u"غير مكتملة"_s};
    }
    void txTexts()
    {
        QFETCH(Transactions, tx);
        QFETCH(int, paid);
        QFETCH(QString, total);
        QFETCH(QString, date);
        QFETCH(QStringList, filters);
        const std::optional<bool> shown = TxTexts::paidInFull(tx);
        // Folds the three answers into one number: no value becomes -1, false 0 and true 1.
        QCOMPARE(shown ? int(*shown) : -1, paid);
        // Unknown counts as unfinished here, so only 1 gives the finished text.
        QCOMPARE(TxTexts::statusText(tx), paid == 1 ? u"مكتملة"_s : u"غير مكتملة"_s);
        QCOMPARE(TxTexts::amount(tx.transactionPrice), total);
        QCOMPARE(TxTexts::date(tx), date);
        QStringList passed;
        // The filters are tried in this fixed order, and the lists in the rows must keep it
        // because they are compared element by element.
        for (const QString &filter : {u"مبيعات"_s, u"مشتريات"_s, u"مرتجع"_s, u"غير مكتملة"_s})
            if (TxTexts::passes(tx, filter))
                passed.append(filter);
        QCOMPARE(passed, filters);
        QVERIFY(TxTexts::passes(tx, u"الكل"_s));
        QCOMPARE(Money::text(-150, u"ج.م"_s), isolated(u"-150.00"_s) + u" ج.م"_s);

        // A date that is set but empty differs from the absent one of the "absent amounts" row: it
        // stays empty unless the second argument asks for the dash.
        Transactions empty;
        empty.transactionDateCreated = QString();
        QCOMPARE(TxTexts::date(empty), QString());
        QCOMPARE(TxTexts::date(empty, true), u"-"_s);
    }

    // A product line: a missing price counts as 0 and a missing quantity as 1 in the total.
    void txItemLines_data()
    {
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<std::optional<qint64>>("quantity");
        QTest::addColumn<QStringList>("texts"); // quantity, price, total
        QTest::addRow("3 at 12.5") << std::optional<double>(12.5) << std::optional<qint64>(3)
                                   << QStringList {u"×3"_s, u"12.50"_s, u"37.50"_s};
        // The quantity is shown as missing, yet the total takes it as 1: 4 × 1 = 4.00.
        QTest::addRow("no quantity") << std::optional<double>(4) << std::optional<qint64>()
                                     << QStringList {u"×-"_s, u"4.00"_s, u"4.00"_s};
        // The price is shown as missing and taken as 0, so the total is 0 × 2 = 0.00, not a dash.
        QTest::addRow("no price") << std::optional<double>() << std::optional<qint64>(2)
                                  << QStringList {u"×2"_s, u"-"_s, u"0.00"_s};
    }
    void txItemLines()
    {
        QFETCH(std::optional<double>, price);
        QFETCH(std::optional<qint64>, quantity);
        QFETCH(QStringList, texts);
        TransactionItem item;
        item.productName = u"شاي"_s;
        item.itemPrice = price;
        item.itemQuantity = quantity;
        TxItemsModel model;
        model.setLines({item});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE((QStringList {TxItemsModel::quantityText(item), TxItemsModel::priceText(item),
                               TxItemsModel::totalText(item)}),
                 texts);
        // Assistive tools get the line as one text: the name, then quantity, price and total
        // parted by spaces, as in "شاي ×3 12.50 37.50".
        QCOMPARE(model.data(model.index(0), Qt::AccessibleTextRole).toString(), u"شاي "_s + texts.join(u' '));
    }

    // A chosen button: a hidden one that jumps takes its look at once; any other fades to it and
    // back.
    void chosenButtonJumpsOrFades_data()
    {
        QTest::addColumn<bool>("jumps");
        QTest::addColumn<bool>("shown");
        // The expected result: true only when the button is hidden and also allowed to jump.
        QTest::addColumn<bool>("atOnce");
        QTest::addRow("shown") << true << true << false;
        QTest::addRow("hidden, jumps") << true << false << true;
        QTest::addRow("hidden, fades") << false << false << false;
    }
    void chosenButtonJumpsOrFades()
    {
        QFETCH(bool, jumps);
        QFETCH(bool, shown);
        // The button is visible only if its host is, so showing or not showing the host decides
        // the case. The host is declared first, which makes the button go before its parent.
        QWidget host;
        ChoiceProbe button(u"اليوم"_s, u"today"_s, &host, {.fadeMs = 60, .jumpWhileHidden = jumps});
        if (shown)
            host.show();
        QCOMPARE(button.text(), u"اليوم"_s);
        QCOMPARE(button.iconName(), u"today"_s);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        button.setChosen(true);
        QVERIFY(button.chosen());
        // Read straight after setChosen(), before the event loop has run: a jump has already
        // reached 1.0, while a fade of 60 ms has not.
        QTEST(button.level() == 1.0, "atOnce");
        // Runs the event loop until the level arrives, so a fade passes here as well as a jump.
        QTRY_COMPARE(button.level(), 1.0);
        button.setChosen(false);
        QVERIFY(!button.chosen());
        QTEST(button.level() == 0.0, "atOnce");
        QTRY_COMPARE(button.level(), 0.0);
    }

    // The side panel slot: opens to its width and closes to 0, ending each slide with slid; a
    // second slide to the same width restarts or not by the rule, while the first runs and after it.
    void sidePanelSlot_data()
    {
        QTest::addColumn<SidePanelSlot::Restart>("restart");
        // What a repeated slide(true) must return, first while the panel is still opening and then
        // once it stands open.
        QTest::addColumn<bool>("whileRunning");
        QTest::addColumn<bool>("atRest");
        QTest::addRow("always") << SidePanelSlot::Restart::always << true << true;
        QTest::addRow("unless at rest") << SidePanelSlot::Restart::unlessAtRest << true << false;
        // The panel already has 120 as its target in both cases, so this rule refuses the repeat
        // whether it is moving or not.
        QTest::addRow("unless heading") << SidePanelSlot::Restart::unlessHeading << false << false;
    }
    void sidePanelSlot()
    {
        QFETCH(SidePanelSlot::Restart, restart);
        QWidget host;
        SidePanelSlot slot(&host, u"slot"_s,
                           {.width = 120, .durationMs = 60, .restart = restart, .margins = {0, 8, 8, 8}});
        // The spy has to be connected before the first slide, or the end of that slide would go
        // uncounted.
        QSignalSpy slid(&slot, &SidePanelSlot::slid);
        QCOMPARE(slot.objectName(), u"slot"_s);
        QCOMPARE(slot.width(), 0);
        QCOMPARE(slot.column()->contentsMargins(), QMargins(0, 8, 8, 8));

        QVERIFY(slot.slide(true));
        // Called with no event loop in between, so the first slide is certainly still running.
        QTEST(slot.slide(true), "whileRunning");
        QTRY_COMPARE(slot.width(), 120);
        // One signal only, even under "always": a slide that is restarted midway ends once.
        QTRY_COMPARE(slid.count(), 1);
        QTEST(slot.slide(true), "atRest");
        // Under "always" the repeat at rest is a full slide of its own and ends with a second
        // slid, though the width does not change. The other rules refused it, so the count stays
        // at 1.
        QTRY_VERIFY(slid.count() == (restart == SidePanelSlot::Restart::always ? 2 : 1));
        QCOMPARE(slot.width(), 120);

        // Turned back halfway, it closes from where it stood.
        QVERIFY(slot.slide(false));
        // Waits until the closing has visibly begun, so the two turns that follow start from a
        // width between 0 and 120. Each turn changes the target and is accepted under every rule.
        QTRY_VERIFY(slot.width() < 120);
        QVERIFY(slot.slide(true));
        QVERIFY(slot.slide(false));
        QTRY_COMPARE(slot.width(), 0);
        // Only a lower bound: one signal for the opening and one for the final closing. Whether
        // slides cut short add to it is left open.
        QTRY_VERIFY(slid.count() >= 2);
    }

    // An initial avatar: the circle shades from the primary to the light primary, nothing is
    // painted outside it, and the painter is left with the font and a white pen.
    void initialAvatarPaintsInsideItsCircle()
    {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency makes an alpha of 0 mean that a pixel was not touched.
        image.fill(Qt::transparent);
        QPainter p(&image);
        QFont f;
        f.setPixelSize(30);
        // The circle fills a square from 10 to 90, so its centre is at 50 and its radius is 40.
        paintInitialAvatar(&p, QRectF(10, 10, 80, 80), u"م"_s, f);
        QCOMPARE(p.pen().color(), QColor(Qt::white));
        QCOMPARE(p.font().pixelSize(), 30);
        // The pen and the font can be read only while the painter is active; the pixels are read
        // after it has ended.
        p.end();
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        QCOMPARE(image.pixelColor(97, 97).alpha(), 0);
        // Adds up the differences of the three channels and allows less than 40, since the shading
        // makes no sampled pixel exactly equal to an end colour.
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
        };
        // (25, 25) and (75, 75) lie about 35 from the centre, inside the radius of 40 and near the
        // two ends of the shading.
        QVERIFY(near(image.pixelColor(25, 25), GlobalColors::primary));
        QVERIFY(near(image.pixelColor(75, 75), GlobalColors::primaryLight));
    }

    // A share bar fills from the start side to its share, kept between 0 and 1; a scrolling column
    // and a captioned edit are built as their pages had them.
    void shareBarColumnAndField_data()
    {
        QTest::addColumn<double>("share");
        QTest::addColumn<double>("kept");
        QTest::addRow("part") << 0.25 << 0.25;
        QTest::addRow("over") << 1.5 << 1.0;
        QTest::addRow("under") << -0.5 << 0.0;
    }
    void shareBarColumnAndField()
    {
        QFETCH(double, share);
        QFETCH(double, kept);
        QWidget host;
        // The bar takes its direction from the host, which moves its start side to the right.
        host.setLayoutDirection(Qt::RightToLeft);
        const QColor fill(0, 200, 0), track(200, 0, 0);
        ShareBar bar(share, 10, fill, track, &host);
        QCOMPARE(bar.share(), kept);
        QCOMPARE(bar.property("fill").toDouble(), kept);
        QCOMPARE(bar.height(), 10);
        // At 100 pixels wide one pixel is one percent. A share of 0.25 fills the rightmost 25, so
        // x = 98 has the fill and x = 50 the track; 1.5 is kept at 1.0 and fills both, and -0.5 is
        // kept at 0.0 and fills neither.
        bar.resize(100, 10);
        const QImage image = bar.grab().toImage();
        // Right to left: the fill stands at the right end.
        QCOMPARE(image.pixelColor(98, 5) == fill, kept > 0.1);
        QCOMPARE(image.pixelColor(50, 5) == fill, kept > 0.6);
        bar.setTrack(Qt::blue);
        // The middle turns blue for the shares of 0.25 and 0; at a full share the fill covers it
        // and the new track does not show.
        QCOMPARE(bar.grab().toImage().pixelColor(50, 5) == QColor(Qt::blue), kept < 0.4);

        const ScrollingColumn scrolling
            = scrollingColumn(&host, u"sideScroll"_s, u"sideBody"_s, {20, 2, 20, 16}, 10);
        QCOMPARE(scrolling.scroll->objectName(), u"sideScroll"_s);
        QCOMPARE(scrolling.body->objectName(), u"sideBody"_s);
        QCOMPARE(scrolling.scroll->frameShape(), QFrame::NoFrame);
        // Resizable lets the body follow the width of the view, which matters because there is no
        // horizontal bar to reach anything wider.
        QVERIFY(scrolling.scroll->widgetResizable());
        QCOMPARE(scrolling.scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(scrolling.column->contentsMargins(), QMargins(20, 2, 20, 16));
        QCOMPARE(scrolling.column->spacing(), 10);

        const CaptionedEdit field = captionedEdit(&host, u"الاسم"_s);
        QCOMPARE(field.column->itemAt(0)->widget(), field.caption);
        QCOMPARE(field.column->itemAt(1)->widget(), field.edit);
        QCOMPARE(field.caption->text(), u"الاسم"_s);
        // The caption is a separate label, so the field needs the text as its own accessible name
        // too.
        QCOMPARE(field.edit->accessibleName(), u"الاسم"_s);
        // AlignAbsolute keeps the text on the right: without it, Qt would mirror AlignRight to the
        // left in this right-to-left host.
        QCOMPARE(field.edit->alignment(), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        QCOMPARE(field.column->spacing(), 6);
    }

    // A detail panel's pieces: a section's title row with or without its icon, then the rule; a line
    // with its value stretched or at the end; the product titles with the lines' weights.
    void detailPartsTitleRuleAndLines()
    {
        QWidget host;
        const DetailParts::Section withIcon = DetailParts::section(&host, u"تفاصيل الدفع"_s);
        QVERIFY(withIcon.icon);
        // The title and its icon share one row, so the column holds two items: that row and the
        // rule.
        QCOMPARE(withIcon.column->count(), 2);
        QCOMPARE(withIcon.column->itemAt(1)->widget(), withIcon.rule);
        QCOMPARE(withIcon.title->text(), u"تفاصيل الدفع"_s);
        const DetailParts::Section plain
            = DetailParts::section(&host, u"معلومات إضافية"_s, {.margins = {14, 12, 14, 12}, .icon = false});
        QVERIFY(!plain.icon);
        // With no icon there is no row around the title, and the label is itself the first item of
        // the column.
        QCOMPARE(plain.column->itemAt(0)->widget(), plain.title);
        QCOMPARE(plain.column->contentsMargins(), QMargins(14, 12, 14, 12));

        const DetailParts::Line atEnd = DetailParts::line(&host, u"نقدي"_s, Qt::AlignLeading, false);
        auto *row = static_cast<QHBoxLayout *>(atEnd.row->layout());
        // A value at the end takes three items: the label, something between them, and the value
        // last.
        QCOMPARE(row->count(), 3);
        QCOMPARE(row->itemAt(2)->widget(), atEnd.value);
        // A screen reader reads the line as one element, the label with the value.
        atEnd.value->setText(u"40.00 ج.م"_s);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(atEnd.row);
        // The value was set after the line was built, so the name must be made from the current
        // text. No children are reported, or a reader would speak the label and the value a second
        // time.
        QCOMPARE(read->text(QAccessible::Name), u"نقدي: 40.00 ج.م"_s);
        QCOMPARE(read->childCount(), 0);
        const DetailParts::Line stretched = DetailParts::line(&host, u"بنك"_s, Qt::AlignLeft, true, -1);
        row = static_cast<QHBoxLayout *>(stretched.row->layout());
        // Nothing stands between the two here: the value takes the spare width itself through its
        // stretch of 1.
        QCOMPARE(row->count(), 2);
        QCOMPARE(row->stretch(1), 1);
        QCOMPARE(stretched.label->text(), u"بنك"_s);

        QList<QLabel *> titles;
        // The titles get the weights of the delegate that draws the lines, so the heads keep the
        // proportions of the columns below them. The labels come back through the list.
        QHBoxLayout *heads = DetailParts::itemTitles(&host, TxItemDelegate::weights, 10, titles);
        QCOMPARE(titles.size(), 4);
        QCOMPARE(titles.first()->text(), u"المنتج"_s);
        QCOMPARE(heads->stretch(0), 3);
        QCOMPARE(heads->stretch(3), 1);
        QCOMPARE(heads->contentsMargins(), QMargins(10, 0, 10, 0));
        // The row was never installed in a widget or another layout here, so the test deletes it
        // itself; deleting a layout does not delete its widgets.
        delete heads;
    }
};

// Widgets need a full QApplication, which this main creates before the tests run.
QTEST_MAIN(PageKitPartsTest)
#include "page_kit_parts_test.moc"
