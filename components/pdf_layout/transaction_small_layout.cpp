/*
 * Builds the receipt page for an 80 mm roll as a tree of layout nodes and adds it to the PDF
 * document. showTransactionLayoutThermal waits for the shop's logo, falls back to the
 * application's own, and hands over to addThermalReceiptPage, which stacks header, transaction
 * details, items, summary and footer. The section builders return nodes rather than drawing, and
 * share the small text, row and divider helpers. Shop details come from the global current vendor,
 * which has to be set before the page is built for them to appear.
 */
#include "components/pdf_layout/transaction_small_layout.h"

#include "components/general/money_text.h"
#include "components/pdf_layout/salary_layout.h"
#include "models/app_clock.h"
#include "services/time_helper.h"
#include "src/app_globals.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace pdf;

namespace {

const QColor headerGrey(0xE0, 0xE0, 0xE0);
// Both the logo's size on the page and the box applicationLogo() fits its picture to, so the two
// change together.
const QSizeF logoBox(50, 50);

NodePtr buildCenteredText(const QString &content, const QFont &typeface, double fontSize = 12,
                          QColor color = Qt::black)
{
    return text(content, typeface, {fontSize, color, Align::Center});
}

// Label in the right half set against the middle, value in the left half set against the middle.
NodePtr buildRowText(const QString &label, const QString &value, const QFont &typeface, double fontSize = 10)
{
    // Equal factors of 1 split the row in halves. The label goes in first and is aligned left, the
    // value second and aligned right, so both lean on the middle; swapping the alignments would
    // push them out to the paper's edges.
    std::vector<RowItem> halves;
    halves.push_back({text(label, typeface, {fontSize, Qt::black, Align::Left}), 1});
    halves.push_back({text(value, typeface, {fontSize, Qt::black, Align::Right}), 1});
    return row(std::move(halves));
}

NodePtr buildDivider(double thickness = 1)
{
    std::vector<NodePtr> parts;
    parts.push_back(space(5));
    parts.push_back(rule(thickness));
    parts.push_back(space(5));
    return column(std::move(parts));
}

NodePtr buildDashedDivider(const QFont &typeface)
{
    std::vector<NodePtr> parts;
    parts.push_back(space(5));
    parts.push_back(buildCenteredText(u"- - - - - - - - - - - - - - - - - - - - - -"_s, typeface, 10));
    parts.push_back(space(5));
    return column(std::move(parts));
}

TableCell buildThermalTableCell(const QString &content, Align align = Align::Center, bool isHeader = false)
{
    TableCell cell;
    cell.content = content;
    cell.style = {isHeader ? 10.0 : 9.0, Qt::black, align, isHeader ? 2 : 3};
    cell.paddingX = 2;
    cell.paddingY = isHeader ? 3 : 2;
    return cell;
}

NodePtr buildThermalHeader(const QFont &typeface, const QImage &logo)
{
    // Without a current vendor an empty record stands in: the optional lines below are skipped and
    // the header shrinks to logo, gaps and rule.
    const Vendors shop = AppGlobals::currentVendor.value_or(Vendors {});
    std::vector<NodePtr> lines;
    lines.push_back(aligned(image(logo, logoBox), Align::Center));
    lines.push_back(space(10));
    if (shop.gymName)
        lines.push_back(buildCenteredText(*shop.gymName, typeface, 16));
    lines.push_back(space(5));
    if (shop.gymPhone)
        lines.push_back(buildCenteredText(u"ت: "_s + *shop.gymPhone, typeface, 10));
    if (shop.gymAddress)
        lines.push_back(buildCenteredText(*shop.gymAddress, typeface, 10));
    if (shop.gymEmail)
        lines.push_back(buildCenteredText(*shop.gymEmail, typeface, 9));
    lines.push_back(buildDivider());
    return column(std::move(lines));
}

NodePtr buildThermalTransactionDetails(const QFont &typeface, const Transactions &transaction)
{
    const auto detail = [&](const QString &line) {
        return text(line, typeface, {10, Qt::black, Align::Right});
    };
    // Printed for a missing number or date, so those lines keep their place. A missing client name
    // drops its line and gap instead.
    const QString none = u"غير محدد"_s;

    std::vector<NodePtr> group;
    group.push_back(
        detail(u"رقم المعاملة: "_s
               + (transaction.transactionId ? QString::number(*transaction.transactionId) : none)));
    group.push_back(space(3));
    group.push_back(detail(u"التاريخ: "_s
                           + (transaction.transactionDateCreated
                                  ? TimeParser(*transaction.transactionDateCreated).longFormat()
                                  : none)));
    group.push_back(space(3));
    if (transaction.clientName) {
        group.push_back(detail(u"العميل: "_s + *transaction.clientName));
        group.push_back(space(3));
    }
    group.push_back(detail(u"النوع: "_s + transaction.typeAR()));

    std::vector<NodePtr> parts;
    parts.push_back(buildCenteredText(u"إيصال معاملة"_s, typeface, 14));
    parts.push_back(space(8));
    // Lines set against each other at the right, the group centred on the roll.
    parts.push_back(aligned(column(std::move(group)), Align::Center));
    parts.push_back(space(8));
    parts.push_back(buildDashedDivider(typeface));
    return column(std::move(parts));
}

NodePtr buildThermalItemsSection(const QFont &typeface, const Transactions &transaction)
{
    std::vector<NodePtr> parts;
    if (transaction.items.isEmpty()) {
        parts.push_back(buildCenteredText(u"لا توجد منتجات"_s, typeface, 12));
        parts.push_back(buildDashedDivider(typeface));
        return column(std::move(parts));
    }

    // Columns from the left edge: product, quantity, price, line total.
    QList<TableRow> rows;
    // Each row holds four cells in this order, matching the four widths given to table() below.
    rows.append({{buildThermalTableCell(u"المنتج"_s, Align::Center, true),
                  buildThermalTableCell(u"كمية"_s, Align::Center, true),
                  buildThermalTableCell(u"سعر"_s, Align::Center, true),
                  buildThermalTableCell(u"مجموع"_s, Align::Center, true)},
                 headerGrey});
    for (const TransactionItem &item : transaction.items) {
        // A line total needs both price and quantity: 12.5 and 3 give 37.5. When either is missing
        // the total reads 0.00, though a known price or quantity still shows in its own column.
        const QString lineTotal = item.itemPrice && item.itemQuantity
            ? Money::plain(*item.itemPrice * static_cast<double>(*item.itemQuantity))
            : u"0.00"_s;
        rows.append({{buildThermalTableCell(item.productName.value_or(u"غير محدد"_s), Align::Right),
                      buildThermalTableCell(QString::number(item.itemQuantity.value_or(0))),
                      buildThermalTableCell(item.itemPrice ? Money::plain(*item.itemPrice) : u"0.00"_s),
                      buildThermalTableCell(lineTotal)},
                     std::nullopt});
    }

    parts.push_back(buildCenteredText(u"تفاصيل المنتجات"_s, typeface, 12));
    parts.push_back(space(5));
    parts.push_back(table({3.5, 1.5, 2, 2}, std::move(rows), typeface, 0.5));
    parts.push_back(space(8));
    parts.push_back(buildDashedDivider(typeface));
    return column(std::move(parts));
}

// Works from the transaction's own price, not from the item rows; missing amounts count as 0. With
// a price of 100, 30 in cash, 20 by bank and a previous balance of 40, paid is 50, remaining 50
// and the current balance 90. Paying 120 instead makes remaining -20 and the balance 20.
NodePtr buildThermalSummary(const QFont &typeface, const Transactions &transaction, double previousBalance)
{
    const double price = transaction.transactionPrice.value_or(0);
    const double paid
        = transaction.transactionCashAmount.value_or(0) + transaction.transactionBankAmount.value_or(0);
    // The rate is 0, as the printed label says, so the final total equals the price. Another rate
    // has to change the label too.
    const double tax = price * 0;
    const double finalTotal = price + tax;
    const double remaining = finalTotal - paid;
    const double currentBalance = previousBalance + remaining;

    std::vector<NodePtr> rows;
    rows.push_back(buildRowText(u"المجموع الفرعي:"_s, Money::shop(price), typeface, 11));
    rows.push_back(buildRowText(u"الضريبة (0%):"_s, Money::shop(tax), typeface, 11));
    rows.push_back(buildDivider());
    rows.push_back(buildRowText(u"الإجمالي النهائي:"_s, Money::shop(finalTotal), typeface, 12));
    rows.push_back(buildDivider());
    rows.push_back(buildRowText(u"المدفوع:"_s, Money::shop(paid), typeface, 11));
    rows.push_back(buildRowText(u"المتبقي:"_s, Money::shop(remaining), typeface, 11));
    rows.push_back(buildDashedDivider(typeface));
    rows.push_back(buildRowText(u"الرصيد السابق:"_s, Money::shop(previousBalance), typeface, 11));
    rows.push_back(buildRowText(u"الرصيد الحالي:"_s, Money::shop(currentBalance), typeface, 11));
    rows.push_back(buildDashedDivider(typeface));
    return column(std::move(rows));
}

NodePtr buildThermalFooter(const QFont &typeface)
{
    std::vector<NodePtr> lines;
    lines.push_back(buildCenteredText(u"شكراً لتعاملكم معنا"_s, typeface, 12));
    lines.push_back(space(5));
    lines.push_back(buildCenteredText(u"في حالة وجود استفسار،"_s, typeface, 10));
    lines.push_back(buildCenteredText(u"يرجى التواصل معنا"_s, typeface, 10));
    lines.push_back(space(8));
    // The day of printing by the application's clock, not the transaction's date. Inside
    // right-to-left text the hyphenated parts could change places, hence leftToRight().
    lines.push_back(buildCenteredText(
        u"تم الإنشاء: "_s + leftToRight(AppClock::now().date().toString(u"yyyy-MM-dd"_s)), typeface, 9));
    lines.push_back(space(20));
    return column(std::move(lines));
}

QImage drawnLogo()
{
    QImage logo(240, 240, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x6C, 0x63, 0xFF));
    painter.drawRoundedRect(QRectF(8, 8, 224, 224), 48, 48);
    // A shop front: an awning of five scallops over a door.
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(56, 70, 128, 26));
    // Five scallops of 25.6 span the awning's 128 exactly, from 56 to 184. Their centres lie on
    // its lower edge at 96, so the lower halves hang out below it.
    for (int i = 0; i < 5; ++i)
        painter.drawEllipse(QRectF(56 + i * 25.6, 83, 25.6, 26));
    painter.drawRect(QRectF(68, 120, 104, 72));
    painter.setBrush(QColor(0x6C, 0x63, 0xFF));
    painter.drawRect(QRectF(104, 140, 32, 52));
    return logo;
}

// Our logo asset is white, for the dark tiles of the screens: on the white roll it prints black.
QImage inked(QImage picture)
{
    // SourceIn lays down black weighted by the alpha already in the picture, so the shape and its
    // soft edges stay: a half-transparent white pixel becomes half-transparent black. The format
    // has to carry alpha for that; a fully opaque picture would turn into a black rectangle.
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), Qt::black);
    return picture;
}

} // namespace

QImage applicationLogo()
{
    // Built at the first call and kept for the life of the program. The painted fallback skips
    // inked(), which would flatten its white shop front and coloured ground into one black shape.
    static const QImage logo = [] {
        const QImage asset(u":/images/logo.png"_s);
        return pdf::fitForPrint(asset.isNull() ? drawnLogo() : inked(asset), logoBox);
    }();
    return logo;
}

// Takes the logo as given, null included; the fallback happens in showTransactionLayoutThermal.
// The sections print in the order they are pushed.
void addThermalReceiptPage(pdf::Document &document, const QFont &typeface, const Transactions &transaction,
                           double previousBalance, const QImage &logo)
{
    std::vector<NodePtr> sections;
    sections.push_back(buildThermalHeader(typeface, logo));
    sections.push_back(buildThermalTransactionDetails(typeface, transaction));
    sections.push_back(buildThermalItemsSection(typeface, transaction));
    sections.push_back(buildThermalSummary(typeface, transaction, previousBalance));
    sections.push_back(buildThermalFooter(typeface));
    document.addPage(
        {ThermalReceipt::pageWidth, std::nullopt, ThermalReceipt::margin, column(std::move(sections))});
}

// The typeface and transaction are taken by value because the coroutine suspends while the logo
// loads, and its own copies outlast the caller's. The document is held by reference, so the caller
// has to keep it alive until the task finishes.
QCoro::Task<> showTransactionLayoutThermal(pdf::Document &document, QFont typeface, Transactions transaction,
                                           double previousBalance)
{
    QImage logo = co_await loadShopLogo();
    if (logo.isNull())
        logo = applicationLogo();
    addThermalReceiptPage(document, typeface, transaction, previousBalance, logo);
}
