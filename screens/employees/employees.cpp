/*
 * Shows the employees as a grid of painted cards under a top bar, summary figures, a search box
 * and status chips. The cubit holds the state: user input calls it, its changed signal reaches
 * onState(), and render() then refills the grid model and the figures. The delegate reads records
 * from the model by row and uses one layout for both painting and button areas, so drawing and
 * clicks agree. Button presses leave the delegate through hooks that open the profile or the edit
 * and pay dialogs. The card size follows the grid's width and is worked out again on a resize or
 * theme change.
 */
#include "screens/employees/employees.h"

#include "blocs/employee_bloc/employees_cubit.h"
#include "components/general/chip_row.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/initial_avatar.h"
#include "components/general/list_states.h"
#include "components/general/message_bar.h"
#include "components/general/money_text.h"
#include "components/general/page_body.h"
#include "components/general/page_fade.h"
#include "components/general/page_top_bar.h"
#include "components/general/progress_arc.h"
#include "components/general/row_fade.h"
#include "components/general/search_box.h"
#include "components/general/summary_strip.h"
#include "components/general/user_may.h"
#include "screens/employees/add_edit_employee_dialog.h"
#include "screens/employees/attendance_dialog.h"
#include "screens/employees/employee_look.h"
#include "screens/employees/employee_pay_dialog.h"
#include "screens/employees/employee_profile.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The list lives in the global model, which may be absent or hold no list yet. The static empty
// list gives the reference something lasting to point to in that case, so callers can loop without
// a null check.
const QList<Users> &sharedEmployees()
{
    static const QList<Users> none;
    return AppGlobals::usersModel && AppGlobals::usersModel->employees ? *AppGlobals::usersModel->employees
                                                                       : none;
}

// The cases match labels listed in EmployeesScreen2::filters(). A label changed there but not here
// falls through to the primary colour.
QColor chipColour(const QString &filter)
{
    if (filter == u"نشط"_s)
        return GlobalColors::success;
    if (filter == u"مغلق"_s)
        return GlobalColors::error;
    if (filter == u"محظور"_s)
        return GlobalColors::warning;
    return GlobalColors::primary;
}

// At or beyond either end the exact colour comes back, so a card at rest or fully hovered gets the
// plain theme colours and t needs no clamping by the caller.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return t <= 0 ? a : t >= 1 ? b : RowFade::mix(a, b, t);
}

// Text laid out right to left, whatever script it starts with.
void drawRtl(QPainter *p, const QRectF &box, Qt::Alignment align, const QString &text)
{
    QTextOption option(align);
    option.setTextDirection(Qt::RightToLeft);
    // The boxes are one line high. With wrapping on, a long text would break into a second line
    // outside its box, so callers shorten it with elided() first.
    option.setWrapMode(QTextOption::NoWrap);
    p->drawText(box, text, option);
}

// The font must be the one the text is drawn with, and the width must be in the same units as the
// box, which for cards means the card's own units before scaling.
QString elided(const QFont &font, const QString &text, qreal width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

// The font comes in by value, so the cell's base font stays as it was for the next text. Sizes are
// in pixels, which the painter's scale shrinks together with the boxes.
QFont sized(QFont font, int px, QFont::Weight weight)
{
    font.setPixelSize(px);
    font.setWeight(weight);
    return font;
}

} // namespace

// --- EmployeesGridModel -------------------------------------------------------------------------

int EmployeesGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is itself a card and has no children.
    return parent.isValid() ? 0 : int(m_employees.size());
}

// Only the name is given out through roles. The delegate paints from the full record, which it
// fetches with at().
QVariant EmployeesGridModel::data(const QModelIndex &index, int role) const
{
    const Users *e = at(index.row());
    if (!e)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return e->userName.value_or(QString());
    return {};
}

// The whole list is replaced by a reset, not row by row, so the view drops its current index and
// record pointers taken from at() before the call must not be used after it. The delegate listens
// for the same reset to clear its hover fades.
void EmployeesGridModel::setEmployees(QList<Users> employees)
{
    beginResetModel();
    m_employees = std::move(employees);
    endResetModel();
}

// --- EmployeeCardDelegate -----------------------------------------------------------------------

namespace {

// The card's parts at its natural size; taller cards spread the spare height over the gaps, shorter
// ones are drawn scaled down.
constexpr qreal pad = 14;
constexpr qreal avatarSide = 70;
constexpr qreal dotSide = 20;
constexpr qreal nameHeight = 20;
constexpr qreal chipHeight = 22;
constexpr qreal infoHeight = 18;
constexpr qreal infoGap = 3;
constexpr qreal bandHeight = 26;
constexpr qreal buttonHeight = 32;
constexpr qreal iconButtonWidth = 36;
constexpr qreal buttonGap = 6;
constexpr qreal gaps[] = {14, 8, 6, 8, 8, 8, 8, 12}; // top, between the seven parts, bottom
// Parts 70 + 20 + 22 + 3 * 18 + 2 * 3 + 26 + 32 = 230, plus gaps of 72, make 302 units. A part
// added to layout() must be added here too, or the scale and the spare height come out wrong.
constexpr qreal naturalHeight()
{
    qreal sum
        = avatarSide + nameHeight + chipHeight + 3 * infoHeight + 2 * infoGap + bandHeight + buttonHeight;
    for (qreal g : gaps)
        sum += g;
    return sum;
}

} // namespace

// Where each part of one card lies, measured from the card's top left corner in unscaled units.
// Painting uses these rectangles under a scaled painter, while hit areas go through toView(), so
// both come from the same numbers. Buttons that are not offered keep a null rectangle.
struct EmployeeCardDelegate::Layout
{
    qreal scale = 1;
    QPointF origin;
    qreal width = 0; // in the card's own units
    QRectF avatar, dot, name, chips, info[3], band, profile, edit, pay;

    QRect toView(const QRectF &r) const
    {
        // Null has to stay null, because buttons() reads it as "not shown".
        if (r.isNull())
            return {};
        // With scale 0.5 and origin (100, 40), a 36 x 32 button at (14, 20) lands at (107, 50) and
        // measures 18 x 16. Fractions are rounded outwards, so the hit area covers the whole drawn
        // button.
        return QRectF(origin + r.topLeft() * scale, r.size() * scale).toAlignedRect();
    }
};

EmployeeCardDelegate::EmployeeCardDelegate(EmployeesGridModel *model, EmployeeCardHooks hooks,
                                           QListView *view)
    : PaintedRowDelegate(view,
                         {.divider = {.share = 0},
                          .tips = {.hideElsewhere = true, .withinButton = true},
                          .handOverRows = true})
    , m_model(model)
    , m_hooks(std::move(hooks))
    , m_hover(new RowFade(view, 200))
{
    // Fades are kept by row number. After a reset the same row may hold another employee, who
    // would otherwise take over a half-finished fade.
    connect(model, &QAbstractItemModel::modelReset, m_hover, &RowFade::clear);
}

// One size for all cards, so neither the option nor the index matters. layoutGrid() works it out
// from the grid's width.
QSize EmployeeCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_size;
}

// Name, role, status and today's attendance, joined with the Arabic comma. A missing name stays as
// an empty first part, so the text then starts with the comma.
QString EmployeeCardDelegate::rowName(const QModelIndex &index) const
{
    const Users *e = m_model->at(index.row());
    if (!e)
        return {};
    return QStringList {e->userName.value_or(QString()), EmployeeLook::roleLabel(*e),
                        EmployeesCubit::statusLabel(*e), e->attStatus()}
        .join(u"، "_s);
}

// An empty function comes back when there is no such row or no profile hook.
std::function<void()> EmployeeCardDelegate::tap(const QModelIndex &index) const
{
    const Users *e = m_model->at(index.row());
    if (!e || !m_hooks.profile)
        return {};
    // The hooks may replace the rows: they get a copy of the record.
    return [hook = m_hooks.profile, employee = *e] {
        hook(employee);
    };
}

QList<RowButton> EmployeeCardDelegate::buttons(const QModelIndex &index) const
{
    const Users *e = m_model->at(index.row());
    if (!e)
        return {};
    // Copied because a press may run after the model has been refilled, when the pointer from at()
    // no longer holds.
    const Users employee = *e;
    // Wraps a hook into a press without arguments. The outer lambda borrows the record, but the
    // returned one owns copies of both hook and record, so it can outlive this call. A hook that
    // was not set gives an empty function.
    const auto run = [&employee](const std::function<void(const Users &)> &hook) -> std::function<void()> {
        if (!hook)
            return {};
        return [hook, employee] {
            hook(employee);
        };
    };
    const QRect card = view()->visualRect(index);
    const RowButton profile {.id = profileButton,
                             .rect = profileRect(card, e),
                             .name = u"البروفايل"_s,
                             .press = run(m_hooks.profile)};
    RowButton edit {.id = editButton,
                    .rect = editRect(card, e),
                    .tip = u"تعديل"_s,
                    .name = u"تعديل"_s,
                    .press = run(m_hooks.edit)};
    // Whether the button is offered was decided in layout(), and the null rectangle carries that
    // here. The right is thus asked in one place for both the drawing and the hit area.
    edit.shown = !edit.rect.isNull();
    RowButton pay {.id = payButton,
                   .rect = payRect(card, e),
                   .tip = u"صرف مرتب"_s,
                   .name = u"صرف مرتب"_s,
                   .press = run(m_hooks.pay)};
    pay.shown = !pay.rect.isNull();
    return {profile, edit, pay};
}

// Without the edit right nothing is offered. With it, anyone but an owner can be edited, including
// a record with no type, while an owner's record is open only to that same owner: a second owner
// with a different id does not get the button.
bool EmployeeCardDelegate::offersEdit(const Users &employee)
{
    if (!userMay(u"employees_edit"_s))
        return false;
    return employee.userType != u"owner"_s
        || (AppGlobals::currentUser && AppGlobals::currentUser->userType == u"owner"_s
            && AppGlobals::currentUser->userId == employee.userId);
}

// The single source of positions for painting and for button areas. Without a record the edit
// button depends on the right alone. Rights are asked on each call, so a change shows at the next
// paint.
EmployeeCardDelegate::Layout EmployeeCardDelegate::layout(const QRect &card, const Users *employee) const
{
    Layout l;
    const qreal natural = naturalHeight();
    // Only shorter cards are scaled: at 151 px the scale is 151 / 302 = 0.5. The width is divided
    // by the same scale below, so a card 200 px wide is laid out 400 units wide and still fills
    // its cell.
    l.scale = card.height() < natural ? card.height() / natural : 1.0;
    l.origin = card.topLeft();
    l.width = card.width() / l.scale;
    // Spare height is split into eight equal shares, one for each gap. A card of 342 px has 40 to
    // spare, so each gap grows by 5 and the avatar starts at 14 + 5 = 19. A scaled card has none.
    const qreal spare = std::max<qreal>(0, card.height() / l.scale - natural) / std::size(gaps);
    const qreal w = l.width;
    qreal y = gaps[0] + spare;
    l.avatar = QRectF(w / 2 - avatarSide / 2, y, avatarSide, avatarSide);
    l.dot = QRectF(l.avatar.left() + 2, l.avatar.bottom() - dotSide - 2, dotSide, dotSide);
    y = l.avatar.bottom() + gaps[1] + spare;
    l.name = QRectF(pad, y, w - 2 * pad, nameHeight);
    y += nameHeight + gaps[2] + spare;
    l.chips = QRectF(pad, y, w - 2 * pad, chipHeight);
    y += chipHeight + gaps[3] + spare;
    for (int i = 0; i < 3; ++i) {
        l.info[i] = QRectF(pad + 4, y, w - 2 * pad - 8, infoHeight);
        y += infoHeight + (i < 2 ? infoGap : 0);
    }
    y += gaps[4] + spare;
    l.band = QRectF(pad, y, w - 2 * pad, bandHeight);
    y += bandHeight + gaps[5] + spare;
    // From the start (right): profile, edit, pay.
    const bool edit = employee ? offersEdit(*employee) : userMay(u"employees_edit"_s);
    const bool pay = userMay(u"employees_hr"_s);
    // Buttons are placed from the left edge, and the profile button takes what remains. In a card
    // 250 units wide with both rights, pay covers 14 to 50, edit 56 to 92 and profile 98 to 236.
    // With neither, profile runs from 14 to 236.
    qreal left = pad;
    if (pay) {
        l.pay = QRectF(left, y, iconButtonWidth, buttonHeight);
        left += iconButtonWidth + buttonGap;
    }
    if (edit) {
        l.edit = QRectF(left, y, iconButtonWidth, buttonHeight);
        left += iconButtonWidth + buttonGap;
    }
    l.profile = QRectF(left, y, w - pad - left, buttonHeight);
    return l;
}

QRect EmployeeCardDelegate::profileRect(const QRect &card, const Users *employee) const
{
    const Layout l = layout(card, employee);
    return l.toView(l.profile);
}

// Null when the edit button is not offered for this employee.
QRect EmployeeCardDelegate::editRect(const QRect &card, const Users *employee) const
{
    const Layout l = layout(card, employee);
    return l.toView(l.edit);
}

// Null without the employees_hr right.
QRect EmployeeCardDelegate::payRect(const QRect &card, const Users *employee) const
{
    const Layout l = layout(card, employee);
    return l.toView(l.pay);
}

// An absent shift and an empty one read the same: not set.
QString EmployeeCardDelegate::shiftText(const Users &employee)
{
    return employee.userShift && !employee.userShift->isEmpty() ? *employee.userShift : u"لم يُحدد"_s;
}

// The salary stays the stored text and is not turned into a number here; an absent one shows as 0.
QString EmployeeCardDelegate::salaryText(const Users &employee, const QString &symbol)
{
    return Money::withSymbol(employee.userSalary.value_or(u"0"_s), symbol);
}

// Paints everything but the buttons, which paintButton() adds. RowFade deals in colours, so the
// hover amount travels in the alpha of black: 255 reads as 1.0 and 0 as 0.0, with the steps of the
// fade in between. That one value drives the shadow, the fill and the border.
void EmployeeCardDelegate::paintCell(QPainter *p, const Cell &cell) const
{
    const Users *e = m_model->at(cell.row);
    if (!e)
        return;
    const QRect card = cell.rect;
    const Layout l = layout(card, e);
    // 0 at rest, 1 under the mouse; the change fades over 200 ms.
    const double hover
        = m_hover->colour(cell.row, QColor(0, 0, 0, cell.row == hoveredRow() ? 255 : 0)).alphaF();

    const QColor surface = GlobalColors::surface(view()), cardColour = GlobalColors::card(view());
    const QColor border = GlobalColors::border(view());
    const QColor &primaryText = cell.text, &secondary = cell.secondary;
    // Read once, so the dot on the avatar and the band below show the same status and colour.
    const QString attendance = e->attStatus();
    const QColor attColour = EmployeeLook::attendanceColor(attendance);

    p->setRenderHint(QPainter::TextAntialiasing);

    // Shadow under a hovered card, in the primary colour.
    const QRectF frame = QRectF(card).adjusted(1, 1, -1, -1);
    // Six rounded rectangles, the largest first, each shifted 3 px down. They overlap, so the tint
    // is weakest at the outer rim and adds up to about 0.19 next to the card (1 - 0.965^6). The
    // card's fill is drawn afterwards and covers the inner part.
    if (hover > 0) {
        p->setPen(Qt::NoPen);
        for (int i = 6; i >= 1; --i) {
            p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.035 * hover));
            p->drawRoundedRect(frame.adjusted(-i, -i + 3, i, i + 3), 16 + i, 16 + i);
        }
    }
    p->setBrush(mix(surface, cardColour, hover));
    // The border grows from 1 to 1.5 px under the mouse. Half of that lies outside the frame, at
    // most 0.75 px, which the frame's 1 px inset leaves room for.
    p->setPen(
        QPen(mix(border, GlobalColors::withOpacity(GlobalColors::primary, 0.35), hover), 1 + 0.5 * hover));
    p->drawRoundedRect(frame, 16, 16);

    // From here on the painter works in the card's units. The shadow, fill and border come before
    // this on purpose of size: they are in view pixels, so their radius and width do not shrink on
    // a scaled card.
    p->translate(l.origin);
    p->scale(l.scale, l.scale);
    const QFont &base = cell.base;

    // Avatar with the first letter, and today's attendance dot.
    paintInitialAvatar(p, l.avatar, EmployeeLook::initialOf(*e), sized(base, 28, QFont::Bold));
    // The thick outline has the card's current fill, hover included, and so reads as a gap between
    // the dot and the avatar.
    p->setPen(QPen(mix(surface, cardColour, hover), 3));
    p->setBrush(attColour);
    // Pulled in by half the pen's width, which keeps the outline inside the 20 unit box. The
    // coloured disc that remains visible is 14 units wide.
    p->drawEllipse(l.dot.adjusted(1.5, 1.5, -1.5, -1.5));

    const QFont nameFont = sized(base, 15, QFont::Bold);
    p->setFont(nameFont);
    p->setPen(primaryText);
    drawRtl(p, l.name, Qt::AlignCenter, elided(nameFont, e->userName.value_or(QString()), l.name.width()));

    // Role and status chips, centred side by side.
    const QFont chipFont = sized(base, 11, QFont::Bold);
    const QFontMetricsF chipMetrics(chipFont);
    const QString role = EmployeeLook::roleLabel(*e), status = EmployeesCubit::statusLabel(*e);
    // Ten units of padding on each side of the text.
    const qreal roleW = chipMetrics.horizontalAdvance(role) + 20,
                statusW = chipMetrics.horizontalAdvance(status) + 20;
    // The two chips and the 6 between them are centred as one group. With widths of 60 and 40
    // around a centre at 125, the group is 106 wide and starts at 72: status from 72 to 112, role
    // from 118 to 178.
    const qreal chipsLeft = l.chips.center().x() - (roleW + statusW + 6) / 2;
    const auto chip = [&](const QRectF &box, const QString &text, const QColor &colour) {
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::withOpacity(colour, 0.14));
        p->drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p->setFont(chipFont);
        p->setPen(colour);
        p->drawText(box, Qt::AlignCenter, text);
    };
    // Right to left: the role first, at the right.
    chip(QRectF(chipsLeft + statusW + 6, l.chips.top(), roleW, chipHeight), role, GlobalColors::primaryLight);
    chip(QRectF(chipsLeft, l.chips.top(), statusW, chipHeight), status, EmployeeLook::statusColor(*e));

    // Phone, shift and salary, each with its icon at the start.
    const QFont infoFont = sized(base, 12, QFont::Normal);
    // The order here is the order of the info lines in the layout, and row 2, the salary, is the
    // one drawn in a heavier weight below.
    const struct
    {
        QString icon;
        QString text;
        QColor colour;
    } rows[] = {
        {u"phone"_s, e->userPhone.value_or(u"-"_s), primaryText},
        {u"schedule"_s, shiftText(*e), primaryText},
        {u"payments"_s, salaryText(*e, Money::symbol()), GlobalColors::success},
    };
    for (int i = 0; i < 3; ++i) {
        const QRectF row = l.info[i];
        const QRectF icon(row.right() - 15, row.center().y() - 7.5, 15, 15);
        // An empty source rectangle stands for the whole pixmap, whatever its pixel size.
        p->drawPixmap(icon, Icons::material(rows[i].icon, secondary, 15), QRectF());
        // The text ends 22 units before the right edge: 15 for the icon and 7 of space.
        const QRectF text(row.left(), row.top(), row.width() - 22, row.height());
        // Set before the text is shortened, because elided() measures with the painter's font and
        // the heavier salary line is wider.
        p->setFont(i == 2 ? sized(base, 12, QFont::DemiBold) : infoFont);
        p->setPen(rows[i].colour);
        // AlignAbsolute is needed because the text is laid out right to left: without it Qt
        // mirrors AlignRight and the text would start at the left, away from its icon.
        drawRtl(p, text, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
                elided(p->font(), rows[i].text, text.width()));
    }

    // Today's attendance.
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(attColour, 0.12));
    p->drawRoundedRect(l.band, 8, 8);
    p->setFont(sized(base, 12, QFont::Bold));
    p->setPen(attColour);
    p->drawText(l.band, Qt::AlignCenter, attendance);
}

// Applies the card's offset and scale itself, so it expects a painter in view coordinates. It
// draws from the layout's own rectangles, not from button.rect, which is already scaled and
// rounded to whole pixels.
void EmployeeCardDelegate::paintButton(QPainter *p, const Cell &cell, const RowButton &button) const
{
    const Layout l = layout(cell.rect, m_model->at(cell.row));
    p->setRenderHint(QPainter::TextAntialiasing);
    p->translate(l.origin);
    p->scale(l.scale, l.scale);
    const auto tinted = [&](const QRectF &box, const QColor &colour) {
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::withOpacity(colour, 0.12));
        p->drawRoundedRect(box, 9, 9);
    };
    const auto icon = [&](const QRectF &box, const QString &name, const QColor &colour) {
        tinted(box, colour);
        p->drawPixmap(QRectF(box.center().x() - 8, box.center().y() - 8, 16, 16),
                      Icons::material(name, colour, 16), QRectF());
    };
    switch (button.id) {
    case profileButton: {
        tinted(l.profile, GlobalColors::primaryLight);
        const QFont buttonFont = sized(cell.base, 12, QFont::DemiBold);
        const QString profileText = u"البروفايل"_s;
        // Icon, a space of 6 and the text are centred as one group, icon at the right. A text 50
        // wide makes a group of 72: the icon ends 36 right of the centre, and the text runs from
        // 36 left of it to 14 right, 6 short of the icon.
        const qreal textW = QFontMetricsF(buttonFont).horizontalAdvance(profileText);
        const qreal groupW = 16 + 6 + textW;
        const qreal groupRight = l.profile.center().x() + groupW / 2;
        p->drawPixmap(QRectF(groupRight - 16, l.profile.center().y() - 8, 16, 16),
                      Icons::material(u"person"_s, GlobalColors::primaryLight, 16), QRectF());
        p->setFont(buttonFont);
        p->setPen(GlobalColors::primaryLight);
        p->drawText(QRectF(groupRight - groupW, l.profile.top(), textW, l.profile.height()), Qt::AlignCenter,
                    profileText);
        break;
    }
    case editButton:
        icon(l.edit, u"edit"_s, GlobalColors::primaryLight);
        break;
    case payButton:
        icon(l.pay, u"payments"_s, GlobalColors::success);
        break;
    default:
        break;
    }
}

// --- EmployeesScreen2 ---------------------------------------------------------------------------

EmployeesScreen2::EmployeesScreen2(QWidget *parent)
    : QWidget(parent)
    , m_skeleton(this, m_body, &EmployeesCubit::fetchEmployees)
{
    setObjectName(u"employeesScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    // Taken before anything is built, since the search box, the chips and the button handlers all
    // use the cubit.
    m_cubit = m_skeleton.holder();

    auto *column = pageBody<QVBoxLayout>(this, m_body);
    column->addWidget(buildTopBar());
    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 16, 20, 0);
    content->setSpacing(14);
    content->addWidget(buildCards());
    content->addWidget(buildToolbar());
    column->addLayout(content);
    column->addWidget(buildGrid(), 1);

    m_bar = new MessageBar(this, {.iconPx = 18, .radius = 10});

    fadeInPage(m_body);

    // Connected after the build calls, because both handlers end in render(), which touches the
    // top bar, strip, chips, grid and stack.
    connect(m_cubit, &StateHolder::changed, this, &EmployeesScreen2::onState);
    GlobalColors::watch(this, [this] { applyTheme(); });
}

EmployeesScreen2::~EmployeesScreen2()
{
    // The bar over a page pushed above this one is the navigator's child: it goes with the page.
    delete m_coveredBar;
}

// The first entry comes from the cubit. The labels are also the values passed to switchFilters()
// when a chip is picked, so they are more than display text.
QStringList EmployeesScreen2::filters()
{
    return {EmployeesCubit::allFilter(), u"نشط"_s, u"مغلق"_s, u"محظور"_s};
}

int EmployeesScreen2::columnsFor(int width)
{
    const int step = EmployeeCardDelegate::maxCardWidth + EmployeeCardDelegate::gap;
    // Rounds up: a width of exactly two steps gives 2 columns, and one pixel more gives 3. A zero
    // or negative width still gives 1, which keeps the division in layoutGrid() valid.
    return std::max(1, (width + step - 1) / step);
}

// Decided by the search text and not by the results, so a search that finds nothing shows an empty
// grid instead of the full list.
QList<Users> EmployeesScreen2::_displayList() const
{
    return m_cubit->searchController.text().isEmpty() ? m_cubit->employeesList() : m_cubit->searchResults();
}

QWidget *EmployeesScreen2::buildTopBar()
{
    m_topBar = new PageTopBar(m_body, u"الموظفون"_s, u"badge"_s, {.shadow = true});
    m_refresh = m_topBar->addAction(u"refresh"_s, u"تحديث"_s, u"refresh"_s, GlobalColors::primaryLight,
                                    PageTopBar::tinted);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_cubit->fetchEmployees(); });
    // Given a right to ask for, addAction() may return null, so the pointer is tested before use
    // here and for the add button. Refresh asks for no right and is connected directly.
    m_attendance = m_topBar->addAction(u"attendance"_s, u"تسجيل حضور"_s, u"qr_code_scanner"_s,
                                       GlobalColors::warning, PageTopBar::tinted, u"employees_hr"_s);
    if (m_attendance)
        connect(m_attendance, &QPushButton::clicked, this, &EmployeesScreen2::_showAttendanceDialog);
    m_add = m_topBar->addAction(u"add"_s, u"إضافة موظف"_s, u"person_add"_s, GlobalColors::success,
                                PageTopBar::filled, u"employees_add"_s);
    if (m_add)
        connect(m_add, &QPushButton::clicked, this, [this] { _showAddEditDialog(false, std::nullopt); });
    return m_topBar;
}

QWidget *EmployeesScreen2::buildCards()
{
    // The order of the cards is the order of the values in renderCards(); change both together.
    m_strip = new SummaryStrip(m_body,
                               {{u"إجمالي الموظفين"_s, u"groups"_s, u"مسجل"_s, GlobalColors::primary},
                                {u"نشطون"_s, u"verified_user"_s, u"موظف نشط"_s, GlobalColors::success},
                                {u"حاضر اليوم"_s, u"how_to_reg"_s, u"في الدوام"_s, GlobalColors::info},
                                {u"متأخر اليوم"_s, u"schedule"_s, u"تأخر في الحضور"_s, GlobalColors::warning},
                                {u"إجمالي المرتبات"_s, u"payments"_s, u"شهرياً"_s, GlobalColors::error}},
                               {.tile = 44, .tileRadius = 12, .tileTint = 0.12, .narrowWidth = 200});
    return m_strip;
}

QWidget *EmployeesScreen2::buildToolbar()
{
    auto *bar = new QWidget(m_body);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_searchBox = new SearchBox(bar, &m_cubit->searchController, u"ابحث بالاسم أو الهاتف أو الرقم..."_s,
                                [this] { m_cubit->getMatch(); });
    m_search = m_searchBox->edit();
    m_search->setObjectName(u"employeeSearch"_s);
    m_search->setAccessibleName(u"بحث الموظفين"_s);
    row->addWidget(m_searchBox, 3);

    m_chips = new ChipRow(
        bar, u"statusChip"_s,
        {.chipHeight = 36, .radius = 18, .padding = 16, .borderTint = 0.50, .chosenBorder = 1.5});
    m_chips->setChosen(m_cubit->statusFilter());
    m_chips->setChips(filters(), chipColour);
    // A pick only tells the cubit. The chosen chip is set again from the cubit's filter in
    // render().
    connect(m_chips, &ChipRow::picked, this,
            [this](const QString &filter) { m_cubit->switchFilters(filter); });
    row->addWidget(m_chips, 2);
    return bar;
}

QWidget *EmployeesScreen2::buildGrid()
{
    auto *gridPage = new QWidget(m_body);
    auto *gridLayout = new QVBoxLayout(gridPage);
    // The view keeps half a gap around its cards; with it they line up with the toolbar.
    gridLayout->setContentsMargins(20 - EmployeeCardDelegate::gap / 2, 0, 20 - EmployeeCardDelegate::gap / 2,
                                   0);
    m_model = new EmployeesGridModel(this);
    m_grid = new QListView(gridPage);
    m_grid->setObjectName(u"employeesGrid"_s);
    m_grid->setViewMode(QListView::ListMode);
    m_grid->setFlow(QListView::LeftToRight);
    // Wrapping turns the one-way flow of a list into rows of cards, and Adjust has the view flow
    // them anew when its width changes.
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setSpacing(EmployeeCardDelegate::gap / 2);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling by item would jump a whole card's height at a time. By pixel, one step is the 24
    // px set below.
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->verticalScrollBar()->setSingleStep(24);
    // Without tracking, the view gets mouse moves only while a button is held, and hovering would
    // go unnoticed.
    m_grid->setMouseTracking(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setAccessibleName(u"الموظفون"_s);
    EmployeeCardHooks hooks;
    hooks.profile = [this](const Users &e) {
        _openProfile(e);
    };
    hooks.edit = [this](const Users &e) {
        // The right is asked again at the press, as it may have changed since the button was
        // drawn.
        if (EmployeeCardDelegate::offersEdit(e))
            _showAddEditDialog(true, e);
    };
    hooks.pay = [this](const Users &e) {
        if (userMay(u"employees_hr"_s))
            _showPayDialog(e);
    };
    m_delegate = new EmployeeCardDelegate(m_model, std::move(hooks), m_grid);
    setUpPaintedRows(m_grid, m_model, m_delegate);
    // Installed once the model and delegate exist, because the filter reaches both through
    // layoutGrid() and the Enter key.
    m_grid->installEventFilter(this);
    gridLayout->addWidget(m_grid);
    m_stack = new ListStates(m_body, gridPage,
                             {.icon = u"people"_s,
                              .iconPx = 64,
                              .title = u"لا يوجد موظفون"_s,
                              .hint = u"اضغط على إضافة موظف للبدء"_s,
                              .stretchBelow = 2},
                             u"employeesEmpty"_s);
    m_stack->setObjectName(u"gridStack"_s);
    return m_stack;
}

QWidget *EmployeesScreen2::spinner() const
{
    return m_topBar->spinner();
}

QList<QPushButton *> EmployeesScreen2::chips() const
{
    return m_chips->chips();
}

QLabel *EmployeesScreen2::cardValue(int i) const
{
    return m_strip->value(i);
}

MessageBar *EmployeesScreen2::coveredMessageBar() const
{
    return m_coveredBar;
}

int EmployeesScreen2::gridPage() const
{
    return m_stack->currentIndex();
}

void EmployeesScreen2::_showSnack(const QString &message, bool success)
{
    // Under a page pushed above this one (the profile, whose payments run on this holder) the
    // message shows over that page, in the navigator the pages share.
    if (!isVisible()) {
        // Created at the first message that needs it and then reused. It belongs to the host, not
        // to this screen, which is why the destructor deletes it.
        if (!m_coveredBar) {
            if (QWidget *host = AppNavigator::host(this); host && host != this)
                m_coveredBar = new MessageBar(host, {.iconPx = 18, .radius = 10});
        }
        if (m_coveredBar) {
            m_coveredBar->showMessage(message, success);
            return;
        }
    }
    // Also the way out for a hidden screen that finds no other host to show the message on.
    m_bar->showMessage(message, success);
}

void EmployeesScreen2::_showAddEditDialog(bool edit, std::optional<Users> emp)
{
    showAddEditEmployeeDialog(this, m_cubit, edit, std::move(emp));
}

void EmployeesScreen2::_showAttendanceDialog()
{
    showAttendanceDialog(this, m_cubit);
}

void EmployeesScreen2::_showPayDialog(const Users &employee)
{
    showPayDialog(this, m_cubit, employee, PayDialogOpener::employeesPage);
}

void EmployeesScreen2::_openProfile(const Users &employee)
{
    // One profile at a time: a second tap while it slides in opens nothing.
    if (m_profile)
        return;
    // The profile gets the same cubit as this page, so state changes it causes arrive in onState()
    // as well.
    auto *profile = new EmployeeProfilePage(AppNavigator::host(this), employee, m_cubit);
    m_profile = profile;
    // Closing it brings the list up to date.
    connect(profile, &QObject::destroyed, this, [this] { m_cubit->fetchEmployees(); });
    AppNavigator::push(this, profile);
}

bool EmployeesScreen2::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the event before the grid does, when the grid already has its new size. The
    // cards are thus resized first, and the event still goes on to the view.
    if (event->type() == QEvent::Resize) {
        if (watched == m_grid)
            layoutGrid();
    }
    // Enter on the current card opens its profile.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (const Users *e = m_model->at(m_grid->currentIndex().row())) {
                // Works on a copy, since the pointer leads into the model's list. Returning true
                // keeps the key from the view; with no current card it passes on as usual.
                _openProfile(Users(*e));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EmployeesScreen2::layoutGrid()
{
    // The width the view lays its cards out in, as the view works it out: room for the scroll
    // bar (and the style's frame) whether it shows or not. The view keeps half a gap around every
    // card, so cards stand a gap apart and half a gap from the edges.
    const int gap = EmployeeCardDelegate::gap;
    QStyle *style = m_grid->style();
    int frame = 0;
    if (style->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, m_grid)) {
        QStyleOption option;
        option.initFrom(m_grid);
        frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_grid) * 2;
    }
    // Counts the scroll bar even while it is hidden. Otherwise its appearance would narrow the
    // cards, and the changed height could make it vanish again.
    const int width = m_grid->maximumViewportSize().width() - frame
        - style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid->verticalScrollBar());
    const int columns = columnsFor(width - gap);
    // Each column holds a card and one gap: 960 px in 3 columns gives 320 each, less the gap. The
    // floor of 120 keeps cards from collapsing while the grid is very narrow or not yet sized.
    const int cardWidth = std::max(120, width / columns - gap);
    const QSize size(cardWidth, int(std::round(cardWidth / EmployeeCardDelegate::aspect)));
    // A resize that changes only the height usually ends here and asks for no new layout.
    if (size == m_delegate->cardSize())
        return;
    m_delegate->setCardSize(size);
    m_grid->doItemsLayout();
}

// Style sheets come first, since they can change the frame and scroll bar sizes that layoutGrid()
// reads from the style. render() runs as well because the chips, figures and cards take theme
// colours.
void EmployeesScreen2::applyTheme()
{
    setStyleSheet(GlobalColors::pageSheet(this, 6, 1));
    m_grid->setStyleSheet(u"QListView { background: transparent; border: none; }"_s);
    m_stack->setStyleSheet(u"#gridStack, #gridStack > QWidget { background: transparent; }"_s);
    render();
    layoutGrid();
}

// Success and failure carry a message to show; whatever the state, the page is drawn again from
// the cubit.
void EmployeesScreen2::onState()
{
    const auto &state = m_cubit->state();
    if (const auto *s = std::get_if<EmployeesSuccess>(&state))
        _showSnack(s->message, true);
    else if (const auto *f = std::get_if<EmployeesFailure>(&state))
        _showSnack(f->message, false);
    render();
}

// Brings all parts in line with the cubit and can be called at any time after the build. It takes
// no arguments and hides QWidget::render() within this class.
void EmployeesScreen2::render()
{
    const bool loading = m_cubit->is<EmployeesLoading>();
    m_topBar->setBusy(loading);
    renderCards();
    m_chips->setChosen(m_cubit->statusFilter());
    QList<Users> shown = _displayList();
    // The cards keep their scroll place when the list is drawn again (a refetch after a payment).
    const int scroll = m_grid->verticalScrollBar()->value();
    m_model->setEmployees(std::move(shown));
    // The layout has to run before the scroll place is put back: setValue() cuts the value to the
    // bar's range, which fits the new rows only after they are laid out. With a shorter list the
    // place ends at the new bottom.
    m_grid->doItemsLayout();
    m_grid->verticalScrollBar()->setValue(scroll);
    // A shorter list can leave the hovered row past the end: with row 7 hovered and five rows
    // left, it goes back to -1, meaning none.
    if (m_delegate->hoveredRow() >= m_model->rowCount())
        m_delegate->setHoveredRow(-1);
    m_stack->showFor(m_model->rowCount(), loading);
}

void EmployeesScreen2::renderCards()
{
    // Counts the shared list, not the rows on display, so the figures stay the same while the user
    // searches or filters.
    const QList<Users> &all = sharedEmployees();
    qsizetype active = 0, present = 0, late = 0;
    double salaries = 0;
    for (const Users &e : all) {
        if (e.userStatus == u"active"_s)
            ++active;
        // A late employee counts as late only and is not added to those present. These are the
        // Arabic texts of attStatus(), whereas the account status above is compared by its stored
        // value.
        const QString att = e.attStatus();
        if (att == u"حاضر"_s)
            ++present;
        else if (att == u"متأخر"_s)
            ++late;
        salaries += PayDialog::salaryOf(e);
    }
    const QString values[] = {
        QString::number(all.size()), QString::number(active), QString::number(present),
        QString::number(late),       Money::shop(salaries),
    };
    // The strip's card count drives the loop, so values needs an entry for each card.
    for (int i = 0; i < m_strip->cards().size(); ++i)
        m_strip->value(i)->setText(values[i]);
}
