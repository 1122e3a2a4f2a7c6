/*
 * Opens a form for paying one employee's salary, with the cubit's text fields as the store of what
 * is typed. showPayDialog() checks the permission, empties those fields and builds the dialog;
 * each input then writes to its field as the user types and follows the field when it changes
 * elsewhere. Bonus and deduction changes also redraw the net figure. confirm() reads the fields
 * back as numbers and starts the payment, after which the cubit's changed signal drives the busy
 * ring and closes the dialog on success.
 */
#include "screens/employees/employee_pay_dialog.h"

#include "blocs/employee_bloc/employees_cubit.h"
#include "components/general/captioned_edit.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/money_text.h"
#include "components/general/plain_label.h"
#include "components/general/user_may.h"
#include "models/json_rules.h"
#include "src/app_colors.h"
#include "src/app_globals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int contentWidth = 420;

// The white busy ring of the confirm button, 16 pixels across with a stroke of 2.
QIcon ringIcon(int angle)
{
    // Painted at twice the size, 32 by 32 real pixels, to stay sharp on dense screens; with the
    // ratio set on the pixmap, the drawing below still counts in 16 logical pixels.
    const qreal dpr = 2.0;
    QPixmap pm(QSize(16, 16) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign turns
    // the ring clockwise as angle grows. The rectangle is inset by 1, half the stroke, to keep the
    // line from being clipped at the edge.
    p.drawArc(QRectF(1, 1, 14, 14), -angle * 16, 270 * 16);
    p.end();
    QIcon icon;
    icon.addPixmap(pm, QIcon::Normal);
    // The button is disabled while the ring turns. Without its own Disabled pixmap Qt would derive
    // a greyed one from the Normal pixmap.
    icon.addPixmap(pm, QIcon::Disabled);
    return icon;
}

} // namespace

// The fields are emptied before the dialog is built because dialogField() copies their text into
// the inputs; clearing them later would first show the previous payment's values. A null parent, a
// null cubit or a missing permission leaves the fields untouched.
void showPayDialog(QWidget *ctx, EmployeesCubit *cubit, const Users &employee, PayDialogOpener opener)
{
    if (!ctx || !cubit)
        return;
    if (!userMay(u"employees_hr"_s))
        return;
    cubit->cashController.clear();
    cubit->bankController.clear();
    cubit->bonusController.clear();
    cubit->deductionController.clear();
    cubit->noteController.clear();
    auto *dialog
        = new PayDialog(ctx, cubit, employee, PayDialog::salaryOf(employee), Money::symbol(), opener);
    dialog->open();
}

// The parameters are named apart from the members so that employee, baseSalary, currency and
// opener in the body mean the members; record and symbol have been moved from by then. The salary
// is fixed here for the dialog's whole life.
PayDialog::PayDialog(QWidget *ctx, EmployeesCubit *cubit, Users record, double salary, QString symbol,
                     PayDialogOpener from)
    : AppDialog(ctx, true)
    , employee(std::move(record))
    , baseSalary(salary)
    , currency(std::move(symbol))
    , opener(from)
    , m_cubit(cubit)
{
    setObjectName(u"payDialog"_s);
    card()->setFixedWidth(contentWidth + 48);

    // Title: the badge, then the heading over the employee's name.
    m_badge = new QLabel(card());
    m_badge->setObjectName(u"payBadge"_s);
    m_badge->setFixedSize(36, 36);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setPixmap(Icons::material(u"payments"_s, GlobalColors::success, 20));
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    m_title = plainLabel(u"صرف مرتب"_s, card());
    m_name = plainLabel(employee.userName.value_or(QString()), card());
    m_name->setObjectName(u"payEmployeeName"_s);
    heading->addWidget(m_title);
    heading->addWidget(m_name);
    titleRow()->setSpacing(12);
    titleRow()->addWidget(m_badge, 0, Qt::AlignVCenter);
    // A wrapping label needs a bounded width to wrap in, so for the profile the heading gets the
    // stretch. Otherwise the heading keeps its natural width and an empty stretch takes the rest.
    if (opener == PayDialogOpener::profile) {
        // The name takes the rest of the row and wraps inside the card.
        m_name->setWordWrap(true);
        titleRow()->addLayout(heading, 1);
    } else {
        titleRow()->addLayout(heading);
        titleRow()->addStretch(1);
    }

    // Summary band: base salary at the start, net pay at the end.
    m_summary = new QWidget(card());
    m_summary->setObjectName(u"paySummary"_s);
    m_summary->setAttribute(Qt::WA_StyledBackground);
    auto *band = new QHBoxLayout(m_summary);
    band->setContentsMargins(14, 14, 14, 14);
    auto *baseColumn = new QVBoxLayout;
    baseColumn->setSpacing(2);
    m_baseCaption = plainLabel(u"المرتب الأساسي"_s, m_summary);
    m_base = plainLabel(Money::withSymbol(JsonRules::numberText(baseSalary), currency), m_summary);
    m_base->setObjectName(u"payBase"_s);
    baseColumn->addWidget(m_baseCaption);
    baseColumn->addWidget(m_base);
    auto *netColumn = new QVBoxLayout;
    netColumn->setSpacing(2);
    m_netCaption = plainLabel(u"الصافي"_s, m_summary);
    // Starts empty; renderNet() fills it at the end of the constructor, once the inputs exist.
    m_net = plainLabel(QString(), m_summary);
    m_net->setObjectName(u"payNet"_s);
    // AlignAbsolute keeps the text on the physical left; without it Qt swaps left and right in a
    // right-to-left layout.
    m_netCaption->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_net->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    netColumn->addWidget(m_netCaption);
    netColumn->addWidget(m_net);
    band->addLayout(baseColumn);
    band->addStretch(1);
    band->addLayout(netColumn);
    content()->setSpacing(0);
    content()->addWidget(m_summary);

    // Equal stretch gives both fields half the row, whatever their contents.
    const auto pair = [this](QWidget *first, QWidget *second) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(first, 1);
        row->addWidget(second, 1);
        return row;
    };
    content()->addSpacing(14);
    // dialogField() sets m_cash, m_bank and the others through its pointer argument, so the object
    // names and validators further down must come after these calls.
    content()->addLayout(pair(
        dialogField(cubit->cashController, u"نقدي"_s, u"payments"_s, GlobalColors::success, &m_cash, false),
        dialogField(cubit->bankController, u"بنك"_s, u"credit_card"_s, GlobalColors::info, &m_bank, false)));
    content()->addSpacing(10);
    content()->addLayout(pair(dialogField(cubit->bonusController, u"مكافأة"_s, u"card_giftcard"_s,
                                          GlobalColors::warning, &m_bonus, true),
                              dialogField(cubit->deductionController, u"خصم"_s, u"remove_circle_outline"_s,
                                          GlobalColors::error, &m_deduction, true)));
    content()->addSpacing(10);
    // From the profile the invalid accent makes render() use the theme's secondary text colour for
    // the icon and label, while the focused border is given as primary. From the employees page
    // one colour serves all three.
    if (opener == PayDialogOpener::profile)
        content()->addWidget(dialogField(cubit->noteController, u"ملاحظة"_s, u"comment"_s, QColor(), &m_note,
                                         false, QColor(), GlobalColors::primary));
    else
        content()->addWidget(dialogField(cubit->noteController, u"ملاحظة"_s, u"comment"_s,
                                         GlobalColors::primaryLight, &m_note, false));
    m_cash->setObjectName(u"payCash"_s);
    m_bank->setObjectName(u"payBank"_s);
    m_bonus->setObjectName(u"payBonus"_s);
    m_deduction->setObjectName(u"payDeduction"_s);
    // A bonus or deduction is never negative: no sign can be typed.
    for (QLineEdit *amount : {m_bonus, m_deduction})
        amount->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[\\d.]*"_s), amount));
    m_note->setObjectName(u"payNote"_s);

    // Actions at the end (left) of the card.
    m_cancel = new QPushButton(u"إلغاء"_s, card());
    m_cancel->setObjectName(u"payCancel"_s);
    m_cancel->setCursor(Qt::PointingHandCursor);
    connect(m_cancel, &QPushButton::clicked, this, &AppDialog::dismiss);
    m_confirm = new QPushButton(u"صرف المرتب"_s, card());
    m_confirm->setObjectName(u"payConfirm"_s);
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setIconSize(QSize(17, 17));
    connect(m_confirm, &QPushButton::clicked, this, &PayDialog::confirm);
    actions()->addStretch(1);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_confirm);

    // One step of 24 degrees every 40 ms makes a full turn in 15 steps, or 600 ms. The timer is
    // started and stopped by renderConfirm().
    m_ring = new QTimer(this);
    m_ring->setInterval(40);
    connect(m_ring, &QTimer::timeout, this, [this] {
        m_ringAngle = (m_ringAngle + 24) % 360;
        m_confirm->setIcon(ringIcon(m_ringAngle));
    });

    // Success is tested first because it ends the dialog; any other state, a failure included,
    // just redraws the button, which becomes usable again once the cubit is no longer busy.
    connect(cubit, &EmployeesCubit::changed, this, [this] {
        if (m_cubit && m_cubit->is<EmployeesSuccess>()) {
            dismiss();
            return;
        }
        renderConfirm();
    });
    // The inputs have nothing to write to once the cubit is gone, so the dialog closes with it.
    connect(cubit, &QObject::destroyed, this, &AppDialog::dismiss);

    // render() styles every widget built above and reads m_fields, so it is registered after they
    // are all in place.
    GlobalColors::watch(card(), [this] { render(); });
    renderNet();
    renderConfirm();
}

// Binds one input to one cubit field in both directions, records its colours for render() and
// returns the box to lay out. The input itself goes back through edit. With redrawsNet set, a
// change of the field also recomputes the net pay.
QWidget *PayDialog::dialogField(TextField &field, const QString &label, const QString &icon,
                                const QColor &accent, QLineEdit **edit, bool redrawsNet, QColor labelColour,
                                QColor focus)
{
    const auto [box, column, caption, input] = captionedEdit(card(), label);
    input->setText(field.text());
    // A placeholder that reserves the icon's place; render() later finds it as the input's first
    // action and gives it a tinted icon.
    input->addAction(QIcon(), QLineEdit::LeadingPosition);
    // textEdited fires for the user's typing but not for setText(), so a change coming from the
    // field isn't sent back to it.
    connect(input, &QLineEdit::textEdited, &field, &TextField::setText);
    // The user's own typing comes back through this signal. Setting the same text again would move
    // the cursor to the end, which would disturb editing in the middle of a number.
    connect(&field, &TextField::textChanged, input, [input](const QString &t) {
        if (input->text() != t)
            input->setText(t);
    });
    // Listens to the field rather than the input, because net() reads the field and must see the
    // new text already stored there.
    if (redrawsNet)
        connect(&field, &TextField::textChanged, this, &PayDialog::renderNet);
    // Label and icon in the accent; the focused border in the accent unless told otherwise.
    m_fields.append({input, caption, icon, accent, labelColour.isValid() ? labelColour : accent,
                     focus.isValid() ? focus : accent});
    *edit = input;
    return box;
}

// Used for typed amounts and the stored salary alike, so that an unreadable or infinite value
// counts as zero and can't spoil the sum in net().
double PayDialog::amount(const QString &text)
{
    const std::optional<double> value = JsonRules::parseReal(text);
    return value && std::isfinite(*value) ? *value : 0.0;
}

double PayDialog::salaryOf(const Users &employee)
{
    return employee.userSalary ? amount(*employee.userSalary) : 0.0;
}

// Cash and bank don't enter the sum, and the result isn't clamped: 3000 + 200 - 3500 gives -300.
// If the cubit is gone, the base salary alone is returned.
double PayDialog::net() const
{
    if (!m_cubit)
        return baseSalary;
    return baseSalary + amount(m_cubit->bonusController.text()) - amount(m_cubit->deductionController.text());
}

// The busy check holds even when this is called directly rather than through the disabled button,
// so a second payment can't start while one is running. An employee without an id is sent with an
// empty string.
void PayDialog::confirm()
{
    if (!m_cubit || m_cubit->isBusy())
        return;
    const QString id = employee.userId ? QString::number(*employee.userId) : QString();
    // Mind the order of these doubles: bank, cash, deduction, bonus, base salary. The compiler
    // won't notice a swap.
    m_cubit->payEmployee(id, amount(m_cubit->bankController.text()), amount(m_cubit->cashController.text()),
                         amount(m_cubit->deductionController.text()), amount(m_cubit->bonusController.text()),
                         baseSalary);
}

void PayDialog::renderNet()
{
    m_net->setText(Money::text(net(), currency));
}

void PayDialog::renderConfirm()
{
    const bool loading = m_cubit && m_cubit->isBusy();
    m_confirm->setEnabled(!loading);
    if (loading) {
        // changed can fire more than once while busy; restarting an active timer would reset its
        // interval and make the ring stutter.
        if (!m_ring->isActive()) {
            m_confirm->setIcon(ringIcon(m_ringAngle));
            m_ring->start();
        }
    } else {
        m_ring->stop();
        m_confirm->setIcon(Icons::beforeText(Icons::material(u"payments"_s, Qt::white, 17), 8));
        // The icon is 17 pixels plus a gap of 8 before the text, so the size must be 25 by 17 or
        // the picture would be scaled down.
        m_confirm->setIconSize(QSize(17 + 8, 17));
    }
}

void PayDialog::render()
{
    const QColor surface = GlobalColors::surface(this), border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    m_badge->setStyleSheet(u"background:%1;border-radius:10px;"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::success, 0.15))));
    m_title->setStyleSheet(u"color:%1;font-size:17px;font-weight:700;"_s.arg(css(text)));
    m_name->setStyleSheet(u"color:%1;font-size:12px;"_s.arg(css(secondary)));
    m_summary->setStyleSheet(
        u"#paySummary{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 %2);"
        u"border:1px solid %3;border-radius:12px;}"_s.arg(
            css(GlobalColors::withOpacity(GlobalColors::primary, 0.15)),
            css(GlobalColors::withOpacity(GlobalColors::primaryLight, 0.05)),
            css(GlobalColors::withOpacity(GlobalColors::primary, 0.20))));
    // Transparent backgrounds let the band's gradient show through the labels.
    for (QLabel *caption : {m_baseCaption, m_netCaption})
        caption->setStyleSheet(u"color:%1;font-size:11px;background:transparent;"_s.arg(css(secondary)));
    m_base->setStyleSheet(
        u"color:%1;font-size:20px;font-weight:800;background:transparent;"_s.arg(css(text)));
    m_net->setStyleSheet(
        u"color:%1;font-size:18px;font-weight:800;background:transparent;"_s.arg(css(GlobalColors::success)));
    // An invalid colour is resolved here rather than when the field is built, so that it follows
    // the theme. Focus falls back to the accent already resolved above it.
    for (const Field &f : std::as_const(m_fields)) {
        const QColor accent = f.accent.isValid() ? f.accent : secondary;
        const QColor label = f.labelColour.isValid() ? f.labelColour : secondary;
        const QColor focus = f.focus.isValid() ? f.focus : accent;
        f.label->setStyleSheet(u"color:%1;font-size:12px;font-weight:600;"_s.arg(css(label)));
        f.edit->actions().constFirst()->setIcon(Icons::materialIcon(f.icon, accent, 18));
        // The focused border is one pixel thicker and the padding one pixel smaller: 1 + 13 and 2
        // + 12 both make 14, so the text doesn't jump on focus.
        f.edit->setStyleSheet(u"QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;"
                              u"padding:13px 14px;font-size:14px;}QLineEdit:focus{border:2px solid %4;"
                              u"padding:12px 13px;}"_s.arg(css(surface), css(text), css(border), css(focus)));
    }
    m_cancel->setStyleSheet(u"QPushButton{background:transparent;color:%1;border:none;border-radius:10px;"
                            u"padding:12px 16px;font-size:13px;}QPushButton:hover{background:%2;}"_s.arg(
                                css(secondary), css(surface)));
    m_confirm->setStyleSheet(
        u"QPushButton{background:%1;color:white;border:none;border-radius:10px;"
        u"padding:12px 20px;font-size:13px;font-weight:700;}"
        u"QPushButton:hover{background:%2;}QPushButton:disabled{background:%3;color:white;}"_s.arg(
            css(GlobalColors::success), css(GlobalColors::success.darker(110)),
            css(GlobalColors::withOpacity(GlobalColors::success, 0.65))));
}
