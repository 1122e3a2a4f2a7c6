#include "screens/employees/employees.h"

#include "blocs/employee_bloc/employees_cubit.h"
#include "blocs/provider.h"
#include "components/general/icons.h"
#include "components/general/message_bar.h"
#include "components/general/row_fade.h"
#include "components/general/summary_card.h"
#include "models/json_rules.h"
#include "screens/employees/employee_dialogs.h"
#include "screens/employees/employee_pay_dialog.h"
#include "screens/employees/employee_profile.h"
#include "screens/products/products_table.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOption>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

QString css(const QColor &c)
{
    return GlobalColors::css(c);
}

bool may(const QString &key)
{
    return AppGlobals::currentUser && AppGlobals::currentUser->hasPermission(key);
}

QString currency()
{
    const std::optional<QString> symbol =
        AppGlobals::currentVendor ? AppGlobals::currentVendor->gymCurrency : std::nullopt;
    return symbol && !symbol->trimmed().isEmpty() ? *symbol : u"ج.م"_s;
}

const QList<Users> &sharedEmployees()
{
    static const QList<Users> none;
    return AppGlobals::usersModel && AppGlobals::usersModel->employees ? *AppGlobals::usersModel->employees : none;
}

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

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Text laid out right to left, whatever script it starts with.
void drawRtl(QPainter *p, const QRectF &box, Qt::Alignment align, const QString &text)
{
    QTextOption option(align);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    p->drawText(box, text, option);
}

QString elided(const QFont &font, const QString &text, qreal width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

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
    return parent.isValid() ? 0 : int(m_employees.size());
}

QVariant EmployeesGridModel::data(const QModelIndex &index, int role) const
{
    const Users *e = at(index.row());
    if (!e)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return e->userName.value_or(QString());
    return {};
}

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
constexpr qreal naturalHeight()
{
    qreal sum = avatarSide + nameHeight + chipHeight + 3 * infoHeight + 2 * infoGap + bandHeight + buttonHeight;
    for (qreal g : gaps)
        sum += g;
    return sum;
}

} // namespace

struct EmployeeCardDelegate::Layout
{
    qreal scale = 1;
    QPointF origin;
    qreal width = 0; // in the card's own units
    QRectF avatar, dot, name, chips, info[3], band, profile, edit, pay;

    QRect toView(const QRectF &r) const
    {
        if (r.isNull())
            return {};
        return QRectF(origin + r.topLeft() * scale, r.size() * scale).toAlignedRect();
    }
};

EmployeeCardDelegate::EmployeeCardDelegate(EmployeesGridModel *model, EmployeeCardHooks hooks, QListView *view)
    : QStyledItemDelegate(view), m_model(model), m_hooks(std::move(hooks)), m_view(view), m_fade(new RowFade(view, 200))
{
    connect(model, &QAbstractItemModel::modelReset, m_fade, &RowFade::clear);
}

QSize EmployeeCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_size;
}

EmployeeCardDelegate::Layout EmployeeCardDelegate::layout(const QRect &card) const
{
    Layout l;
    const qreal natural = naturalHeight();
    l.scale = card.height() < natural ? card.height() / natural : 1.0;
    l.origin = card.topLeft();
    l.width = card.width() / l.scale;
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
    const bool edit = may(u"employees_edit"_s), pay = may(u"employees_hr"_s);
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

QRect EmployeeCardDelegate::profileRect(const QRect &card) const
{
    const Layout l = layout(card);
    return l.toView(l.profile);
}

QRect EmployeeCardDelegate::editRect(const QRect &card) const
{
    const Layout l = layout(card);
    return l.toView(l.edit);
}

QRect EmployeeCardDelegate::payRect(const QRect &card) const
{
    const Layout l = layout(card);
    return l.toView(l.pay);
}

void EmployeeCardDelegate::setHoveredRow(int row)
{
    if (row == m_hovered)
        return;
    m_hovered = row;
    m_view->viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_view->viewport()->update();
}

QString EmployeeCardDelegate::initialOf(const Users &employee)
{
    const QString name = employee.userName.value_or(QString());
    if (name.isEmpty())
        return u"؟"_s;
    // A letter written as a surrogate pair stays whole.
    return name.at(0).isHighSurrogate() && name.size() > 1 ? name.left(2) : name.left(1);
}

QString EmployeeCardDelegate::roleLabel(const Users &employee)
{
    if (employee.userType == u"admin"_s)
        return u"أدمن"_s;
    if (employee.userType == u"employee"_s)
        return u"موظف"_s;
    return u"مالك"_s;
}

QString EmployeeCardDelegate::shiftText(const Users &employee)
{
    return employee.userShift && !employee.userShift->isEmpty() ? *employee.userShift : u"لم يُحدد"_s;
}

QString EmployeeCardDelegate::salaryText(const Users &employee, const QString &symbol)
{
    return employee.userSalary.value_or(u"0"_s) + u' ' + symbol;
}

QColor EmployeeCardDelegate::statusColor(const Users &employee)
{
    if (employee.userStatus == u"active"_s)
        return GlobalColors::success;
    if (employee.userStatus == u"inactive"_s)
        return GlobalColors::error;
    return GlobalColors::warning;
}

QColor EmployeeCardDelegate::attendanceColor(const QString &status)
{
    if (status == u"حاضر"_s)
        return GlobalColors::success;
    if (status == u"متأخر"_s)
        return GlobalColors::warning;
    return GlobalColors::error;
}

void EmployeeCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Users *e = m_model->at(index.row());
    if (!e)
        return;
    const QRect card = option.rect;
    const Layout l = layout(card);
    // 0 at rest, 1 under the mouse; the change fades over 200 ms.
    const double hover = m_fade->colour(index.row(), QColor(0, 0, 0, index.row() == m_hovered ? 255 : 0)).alphaF();

    const QColor surface = GlobalColors::surface(m_view), cardColour = GlobalColors::card(m_view);
    const QColor border = GlobalColors::border(m_view);
    const QColor primaryText = GlobalColors::textPrimary(m_view), secondary = GlobalColors::textSecondary(m_view);
    const QString attendance = e->attStatus();
    const QColor attColour = attendanceColor(attendance);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);

    // Shadow under a hovered card, in the primary colour.
    const QRectF frame = QRectF(card).adjusted(1, 1, -1, -1);
    if (hover > 0) {
        p->setPen(Qt::NoPen);
        for (int i = 6; i >= 1; --i) {
            p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.035 * hover));
            p->drawRoundedRect(frame.adjusted(-i, -i + 3, i, i + 3), 16 + i, 16 + i);
        }
    }
    p->setBrush(mix(surface, cardColour, hover));
    p->setPen(QPen(mix(border, GlobalColors::withOpacity(GlobalColors::primary, 0.35), hover), 1 + 0.5 * hover));
    p->drawRoundedRect(frame, 16, 16);

    p->translate(l.origin);
    p->scale(l.scale, l.scale);
    const QFont base = option.font;

    // Avatar with the first letter, and today's attendance dot.
    QLinearGradient gradient(l.avatar.topLeft(), l.avatar.bottomRight());
    gradient.setColorAt(0, GlobalColors::primary);
    gradient.setColorAt(1, GlobalColors::primaryLight);
    p->setPen(Qt::NoPen);
    p->setBrush(gradient);
    p->drawEllipse(l.avatar);
    p->setFont(sized(base, 28, QFont::Bold));
    p->setPen(Qt::white);
    p->drawText(l.avatar, Qt::AlignCenter, initialOf(*e));
    p->setPen(QPen(mix(surface, cardColour, hover), 3));
    p->setBrush(attColour);
    p->drawEllipse(l.dot.adjusted(1.5, 1.5, -1.5, -1.5));

    // Name.
    const QFont nameFont = sized(base, 15, QFont::Bold);
    p->setFont(nameFont);
    p->setPen(primaryText);
    drawRtl(p, l.name, Qt::AlignCenter, elided(nameFont, e->userName.value_or(QString()), l.name.width()));

    // Role and status chips, centred side by side.
    const QFont chipFont = sized(base, 11, QFont::Bold);
    const QFontMetricsF chipMetrics(chipFont);
    const QString role = roleLabel(*e), status = EmployeesCubit::statusLabel(*e);
    const qreal roleW = chipMetrics.horizontalAdvance(role) + 20, statusW = chipMetrics.horizontalAdvance(status) + 20;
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
    chip(QRectF(chipsLeft, l.chips.top(), statusW, chipHeight), status, statusColor(*e));

    // Phone, shift and salary, each with its icon at the start.
    const QFont infoFont = sized(base, 12, QFont::Normal);
    const struct
    {
        QString icon;
        QString text;
        QColor colour;
    } rows[] = {
        {u"phone"_s, e->userPhone.value_or(u"-"_s), primaryText},
        {u"schedule"_s, shiftText(*e), primaryText},
        {u"payments"_s, salaryText(*e, currency()), GlobalColors::success},
    };
    for (int i = 0; i < 3; ++i) {
        const QRectF row = l.info[i];
        const QRectF icon(row.right() - 15, row.center().y() - 7.5, 15, 15);
        p->drawPixmap(icon, Icons::material(rows[i].icon, secondary, 15), QRectF());
        const QRectF text(row.left(), row.top(), row.width() - 22, row.height());
        p->setFont(i == 2 ? sized(base, 12, QFont::DemiBold) : infoFont);
        p->setPen(rows[i].colour);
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

    // Buttons.
    const auto tinted = [&](const QRectF &box, const QColor &colour) {
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::withOpacity(colour, 0.12));
        p->drawRoundedRect(box, 9, 9);
    };
    tinted(l.profile, GlobalColors::primaryLight);
    const QFont buttonFont = sized(base, 12, QFont::DemiBold);
    const QString profileText = u"البروفايل"_s;
    const qreal textW = QFontMetricsF(buttonFont).horizontalAdvance(profileText);
    const qreal groupW = 16 + 6 + textW;
    const qreal groupRight = l.profile.center().x() + groupW / 2;
    p->drawPixmap(QRectF(groupRight - 16, l.profile.center().y() - 8, 16, 16),
                  Icons::material(u"person"_s, GlobalColors::primaryLight, 16), QRectF());
    p->setFont(buttonFont);
    p->setPen(GlobalColors::primaryLight);
    p->drawText(QRectF(groupRight - groupW, l.profile.top(), textW, l.profile.height()),
                Qt::AlignCenter, profileText);
    if (!l.edit.isNull()) {
        tinted(l.edit, GlobalColors::primaryLight);
        p->drawPixmap(QRectF(l.edit.center().x() - 8, l.edit.center().y() - 8, 16, 16),
                      Icons::material(u"edit"_s, GlobalColors::primaryLight, 16), QRectF());
    }
    if (!l.pay.isNull()) {
        tinted(l.pay, GlobalColors::success);
        p->drawPixmap(QRectF(l.pay.center().x() - 8, l.pay.center().y() - 8, 16, 16),
                      Icons::material(u"payments"_s, GlobalColors::success, 16), QRectF());
    }
    p->restore();
}

bool EmployeeCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const Users *e = m_model->at(index.row());
    if (!e)
        return false;
    // The hooks may replace the rows: they get a copy of the record.
    const Users employee = *e;
    const QPoint at = mouse->position().toPoint();
    const QRect edit = editRect(option.rect), pay = payRect(option.rect);
    if (!edit.isNull() && edit.contains(at)) {
        if (m_hooks.edit)
            m_hooks.edit(employee);
        return true;
    }
    if (!pay.isNull() && pay.contains(at)) {
        if (m_hooks.pay)
            m_hooks.pay(employee);
        return true;
    }
    // The profile button, and anywhere else on the card.
    if (m_hooks.profile)
        m_hooks.profile(employee);
    return true;
}

bool EmployeeCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        const QRect edit = editRect(option.rect), pay = payRect(option.rect);
        if (!edit.isNull() && edit.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), u"تعديل"_s, view, edit);
            return true;
        }
        if (!pay.isNull() && pay.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), u"صرف مرتب"_s, view, pay);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// --- EmployeesScreen2 ---------------------------------------------------------------------------

EmployeesScreen2::EmployeesScreen2(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"employeesScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    Providers::provide<EmployeesCubit>(this, [] {
        auto *cubit = new EmployeesCubit();
        cubit->fetchEmployees();
        return cubit;
    });
    m_cubit = EmployeesCubit::get(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget(this);
    outer->addWidget(m_body);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildTopBar());
    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 16, 20, 0);
    content->setSpacing(14);
    content->addWidget(_buildDashCards());
    content->addWidget(_buildToolbar());
    column->addLayout(content);
    column->addWidget(_buildGrid(), 1);

    m_bar = new MessageBar(this, {.iconPx = 18, .radius = 10});

    // Fades in over 400 ms; the effect goes once the page is opaque.
    m_fade = new QGraphicsOpacityEffect(m_body);
    m_fade->setOpacity(0);
    m_body->setGraphicsEffect(m_fade);
    m_fadeIn = new QPropertyAnimation(m_fade, "opacity", this);
    m_fadeIn->setDuration(400);
    m_fadeIn->setStartValue(0.0);
    m_fadeIn->setEndValue(1.0);
    m_fadeIn->setEasingCurve(Curves::easeOut());
    connect(m_fadeIn, &QPropertyAnimation::finished, this, [this] { m_body->setGraphicsEffect(nullptr); });
    m_fadeIn->start();

    connect(m_cubit, &StateHolder::changed, this, &EmployeesScreen2::onState);
    GlobalColors::watch(this, [this] { applyTheme(); });
}

EmployeesScreen2::~EmployeesScreen2()
{
    // The view and its delegate go before the holder the page provides; the filters stop first.
    m_closing = true;
    delete m_coveredBar;
    delete m_body;
}

QStringList EmployeesScreen2::filters()
{
    return {EmployeesCubit::allFilter(), u"نشط"_s, u"مغلق"_s, u"محظور"_s};
}

int EmployeesScreen2::columnsFor(int width)
{
    const int step = EmployeeCardDelegate::maxCardWidth + EmployeeCardDelegate::gap;
    return std::max(1, (width + step - 1) / step);
}

QList<Users> EmployeesScreen2::_displayList() const
{
    return m_cubit->searchController.text().isEmpty() ? m_cubit->employeesList() : m_cubit->searchResults();
}

QPushButton *EmployeesScreen2::_topBtn(const QString &name, const QString &label, const QString &icon,
                                       const QColor &colour, bool filled)
{
    auto *button = new QPushButton(label, m_topBar);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(16, 16));
    button->setFixedHeight(36);
    m_topButtons.append({button, icon, colour, filled});
    return button;
}

QWidget *EmployeesScreen2::_buildTopBar()
{
    m_topBar = new QFrame(m_body);
    m_topBar->setObjectName(u"topBar"_s);
    m_topBar->setFixedHeight(64);
    auto *shadow = new QGraphicsDropShadowEffect(m_topBar);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    m_topBar->setGraphicsEffect(shadow);
    auto *row = new QHBoxLayout(m_topBar);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(10);

    m_tile = new QLabel(m_topBar);
    m_tile->setFixedSize(36, 36);
    m_tile->setAlignment(Qt::AlignCenter);
    m_tile->setPixmap(Icons::material(u"badge"_s, Qt::white, 20));
    m_title = new QLabel(u"الموظفون"_s, m_topBar);
    row->addWidget(m_tile);
    row->addWidget(m_title);
    row->addStretch(1);
    m_spinner = new ProgressArc(20, 2, GlobalColors::primaryLight, m_topBar);
    m_spinner->setObjectName(u"topSpinner"_s);
    m_spinner->hide();
    row->addWidget(m_spinner);

    m_refresh = _topBtn(u"refresh"_s, u"تحديث"_s, u"refresh"_s, GlobalColors::primaryLight);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_cubit->fetchEmployees(); });
    row->addWidget(m_refresh);
    if (may(u"employees_hr"_s)) {
        m_attendance = _topBtn(u"attendance"_s, u"تسجيل حضور"_s, u"qr_code_scanner"_s, GlobalColors::warning);
        connect(m_attendance, &QPushButton::clicked, this, &EmployeesScreen2::_showAttendanceDialog);
        row->addWidget(m_attendance);
    }
    if (may(u"employees_add"_s)) {
        m_add = _topBtn(u"add"_s, u"إضافة موظف"_s, u"person_add"_s, GlobalColors::success, true);
        connect(m_add, &QPushButton::clicked, this, [this] { _showAddEditDialog(false, std::nullopt); });
        row->addWidget(m_add);
    }
    return m_topBar;
}

QWidget *EmployeesScreen2::_buildDashCards()
{
    auto *strip = new QWidget(m_body);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const struct
    {
        QString title;
        QString caption;
        QString icon;
        QColor accent;
    } cards[] = {
        {u"إجمالي الموظفين"_s, u"مسجل"_s, u"groups"_s, GlobalColors::primary},
        {u"نشطون"_s, u"موظف نشط"_s, u"verified_user"_s, GlobalColors::success},
        {u"حاضر اليوم"_s, u"في الدوام"_s, u"how_to_reg"_s, GlobalColors::info},
        {u"متأخر اليوم"_s, u"تأخر في الحضور"_s, u"schedule"_s, GlobalColors::warning},
        {u"إجمالي المرتبات"_s, u"شهرياً"_s, u"payments"_s, GlobalColors::error},
    };
    for (const auto &c : cards) {
        auto *card = new SummaryCard(strip, c.title, c.icon, {44, 12, 0.12, 200}, c.caption);
        card->value()->setObjectName(u"cardValue%1"_s.arg(m_cards.size()));
        card->setAccent(c.accent);
        row->addWidget(card, 1);
        m_cards.append(card);
    }
    return strip;
}

QWidget *EmployeesScreen2::_buildToolbar()
{
    auto *bar = new QWidget(m_body);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_searchBox = new QFrame(bar);
    m_searchBox->setObjectName(u"searchBox"_s);
    m_searchBox->setFixedHeight(42);
    auto *searchRow = new QHBoxLayout(m_searchBox);
    searchRow->setContentsMargins(4, 0, 4, 0);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(u"employeeSearch"_s);
    m_search->setPlaceholderText(u"ابحث بالاسم أو الهاتف أو الرقم..."_s);
    m_search->setAccessibleName(u"بحث الموظفين"_s);
    m_search->setFrame(false);
    m_search->setText(m_cubit->searchController.text());
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    searchRow->addWidget(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t == m_cubit->searchController.text())
            return;
        m_cubit->searchController.setText(t);
        m_cubit->getMatch();
    });
    connect(&m_cubit->searchController, &TextField::textChanged, m_search, [this](const QString &t) {
        if (m_search->text() != t)
            m_search->setText(t);
    });
    row->addWidget(m_searchBox, 3);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const QString &filter : filters()) {
        auto *chip = new QPushButton(filter, bar);
        chip->setObjectName(u"statusChip"_s);
        chip->setFixedHeight(36);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("filter", filter);
        chip->setProperty("level", filter == m_cubit->statusFilter() ? 1.0 : 0.0);
        connect(chip, &QPushButton::clicked, this, [this, filter] { m_cubit->switchFilters(filter); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    row->addLayout(chips, 2);
    return bar;
}

QWidget *EmployeesScreen2::_buildGrid()
{
    m_stack = new QStackedWidget(m_body);
    m_stack->setObjectName(u"gridStack"_s);

    auto *gridPage = new QWidget(m_stack);
    auto *gridLayout = new QVBoxLayout(gridPage);
    // The view keeps half a gap around its cards; with it they line up with the toolbar.
    gridLayout->setContentsMargins(20 - EmployeeCardDelegate::gap / 2, 0, 20 - EmployeeCardDelegate::gap / 2, 0);
    m_model = new EmployeesGridModel(this);
    m_grid = new QListView(gridPage);
    m_grid->setObjectName(u"employeesGrid"_s);
    m_grid->setModel(m_model);
    m_grid->setViewMode(QListView::ListMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setSpacing(EmployeeCardDelegate::gap / 2);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->verticalScrollBar()->setSingleStep(24);
    m_grid->setMouseTracking(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setAccessibleName(u"الموظفون"_s);
    EmployeeCardHooks hooks;
    hooks.profile = [this](const Users &e) { _openProfile(e); };
    hooks.edit = [this](const Users &e) {
        if (may(u"employees_edit"_s))
            _showAddEditDialog(true, e);
    };
    hooks.pay = [this](const Users &e) {
        if (may(u"employees_hr"_s))
            _showPayDialog(e);
    };
    m_delegate = new EmployeeCardDelegate(m_model, std::move(hooks), m_grid);
    m_grid->setItemDelegate(m_delegate);
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    connect(m_grid, &QListView::entered, this,
            [this](const QModelIndex &index) { m_delegate->setHoveredRow(index.isValid() ? index.row() : -1); });
    connect(m_grid, &QListView::viewportEntered, this, [this] { m_delegate->setHoveredRow(-1); });
    gridLayout->addWidget(m_grid);
    m_stack->addWidget(gridPage);

    auto *spinnerPage = new QWidget(m_stack);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    m_gridSpinner = new ProgressArc(36, 3, GlobalColors::primary, spinnerPage);
    spinnerLayout->addWidget(m_gridSpinner, 0, Qt::AlignCenter);
    m_stack->addWidget(spinnerPage);

    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(u"employeesEmpty"_s);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    m_emptyIcon = new QLabel(m_empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(10);
    m_emptyTitle = new QLabel(u"لا يوجد موظفون"_s, m_empty);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyTitle);
    m_emptyHint = new QLabel(u"اضغط على إضافة موظف للبدء"_s, m_empty);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyHint);
    emptyColumn->addStretch(2);
    m_stack->addWidget(m_empty);
    return m_stack;
}

QWidget *EmployeesScreen2::spinner() const
{
    return m_spinner;
}

QLabel *EmployeesScreen2::cardValue(int i) const
{
    return i >= 0 && i < m_cards.size() ? m_cards.at(i)->value() : nullptr;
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
        if (!m_coveredBar) {
            if (QWidget *host = AppNavigator::host(this); host && host != this)
                m_coveredBar = new MessageBar(host, {.iconPx = 18, .radius = 10});
        }
        if (m_coveredBar) {
            m_coveredBar->showMessage(message, success);
            return;
        }
    }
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
    auto *profile = new EmployeeProfilePage(AppNavigator::host(this), employee, m_cubit);
    m_profile = profile;
    // Closing it brings the list up to date.
    connect(profile, &QObject::destroyed, this, [this] {
        if (!m_closing)
            m_cubit->fetchEmployees();
    });
    AppNavigator::push(this, profile);
}

bool EmployeesScreen2::eventFilter(QObject *watched, QEvent *event)
{
    if (m_closing)
        return false;
    if (event->type() == QEvent::Resize) {
        if (watched == m_grid)
            layoutGrid();
    }
    if (watched == m_grid->viewport() && event->type() == QEvent::Leave)
        m_delegate->setHoveredRow(-1);
    // Enter on the current card opens its profile.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (const Users *e = m_model->at(m_grid->currentIndex().row())) {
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
    const int width = m_grid->maximumViewportSize().width() - frame
                      - style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid->verticalScrollBar());
    const int columns = columnsFor(width - gap);
    const int cardWidth = std::max(120, width / columns - gap);
    const QSize size(cardWidth, int(std::round(cardWidth / EmployeeCardDelegate::aspect)));
    if (size == m_delegate->cardSize())
        return;
    m_delegate->setCardSize(size);
    m_grid->doItemsLayout();
}

void EmployeesScreen2::applyTheme()
{
    const QColor surface = GlobalColors::surface(this), border = GlobalColors::border(this);
    const QColor primaryText = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    setStyleSheet(GlobalColors::pageSheet(this, 6, 1));
    m_topBar->setStyleSheet(GlobalColors::topBarSheet(this));
    m_tile->setStyleSheet(GlobalColors::titleTileSheet());
    m_title->setStyleSheet(u"color: %1; font-size: 20px; font-weight: 700;"_s.arg(css(primaryText)));
    for (const TopButton &b : std::as_const(m_topButtons)) {
        // Filled: the colour behind white; tinted: the colour at 10 % behind the colour.
        const QColor ink = b.filled ? QColor(Qt::white) : b.colour;
        b.button->setIcon(Icons::materialIcon(b.icon, ink, 16));
        b.button->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 9px;"
                                u" padding: 0 14px; font-size: 12px; font-weight: 600; }"
                                u"QPushButton:hover { background: %3; }"_s.arg(
                                    css(b.filled ? b.colour : GlobalColors::withOpacity(b.colour, 0.10)), css(ink),
                                    css(b.filled ? b.colour.darker(110) : GlobalColors::withOpacity(b.colour, 0.18))));
    }
    m_searchBox->setStyleSheet(u"#searchBox { background: %1; border: 1px solid %2; border-radius: 12px; }"
                               u"QLineEdit { background: transparent; color: %3; border: none; font-size: 13px; }"_s.arg(
                                   css(surface), css(border), css(primaryText)));
    m_searchIcon->setIcon(Icons::materialIcon(u"search"_s, secondary, 18));
    m_grid->setStyleSheet(u"QListView { background: transparent; border: none; }"_s);
    m_stack->setStyleSheet(u"#gridStack, #gridStack > QWidget { background: transparent; }"_s);
    m_emptyIcon->setPixmap(Icons::material(u"people"_s, GlobalColors::withOpacity(secondary, 0.45), 64));
    m_emptyTitle->setStyleSheet(u"color: %1; font-size: 18px; font-weight: 600;"_s.arg(css(primaryText)));
    m_emptyHint->setStyleSheet(u"color: %1; font-size: 13px;"_s.arg(css(secondary)));
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setProperty("styledLevel", -1.0);
    render();
    layoutGrid();
}

void EmployeesScreen2::onState()
{
    const auto &state = m_cubit->state();
    if (const auto *s = std::get_if<EmployeesSuccess>(&state))
        _showSnack(s->message, true);
    else if (const auto *f = std::get_if<EmployeesFailure>(&state))
        _showSnack(f->message, false);
    render();
}

void EmployeesScreen2::render()
{
    const bool loading = m_cubit->is<EmployeesLoading>();
    m_spinner->setVisible(loading);
    renderCards();
    renderChips();
    QList<Users> shown = _displayList();
    // The cards keep their scroll place when the list is drawn again (a refetch after a payment).
    const int scroll = m_grid->verticalScrollBar()->value();
    m_model->setEmployees(std::move(shown));
    m_grid->doItemsLayout();
    m_grid->verticalScrollBar()->setValue(scroll);
    if (m_delegate->hoveredRow() >= m_model->rowCount())
        m_delegate->setHoveredRow(-1);
    m_stack->setCurrentIndex(m_model->rowCount() > 0 ? 0 : loading ? 1 : 2);
}

void EmployeesScreen2::renderCards()
{
    const QList<Users> &all = sharedEmployees();
    qsizetype active = 0, present = 0, late = 0;
    double salaries = 0;
    for (const Users &e : all) {
        if (e.userStatus == u"active"_s)
            ++active;
        const QString att = e.attStatus();
        if (att == u"حاضر"_s)
            ++present;
        else if (att == u"متأخر"_s)
            ++late;
        salaries += PayDialog::salaryOf(e);
    }
    const QString values[] = {
        QString::number(all.size()),
        QString::number(active),
        QString::number(present),
        QString::number(late),
        QChar(0x2066) + JsonRules::moneyText(salaries) + QChar(0x2069) + u' ' + currency(),
    };
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards.at(i)->value()->setText(values[i]);
}

void EmployeesScreen2::renderChips()
{
    const auto style = [this](QPushButton *chip, double level) {
        const QColor colour = chipColour(chip->property("filter").toString());
        const QColor bg = mix(GlobalColors::surface(this), GlobalColors::withOpacity(colour, 0.15), level);
        const QColor edge = mix(GlobalColors::border(this), GlobalColors::withOpacity(colour, 0.50), level);
        const QColor ink = mix(GlobalColors::textSecondary(this), colour, level);
        chip->setStyleSheet(u"QPushButton { background: %1; color: %2; border: %3px solid %4; border-radius: 18px;"
                            u" padding: 0 16px; font-size: 12px; font-weight: %5; }"_s.arg(
                                css(bg), css(ink), level > 0.5 ? u"1.5"_s : u"1"_s, css(edge),
                                level > 0.5 ? u"700"_s : u"400"_s));
        chip->setProperty("styledLevel", level);
    };
    for (QPushButton *chip : std::as_const(m_chips)) {
        const double target = chip->property("filter").toString() == m_cubit->statusFilter() ? 1.0 : 0.0;
        chip->setProperty("selected", target > 0);
        const double from = chip->property("level").toDouble();
        if (from == target) {
            if (chip->property("styledLevel").toDouble() != target)
                style(chip, target);
            continue;
        }
        chip->setProperty("level", target);
        auto *move = new QVariantAnimation(chip);
        move->setDuration(180);
        move->setStartValue(from);
        move->setEndValue(target);
        connect(move, &QVariantAnimation::valueChanged, chip, [chip, style](const QVariant &v) { style(chip, v.toDouble()); });
        move->start(QAbstractAnimation::DeleteWhenStopped);
    }
}
