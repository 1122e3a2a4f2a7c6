/*
 * Lays out a one-page A4 pay slip as a tree of pdf nodes and adds it to a caller's document;
 * drawing happens later, when that document is rendered. The asynchronous entry point first
 * fetches the shop's logo over HTTP, then hands the decoded image to the synchronous page builder.
 * That builder computes gross and net once and stacks the sections, each made by its own helper
 * that returns a node owned by its parent. Shop details come from AppGlobals and dates from
 * AppClock, while the employee and the amounts are passed in. A logo that can't be loaded never
 * stops the page: a null image becomes a text placeholder.
 */
#include "components/pdf_layout/salary_layout.h"

#include "components/general/money_text.h"
#include "components/pdf_layout/standard_output.h"
#include "models/app_clock.h"
#include "services/apis/thread_network.h"
#include "src/app_globals.h"

#include <QCoroNetworkReply>
#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace pdf;

namespace {

QNetworkAccessManager *imageNetwork()
{
    // One manager per thread, because a QNetworkAccessManager may only be used from the thread it
    // belongs to. QPointer does not own it; it turns null when the manager is destroyed, and the
    // next call then creates a new one.
    static thread_local QPointer<QNetworkAccessManager> manager;
    // A logo request carries no cookie from an earlier one.
    if (!manager)
        manager = newThreadNetwork();
    return manager;
}

const QColor lightGreen(0xC8, 0xE6, 0xC9);
const QColor green(0x66, 0xBB, 0x6A);
const QColor darkGreen(0x2E, 0x7D, 0x32);
const QColor paleBlue(0xE3, 0xF2, 0xFD);
const QColor lightBlue(0x90, 0xCA, 0xF9);
const QColor darkBlue(0x15, 0x65, 0xC0);
const QColor nearWhite(0xFA, 0xFA, 0xFA);
const QColor lightGrey(0xE0, 0xE0, 0xE0);
const QColor grey(0xBD, 0xBD, 0xBD);
const QColor midGrey(0x9E, 0x9E, 0x9E);
const QColor darkerGrey(0x75, 0x75, 0x75);
const QColor darkGrey(0x61, 0x61, 0x61);
const QColor charcoal(0x42, 0x42, 0x42);

// 210 by 297 mm in points: 210 / 25.4 * 72 is about 595.28.
constexpr double a4Width = 595.275590551181;
constexpr double a4Height = 841.8897637795275;

QString today()
{
    return leftToRight(AppClock::now().date().toString(u"yyyy-MM-dd"_s));
}

// The typeface's own line height (nearly twice the size) would push the footer off the page.
constexpr double payslipLineHeight = 1.3;

NodePtr line(const QString &content, const QFont &typeface, double size, QColor color = Qt::black,
             Align align = Align::Right)
{
    // The style is filled by position, so this depends on the field order of TextStyle. The 0
    // leaves the number of lines unlimited, and a 16-point line comes out 20.8 points high.
    return text(content, typeface, {size, color, align, 0, payslipLineHeight});
}

// A framed box across the full width.
BoxStyle panel(QColor background, QColor border)
{
    BoxStyle style;
    style.padding = QMarginsF(16, 16, 16, 16);
    style.background = background;
    style.border = border;
    style.radius = 8;
    return style;
}

NodePtr buildHeader(const QFont &typeface, const QImage &logo)
{
    // Without a current vendor an empty one stands in, so the header is still built: phone,
    // address and email show the placeholder text and the name line is blank.
    const Vendors shop = AppGlobals::currentVendor.value_or(Vendors {});
    const QString none = u"غير محدد"_s;

    BoxStyle logoFrame;
    logoFrame.border = grey;
    logoFrame.radius = 8;
    logoFrame.size = QSizeF(80, 80);
    // The picture box is 2 points smaller than the frame each way, so centring leaves 1 point on
    // each side, the default border width, and the picture does not cover the border.
    NodePtr logoBox = box(logo.isNull() ? line(u"LOGO"_s, typeface, 12, darkerGrey, Align::Center)
                                        : image(logo, QSizeF(78, 78)),
                          logoFrame);

    std::vector<NodePtr> lines;
    lines.push_back(line(shop.gymName.value_or(QString()), typeface, 24, charcoal, Align::Left));
    lines.push_back(space(8));
    lines.push_back(line(u"الهاتف: "_s + shop.gymPhone.value_or(none), typeface, 14, darkGrey, Align::Left));
    lines.push_back(
        line(u"العنوان: "_s + shop.gymAddress.value_or(none), typeface, 14, darkGrey, Align::Left));
    lines.push_back(
        line(u"البريد الإلكتروني: "_s + shop.gymEmail.value_or(none), typeface, 12, darkGrey, Align::Left));

    std::vector<RowItem> items;
    // Rows run from the right, so the logo sits there at its own 80 points and the weighted column
    // takes the rest after the 20-point gap. The texts are aligned left to reach the opposite
    // edge.
    items.push_back({std::move(logoBox), 0});
    items.push_back({column(std::move(lines)), 1});

    BoxStyle style;
    style.padding = QMarginsF(16, 16, 16, 16);
    style.border = grey;
    style.borderWidth = 2;
    style.edges = BoxStyle::Edges::Bottom;
    return box(row(std::move(items), 20), style);
}

NodePtr buildTitle(const QFont &typeface)
{
    BoxStyle style = panel(lightGreen, green);
    style.padding = QMarginsF(16, 12, 16, 12);
    return box(line(u"إيصال صرف راتب"_s, typeface, 20, darkGreen, Align::Center), style);
}

// Any value other than the two tested, including an empty one, gets the last label.
QString roleOf(const QString &userType)
{
    if (userType == u"admin"_s)
        return u"أدمن"_s;
    if (userType == u"employee"_s)
        return u"موظف"_s;
    return u"مالك"_s;
}

// Transactions of the employee's record dated in the current month of the current year.
int transactionsThisMonth(const Users &employee)
{
    const QDate now = AppClock::now().date();
    int count = 0;
    for (const Transactions &t : employee.transactions) {
        if (!t.transactionDateCreated)
            continue;
        // Only the part before the first space is parsed, so "2024-05-03 14:20" counts as
        // 2024-05-03. A missing or unparsable date is left out of the count.
        const QString day = t.transactionDateCreated->section(u' ', 0, 0);
        const QDate date = QDate::fromString(day, u"yyyy-MM-dd"_s);
        if (date.isValid() && date.year() == now.year() && date.month() == now.month())
            ++count;
    }
    return count;
}

NodePtr buildEmployeeDetails(const QFont &typeface, const Users &employee, const QString &paymentDate)
{
    const QString none = u"غير محدد"_s;
    // A null left node means the value is absent; the right one is then placed alone, since spread
    // expects two items. Callers pass nullptr for an unset optional.
    const auto pair = [](NodePtr right, NodePtr left) {
        return left ? spread(std::move(right), std::move(left)) : aligned(std::move(right), Align::Right);
    };

    std::vector<NodePtr> rows;
    rows.push_back(pair(line(u"هاتف الموظف: "_s + employee.userPhone.value_or(none), typeface, 16),
                        line(u"تاريخ الدفع: "_s + paymentDate, typeface, 14)));
    rows.push_back(space(8));
    rows.push_back(
        pair(line(u"اسم الموظف: "_s + employee.userName.value_or(none), typeface, 14),
             employee.userType ? line(u"المنصب: "_s + roleOf(*employee.userType), typeface, 14) : nullptr));
    rows.push_back(space(8));
    rows.push_back(
        pair(line(u"معاملات هذا الشهر: "_s + QString::number(transactionsThisMonth(employee)), typeface, 14),
             employee.userPhone ? line(u"الهاتف: "_s + *employee.userPhone, typeface, 14) : nullptr));
    return box(column(std::move(rows)), panel(nearWhite, lightGrey));
}

NodePtr buildSalaryBreakdown(const QFont &typeface, double baseSalary, double allowance, double bonus)
{
    std::vector<NodePtr> lines;
    lines.push_back(line(u"تفاصيل الراتب:"_s, typeface, 18, darkBlue));
    lines.push_back(space(12));
    lines.push_back(
        spread(line(u"الراتب الأساسي"_s, typeface, 14), line(Money::shop(baseSalary), typeface, 14)));
    lines.push_back(space(8));
    lines.push_back(spread(line(u"البدلات"_s, typeface, 14), line(Money::shop(allowance), typeface, 14)));
    lines.push_back(space(8));
    lines.push_back(spread(line(u"المكافآت"_s, typeface, 14), line(Money::shop(bonus), typeface, 14)));
    return box(column(std::move(lines)), panel(paleBlue, lightBlue));
}

NodePtr buildSummaryRow(const QString &label, const QString &value, const QFont &typeface,
                        bool isTotal = false)
{
    const double size = isTotal ? 16 : 14;
    const QColor color = isTotal ? darkGreen : charcoal;
    std::vector<NodePtr> parts;
    // The 4 points above and below put 8 points between neighbouring summary rows.
    parts.push_back(space(4));
    parts.push_back(spread(line(label, typeface, size, color), line(value, typeface, size, color)));
    parts.push_back(space(4));
    return column(std::move(parts));
}

NodePtr buildSalarySummarySection(const QFont &typeface, double gross, double deduction, double net)
{
    // The separator is built as one 16-point band: 7.5 + 1 + 7.5.
    std::vector<NodePtr> band;
    band.push_back(space(7.5));
    band.push_back(rule(1, grey));
    band.push_back(space(7.5));

    std::vector<NodePtr> rows;
    rows.push_back(buildSummaryRow(u"الراتب الإجمالي:"_s, Money::shop(gross), typeface));
    rows.push_back(buildSummaryRow(u"الخصومات"_s, Money::shop(deduction), typeface));
    rows.push_back(column(std::move(band)));
    rows.push_back(buildSummaryRow(u"صافي الراتب:"_s, Money::shop(net), typeface, true));
    return box(column(std::move(rows)), panel(nearWhite, lightGrey));
}

NodePtr buildFooter(const QFont &typeface)
{
    std::vector<NodePtr> lines;
    lines.push_back(line(u"شكراً لعملكم الجاد والمتميز"_s, typeface, 16, Qt::black, Align::Center));
    lines.push_back(space(8));
    lines.push_back(line(u"في حالة وجود أي استفسار، يرجى التواصل مع إدارة الموارد البشرية"_s, typeface, 12,
                         darkerGrey, Align::Center));
    lines.push_back(space(8));
    lines.push_back(line(u"تم إنشاء هذا الإيصال بتاريخ: "_s + today(), typeface, 10, midGrey, Align::Center));

    BoxStyle style;
    style.padding = QMarginsF(16, 16, 16, 16);
    style.border = grey;
    style.borderWidth = 2;
    style.edges = BoxStyle::Edges::Top;
    // The box is as wide as its longest line plus 32 points of side padding, and the shorter lines
    // are centred within that width.
    style.shrink = true;
    return box(column(std::move(lines)), style);
}

} // namespace

// Returns the body only for a complete answer with status 200, otherwise nullopt. The address is
// taken by value so that it lives in the coroutine for as long as the task does.
QCoro::Task<std::optional<QByteArray>> loadNetworkImage(QString address, std::chrono::milliseconds limit)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s)) {
        const QString why
            = url.isValid() ? u"only http and https addresses are fetched"_s : url.errorString();
        // An invalid URL can come without an error text, as an empty address does, hence the
        // fallback wording.
        writeStandardOutput(u"Image load error: "_s + (why.isEmpty() ? u"not an address"_s : why));
        co_return std::nullopt;
    }

    QNetworkReply *reply = imageNetwork()->get(QNetworkRequest(url));
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    // The flag is set before abort() because abort() finishes the reply, which ends the wait
    // below, and the code after it reads the flag to tell a timeout from other errors. The limit
    // covers the whole transfer, not just the first byte.
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    timer.start(limit);
    co_await reply;
    timer.stop();
    // Deletion waits for the event loop, so the reply can still be read below as long as no
    // further co_await is placed before the last use.
    reply->deleteLater();

    if (timedOut) {
        writeStandardOutput(u"Image load error: no answer within %1 ms"_s.arg(limit.count()));
        co_return std::nullopt;
    }
    // The status is tested before error() because Qt also reports a 404 as a network error. A 404
    // therefore returns quietly, while a refused connection, which has no status, or a 200 cut off
    // midway is logged.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        co_return std::nullopt;
    if (!status.isValid() || reply->error() != QNetworkReply::NoError) {
        writeStandardOutput(u"Image load error: "_s + reply->errorString());
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

// The four amounts are all doubles, so the compiler won't notice a swapped pair; the order here
// also differs from that of buildSalaryBreakdown.
void addSalaryPage(pdf::Document &document, const QFont &typeface, const Users &employee, double deduction,
                   double allowance, double bonus, double baseSalary, const QImage &logo)
{
    // With a base of 5000, a bonus of 200, an allowance of 300 and a deduction of 400, gross is
    // 5500 and net 5100.
    const double gross = baseSalary + bonus + allowance;
    const double net = gross - deduction;

    std::vector<NodePtr> parts;
    parts.push_back(buildHeader(typeface, logo));
    parts.push_back(space(30));
    parts.push_back(buildTitle(typeface));
    parts.push_back(space(25));
    parts.push_back(buildEmployeeDetails(typeface, employee, today()));
    parts.push_back(space(25));
    parts.push_back(buildSalaryBreakdown(typeface, baseSalary, allowance, bonus));
    // Takes up the height left in the page, which pushes the summary and footer to the bottom
    // margin.
    parts.push_back(flexibleSpace());
    parts.push_back(buildSalarySummarySection(typeface, gross, deduction, net));
    parts.push_back(space(30));
    parts.push_back(buildFooter(typeface));
    document.addPage({a4Width, a4Height, 20, column(std::move(parts))});
}

// Gives a null image when there is no vendor, the address is unset or blank, the download fails,
// or the bytes are not a picture Qt can decode.
QCoro::Task<QImage> loadShopLogo()
{
    const std::optional<QString> address
        = AppGlobals::currentVendor ? AppGlobals::currentVendor->gymImage : std::nullopt;
    if (!address || address->trimmed().isEmpty())
        co_return QImage();
    const std::optional<QByteArray> bytes = co_await loadNetworkImage(*address);
    co_return bytes ? QImage::fromData(*bytes) : QImage();
}

// The typeface and employee are copies because the coroutine outlives the call while the logo
// loads. The document is a reference, so it must stay alive until the task finishes, and the page
// is only in it from then on; await the task before rendering.
QCoro::Task<> showSalaryLayout(pdf::Document &document, QFont typeface, Users employee, double deduction,
                               double allowance, double bonus, double baseSalary)
{
    const QImage logo = co_await loadShopLogo();
    addSalaryPage(document, typeface, employee, deduction, allowance, bonus, baseSalary, logo);
}
