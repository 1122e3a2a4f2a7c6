/*
 * Shows one employee on a full page: a top bar, a sidebar of details and figures, three tabs
 * (transactions, permissions, attendance) and a side panel for a selected transaction. The page
 * works on its own copy of the record, and the build functions lay out widgets from it once.
 * render() then supplies what depends on the theme, the currency, the permission or the current
 * attendance status, and can run again at any time. Picking a transaction sets _selectedTx, and
 * showSlot() brings the list and the panel in line with it.
 */
#include "screens/employees/employee_profile.h"

#include "blocs/employee_bloc/employees_cubit.h"
#include "blocs/provider.h"
#include "components/general/css.h"
#include "components/general/flow_layout.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/money_text.h"
#include "components/general/page_body.h"
#include "components/general/page_fade.h"
#include "components/general/page_top_bar.h"
#include "components/general/plain_label.h"
#include "components/general/scrolling_column.h"
#include "components/general/share_bar.h"
#include "components/general/user_may.h"
#include "enums/transaction_kinds.h"
#include "screens/employees/attendance_log.h"
#include "screens/employees/employee_look.h"
#include "screens/employees/employee_pay_dialog.h"
#include "screens/employees/employee_transactions.h"
#include "screens/employees/employee_tx_chip.h"
#include "screens/employees/employee_tx_detail_panel.h"
#include "screens/employees/employee_tx_texts.h"
#include "screens/employees/profile_avatar.h"
#include "src/app_colors.h"
#include "src/app_navigator.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The one-pixel line gets its colour from the role="rule" selector in render()'s sheet, so it
// needs no colour here and follows the theme.
QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("role", u"rule"_s);
    line->setFixedHeight(1);
    return line;
}

// The attendance bars' track, under the share on time in green.
QColor attendanceTrack()
{
    return GlobalColors::withOpacity(GlobalColors::warning, 0.20);
}

// key is matched against the employee's stored permissions and also forms the card's object name,
// such as "perm_cashier". label is what the user reads, and icon is a material icon name.
struct PermissionCard
{
    QString key;
    QString label;
    QString icon;
};

// The list order is the order of the cards, and its size is the second number in the "allowed /
// total" pill, so a new entry changes both without further edits.
const QList<PermissionCard> &permissionCards()
{
    static const QList<PermissionCard> cards {
        {u"cashier"_s, u"كاشير"_s, u"point_of_sale"_s},
        {u"clients"_s, u"عملاء"_s, u"people"_s},
        {u"transactions"_s, u"معاملات"_s, u"receipt_long"_s},
        {u"products"_s, u"منتجات"_s, u"inventory_2"_s},
        {u"employees"_s, u"موظفين"_s, u"badge"_s},
        {u"reports"_s, u"تقارير"_s, u"bar_chart"_s},
        {u"treasury"_s, u"خزينة"_s, u"account_balance"_s},
        {u"settings"_s, u"إعدادات"_s, u"settings"_s},
    };
    return cards;
}

} // namespace

// --- Figures ------------------------------------------------------------------------------------

AttendanceCounts AttendanceCounts::of(const QList<AttendanceModel> &logs)
{
    // A log whose isLate is unset counts in total but in neither group. With three logs on time,
    // one late and one unset, the result is total 5, onTime 3 and late 1, so the two groups
    // needn't add up to the total.
    AttendanceCounts c;
    c.total = int(logs.size());
    for (const AttendanceModel &log : logs) {
        if (!log.isLate)
            continue;
        if (*log.isLate)
            ++c.late;
        else
            ++c.onTime;
    }
    return c;
}

// Rounds half up to a whole number: a fill() of 0.625 becomes 62.5, then 63 after adding 0.5 and
// taking the floor. The bars draw fill() itself, so the text can differ from them by up to half a
// percent.
int AttendanceCounts::percent() const
{
    return int(std::floor(fill() * 100.0 + 0.5));
}

// Adds up the prices of the sale transactions and skips every other kind. A sale without a price
// counts as zero: sales of 100 and 50, one unpriced sale and a payment of 40 give 150.
double EmployeeProfilePage::totalSales(const Users &employee)
{
    double sum = 0;
    for (const Transactions &tx : employee.transactions)
        if (TransactionKinds::idOf(tx.transactionType) == TransactionKinds::sale)
            sum += tx.transactionPrice.value_or(0.0);
    return sum;
}

// --- Page ---------------------------------------------------------------------------------------

EmployeeProfilePage::EmployeeProfilePage(QWidget *parent, Users employee, EmployeesCubit *cubit)
    : QWidget(parent)
    , _emp(std::move(employee))
    , _txFilter(EmployeesCubit::allFilter())
{
    setObjectName(u"employeeProfile"_s);
    // The whole page runs right to left, so the first item added to a row stands at the right: the
    // sidebar is on the right and the side panel on the left.
    setLayoutDirection(Qt::RightToLeft);
    // A QWidget subclass doesn't paint a style sheet background by itself; this attribute makes it
    // do so.
    setAttribute(Qt::WA_StyledBackground);
    // Sharing the cubit on this page lets openPayDialog() look it up later from the page itself.
    // With a null cubit nothing is shared here.
    if (cubit)
        Providers::share<EmployeesCubit>(this, cubit);

    // This call sets m_body, which the build functions below use as a parent, so it has to come
    // before them.
    auto *column = pageBody<QVBoxLayout>(this, m_body, u"profileBody"_s);
    column->addWidget(buildTopBar());

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildSidebar());
    // The sidebar and the slot have their own widths; the stretch of 1 gives the main area
    // whatever is left.
    row->addWidget(buildMainContent(), 1);

    // The side panel slot at the far end, 340 wide while a transaction is selected.
    m_slot = new SidePanelSlot(m_body, u"panelSlot"_s, {.width = panelWidth});
    // The detail panel is created as a child of m_slot, so the slot must exist before
    // buildTxDetail() runs.
    m_slot->column()->addWidget(buildTxDetail());
    row->addWidget(m_slot);
    column->addLayout(row, 1);

    m_fadeIn = fadeInPage(m_body, 450);

    // Registered last because render() uses the tabs, the badge, the avatar, the money labels and
    // the pay button without checking them for null.
    GlobalColors::watch(this, [this] { render(); });
}

// The child widgets are deleted by the base destructor, after this body. Stopping the fade here
// means it no longer runs while the body it fades is being torn down.
EmployeeProfilePage::~EmployeeProfilePage()
{
    m_fadeIn->stop();
}

// Returns the page's own copy of the filter, which starts as the cubit's "all" filter and is
// updated by the transactions tab's filterChanged signal.
QString EmployeeProfilePage::txFilter() const
{
    return _txFilter;
}

// index is a position in the employee's full transaction list, not a row of the filtered view.
// Picking the selected one again closes the panel: 3 then 3 leaves nothing selected, while 3 then
// 5 switches to 5. An index outside the list is ignored.
void EmployeeProfilePage::pickTransaction(int index)
{
    if (index < 0 || index >= _emp.transactions.size())
        return;
    if (_selectedTx == index)
        _selectedTx.reset();
    else
        _selectedTx = index;
    showSlot();
}

void EmployeeProfilePage::closeTxDetail()
{
    _selectedTx.reset();
    showSlot();
}

// The single place that carries _selectedTx to the widgets; call it after every change of the
// selection. The panel is filled before the slot slides open. On closing it isn't refilled, so the
// last transaction stays in it while the slot slides shut.
void EmployeeProfilePage::showSlot()
{
    m_txTab->setSelected(_selectedTx);
    if (_selectedTx)
        m_txPanel->show(_emp.transactions.at(*_selectedTx), Money::symbol());
    m_slot->slide(_selectedTx.has_value());
}

// The button is hidden when the permission is missing, but that is decided in render(), so the
// permission is asked for again at the moment of the click.
void EmployeeProfilePage::openPayDialog()
{
    if (!userMay(u"employees_hr"_s))
        return;
    showPayDialog(this, EmployeesCubit::get(this), _emp, PayDialogOpener::profile);
}

// --- Shared pieces ------------------------------------------------------------------------------

QLabel *EmployeeProfilePage::badge(const QString &text, const QColor &colour, QWidget *parent)
{
    // The tint is derived from the one colour: full strength for the text, 10% for the background
    // and 30% for the border. The colour is also kept in the "accent" property, where it can be
    // read without parsing the sheet.
    auto *l = plainLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setProperty("accent", colour);
    l->setStyleSheet(u"QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 9px;"
                     u" padding: 3px 10px; font-size: 12px; font-weight: 700; }"_s.arg(
                         css(colour), css(GlobalColors::withOpacity(colour, 0.10)),
                         css(GlobalColors::withOpacity(colour, 0.30))));
    return l;
}

// The background rule selects by the object name "pill". A caller that renames the frame must
// replace that name in the sheet too, as the top bar and the permissions tab do, or the rounded
// background is lost.
QFrame *EmployeeProfilePage::pillInfo(const QColor &colour, const QString &icon, const QString &text,
                                      QWidget *parent)
{
    auto *pill = new QFrame(parent);
    pill->setObjectName(u"pill"_s);
    pill->setStyleSheet(
        u"#pill { background: %1; border-radius: 14px; }"
        u"QLabel { background: transparent; color: %2; font-size: 12px; font-weight: 700; }"_s.arg(
            css(GlobalColors::withOpacity(colour, 0.10)), css(colour)));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(12, 5, 12, 5);
    row->setSpacing(6);
    auto *iconLabel = new QLabel(pill);
    iconLabel->setPixmap(Icons::material(icon, colour, 16));
    auto *textLabel = plainLabel(text, pill);
    textLabel->setObjectName(u"pillText"_s);
    row->addWidget(iconLabel);
    row->addWidget(textLabel);
    return pill;
}

// Returns a card whose value label is still empty. The label is named after the card, "salaryCard"
// giving "salaryCardValue", and buildSidebar() finds it by that name. The frame has no parent
// until a layout takes it in.
QFrame *EmployeeProfilePage::finCard(const QString &name, const QColor &colour, const QString &icon,
                                     const QString &title)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    // The name is part of the selector, so the border applies to this frame alone; the second rule
    // stops the labels inside from drawing a box of their own.
    card->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"
                        u"QLabel { background: transparent; border: none; }"_s.arg(
                            name, css(GlobalColors::withOpacity(colour, 0.07)),
                            css(GlobalColors::withOpacity(colour, 0.18))));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *iconLabel = new QLabel(card);
    iconLabel->setFixedSize(34, 34);
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setPixmap(Icons::material(icon, colour, 20));
    iconLabel->setStyleSheet(
        u"background: %1; border-radius: 10px;"_s.arg(css(GlobalColors::withOpacity(colour, 0.14))));
    row->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = plainLabel(title, card);
    t->setProperty("role", u"secondary"_s);
    auto *v = plainLabel(QString(), card);
    v->setObjectName(name + u"Value"_s);
    v->setWordWrap(true);
    v->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    texts->addWidget(t);
    texts->addWidget(v);
    row->addLayout(texts, 1);
    return card;
}

// A missing value and an empty one both show as "-", so every tile keeps its place in the sidebar.
// The text is set once here and isn't touched by render().
QWidget *EmployeeProfilePage::infoTile(const QString &name, const QString &icon, const QString &label,
                                       const std::optional<QString> &value)
{
    auto *tile = new QWidget;
    tile->setObjectName(name);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    auto *iconLabel = new QLabel(tile);
    iconLabel->setProperty("role", u"iconTile"_s);
    iconLabel->setFixedSize(32, 32);
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setPixmap(Icons::material(icon, GlobalColors::primaryLight, 17));
    row->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *l = plainLabel(label, tile);
    l->setProperty("role", u"caption"_s);
    const bool shown = value && !value->isEmpty();
    auto *v = plainLabel(shown ? *value : u"-"_s, tile);
    v->setObjectName(u"tileValue"_s);
    v->setWordWrap(true);
    // Wrapped text takes its side from its own script; values start at the right like the page.
    v->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    v->setStyleSheet(u"font-size: 13px; font-weight: 600;"_s);
    texts->addWidget(l);
    texts->addWidget(v);
    row->addLayout(texts, 1);
    return tile;
}

// The icon isn't drawn here, because its colour depends on the theme. Its name and size are stored
// as properties and the label joins m_iconLabels, from which render() draws it. The caller chooses
// the object name so that the empty view can stand in for the full one under the same name.
QWidget *EmployeeProfilePage::emptyState(const QString &name, const QString &text, const QString &icon,
                                         QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    auto *iconLabel = new QLabel(box);
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setProperty("iconName", icon);
    iconLabel->setProperty("iconSize", 64);
    m_iconLabels.append({iconLabel, u"faded"_s});
    auto *t = plainLabel(text, box);
    t->setObjectName(u"emptyText"_s);
    t->setAlignment(Qt::AlignCenter);
    t->setProperty("role", u"secondary"_s);
    column->addWidget(iconLabel);
    column->addWidget(t);
    column->addStretch(1);
    return box;
}

// --- Areas --------------------------------------------------------------------------------------

QWidget *EmployeeProfilePage::buildTopBar()
{
    // The bar is built without a title; setPerson() below fills that place with the initial, the
    // name and the role.
    m_topBar
        = new PageTopBar(m_body, QString(), QString(), {.shadow = true, .shadowBlur = 12, .spacing = 12});
    m_back = m_topBar->addBackButton(u"backButton"_s, PageTopBar::outlined);
    connect(m_back, &QAbstractButton::clicked, this, [this] { AppNavigator::pop(this); });
    m_topBar->setPerson(EmployeeLook::initialOf(_emp), _emp.userName.value_or(QString()),
                        EmployeeLook::roleLabel(_emp), {.avatarTint = 0.20, .initialPx = 17});
    m_topBar->personDetail()->setObjectName(u"topRole"_s);
    m_topBar->addSpacingAfterTitle(4);

    QLabel *status = badge(EmployeesCubit::statusLabel(_emp), EmployeeLook::statusColor(_emp), m_topBar);
    status->setObjectName(u"statusBadge"_s);
    m_topBar->addAfterTitle(status, 0, Qt::AlignVCenter);
    // Created blank with an invalid colour. render() gives it text and colour, since the
    // attendance status is asked for anew on every redraw.
    m_attBadge = badge(QString(), QColor(), m_topBar);
    m_attBadge->setObjectName(u"attBadge"_s);
    m_topBar->addAfterTitle(m_attBadge, 0, Qt::AlignVCenter);

    QFrame *count = pillInfo(GlobalColors::primary, u"receipt_long"_s,
                             QString::number(_emp.transactions.size()) + u" معاملة"_s, m_topBar);
    count->setObjectName(u"txPill"_s);
    // The sheet still selects "#pill" after the rename, so the selector has to be changed with it.
    count->setStyleSheet(count->styleSheet().replace(u"#pill"_s, u"#txPill"_s));
    m_topBar->addAtEnd(count);

    m_pay = new QPushButton(u"صرف مرتب"_s, m_topBar);
    m_pay->setObjectName(u"payButton"_s);
    m_pay->setCursor(Qt::PointingHandCursor);
    m_pay->setFixedHeight(38);
    m_pay->setIcon(Icons::beforeText(Icons::material(u"payments"_s, GlobalColors::success, 18), 8));
    // 26 is the 18-pixel icon plus the gap of 8 added by beforeText().
    m_pay->setIconSize(QSize(26, 18));
    // These colours don't depend on the theme, so the sheet is set once here; render() changes
    // just the button's visibility.
    m_pay->setStyleSheet(
        u"QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 10px;"
        u" padding: 0 16px; font-size: 13px; font-weight: 700; }"
        u"QPushButton:hover { background: %4; }"_s.arg(
            css(GlobalColors::success), css(GlobalColors::withOpacity(GlobalColors::success, 0.15)),
            css(GlobalColors::withOpacity(GlobalColors::success, 0.30)),
            css(GlobalColors::withOpacity(GlobalColors::success, 0.22))));
    connect(m_pay, &QPushButton::clicked, this, [this] { openPayDialog(); });
    m_topBar->addAtEnd(m_pay);
    return m_topBar;
}

// Stacks the avatar, name, badges, contact tiles, money cards and attendance summary in one
// scrolling column of fixed width. The salary, sales and balance labels stay empty until render(),
// because their text carries the currency symbol; everything else shown here comes straight from
// the record.
QWidget *EmployeeProfilePage::buildSidebar()
{
    const auto [scroll, content, column]
        = scrollingColumn(m_body, u"sidebar"_s, u"sidebarContent"_s, {20, 24, 20, 24}, 10);
    scroll->setFixedWidth(sidebarWidth);

    auto *avatar = new BigAvatar(EmployeeLook::initialOf(_emp), content);
    // Kept so that render() can recolour the avatar. It is cast back to BigAvatar there, so
    // nothing else may be stored in this member.
    m_avatarBig = avatar;
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    auto *name = plainLabel(_emp.userName.value_or(QString()), content);
    name->setObjectName(u"sideName"_s);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    name->setStyleSheet(u"font-size: 19px; font-weight: 700;"_s);
    column->addWidget(name);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(8);
    badges->addStretch(1);
    QLabel *role = badge(EmployeeLook::roleLabel(_emp), GlobalColors::primaryLight, content);
    role->setObjectName(u"roleBadge"_s);
    QLabel *status = badge(EmployeesCubit::statusLabel(_emp), EmployeeLook::statusColor(_emp), content);
    status->setObjectName(u"sideStatusBadge"_s);
    badges->addWidget(role);
    badges->addWidget(status);
    badges->addStretch(1);
    column->addLayout(badges);
    column->addSpacing(8);

    column->addWidget(infoTile(u"tilePhone"_s, u"phone"_s, u"الهاتف"_s, _emp.userPhone));
    column->addWidget(infoTile(u"tileEmail"_s, u"email"_s, u"البريد"_s, _emp.userEmail));
    column->addWidget(infoTile(u"tileAddress"_s, u"location_on"_s, u"العنوان"_s, _emp.userAddress));
    column->addWidget(infoTile(u"tileDob"_s, u"cake"_s, u"الميلاد"_s, _emp.userDob));
    column->addWidget(infoTile(u"tileShift"_s, u"schedule"_s, u"الدوام"_s, _emp.userShift));
    column->addWidget(infoTile(u"tileLastAccess"_s, u"login"_s, u"آخر دخول"_s, _emp.userLastAccess));
    column->addWidget(infoTile(u"tileCreated"_s, u"event"_s, u"تاريخ التسجيل"_s, _emp.userDateCreated));

    column->addSpacing(6);
    column->addWidget(rule(content));
    auto *finHeading = plainLabel(u"الملخص المالي"_s, content);
    finHeading->setProperty("role", u"heading"_s);
    column->addWidget(finHeading);
    QFrame *salary
        = finCard(u"salaryCard"_s, GlobalColors::success, u"account_balance_wallet"_s, u"المرتب الشهري"_s);
    QFrame *sales = finCard(u"salesCard"_s, GlobalColors::primary, u"trending_up"_s, u"إجمالي المبيعات"_s);
    QFrame *balance
        = finCard(u"balanceCard"_s, GlobalColors::success, u"account_balance"_s, u"الرصيد الحالي"_s);
    QFrame *count = finCard(u"countCard"_s, GlobalColors::warning, u"receipt_long"_s, u"إجمالي المعاملات"_s);
    // These lookups rely on finCard()'s naming. A card name changed in one place alone would give
    // a null pointer, and render() would then crash on it.
    m_salary = salary->findChild<QLabel *>(u"salaryCardValue"_s);
    m_sales = sales->findChild<QLabel *>(u"salesCardValue"_s);
    m_balance = balance->findChild<QLabel *>(u"balanceCardValue"_s);
    auto *countValue = count->findChild<QLabel *>(u"countCardValue"_s);
    // The page's record keeps the same transactions, so the count is written once here rather than
    // in render().
    countValue->setText(isolated(QString::number(_emp.transactions.size())));
    countValue->setStyleSheet(
        u"color: %1; font-size: 15px; font-weight: 700;"_s.arg(css(GlobalColors::warning)));
    // Salary and sales have fixed colours and need just their text later. The balance gets no
    // style here because its colour depends on its sign.
    m_salary->setStyleSheet(
        u"color: %1; font-size: 15px; font-weight: 700;"_s.arg(css(GlobalColors::success)));
    m_sales->setStyleSheet(
        u"color: %1; font-size: 15px; font-weight: 700;"_s.arg(css(GlobalColors::primaryLight)));
    for (QFrame *card : {salary, sales, balance, count})
        column->addWidget(card);

    column->addSpacing(6);
    column->addWidget(rule(content));
    auto *attHeading = plainLabel(u"حضور هذا الشهر"_s, content);
    attHeading->setProperty("role", u"heading"_s);
    column->addWidget(attHeading);
    column->addWidget(buildAttProgress());
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Shows on-time, late and total counts, then a bar and its percentage. All come from one
// AttendanceCounts, so the bar and the caption can't disagree beyond rounding.
QWidget *EmployeeProfilePage::buildAttProgress()
{
    const AttendanceCounts counts = AttendanceCounts::of(_emp.attendance);
    auto *box = new QWidget;
    box->setObjectName(u"attProgress"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    // With a valid colour the label gets its own style; with an invalid one it takes the
    // "secondary" role and so follows the theme through the page's sheet.
    const auto figure = [box](const QString &name, const QString &text, const QColor &colour) {
        auto *l = plainLabel(text, box);
        l->setObjectName(name);
        if (colour.isValid())
            l->setStyleSheet(u"color: %1; font-size: 12px; font-weight: 700;"_s.arg(css(colour)));
        else
            l->setProperty("role", u"secondary"_s);
        return l;
    };
    row->addWidget(
        figure(u"onTimeCount"_s, u"في الوقت: "_s + QString::number(counts.onTime), GlobalColors::success));
    row->addStretch(1);
    row->addWidget(
        figure(u"lateCount"_s, u"متأخر: "_s + QString::number(counts.late), GlobalColors::warning));
    row->addStretch(1);
    row->addWidget(figure(u"totalCount"_s, u"إجمالي: "_s + QString::number(counts.total), QColor()));
    column->addLayout(row);
    auto *bar = new ShareBar(counts.fill(), 10, GlobalColors::success, attendanceTrack(), box);
    bar->setObjectName(u"attBar"_s);
    column->addWidget(bar);
    auto *caption = plainLabel(QString::number(counts.percent()) + u"% انتظام"_s, box);
    caption->setObjectName(u"attCaption"_s);
    caption->setAlignment(Qt::AlignCenter);
    caption->setProperty("role", u"secondary"_s);
    column->addWidget(caption);
    return box;
}

// Frames the tab bar and the stack of views in one rounded panel. The tab bar and the stack are
// separate widgets joined by index alone, so the order in which tabs, views and tab icons are
// listed must be the same.
QWidget *EmployeeProfilePage::buildMainContent()
{
    auto *area = new QWidget(m_body);
    auto *margin = new QVBoxLayout(area);
    margin->setContentsMargins(16, 16, 16, 16);
    auto *panel = new QFrame(area);
    panel->setObjectName(u"mainPanel"_s);
    margin->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    // Leaves the panel's one-pixel border visible around its children. The tab band's corner
    // radius is 15 for the same reason: the panel's 16 less that pixel.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto *band = new QFrame(panel);
    band->setObjectName(u"tabBand"_s);
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 0, 12, 0);
    m_tabs = new QTabBar(band);
    m_tabs->setObjectName(u"profileTabs"_s);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setIconSize(QSize(18, 18));
    m_tabs->addTab(u"المعاملات"_s);
    m_tabs->addTab(u"الصلاحيات"_s);
    m_tabs->addTab(u"الحضور"_s);
    bandRow->addWidget(m_tabs);
    bandRow->addStretch(1);
    column->addWidget(band);
    column->addWidget(rule(panel));

    m_views = new QStackedWidget(panel);
    m_views->setObjectName(u"tabViews"_s);
    // Same order as the tabs above: 0 transactions, 1 permissions, 2 attendance.
    m_views->addWidget(buildTransactionsTab());
    m_views->addWidget(buildPermissionsTab());
    m_views->addWidget(buildAttendanceTab());
    column->addWidget(m_views, 1);
    // Connected after the tabs and views are added. QTabBar already reports a change when its
    // first tab goes in, and at that point m_views isn't set.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_views->setCurrentIndex(index);
        updateTabIcons();
    });
    return area;
}

// Wires the tab's two signals to the page: a picked row drives the selection and the side panel,
// and a new filter is copied into _txFilter. The tab is remembered in m_txTab so that showSlot()
// can mark the selected row, also when the panel is closed from its own button.
QWidget *EmployeeProfilePage::buildTransactionsTab()
{
    // Built inside the page so it follows the page's theme.
    auto *tab = new EmployeeTransactionsTab(m_views, _emp);
    connect(tab, &EmployeeTransactionsTab::transactionPicked, this, &EmployeeProfilePage::pickTransaction);
    // The selection stays when a chip hides its row.
    connect(tab, &EmployeeTransactionsTab::filterChanged, this,
            [this](const QString &filter) { _txFilter = filter; });
    m_txTab = tab;
    return tab;
}

// The panel starts without a transaction; showSlot() fills it on each selection. Its close request
// clears the selection rather than hiding the panel, so the mark in the list goes away as well.
QWidget *EmployeeProfilePage::buildTxDetail()
{
    auto *panel = new EmployeeTxDetailPanel(m_slot);
    connect(panel, &EmployeeTxDetailPanel::closeRequested, this, &EmployeeProfilePage::closeTxDetail);
    m_txPanel = panel;
    return panel;
}

// A user type of exactly "owner" gets a single full-access card and the stored permissions aren't
// read. Every other type, and an unset one, gets the grid of permission cards. Both versions use
// the object name "permissionsTab", so the same style rule reaches either.
QWidget *EmployeeProfilePage::buildPermissionsTab()
{
    if (_emp.userType == u"owner"_s) {
        auto *tab = new QWidget;
        tab->setObjectName(u"permissionsTab"_s);
        auto *center = new QVBoxLayout(tab);
        auto *card = new QFrame(tab);
        card->setObjectName(u"fullAccessCard"_s);
        card->setFixedWidth(380);
        // The warning colour is the same in every theme, so this sheet is fixed; the plain text
        // below it takes its colour from the "secondary" role.
        card->setStyleSheet(
            u"#fullAccessCard { background: %1; border: 1.5px solid %2; border-radius: 18px; }"
            u"QLabel { background: transparent; border: none; }"_s.arg(
                css(GlobalColors::withOpacity(GlobalColors::warning, 0.08)),
                css(GlobalColors::withOpacity(GlobalColors::warning, 0.35))));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(24, 28, 24, 28);
        column->setSpacing(10);
        auto *star = new QLabel(card);
        star->setAlignment(Qt::AlignCenter);
        star->setPixmap(Icons::material(u"star"_s, GlobalColors::warning, 56));
        auto *title = plainLabel(u"صلاحيات كاملة"_s, card);
        title->setObjectName(u"fullAccessTitle"_s);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(
            u"color: %1; font-size: 18px; font-weight: 700;"_s.arg(css(GlobalColors::warning)));
        auto *text = plainLabel(u"هذا الموظف هو مالك النظام ولديه وصول كامل"_s, card);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setProperty("role", u"secondary"_s);
        column->addWidget(star);
        column->addWidget(title);
        column->addWidget(text);
        center->addStretch(1);
        center->addWidget(card, 0, Qt::AlignHCenter);
        center->addStretch(1);
        return tab;
    }

    // Built without a parent; the stacked widget takes ownership when buildMainContent() adds the
    // result.
    const auto [scroll, content, column]
        = scrollingColumn(nullptr, u"permissionsTab"_s, u"permissionsContent"_s, {20, 20, 20, 20}, 16);

    // Unset permissions are treated as an empty list, so each card shows as forbidden and the pill
    // reads 0 / 8.
    const QStringList keys = _emp.userPermissions.value_or(QStringList());
    // Counts the cards that are granted, not the stored keys, so a key without a card doesn't
    // count. Stored keys "cashier", "reports" and one unknown key give 2 / 8.
    int allowed = 0;
    for (const PermissionCard &c : permissionCards())
        allowed += keys.contains(c.key) ? 1 : 0;

    auto *head = new QHBoxLayout;
    auto *title = plainLabel(u"الصلاحيات الممنوحة"_s, content);
    title->setStyleSheet(u"font-size: 15px; font-weight: 700;"_s);
    head->addWidget(title);
    head->addStretch(1);
    QFrame *pill = pillInfo(
        GlobalColors::success, u"check_circle"_s,
        isolated(QString::number(allowed) + u" / "_s + QString::number(permissionCards().size())), content);
    // Keeps the bare number available, since the visible text also holds the total.
    pill->setProperty("count", allowed);
    pill->setObjectName(u"permCount"_s);
    pill->setStyleSheet(pill->styleSheet().replace(u"#pill"_s, u"#permCount"_s));
    head->addWidget(pill);
    column->addLayout(head);

    auto *cards = new QWidget(content);
    auto *flow = new FlowLayout(cards, 12);
    for (const PermissionCard &c : permissionCards()) {
        const bool ok = keys.contains(c.key);
        auto *card = new QFrame(cards);
        // The look is chosen through the "role" property: render()'s sheet has a rule for each
        // allowed and forbidden variant. A role string changed here must be changed there too, or
        // the part silently loses its style.
        card->setObjectName(u"perm_"_s + c.key);
        card->setProperty("allowed", ok);
        card->setProperty("role", ok ? u"permAllowed"_s : u"permForbidden"_s);
        card->setFixedWidth(160);
        auto *col = new QVBoxLayout(card);
        col->setContentsMargins(14, 14, 14, 14);
        col->setSpacing(8);
        auto *top = new QHBoxLayout;
        auto *tile = new QLabel(card);
        tile->setFixedSize(34, 34);
        tile->setAlignment(Qt::AlignCenter);
        tile->setProperty("iconName", c.icon);
        tile->setProperty("iconSize", 19);
        tile->setProperty("role", ok ? u"permTileAllowed"_s : u"permTileForbidden"_s);
        // The second value tells render() how to tint the icon: "allowed" gives green, while
        // "forbidden" has no branch there and keeps the secondary text colour.
        m_iconLabels.append({tile, ok ? u"allowed"_s : u"forbidden"_s});
        auto *mark = new QLabel(card);
        mark->setFixedSize(20, 20);
        mark->setAlignment(Qt::AlignCenter);
        mark->setProperty("iconName", ok ? u"check"_s : u"close"_s);
        mark->setProperty("iconSize", 13);
        mark->setProperty("role", ok ? u"markAllowed"_s : u"markForbidden"_s);
        // The check and the cross are both drawn white; what tells them apart by colour is the
        // round background set by the role.
        m_iconLabels.append({mark, u"mark"_s});
        top->addWidget(tile);
        top->addStretch(1);
        top->addWidget(mark, 0, Qt::AlignTop);
        col->addLayout(top);
        auto *label = plainLabel(c.label, card);
        label->setProperty("role", ok ? u"permLabelAllowed"_s : u"permLabelForbidden"_s);
        auto *word = plainLabel(ok ? u"مسموح"_s : u"محظور"_s, card);
        word->setObjectName(u"permWord"_s);
        word->setProperty("role", ok ? u"permWordAllowed"_s : u"permWordForbidden"_s);
        col->addWidget(label);
        col->addWidget(word);
        flow->addWidget(card);
    }
    column->addWidget(cards);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Without logs the tab is just a message and m_attList isn't created, which is why render() checks
// that pointer. With logs it holds a band of figures, a header row and a list that takes the
// remaining height.
QWidget *EmployeeProfilePage::buildAttendanceTab()
{
    if (_emp.attendance.isEmpty())
        return emptyState(u"attendanceTab"_s, u"لا يوجد سجل حضور"_s, u"event_busy"_s, nullptr);

    const AttendanceCounts counts = AttendanceCounts::of(_emp.attendance);
    auto *tab = new QWidget;
    tab->setObjectName(u"attendanceTab"_s);
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *stats = new QFrame(tab);
    stats->setObjectName(u"statsBand"_s);
    auto *row = new QHBoxLayout(stats);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(12);
    // Builds one figure box. The name serves as the frame's selector and, with "Value" added, as
    // the number's object name, so "statLate" yields "statLateValue".
    const auto statPill
        = [stats](const QString &name, int value, const QString &label, const QColor &colour) {
              auto *pill = new QFrame(stats);
              pill->setObjectName(name);
              pill->setMinimumWidth(96);
              pill->setStyleSheet(u"#%1 { background: %2; border-radius: 12px; }"
                                  u"QLabel { background: transparent; color: %3; }"_s.arg(
                                      name, css(GlobalColors::withOpacity(colour, 0.08)), css(colour)));
              auto *col = new QVBoxLayout(pill);
              col->setContentsMargins(14, 8, 14, 8);
              col->setSpacing(0);
              auto *v = plainLabel(QString::number(value), pill);
              v->setObjectName(name + u"Value"_s);
              v->setAlignment(Qt::AlignCenter);
              v->setStyleSheet(u"font-size: 20px; font-weight: 700;"_s);
              auto *l = plainLabel(label, pill);
              l->setAlignment(Qt::AlignCenter);
              l->setStyleSheet(u"font-size: 11px;"_s);
              col->addWidget(v);
              col->addWidget(l);
              return pill;
          };
    row->addWidget(statPill(u"statTotal"_s, counts.total, u"إجمالي الأيام"_s, GlobalColors::primaryLight));
    row->addWidget(statPill(u"statOnTime"_s, counts.onTime, u"في الوقت"_s, GlobalColors::success));
    row->addWidget(statPill(u"statLate"_s, counts.late, u"متأخر"_s, GlobalColors::warning));
    row->addStretch(1);
    auto *ratioBox = new QWidget(stats);
    ratioBox->setFixedWidth(200);
    auto *ratioColumn = new QVBoxLayout(ratioBox);
    ratioColumn->setContentsMargins(0, 0, 0, 0);
    ratioColumn->setSpacing(6);
    // Uses the same counts as the pills beside it and the same percent() and fill() as the
    // sidebar, so both places show the same ratio.
    auto *ratio
        = plainLabel(u"نسبة الانتظام: "_s + isolated(QString::number(counts.percent()) + u"%"_s), ratioBox);
    ratio->setObjectName(u"ratioText"_s);
    ratio->setStyleSheet(u"font-size: 12px; font-weight: 600;"_s);
    auto *bar = new ShareBar(counts.fill(), 8, GlobalColors::success, attendanceTrack(), ratioBox);
    bar->setObjectName(u"ratioBar"_s);
    ratioColumn->addStretch(1);
    ratioColumn->addWidget(ratio);
    ratioColumn->addWidget(bar);
    ratioColumn->addStretch(1);
    row->addWidget(ratioBox);
    column->addWidget(stats);

    auto *header = new QWidget(tab);
    header->setObjectName(u"attHeader"_s);
    auto *headerRow = new QHBoxLayout(header);
    // The side padding comes from AttendanceRow, so the header is inset by the same amount as the
    // list's delegate declares; changing it there moves the header too.
    headerRow->setContentsMargins(AttendanceRow::sidePadding, 10, AttendanceRow::sidePadding, 10);
    headerRow->setSpacing(0);
    // Each title comes with its share of the width. The shares add up to 9, so in 900 pixels the
    // date column gets 300 and the other three 200 each.
    const std::pair<QString, int> titles[]
        = {{u"التاريخ"_s, 3}, {u"وقت الدخول"_s, 2}, {u"وقت الخروج"_s, 2}, {u"الحالة"_s, 2}};
    for (const auto &[text, weight] : titles) {
        auto *t = plainLabel(text, header);
        t->setAlignment(Qt::AlignCenter);
        t->setProperty("role", u"columnTitle"_s);
        // Ignored makes the layout disregard the text's own width, so the weights alone decide the
        // columns. With the default policy a long title would push its column wider.
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        headerRow->addWidget(t, weight);
    }
    column->addWidget(header);
    column->addWidget(rule(tab));

    m_attList = new QListView(tab);
    m_attList->setObjectName(u"attendanceList"_s);
    // A view doesn't own its model or delegate, so both get the list as parent and are deleted
    // with it.
    m_attList->setModel(new AttendanceLogModel(_emp.attendance, m_attList));
    m_attList->setItemDelegate(new AttendanceRow(m_attList));
    // Lets the view measure one row and reuse the size for the rest, which keeps long logs quick.
    // It requires every row to have the same height.
    m_attList->setUniformItemSizes(true);
    m_attList->setSelectionMode(QAbstractItemView::NoSelection);
    m_attList->setFocusPolicy(Qt::NoFocus);
    m_attList->setFrameShape(QFrame::NoFrame);
    m_attList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the panel's own surface colour show behind the rows.
    m_attList->viewport()->setAutoFillBackground(false);
    column->addWidget(m_attList, 1);
    return tab;
}

// --- Theme --------------------------------------------------------------------------------------

void EmployeeProfilePage::updateTabIcons()
{
    // One icon per tab, in tab order. The loop below runs over the tab count, so a tab added
    // without an entry here would read past the end of the array.
    static const QString icons[] = {u"receipt_long"_s, u"shield"_s, u"how_to_reg"_s};
    const QColor secondary = GlobalColors::textSecondary(this);
    // All icons are redrawn, not just the two that changed, because a theme change alters the
    // unselected colour as well.
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabIcon(
            i,
            Icons::materialIcon(icons[i],
                                i == m_tabs->currentIndex() ? GlobalColors::primaryLight : secondary, 18));
}

// Safe to repeat: it replaces styles, icons and texts without creating widgets. The page sheet
// comes first, then the icons drawn as pixmaps, which a sheet can't tint, then the values that may
// have changed since the last run.
void EmployeeProfilePage::render()
{
    const QColor surface = GlobalColors::surface(this), card = GlobalColors::card(this);
    const QColor border = GlobalColors::border(this), text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    const QColor success = GlobalColors::success;
    // Each arg() call fills just the literal in front of it, so the numbering starts over in the
    // second half: %3 is the surface colour in the first part and the card colour in the second.
    // Two parts also keep each list of placeholders short enough to follow.
    setStyleSheet(
        GlobalColors::pageSheet(this, 6, 1)
        + u"#employeeProfile QLabel { color: %1; background: transparent; }"
          u"#employeeProfile QLabel[role=\"secondary\"] { color: %2; font-size: 12px; }"
          u"#employeeProfile QLabel[role=\"caption\"] { color: %2; font-size: 11px; }"
          u"#employeeProfile QLabel[role=\"heading\"] { color: %1; font-size: 14px; font-weight: 700; }"
          u"#employeeProfile QLabel[role=\"columnTitle\"] { color: %2; font-size: 12px; font-weight: 600; }"
          u"#employeeProfile QLabel[role=\"iconTile\"] { background: %4; border: 1px solid %5; "
          u"border-radius: 9px; }"
          u"#employeeProfile QFrame[role=\"rule\"] { background: %5; border: none; }"
          u"#sidebar, #sidebarContent { background: %3; }"
          u"#sidebar { border: none; border-left: 1px solid %5; }"
          u"#mainPanel { background: %3; border: 1px solid %5; border-radius: 16px; }"
          u"#tabBand { background: %4; border: none; border-top-left-radius: 15px; border-top-right-radius: "
          u"15px; }"
          u"#profileTabs::tab { background: transparent; color: %2; border: none; border-bottom: 3px solid "
          u"transparent;"
          u" padding: 14px 18px 11px 18px; font-size: 13px; font-weight: 600; }"
          u"#profileTabs::tab:selected { color: %6; border-bottom: 3px solid %7; }"
          u"#permissionsTab, #permissionsContent, #tabViews { background: transparent; }"
          u"#statsBand { background: %8; border: none; }"_s.arg(
              css(text), css(secondary), css(surface), css(card), css(border),
              css(GlobalColors::primaryLight), css(GlobalColors::primary),
              css(GlobalColors::withOpacity(card, 0.5)))
        + u"#employeeProfile QFrame[role=\"permAllowed\"] { background: %1; border: 1.5px solid %2; "
          u"border-radius: 14px; }"
          u"#employeeProfile QFrame[role=\"permForbidden\"] { background: %3; border: 1px solid %4; "
          u"border-radius: 14px; }"
          u"#employeeProfile QLabel[role=\"permTileAllowed\"] { background: %5; border-radius: 10px; }"
          u"#employeeProfile QLabel[role=\"permTileForbidden\"] { background: %6; border-radius: 10px; }"
          u"#employeeProfile QLabel[role=\"markAllowed\"] { background: %7; border-radius: 10px; }"
          u"#employeeProfile QLabel[role=\"markForbidden\"] { background: %4; border-radius: 10px; }"
          u"#employeeProfile QLabel[role=\"permLabelAllowed\"] { color: %7; font-size: 14px; font-weight: "
          u"700; }"
          u"#employeeProfile QLabel[role=\"permLabelForbidden\"] { color: %8; font-size: 14px; }"
          u"#employeeProfile QLabel[role=\"permWordAllowed\"] { color: %7; font-size: 11px; }"
          u"#employeeProfile QLabel[role=\"permWordForbidden\"] { color: %8; font-size: 11px; }"_s.arg(
              css(GlobalColors::withOpacity(success, 0.08)), css(GlobalColors::withOpacity(success, 0.35)),
              css(card), css(border), css(GlobalColors::withOpacity(success, 0.12)),
              css(GlobalColors::withOpacity(secondary, 0.12)), css(success), css(secondary)));
    // Redraws the registered icons from their stored name and size. The colour starts as
    // secondary; "faded" takes 40% of it, "allowed" is green and "mark" is white.
    for (const auto &[label, look] : std::as_const(m_iconLabels)) {
        const QString icon = label->property("iconName").toString();
        const int px = label->property("iconSize").toInt();
        QColor colour = secondary;
        if (look == u"faded"_s)
            colour = GlobalColors::withOpacity(secondary, 0.4);
        else if (look == u"allowed"_s || look == u"mark"_s)
            colour = look == u"mark"_s ? QColor(Qt::white) : success;
        static_cast<QLabel *>(label)->setPixmap(Icons::material(icon, colour, px));
    }
    // The tab icons aren't in m_iconLabels, since their colour also depends on which tab is
    // current.
    updateTabIcons();

    // Worked out anew on every redraw: today's attendance, the currency, the pay gate.
    const QString att = _emp.attStatus();
    const QColor attColour = EmployeeLook::attendanceColor(att);
    m_attBadge->setText(att);
    // The badge was built with an invalid colour, so the property and the sheet are both replaced
    // here, with the same proportions as badge(): 10% for the background and 30% for the border.
    m_attBadge->setProperty("accent", attColour);
    m_attBadge->setStyleSheet(u"QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 9px;"
                              u" padding: 3px 10px; font-size: 12px; font-weight: 700; }"_s.arg(
                                  css(attColour), css(GlobalColors::withOpacity(attColour, 0.10)),
                                  css(GlobalColors::withOpacity(attColour, 0.30))));
    // The avatar shows the attendance colour too, so it always matches the badge in the top bar.
    static_cast<BigAvatar *>(m_avatarBig)->setColours(attColour, surface);

    const QString symbol = Money::symbol();
    // The salary is shown as the stored text, not parsed into a number first; an unset salary
    // shows as "0".
    m_salary->setText(Money::withSymbol(_emp.userSalary.value_or(u"0"_s), symbol));
    m_sales->setText(Money::text(totalSales(_emp), symbol));
    const double balance = _emp.getBalance();
    // Coloured by the amount shown: a rounding residue below a cent is no debt.
    const bool negative = Money::plain(balance).startsWith(u'-');
    const QColor balanceColour = negative ? GlobalColors::error : GlobalColors::success;
    m_balance->setText(Money::text(balance, symbol));
    // Sheet and property are set together so that the recorded accent agrees with the colour on
    // screen.
    m_balance->setProperty("accent", balanceColour);
    m_balance->setStyleSheet(u"color: %1; font-size: 15px; font-weight: 700;"_s.arg(css(balanceColour)));

    // Asked again on each redraw, so a changed permission shows or hides the button at the next
    // one.
    m_pay->setVisible(userMay(u"employees_hr"_s));
    // The rows are drawn by a delegate rather than made of styled widgets, so they are asked to
    // repaint explicitly. The pointer is null when the log is empty.
    if (m_attList)
        m_attList->viewport()->update();
}
