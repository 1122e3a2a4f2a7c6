/*
 * Runs the dialogs for adding or editing an employee and for registering attendance, along with
 * the day and time pickers the form uses. The opening functions prepare the cubit's text
 * controllers and the permission list in AppGlobals before the form is built. The form ties its
 * inputs to those controllers in both directions, so saving passes just the id and the mode, and
 * the cubit's changed signal later closes the form or refreshes its button. Pickers answer through
 * a callback, and a chooser installed in EmployeePickers takes the place of the built-in dialog.
 */
#include "screens/employees/employee_dialogs.h"

#include "blocs/employee_bloc/employees_cubit.h"
#include "components/general/dialog_fit.h"
#include "components/general/flow_layout.h"
#include "components/general/icons.h"
#include "enums/permissions_enum.h"
#include "screens/employees/employee_look.h"
#include "src/app_colors.h"
#include "src/app_globals.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString css(const QColor &c)
{
    return GlobalColors::css(c);
}

// Plain text is forced because a QLabel otherwise guesses the format and could read a text
// containing tags as markup.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QString requiredMessage()
{
    return u"هذا الحقل مطلوب"_s;
}

// The pickers' own texts stay in English, as the calendar's month and day names do.
QLocale pickerLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The two buttons at the foot of a dialog: a quiet one and a filled one.
QString quietButtonSheet(const QWidget *context)
{
    return u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:12px;padding:9px 20px;}"
           u"QPushButton:hover{background:%3;}"_s.arg(css(GlobalColors::textSecondary(context)),
                                                      css(GlobalColors::border(context)),
                                                      css(GlobalColors::surface(context)));
}

QString filledButtonSheet(const QColor &colour, const QColor &text)
{
    // Three of the colours are derived: hover is 12 % brighter than the base, and the disabled
    // state keeps 35 % of the background's opacity and 60 % of the text's.
    return u"QPushButton{background:%1;color:%2;border:none;border-radius:12px;padding:9px 22px;font-weight:700;}"
           u"QPushButton:hover{background:%3;}QPushButton:disabled{background:%4;color:%5;}"_s.arg(
               css(colour), css(text), css(colour.lighter(112)), css(GlobalColors::withOpacity(colour, 0.35)),
               css(GlobalColors::withOpacity(text, 0.6)));
}

QPushButton *footButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    return b;
}

// Returns a reference to one static function object, so the setter can replace it and chooseDate
// can test it. It starts empty, which means the built-in dialog is used.
EmployeePickers::DateChooser &dateChooser()
{
    static EmployeePickers::DateChooser chooser;
    return chooser;
}

// The counterpart for times, with the same rule: empty means the built-in dialog.
EmployeePickers::TimeChooser &timeChooser()
{
    static EmployeePickers::TimeChooser chooser;
    return chooser;
}

QString titleSheet(const QWidget *context)
{
    return u"color:%1;font-size:18px;font-weight:700;"_s.arg(css(GlobalColors::textPrimary(context)));
}

} // namespace

// ---- Opening -------------------------------------------------------------------------------------

void showAddEditEmployeeDialog(QWidget *ctx, EmployeesCubit *cubit, bool edit, std::optional<Users> emp)
{
    if (!ctx || !cubit)
        return;
    // Edit mode without a record is treated as adding.
    if (!edit || !emp) {
        // The controllers belong to the cubit and outlive a dialog, so text left from an earlier
        // one must go before the form copies it into its inputs.
        cubit->clearControllers();
        // A new employee starts as an employee, whatever the last edit chose.
        cubit->setRole(u"employee"_s);
        AppGlobals::selectedPermissions = QStringList();
    } else {
        // A record without a permission list starts with nothing marked.
        AppGlobals::selectedPermissions = emp->userPermissions.value_or(QStringList());
    }
    // The record is moved away here, so its permissions have to be read before this line.
    auto *dialog = new AddEditEmployeeDialog(ctx, cubit, edit, std::move(emp));
    dialog->open();
}

void showAttendanceDialog(QWidget *ctx, EmployeesCubit *cubit)
{
    if (!ctx || !cubit)
        return;
    auto *dialog = new AttendanceDialog(ctx, cubit);
    dialog->open();
}

// ---- Pickers -------------------------------------------------------------------------------------

void EmployeePickers::chooseDate(QWidget *context, QDate first, QDate last, QDate initial,
                                 std::function<void(QDate)> picked)
{
    // An installed chooser gets the same arguments and takes over completely, including the duty
    // to call picked.
    if (dateChooser()) {
        dateChooser()(context, first, last, initial, std::move(picked));
        return;
    }
    auto *dialog = new DatePickerDialog(context, first, last, initial);
    // The callback moves into the connection, which lives as long as the dialog; if the user
    // cancels, it is simply not called.
    QObject::connect(dialog, &DatePickerDialog::picked, dialog, [picked = std::move(picked)](QDate day) { picked(day); });
    dialog->open();
}

void EmployeePickers::chooseTime(QWidget *context, QTime initial, std::function<void(QTime)> picked)
{
    if (timeChooser()) {
        timeChooser()(context, initial, std::move(picked));
        return;
    }
    auto *dialog = new TimePickerDialog(context, initial);
    QObject::connect(dialog, &TimePickerDialog::picked, dialog, [picked = std::move(picked)](QTime t) { picked(t); });
    dialog->open();
}

void EmployeePickers::setDateChooser(DateChooser chooser)
{
    // Passing an empty function brings the built-in dialog back.
    dateChooser() = std::move(chooser);
}

void EmployeePickers::setTimeChooser(TimeChooser chooser)
{
    timeChooser() = std::move(chooser);
}

DatePickerDialog::DatePickerDialog(QWidget *context, QDate first, QDate last, QDate initial)
    : AppDialog(context, true)
{
    setObjectName(u"datePickerDialog"_s);
    setLayoutDirection(Qt::LeftToRight);
    card()->setFixedWidth(400);
    m_title = plainLabel(u"Select date"_s, card());
    titleRow()->addWidget(m_title, 1);

    m_calendar = new QCalendarWidget(card());
    m_calendar->setObjectName(u"dateCalendar"_s);
    m_calendar->setLocale(pickerLocale());
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setGridVisible(false);
    m_calendar->setDateRange(first, last);
    // The clamp needs first to be no later than last. With 1 January 1950 to today as the range,
    // an initial day of tomorrow becomes today.
    m_calendar->setSelectedDate(std::clamp(initial, first, last));
    m_calendar->setMinimumHeight(260);
    // These buttons are internal children of QCalendarWidget, reachable by Qt's object names; the
    // check covers a name that is not found.
    if (auto *previous = m_calendar->findChild<QToolButton *>(u"qt_calendar_prevmonth"_s))
        previous->setAccessibleName(u"الشهر السابق"_s);
    if (auto *next = m_calendar->findChild<QToolButton *>(u"qt_calendar_nextmonth"_s))
        next->setAccessibleName(u"الشهر التالي"_s);
    content()->addWidget(m_calendar);

    m_cancel = footButton(u"Cancel"_s, u"cancelButton"_s, card());
    m_ok = footButton(u"OK"_s, u"okButton"_s, card());
    actions()->addStretch(1);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_ok);
    connect(m_cancel, &QPushButton::clicked, this, &AppDialog::dismiss);
    // Shared by the OK button and the calendar, so both emit the selected day first and close
    // afterwards.
    const auto accept = [this] {
        emit picked(m_calendar->selectedDate());
        dismiss();
    };
    connect(m_ok, &QPushButton::clicked, this, accept);
    // Enter or a double click on a day raises activated and accepts without the OK button.
    connect(m_calendar, &QCalendarWidget::activated, this, accept);
    // The dimming covers just the days around the month shown, so turning the page has to redo it.
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &DatePickerDialog::dimOutOfRange);
    // Registered last, since render touches the title, the calendar and both buttons.
    GlobalColors::watch(card(), [this] { render(); });
}

void DatePickerDialog::render()
{
    const QColor surface = GlobalColors::surface(this), text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this), cardColour = GlobalColors::card(this);
    m_title->setStyleSheet(titleSheet(this));
    // The seven colours fill %1 to %7 by position: surface, text, hover tint, card, border,
    // selection and faded text. Keep the numbers and the argument order in step.
    m_calendar->setStyleSheet(
        u"QCalendarWidget QWidget#qt_calendar_navigationbar{background:%1;}"
        u"QCalendarWidget QToolButton{color:%2;background:transparent;border:none;font-weight:700;padding:4px 8px;}"
        u"QCalendarWidget QToolButton:hover{background:%3;border-radius:8px;}"
        u"QCalendarWidget QToolButton::menu-indicator{image:none;}"
        u"QCalendarWidget QMenu{background:%4;color:%2;}"
        u"QCalendarWidget QSpinBox{background:%1;color:%2;border:1px solid %5;border-radius:6px;}"
        u"QCalendarWidget QAbstractItemView{background:%4;color:%2;outline:0;"
        u"selection-background-color:%6;selection-color:white;}"
        // The disabled text is the days of the months before and after.
        u"QCalendarWidget QAbstractItemView:disabled{color:%7;}"_s.arg(
            css(surface), css(text), css(GlobalColors::withOpacity(GlobalColors::primary, 0.18)), css(cardColour),
            css(GlobalColors::border(this)), css(GlobalColors::primary), css(GlobalColors::withOpacity(secondary, 0.35))));
    // No day of the week is red.
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(d), QTextCharFormat());
    // The faded colour depends on the theme, so a colour change has to rebuild the per-day formats
    // too.
    dimOutOfRange();
    QTextCharFormat head;
    head.setForeground(secondary);
    head.setBackground(cardColour);
    m_calendar->setHeaderTextFormat(head);
    // Pairs Qt's internal button names with the glyphs that replace the default arrows. The dialog
    // is fixed left to right, so previous points left.
    const QList<std::pair<QString, QString>> arrows{{u"qt_calendar_prevmonth"_s, u"chevron_left"_s},
                                                    {u"qt_calendar_nextmonth"_s, u"chevron_right"_s}};
    for (const auto &[name, glyph] : arrows)
        if (auto *button = m_calendar->findChild<QToolButton *>(name)) {
            button->setIcon(Icons::materialIcon(glyph, text, 22));
            button->setIconSize(QSize(22, 22));
        }
    m_cancel->setStyleSheet(quietButtonSheet(this));
    m_ok->setStyleSheet(filledButtonSheet(GlobalColors::primary, Qt::white));
}

namespace {

// Two digits always: 09, not 9.
class TwoDigits : public QSpinBox
{
public:
    TwoDigits(int maximum, QWidget *parent) : QSpinBox(parent)
    {
        setRange(0, maximum);
        // Stepping past an end starts again at the other: 23 goes up to 0, and 0 goes down to 23.
        // Hours and minutes wrap independently, so 59 to 0 minutes leaves the hour alone.
        setWrapping(true);
        // The built-in buttons are off because column() puts its own arrows above and below the
        // box.
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setAlignment(Qt::AlignCenter);
        setFixedSize(88, 68);
    }

protected:
    // Pads to width 2 in base 10 with zeros: 9 becomes 09 and 23 stays 23.
    QString textFromValue(int value) const override { return u"%1"_s.arg(value, 2, 10, QChar(u'0')); }
};

} // namespace

void DatePickerDialog::dimOutOfRange()
{
    // The style sheet gives every day one colour; the days of the page outside the range are dimmed
    // one by one.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    // The call above, with a null date, wipes the formats of all dates, so days dimmed for another
    // page start clean.
    QTextCharFormat dim;
    dim.setForeground(GlobalColors::withOpacity(GlobalColors::textSecondary(this), 0.35));
    // The grid shows days of the months before and after as well, so the loop goes from 7 days
    // before the first to 45 days after it. For March 2024 it covers 23 February to 15 April.
    const QDate first(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    for (QDate d = first.addDays(-7); d <= first.addDays(45); d = d.addDays(1))
        if (d < m_calendar->minimumDate() || d > m_calendar->maximumDate())
            m_calendar->setDateTextFormat(d, dim);
}

TimePickerDialog::TimePickerDialog(QWidget *context, QTime initial) : AppDialog(context, true)
{
    setObjectName(u"timePickerDialog"_s);
    setLayoutDirection(Qt::LeftToRight);
    card()->setMinimumWidth(320);
    m_title = plainLabel(u"Select time"_s, card());
    titleRow()->addWidget(m_title, 1);

    m_hour = new TwoDigits(23, card());
    m_hour->setObjectName(u"hourBox"_s);
    m_hour->setAccessibleName(u"الساعة"_s);
    m_minute = new TwoDigits(59, card());
    m_minute->setObjectName(u"minuteBox"_s);
    m_minute->setAccessibleName(u"الدقائق"_s);
    // Both boxes must exist by now, because setTime writes to them.
    setTime(initial);
    m_colon = plainLabel(u":"_s, card());
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(column(m_hour, u"زيادة الساعة"_s, u"إنقاص الساعة"_s));
    row->addWidget(m_colon);
    row->addWidget(column(m_minute, u"زيادة الدقائق"_s, u"إنقاص الدقائق"_s));
    row->addStretch(1);
    content()->addLayout(row);

    m_cancel = footButton(u"Cancel"_s, u"cancelButton"_s, card());
    m_ok = footButton(u"OK"_s, u"okButton"_s, card());
    actions()->addStretch(1);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_ok);
    connect(m_cancel, &QPushButton::clicked, this, &AppDialog::dismiss);
    // The time is read and emitted before the dialog closes.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        emit picked(time());
        dismiss();
    });
    // render walks the arrows that column() collected and styles the buttons, so it is registered
    // after they have been built.
    GlobalColors::watch(card(), [this] { render(); });
}

// Builds one column from top to bottom: up arrow, number box, down arrow. The box is created by
// the caller and moves into the column's layout here.
QWidget *TimePickerDialog::column(QSpinBox *box, const QString &up, const QString &down)
{
    auto *col = new QWidget(card());
    auto *layout = new QVBoxLayout(col);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // One pass makes the up arrow with step 1, the other the down arrow with step -1; up has to
    // come first for the layout below to come out right.
    for (const auto &[name, glyph, step] : {std::tuple{up, u"expand_less"_s, 1}, std::tuple{down, u"expand_more"_s, -1}}) {
        auto *arrow = new QPushButton(col);
        arrow->setAccessibleName(name);
        // The glyph name is stored on the button so that render can draw the icon again in a new
        // colour.
        arrow->setProperty("glyph", glyph);
        arrow->setCursor(Qt::PointingHandCursor);
        arrow->setFixedSize(88, 30);
        arrow->setIconSize(QSize(24, 24));
        // Holding an arrow down repeats clicked, so the value keeps running until release.
        arrow->setAutoRepeat(true);
        // With the box as context, the connection ends when the box is destroyed. stepBy follows
        // the box's wrapping, so one step up from 59 gives 0.
        connect(arrow, &QPushButton::clicked, box, [box, step] { box->stepBy(step); });
        m_arrows.append(arrow);
        // The box is added right after the up arrow, which places it between the two.
        if (step > 0) {
            layout->addWidget(arrow);
            layout->addWidget(box);
        } else {
            layout->addWidget(arrow);
        }
    }
    return col;
}

QTime TimePickerDialog::time() const
{
    // The boxes' ranges, 0 to 23 and 0 to 59, keep the result a valid time; its seconds are zero.
    return QTime(m_hour->value(), m_minute->value());
}

void TimePickerDialog::setTime(QTime time)
{
    // An invalid time shows as 00:00, because hour() and minute() would return -1 for it.
    m_hour->setValue(time.isValid() ? time.hour() : 0);
    m_minute->setValue(time.isValid() ? time.minute() : 0);
}

void TimePickerDialog::render()
{
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    m_title->setStyleSheet(titleSheet(this));
    // One sheet serves both boxes. While a box has focus it gets a thicker border in the primary
    // colour and a 12 % tint.
    const QString box = u"QSpinBox{background:%1;color:%2;border:1px solid %3;border-radius:14px;font-size:34px;"
                        u"font-weight:700;}QSpinBox:focus{border:2px solid %4;background:%5;}"_s.arg(
                            css(GlobalColors::surface(this)), css(text), css(GlobalColors::border(this)),
                            css(GlobalColors::primary), css(GlobalColors::withOpacity(GlobalColors::primary, 0.12)));
    m_hour->setStyleSheet(box);
    m_minute->setStyleSheet(box);
    m_colon->setStyleSheet(u"color:%1;font-size:34px;font-weight:700;"_s.arg(css(text)));
    for (QPushButton *arrow : std::as_const(m_arrows)) {
        // The icon has its colour drawn in, so it is made again from the stored glyph name.
        arrow->setIcon(Icons::materialIcon(arrow->property("glyph").toString(), secondary, 24));
        arrow->setStyleSheet(u"QPushButton{background:transparent;border:none;border-radius:8px;}"
                             u"QPushButton:hover{background:%1;}"_s.arg(css(GlobalColors::surface(this))));
    }
    m_cancel->setStyleSheet(quietButtonSheet(this));
    m_ok->setStyleSheet(filledButtonSheet(GlobalColors::primary, Qt::white));
}

// ---- Add and edit --------------------------------------------------------------------------------

AddEditEmployeeDialog::AddEditEmployeeDialog(QWidget *context, EmployeesCubit *cubit, bool isEdit,
                                             std::optional<Users> record)
    : AppDialog(context, true), edit(isEdit), employee(std::move(record)), m_cubit(cubit)
{
    setObjectName(u"addEditEmployeeDialog"_s);
    // The form is 580 wide inside the card's margins.
    card()->setMaximumWidth(628);
    card()->setFixedWidth(628);

    // Filling comes before the fields are built, because dialogField copies the controllers' text
    // into the inputs. The permissions must likewise be set before the chips are first drawn.
    if (editing()) {
        AppGlobals::selectedPermissions = employee->userPermissions.value_or(QStringList());
        fillFrom(*employee);
    } else {
        AppGlobals::selectedPermissions.clear();
    }

    m_titleTile = new QLabel(card());
    m_titleTile->setObjectName(u"titleTile"_s);
    m_titleTile->setFixedSize(36, 36);
    m_titleTile->setAlignment(Qt::AlignCenter);
    m_titleTile->setPixmap(Icons::material(editing() ? u"edit"_s : u"person_add"_s, GlobalColors::primaryLight, 20));
    m_titleLabel = plainLabel(editing() ? u"تعديل موظف"_s : u"إضافة موظف"_s, card());
    m_titleLabel->setObjectName(u"dialogTitle"_s);
    titleRow()->addWidget(m_titleTile);
    titleRow()->addWidget(m_titleLabel, 1);

    // The scrolling form.
    m_scroll = new QScrollArea(card());
    m_scroll->setObjectName(u"dialogScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the width of the scroll area; with the horizontal bar off, the form has
    // to fit that width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(m_scroll);
    body->setObjectName(u"dialogBody"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_scroll->setWidget(body);
    // Room beside the scroll bar while it shows (it stands on the left).
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, column, [column](int, int maximum) {
        // A maximum above 0 means the form is taller than the view and the bar shows; the 12 px
        // margin then keeps the fields clear of the 8 px bar.
        column->setContentsMargins(maximum > 0 ? 12 : 0, 0, 0, 0);
    });
    content()->addWidget(m_scroll);

    // Built one by one: the fields keep the order of the form.
    QWidget *name = dialogField(cubit->nameController, u"person"_s, u"الاسم *"_s, true);
    QWidget *phone = dialogField(cubit->phoneController, u"phone"_s, u"الهاتف *"_s, true);
    QWidget *email = dialogField(cubit->emailController, u"email"_s, u"البريد الإلكتروني"_s, true);
    QWidget *salary = dialogField(cubit->salaryController, u"payments"_s, u"المرتب *"_s, true);
    QWidget *dob = dialogField(cubit->dobController, u"cake"_s, u"تاريخ الميلاد *"_s, true, Picker::date);
    QWidget *start = dialogField(cubit->shiftStartController, u"login"_s, u"بداية الدوام *"_s, true, Picker::time);
    QWidget *end = dialogField(cubit->shiftEndController, u"logout"_s, u"نهاية الدوام *"_s, true, Picker::time);
    QWidget *address = dialogField(cubit->addressController, u"location_on"_s, u"العنوان"_s, false);
    // The boxes come without a parent; twoCol's layout takes them into the row, and adding the row
    // here puts it under the body.
    column->addWidget(twoCol(name, phone));
    column->addWidget(twoCol(email, salary));
    column->addWidget(twoCol(dob, start));
    column->addWidget(twoCol(end, address));

    // For an owner's record this block is skipped, so m_roles and m_chips stay empty and the loops
    // in renderChoices do nothing.
    if (showsRoleAndPermissions()) {
        auto *roleHeading = plainLabel(u"الدور الوظيفي *"_s, body);
        m_headings.append(roleHeading);
        column->addSpacing(4);
        column->addWidget(roleHeading);
        auto *roles = new QHBoxLayout;
        roles->setSpacing(10);
        const QList<std::tuple<QString, QString, QString>> choices{
            {u"employee"_s, u"موظف"_s, u"person"_s}, {u"admin"_s, u"مدير"_s, u"admin_panel_settings"_s}};
        for (const auto &[key, label, icon] : choices) {
            auto *b = new QPushButton(label, body);
            b->setObjectName(u"roleChoice"_s);
            // The role key on the button is what roleButton and renderChoices compare; the visible
            // label takes no part in it.
            b->setProperty("role", key);
            b->setProperty("glyph", icon);
            b->setCursor(Qt::PointingHandCursor);
            b->setMinimumHeight(42);
            // The cubit holds the chosen role. The click writes it there, and renderChoices reads
            // it back to mark the right button.
            connect(b, &QPushButton::clicked, this, [this, key] {
                if (m_cubit)
                    m_cubit->setRole(key);
                renderChoices();
            });
            roles->addWidget(b, 1);
            m_roles.append(b);
        }
        column->addLayout(roles);

        auto *permissionsHeading = plainLabel(u"الصلاحيات"_s, body);
        m_headings.append(permissionsHeading);
        column->addSpacing(4);
        column->addWidget(permissionsHeading);
        auto *chipArea = new QWidget(body);
        chipArea->setObjectName(u"permissionChips"_s);
        auto *flow = new FlowLayout(chipArea, 8);
        for (const PermissionEnum &permission : PermissionEnum::allPermissions()) {
            const QString key = permission.key();
            auto *chip = new QPushButton(permission.label(), chipArea);
            chip->setObjectName(u"permissionChip"_s);
            // renderChoices looks this key up in the shared permission list to decide whether the
            // chip is marked.
            chip->setProperty("key", key);
            chip->setAccessibleName(permission.label());
            chip->setCursor(Qt::PointingHandCursor);
            // The check mark stands after the label, which in this reading order is its left.
            chip->setLayoutDirection(Qt::LeftToRight);
            connect(chip, &QPushButton::clicked, this, [this, key] {
                // Clicks edit the shared list directly, so there is no separate copy to hand over
                // when saving.
                QStringList &keys = AppGlobals::selectedPermissions;
                // removeAll also drops repeated entries, so one click unmarks a permission that is
                // listed twice.
                if (keys.contains(key))
                    keys.removeAll(key);
                else
                    keys.append(key);
                renderChoices();
            });
            flow->addWidget(chip);
            m_chips.append(chip);
        }
        column->addWidget(chipArea);
    }
    column->addStretch(1);

    m_cancel = footButton(u"إلغاء"_s, u"cancelButton"_s, card());
    // Cancelling empties the controllers and the permission list, which are shared and would
    // otherwise keep the abandoned input after the dialog closes.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_cubit)
            m_cubit->clearControllers();
        AppGlobals::selectedPermissions.clear();
        dismiss();
    });
    // Starts without text; renderSave sets the label, which depends on the mode and on whether the
    // cubit is busy.
    m_save = footButton(QString(), u"saveButton"_s, card());
    m_save->setMinimumWidth(150);
    connect(m_save, &QPushButton::clicked, this, &AddEditEmployeeDialog::save);
    actions()->addStretch(1);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_save);
    // Drives the spinner on the save button: 30 degrees every 60 ms makes a full turn in 12 steps,
    // about 720 ms. The timer is started and stopped in renderSave.
    m_spin = new QTimer(this);
    m_spin->setInterval(60);
    connect(m_spin, &QTimer::timeout, this, [this] {
        // The remainder keeps the angle below 360, so 330 is followed by 0.
        m_spinAngle = (m_spinAngle + 30) % 360;
        m_save->setIcon(QIcon(Icons::spinner(m_spinAngle)));
    });

    connect(cubit, &EmployeesCubit::changed, this, [this] {
        if (!m_cubit)
            return;
        // Only this dialog's own save closes it.
        if (m_cubit->is<EmployeesSuccess>() && m_saved) {
            // The saved values are cleared from the shared controllers before the dialog goes.
            m_cubit->clearControllers();
            dismiss();
            return;
        }
        // Other changes, such as becoming busy or a failure, leave the form open with its input
        // and just refresh the button.
        renderSave();
    });
    // Without its cubit the form could not save, so it closes with it.
    connect(cubit, &QObject::destroyed, this, &AppDialog::dismiss);

    // render reaches the captions, the fields, the role buttons, the chips and the foot, so it is
    // registered once these are in place.
    GlobalColors::watch(card(), [this] { render(); });
    renderSave();
    // Uses the same 200 as fitHeight, so both fit the scroll area by one measure.
    keepDialogScrollFitted(this, m_scroll, 200);
    fitHeight();
}

bool AddEditEmployeeDialog::showsRoleAndPermissions() const
{
    // False just when an owner's record is being edited. Adding, or editing a record with another
    // type or none, gives true. The order matters: employee is read after editing() has been found
    // true.
    return !(editing() && employee->userType == u"owner"_s);
}

// Copies the record into the controllers; a value the record lacks becomes empty text, which also
// overwrites what the controller held.
void AddEditEmployeeDialog::fillFrom(const Users &e)
{
    if (!m_cubit)
        return;
    m_cubit->nameController.setText(e.userName.value_or(QString()));
    m_cubit->phoneController.setText(e.userPhone.value_or(QString()));
    m_cubit->emailController.setText(e.userEmail.value_or(QString()));
    m_cubit->salaryController.setText(e.userSalary.value_or(QString()));
    m_cubit->dobController.setText(e.userDob.value_or(QString()));
    m_cubit->addressController.setText(e.userAddress.value_or(QString()));
    const QString shift = e.userShift.value_or(QString());
    // The start is the text before the first hyphen and the end the text after the last one:
    // 09:00-17:00 gives 09:00 and 17:00, and 08:00-12:00-16:00 gives 08:00 and 16:00.
    const qsizetype first = shift.indexOf(u'-'), last = shift.lastIndexOf(u'-');
    // Without a hyphen indexOf returns -1, and the whole text goes into both fields.
    m_cubit->shiftStartController.setText(first < 0 ? shift : shift.left(first));
    m_cubit->shiftEndController.setText(last < 0 ? shift : shift.mid(last + 1));
    // A record without a type counts as an employee, so one of the role buttons is marked.
    m_cubit->setRole(e.userType.value_or(u"employee"_s));
}

// Builds caption, input and error label in one box, ties the input to its controller and records
// it in m_fields, which the validation, the event filter and the styling go through.
QWidget *AddEditEmployeeDialog::dialogField(TextField &text, const QString &icon, const QString &label,
                                            bool required, Picker picker)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *caption = plainLabel(label, box);
    auto *input = new QLineEdit(box);
    input->setAccessibleName(label);
    input->addAction(Icons::materialIcon(icon, GlobalColors::primaryLight, 18), QLineEdit::LeadingPosition);
    // The connections below carry later changes only, so the present text is copied by hand.
    input->setText(text.text());
    // AlignAbsolute keeps the text on the right side; without it Qt would mirror the alignment in
    // a right-to-left layout.
    input->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // A picker field cannot be typed in. The event filter turns clicks and keys into opening the
    // picker, and the result arrives through the controller, as setText still works on a read-only
    // input.
    if (picker != Picker::none) {
        input->setReadOnly(true);
        input->setCursor(Qt::PointingHandCursor);
        input->installEventFilter(this);
    }
    auto *error = plainLabel(requiredMessage(), box);
    error->setObjectName(u"fieldError"_s);
    error->hide();
    // textEdited is raised by typing but not by setText, so a change coming from the controller is
    // not sent back to it.
    connect(input, &QLineEdit::textEdited, &text, &TextField::setText);
    // The comparison matters while typing: the controller echoes the same text, and setting it
    // again would throw the cursor to the end.
    connect(&text, &TextField::textChanged, input, [input](const QString &t) {
        if (input->text() != t)
            input->setText(t);
    });
    col->addWidget(caption);
    col->addWidget(input);
    col->addWidget(error);
    m_captions.append(caption);
    // Stores the controller's address, not its text, so validate reads the current value at that
    // moment. The controller must outlive the use of this entry.
    m_fields.append(Field{&text, input, error, required, picker});
    m_edits.append(input);
    return box;
}

QWidget *AddEditEmployeeDialog::twoCol(QWidget *first, QWidget *second)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Equal stretch gives both fields the same width. Top alignment keeps them level when an error
    // label makes just one of them taller.
    layout->addWidget(first, 1, Qt::AlignTop);
    layout->addWidget(second, 1, Qt::AlignTop);
    return row;
}

// Finds the error label belonging to an input; an input that is not in the form gives null.
QLabel *AddEditEmployeeDialog::errorLabel(QLineEdit *edit) const
{
    for (const Field &f : m_fields)
        if (f.edit == edit)
            return f.error;
    return nullptr;
}

// Finds a button by its role key. The result is null for an unknown key, and for an owner's
// record, where no role buttons were made.
QPushButton *AddEditEmployeeDialog::roleButton(const QString &role) const
{
    for (QPushButton *b : m_roles)
        if (b->property("role").toString() == role)
            return b;
    return nullptr;
}

bool AddEditEmployeeDialog::eventFilter(QObject *watched, QEvent *event)
{
    for (const Field &f : std::as_const(m_fields)) {
        // Skips the entries that do not belong to this event; plain fields have no picker to open.
        if (f.edit != watched || f.picker == Picker::none)
            continue;
        // The picker opens when the left button is released; other mouse events leave this false
        // and go on to the base class.
        bool open = event->type() == QEvent::MouseButtonRelease
                && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        // Return, Enter and Space open it from the keyboard, which matters because the field takes
        // no typing.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            open = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        }
        if (open) {
            if (f.picker == Picker::date)
                selectDate(*f.text);
            else
                selectTime(*f.text);
            // The event ends here, so Return, for example, opens the picker without also being
            // handled by the input.
            return true;
        }
        break;
    }
    return AppDialog::eventFilter(watched, event);
}

void AddEditEmployeeDialog::selectDate(TextField &field)
{
    // The picker answers later, perhaps after the controller has gone; the guarded pointer is then
    // null and the answer is dropped.
    QPointer<TextField> target(&field);
    // Read once, so the upper limit and the initial day agree even when the call falls around
    // midnight.
    const QDate today = QDate::currentDate();
    EmployeePickers::chooseDate(this, QDate(1950, 1, 1), today, today, [target](QDate day) {
        // An invalid day leaves the field as it was. 9 March 2001 is written as 2001-03-09.
        if (target && day.isValid())
            target->setText(day.toString(u"yyyy-MM-dd"_s));
    });
}

void AddEditEmployeeDialog::selectTime(TextField &field)
{
    // Guarded for the same reason as in selectDate: the answer may come after the controller is
    // gone.
    QPointer<TextField> target(&field);
    EmployeePickers::chooseTime(this, QTime::currentTime(), [target](QTime time) {
        // Written with 24 hours and two digits, so five past nine in the evening becomes 21:05.
        if (target && time.isValid())
            target->setText(time.toString(u"HH:mm"_s));
    });
}

bool AddEditEmployeeDialog::validate()
{
    // The loop does not stop at the first failure, so one attempt shows the error under each empty
    // required field.
    bool passed = true;
    for (Field &f : m_fields) {
        // The result is kept in the field, because renderField picks the border colour from it,
        // now and at a later theme change.
        f.failed = f.required && f.text->text().isEmpty();
        passed = passed && !f.failed;
        f.error->setVisible(f.failed);
        renderField(f);
    }
    // Error labels that appear or vanish change the height of the form, so the scroll area is
    // fitted again.
    fitHeight();
    return passed;
}

void AddEditEmployeeDialog::save()
{
    // A save already on its way blocks a second one.
    if (!m_cubit || m_cubit->isBusy())
        return;
    if (!validate())
        return;
    // Set before the call, so that a changed signal raised during manageEmployee already finds it
    // and can close the form.
    m_saved = true;
    // The id is passed when editing; a new employee has none.
    m_cubit->manageEmployee(editing() ? employee->userId : std::nullopt, editing());
}

void AddEditEmployeeDialog::render()
{
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    m_titleLabel->setStyleSheet(titleSheet(this));
    m_titleTile->setStyleSheet(u"#titleTile{background:%1;border-radius:10px;}"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::primary, 0.15))));
    m_scroll->setStyleSheet(
        u"QScrollArea, #dialogBody{background:transparent;}"
        u"QScrollBar:vertical{background:transparent;width:8px;margin:2px;}"
        u"QScrollBar::handle:vertical{background:%1;border-radius:2px;min-height:30px;}"
        u"QScrollBar::add-line, QScrollBar::sub-line{height:0;}"
        u"QScrollBar::add-page, QScrollBar::sub-page{background:transparent;}"_s.arg(
            css(GlobalColors::border(this))));
    for (QLabel *caption : std::as_const(m_captions))
        caption->setStyleSheet(u"color:%1;font-size:12px;font-weight:700;"_s.arg(css(secondary)));
    for (QLabel *heading : std::as_const(m_headings))
        heading->setStyleSheet(u"color:%1;font-size:14px;font-weight:700;"_s.arg(css(text)));
    // Goes through renderField, so a field marked as failed keeps its error colour when the theme
    // changes.
    for (const Field &f : std::as_const(m_fields)) {
        f.error->setStyleSheet(u"color:%1;font-size:11px;"_s.arg(css(GlobalColors::error)));
        renderField(f);
    }
    m_cancel->setStyleSheet(quietButtonSheet(this));
    m_save->setStyleSheet(filledButtonSheet(GlobalColors::primary, Qt::white));
    // The choices have colours that depend on their state, so the same method serves both theme
    // changes and clicks.
    renderChoices();
}

void AddEditEmployeeDialog::renderField(const Field &f)
{
    // A failed field stays in the error colour with and without focus, until validate runs again.
    const QColor line = f.failed ? GlobalColors::error : GlobalColors::border(this);
    const QColor focus = f.failed ? GlobalColors::error : GlobalColors::primary;
    // The focus border is 1 px thicker and the padding 1 px smaller, so the text stays put: 1 + 8
    // equals 2 + 7 above, and 1 + 10 equals 2 + 9 at the side.
    f.edit->setStyleSheet(u"QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
                          u"padding:8px 10px;font-size:13px;}"
                          u"QLineEdit:focus{border:2px solid %4;padding:7px 9px;}"_s.arg(
                              css(GlobalColors::surface(this)), css(GlobalColors::textPrimary(this)), css(line),
                              css(focus)));
}

void AddEditEmployeeDialog::renderChoices()
{
    const QColor surface = GlobalColors::surface(this), border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    // Without a cubit the role is empty, which matches neither button, so none is marked.
    const QString role = m_cubit ? m_cubit->role() : QString();
    for (QPushButton *b : std::as_const(m_roles)) {
        const bool chosen = b->property("role").toString() == role;
        b->setProperty("chosen", chosen);
        const QColor fore = chosen ? GlobalColors::primaryLight : secondary;
        // The glyph is 18 px wide and gets 8 px of space towards the text, hence the icon size of
        // 26 by 18 on the next line.
        b->setIcon(Icons::beforeText(Icons::material(b->property("glyph").toString(), fore, 18), 8));
        b->setIconSize(QSize(26, 18));
        // Both states take up the same room, 2 + 8 or 1 + 9 px above and 2 + 14 or 1 + 15 px at
        // the side, so choosing a role does not shift the label.
        b->setStyleSheet(
            chosen ? u"QPushButton{background:%1;color:%2;border:2px solid %3;border-radius:12px;padding:8px 14px;"
                     u"font-size:13px;font-weight:700;}"_s.arg(
                         css(GlobalColors::withOpacity(GlobalColors::primary, 0.15)), css(fore),
                         css(GlobalColors::primary))
                   : u"QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:9px 15px;"
                     u"font-size:13px;font-weight:400;}QPushButton:hover{border-color:%4;}"_s.arg(
                         css(surface), css(fore), css(border), css(GlobalColors::primaryLight)));
    }
    // Made once before the loop, as the marked chips share the same icon.
    const QIcon check = Icons::materialIcon(u"check"_s, GlobalColors::success, 14);
    for (QPushButton *chip : std::as_const(m_chips)) {
        // The shared list decides, not the chip, so the marks also fit permissions that were
        // loaded from a record.
        const bool marked = AppGlobals::selectedPermissions.contains(chip->property("key").toString());
        chip->setProperty("marked", marked);
        chip->setIcon(marked ? check : QIcon());
        chip->setIconSize(QSize(14, 14));
        // Border and padding again add up alike, 2 + 5 or 1 + 6 and 2 + 11 or 1 + 12. The bold
        // text and the check mark can still widen a marked chip.
        chip->setStyleSheet(
            marked ? u"QPushButton{background:%1;color:%2;border:2px solid %3;border-radius:16px;padding:5px 11px;"
                     u"font-size:12px;font-weight:700;}"_s.arg(
                         css(GlobalColors::withOpacity(GlobalColors::success, 0.15)), css(text),
                         css(GlobalColors::success))
                   : u"QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:16px;padding:6px 12px;"
                     u"font-size:12px;font-weight:400;}QPushButton:hover{border-color:%4;}"_s.arg(
                         css(surface), css(text), css(border), css(GlobalColors::success)));
    }
}

void AddEditEmployeeDialog::renderSave()
{
    // Without a cubit this counts as not loading, and the button shows its normal label.
    const bool loading = m_cubit && m_cubit->isBusy();
    m_save->setEnabled(!loading);
    if (loading) {
        m_save->setText(QString());
        m_save->setIcon(QIcon(Icons::spinner(m_spinAngle)));
        m_save->setIconSize(QSize(18, 18));
        // Starting a running timer would restart its interval, so repeated changes during a save
        // could hold the spinner back.
        if (!m_spin->isActive())
            m_spin->start();
    } else {
        // Stopping comes before the icon is removed, so no further tick puts a spinner back on the
        // idle button.
        m_spin->stop();
        m_save->setIcon(QIcon());
        m_save->setText(editing() ? u"حفظ التعديل"_s : u"إضافة"_s);
    }
}

void AddEditEmployeeDialog::fitHeight()
{
    fitDialogScroll(this, m_scroll, 200);
}

// ---- Attendance ----------------------------------------------------------------------------------

namespace {

// The employees offered, frozen when the dialog opened.
class EmployeeEntries : public QAbstractListModel
{
public:
    EmployeeEntries(const QList<Users> &employees, QObject *parent)
        : QAbstractListModel(parent), m_employees(employees)
    {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Rows have no children, so a valid parent reports none.
        return parent.isValid() ? 0 : int(m_employees.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Guards the lookup below: an invalid index or a row past the end gives an empty value.
        if (!index.isValid() || index.row() >= m_employees.size())
            return {};
        const Users &e = m_employees.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return e.userName.value_or(QString());
        case Qt::AccessibleTextRole:
            return e.userName.value_or(QString()) + u' ' + e.userPhone.value_or(QString());
        case Qt::UserRole:
            return e.userPhone.value_or(QString());
        // UserRole + 1 is the number EntryDelegate::paint asks for to get the initial; the two
        // must change together.
        case Qt::UserRole + 1:
            return EmployeeLook::initialOf(e);
        default:
            return {};
        }
    }

private:
    QList<Users> m_employees;
};

// One entry: a 30 px circle with the initial, the name and below it the phone, from the start side.
void paintEntry(QPainter &p, const QRect &rect, Qt::LayoutDirection direction, const QString &initial,
                const QString &name, const QString &phone, const QWidget *context)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Positions are given left to right and mirrored by visualRect where needed. With a 50 px row
    // starting at 0 the centre is 24, and the circle covers 10 to 39.
    const QRect circle = QStyle::visualRect(direction, rect, QRect(rect.left(), rect.center().y() - 14, 30, 30));
    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    gradient.setColorAt(0, GlobalColors::primary);
    gradient.setColorAt(1, GlobalColors::primaryLight);
    // Without a pen the circle has no outline; the initial needs one, so it is set again before
    // the text.
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(circle);
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(circle, Qt::AlignCenter, initial);

    // The first 40 px are the circle's 30 and a gap of 10.
    const QRect textArea(rect.left() + 40, rect.top(), rect.width() - 40, rect.height());
    // In a 50 px row the name fills 6 to 25 and the phone 26 to 41.
    const QRect nameRect = QStyle::visualRect(direction, rect,
                                              QRect(textArea.left(), rect.center().y() - 18, textArea.width(), 20));
    const QRect phoneRect = QStyle::visualRect(direction, rect,
                                               QRect(textArea.left(), rect.center().y() + 2, textArea.width(), 16));
    // Mirroring a rectangle does not turn the text inside it, so the alignment follows the
    // direction separately.
    const Qt::Alignment start = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    p.setPen(GlobalColors::textPrimary(context));
    // The text is shortened with the metrics of the font now set on the painter, the bold 13 px
    // one; the phone is measured after its own font has been set.
    p.drawText(nameRect, int(start), p.fontMetrics().elidedText(name, Qt::ElideRight, nameRect.width()));
    f.setBold(false);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(GlobalColors::textSecondary(context));
    p.drawText(phoneRect, int(start), p.fontMetrics().elidedText(phone, Qt::ElideRight, phoneRect.width()));
    p.restore();
}

class EntryDelegate : public QStyledItemDelegate
{
public:
    EntryDelegate(QWidget *context) : QStyledItemDelegate(context), m_context(context) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), 50);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Mouse hover and keyboard selection share one tint.
        const bool hot = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
        if (hot) {
            p->setPen(Qt::NoPen);
            p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.15));
            p->drawRoundedRect(option.rect.adjusted(4, 2, -4, -2), 8, 8);
        }
        // Ends the tint's brush and missing pen before the entry is painted.
        p->restore();
        paintEntry(*p, option.rect.adjusted(12, 0, -12, 0), option.direction, index.data(Qt::UserRole + 1).toString(),
                   index.data(Qt::DisplayRole).toString(), index.data(Qt::UserRole).toString(), m_context);
    }

private:
    QWidget *m_context;
};

} // namespace

EmployeeChooser::EmployeeChooser(QList<Users> employees, QWidget *parent)
    : QComboBox(parent), m_employees(std::move(employees))
{
    setObjectName(u"employeeChooser"_s);
    setAccessibleName(u"اختر موظف..."_s);
    // Uses the member, as the parameter was moved into it. The model and the box thus share one
    // order, and the current index fits both.
    setModel(new EmployeeEntries(m_employees, this));
    setItemDelegate(new EntryDelegate(this));
    setFixedSize(320, 54);
    setCursor(Qt::PointingHandCursor);
    // A combo box selects the first row when it gets a model; this undoes that, so no employee is
    // preselected.
    setCurrentIndex(-1);
}

void EmployeeChooser::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the 1 px frame falls on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? GlobalColors::primary : GlobalColors::border(this), hasFocus() ? 2 : 1));
    p.setBrush(GlobalColors::surface(this));
    p.drawRoundedRect(frame, 12, 12);

    const Qt::LayoutDirection direction = layoutDirection();
    const QRect inner = rect().adjusted(14, 0, -14, 0);
    // The arrow at the end of the box.
    const QRect arrow = QStyle::visualRect(direction, inner, QRect(inner.right() - 20, inner.center().y() - 10, 20, 20));
    p.drawPixmap(arrow, Icons::material(u"expand_more"_s, GlobalColors::textSecondary(this), 20));
    // Leaves 28 px for the arrow and its gap. Of 320 px, the padding leaves 292 and the entry gets
    // 264.
    const QRect entry = QStyle::visualRect(direction, inner, QRect(inner.left(), inner.top(), inner.width() - 28,
                                                                   inner.height()));
    const int row = currentIndex();
    // Nothing chosen, or a row outside the list: draw the hint and leave before the lookup.
    if (row < 0 || row >= m_employees.size()) {
        const QRect icon = QStyle::visualRect(direction, entry, QRect(entry.left(), entry.center().y() - 10, 20, 20));
        p.drawPixmap(icon, Icons::material(u"badge"_s, GlobalColors::textSecondary(this), 20));
        const QRect hint = QStyle::visualRect(direction, entry,
                                              QRect(entry.left() + 30, entry.top(), entry.width() - 30, entry.height()));
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(GlobalColors::textSecondary(this));
        p.drawText(hint, int((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter),
                   u"اختر موظف..."_s);
        return;
    }
    const Users &e = m_employees.at(row);
    // The closed box uses the same painting as a list row, so the chosen employee looks alike in
    // both.
    paintEntry(p, entry, direction, EmployeeLook::initialOf(e), e.userName.value_or(QString()), e.userPhone.value_or(QString()), this);
}

AttendanceDialog::AttendanceDialog(QWidget *context, EmployeesCubit *cubit)
    : AppDialog(context, true), m_cubit(cubit)
{
    setObjectName(u"attendanceDialog"_s);
    // A missing model or a missing employee list gives an empty drop-down instead of a failed
    // dereference.
    const QList<Users> employees = AppGlobals::usersModel && AppGlobals::usersModel->employees
            ? *AppGlobals::usersModel->employees
            : QList<Users>();

    auto *icon = new QLabel(card());
    icon->setPixmap(Icons::material(u"qr_code_scanner"_s, GlobalColors::warning, 24));
    icon->setFixedSize(24, 24);
    m_title = plainLabel(u"تسجيل حضور"_s, card());
    m_title->setObjectName(u"dialogTitle"_s);
    titleRow()->addWidget(icon);
    titleRow()->addWidget(m_title, 1);

    m_prompt = plainLabel(u"اختر الموظف لتسجيل الحضور"_s, card());
    content()->addWidget(m_prompt);
    m_chooser = new EmployeeChooser(employees, card());
    content()->addWidget(m_chooser, 0, Qt::AlignHCenter);
    // activated is raised by the user's choice and not by setCurrentIndex, so the correction
    // inside choose does not call it again.
    connect(m_chooser, &QComboBox::activated, this, &AttendanceDialog::choose);

    m_cancel = footButton(u"إلغاء"_s, u"cancelButton"_s, card());
    m_register = footButton(u"تسجيل"_s, u"registerButton"_s, card());
    m_register->setMinimumWidth(120);
    actions()->addStretch(1);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_register);
    connect(m_cancel, &QPushButton::clicked, this, &AppDialog::dismiss);
    connect(m_register, &QPushButton::clicked, this, [this] {
        const std::optional<Users> employee = chosen();
        if (!employee)
            return;
        // The cubit pointer and the employee are held in locals, because after dismiss the
        // dialog's own members should not be relied on.
        QPointer<EmployeesCubit> target = m_cubit;
        dismiss();
        // The request goes out after closing, and just when the cubit still exists and the
        // employee has an id.
        if (target && employee->userId)
            target->attendEmployee(QString::number(*employee->userId));
    });
    connect(cubit, &QObject::destroyed, this, &AppDialog::dismiss);
    GlobalColors::watch(card(), [this] { render(); });
}

std::optional<Users> AttendanceDialog::chosen() const
{
    const QList<Users> &list = m_chooser->employees();
    // Covers the state before a choice, -1, as well as an index past the end of the list.
    if (m_chosen < 0 || m_chosen >= list.size())
        return std::nullopt;
    return list.at(m_chosen);
}

void AttendanceDialog::choose(int index)
{
    // An index outside the list counts as no choice: with three employees, 0 to 2 are kept and 3
    // becomes -1.
    m_chosen = index >= 0 && index < m_chooser->employees().size() ? index : -1;
    // Brings the box into line when choose is called from code; after a click they already agree.
    if (m_chooser->currentIndex() != m_chosen)
        m_chooser->setCurrentIndex(m_chosen);
    // The register button depends on the choice, and render is where it is enabled or disabled.
    render();
}

void AttendanceDialog::render()
{
    const QColor dark(0x1A, 0x1A, 0x2E);
    m_title->setStyleSheet(titleSheet(this));
    m_prompt->setStyleSheet(u"color:%1;font-size:13px;"_s.arg(css(GlobalColors::textSecondary(this))));
    // The open list's window is square: it takes the list's colour so that no corner shows around the
    // rounded frame.
    m_chooser->setStyleSheet(u"QComboBox QAbstractItemView{background:%1;border:1px solid %2;border-radius:10px;"
                             u"outline:0;padding:4px;}"_s.arg(css(GlobalColors::card(this)),
                                                            css(GlobalColors::border(this))));
    // The palette is set just when the list has a window of its own; otherwise this would recolour
    // the dialog's window.
    if (QWidget *list = m_chooser->view()->window(); list != window()) {
        // Starts from the present palette, so the other colour roles stay as they are.
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, GlobalColors::card(this));
        palette.setColor(QPalette::Window, GlobalColors::card(this));
        list->setPalette(palette);
    }
    // The box paints its own colours in paintEvent, so it is asked to repaint.
    m_chooser->update();
    m_cancel->setStyleSheet(quietButtonSheet(this));
    m_register->setStyleSheet(filledButtonSheet(GlobalColors::warning, dark));
    // Has to come before the icon, which is drawn dark or faded depending on whether the button is
    // enabled.
    m_register->setEnabled(chosen().has_value());
    m_register->setIcon(Icons::beforeText(Icons::material(u"check"_s, m_register->isEnabled()
                                                                        ? dark
                                                                        : GlobalColors::withOpacity(dark, 0.6),
                                                          18),
                                          8));
    // 18 px for the glyph and 8 px for the space after it make the 26 px width.
    m_register->setIconSize(QSize(26, 18));
}
