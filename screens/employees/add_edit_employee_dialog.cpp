/*
 * Builds and runs the modal form that creates or changes an employee. showAddEditEmployeeDialog
 * prepares the holder's texts, role and permission keys, then the constructor copies the texts
 * into line edits and ties both sides together. A click on Save runs validate() and hands the
 * request to the holder, whose changed signal comes back to either close the dialog or redraw the
 * Save button. Role and permission clicks write straight to the holder and to
 * AppGlobals::selectedPermissions, and renderChoices() reads them back from there. The colour code
 * is split into render functions so that a click or a failed check restyles just what it touched.
 */
#include "screens/employees/add_edit_employee_dialog.h"

#include "blocs/employee_bloc/employees_cubit.h"
#include "components/general/accessibility.h"
#include "components/general/captioned_edit.h"
#include "components/general/css.h"
#include "components/general/dialog_fit.h"
#include "components/general/flow_layout.h"
#include "components/general/icons.h"
#include "components/general/plain_label.h"
#include "enums/permissions_enum.h"
#include "screens/employees/employee_dialog_parts.h"
#include "screens/employees/employee_pickers.h"
#include "src/app_colors.h"
#include "src/app_globals.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// One text serves both the visible error and its accessible name, so the two cannot drift apart.
QString requiredMessage()
{
    return u"هذا الحقل مطلوب"_s;
}

} // namespace

// Prepares the shared state before construction, because the constructor copies the holder's texts
// into the line edits and does not empty them itself for a new employee. Code that constructs the
// dialog directly has to clear the holder first.
void showAddEditEmployeeDialog(QWidget *ctx, EmployeesCubit *cubit, bool edit, std::optional<Users> emp)
{
    if (!ctx || !cubit)
        return;
    // An edit request without an employee takes the path of a new one, the same rule as editing(),
    // so the dialog and the prepared state agree.
    if (!edit || !emp) {
        cubit->clearControllers();
        // A new employee starts as an employee, whatever the last edit chose.
        cubit->setRole(u"employee"_s);
        AppGlobals::selectedPermissions = QStringList();
    } else {
        AppGlobals::selectedPermissions = emp->userPermissions.value_or(QStringList());
    }
    // The employee is moved here, after its last use above; nothing below may read emp.
    auto *dialog = new AddEditEmployeeDialog(ctx, cubit, edit, std::move(emp));
    dialog->open();
}

AddEditEmployeeDialog::AddEditEmployeeDialog(QWidget *context, EmployeesCubit *cubit, bool isEdit,
                                             std::optional<Users> record)
    : AppDialog(context, true)
    , edit(isEdit)
    , employee(std::move(record))
    , m_cubit(cubit)
{
    setObjectName(u"addEditEmployeeDialog"_s);
    // The form is 580 wide inside the card's margins.
    card()->setMaximumWidth(628);
    card()->setFixedWidth(628);

    // Has to run before the fields are built: fillFrom() puts the employee's values into the
    // holder, and dialogField() takes its starting text from there. m_cubit and employee are
    // already set by the initialiser list, which fillFrom() and editing() rely on.
    if (editing()) {
        AppGlobals::selectedPermissions = employee->userPermissions.value_or(QStringList());
        fillFrom(*employee);
    } else {
        AppGlobals::selectedPermissions.clear();
    }

    addTitleWithTile(editing() ? u"edit"_s : u"person_add"_s, editing() ? u"تعديل موظف"_s : u"إضافة موظف"_s);

    QVBoxLayout *column = addScrollingForm(14);
    m_scroll = formScroll();
    QWidget *body = column->parentWidget();
    // Room beside the scroll bar while it shows (it stands on the left).
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, column,
            [column](int, int maximum) { column->setContentsMargins(maximum > 0 ? 12 : 0, 0, 0, 0); });

    // Built one by one: the fields keep the order of the form.
    QWidget *name = dialogField(cubit->nameController, u"person"_s, u"الاسم *"_s, true);
    // nameEdit() to addressEdit() look fields up by position, 0 to 7, in the order of these calls.
    // Nesting the calls inside twoCol() would leave that order to the compiler, since C++ does not
    // fix the order in which arguments are evaluated. A new field in the middle shifts the
    // positions after it.
    QWidget *phone = dialogField(cubit->phoneController, u"phone"_s, u"الهاتف *"_s, true);
    QWidget *email = dialogField(cubit->emailController, u"email"_s, u"البريد الإلكتروني"_s, true);
    QWidget *salary = dialogField(cubit->salaryController, u"payments"_s, u"المرتب *"_s, true);
    QWidget *dob = dialogField(cubit->dobController, u"cake"_s, u"تاريخ الميلاد *"_s, true, Picker::date);
    QWidget *start
        = dialogField(cubit->shiftStartController, u"login"_s, u"بداية الدوام *"_s, true, Picker::time);
    QWidget *end
        = dialogField(cubit->shiftEndController, u"logout"_s, u"نهاية الدوام *"_s, true, Picker::time);
    QWidget *address = dialogField(cubit->addressController, u"location_on"_s, u"العنوان"_s, false);
    column->addWidget(twoCol(name, phone));
    column->addWidget(twoCol(email, salary));
    column->addWidget(twoCol(dob, start));
    column->addWidget(twoCol(end, address));

    // For the owner this whole part is skipped, so m_roles and m_chips stay empty, renderChoices()
    // has nothing to style and roleButton() returns null. The role and keys loaded from the record
    // then have no control here that could change them.
    if (showsRoleAndPermissions()) {
        auto *roleHeading = plainLabel(u"الدور الوظيفي *"_s, body);
        m_headings.append(roleHeading);
        column->addSpacing(4);
        column->addWidget(roleHeading);
        auto *roles = new QHBoxLayout;
        roles->setSpacing(10);
        const QList<std::tuple<QString, QString, QString>> choices {
            {u"employee"_s, u"موظف"_s, u"person"_s}, {u"admin"_s, u"مدير"_s, u"admin_panel_settings"_s}};
        for (const auto &[key, label, icon] : choices) {
            auto *b = new QPushButton(label, body);
            b->setObjectName(u"roleChoice"_s);
            // The key travels with the button as a property: roleButton() finds the button by it
            // and renderChoices() compares it with the holder's role. The visible label plays no
            // part in either.
            b->setProperty("role", key);
            b->setProperty("glyph", icon);
            b->setCursor(Qt::PointingHandCursor);
            b->setMinimumHeight(42);
            // The key is captured by value because the loop variable is gone by the time of the
            // click. The highlight is drawn from the role read back from the holder, not from the
            // button pressed.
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
            chip->setProperty("key", key);
            chip->setAccessibleName(permission.label());
            chip->setCursor(Qt::PointingHandCursor);
            // The check mark stands after the label, which in this reading order is its left.
            chip->setLayoutDirection(Qt::LeftToRight);
            connect(chip, &QPushButton::clicked, this, [this, key] {
                // Toggles the key in the shared list itself, so the change exists before Save is
                // pressed; Cancel empties the list. removeAll also drops a key that the employee's
                // record held twice, which would otherwise leave the chip marked after the click.
                QStringList &keys = AppGlobals::selectedPermissions;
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
    // Empties the shared texts and keys before closing, so that abandoned input does not stay
    // behind in the holder for its next user.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_cubit)
            m_cubit->clearControllers();
        AppGlobals::selectedPermissions.clear();
        dismiss();
    });
    // Created without a caption because renderSave() sets it. The minimum width keeps the button
    // from collapsing to the size of the spinner while the caption is gone.
    m_save = footButton(QString(), u"saveButton"_s, card());
    m_save->setMinimumWidth(150);
    connect(m_save, &QPushButton::clicked, this, &AddEditEmployeeDialog::save);
    actions()->addStretch(1);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_save);
    // Runs just while a request is pending; renderSave() starts and stops it. A step of 30 degrees
    // every 60 ms makes a full turn in 12 ticks, or 720 ms, and the remainder brings 330 + 30 back
    // to 0.
    m_spin = new QTimer(this);
    m_spin->setInterval(60);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 30) % 360;
        m_save->setIcon(QIcon(Icons::spinner(m_spinAngle)));
    });

    // Reacts to each state change of the shared holder. A success seen while m_saved is unset
    // belongs to some other operation and merely refreshes the Save button. After this dialog's
    // own success the early return skips that redraw, since the dialog is on its way out.
    connect(cubit, &EmployeesCubit::changed, this, [this] {
        if (!m_cubit)
            return;
        // Only this dialog's own save closes it.
        if (m_cubit->is<EmployeesSuccess>() && m_saved) {
            m_cubit->clearControllers();
            dismiss();
            return;
        }
        renderSave();
    });
    // The entries in m_fields point at text objects reached through the holder, so the form has no
    // use once the holder is destroyed.
    connect(cubit, &QObject::destroyed, this, &AppDialog::dismiss);

    // render() uses m_scroll, m_save and m_cancel without a null check, and renderSave() does the
    // same with m_spin, so these calls belong after the widgets and the timer have been created.
    GlobalColors::watch(card(), [this] { render(); });
    renderSave();
    keepDialogScrollFitted(this, m_scroll, 200);
    fitHeight();
}

// A new employee has no record to look at, and editing() is tested first so that employee is not
// dereferenced when empty. A record without a userType compares unequal to "owner" and therefore
// gets the role and permission parts.
bool AddEditEmployeeDialog::showsRoleAndPermissions() const
{
    return !(editing() && employee->userType == u"owner"_s);
}

// Copies the record into the holder's texts, with a missing value becoming an empty text. That
// also overwrites whatever the previous form left there, so no field may be skipped when its value
// is absent.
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
    // Splits the shift at its hyphens: "09:00-17:00" has its hyphen at index 5, which gives
    // "09:00" as the start and, from index 6, "17:00" as the end. With several hyphens the start
    // ends at the first and the end begins after the last. Without one, both fields receive the
    // whole text.
    const qsizetype first = shift.indexOf(u'-'), last = shift.lastIndexOf(u'-');
    m_cubit->shiftStartController.setText(first < 0 ? shift : shift.left(first));
    m_cubit->shiftEndController.setText(last < 0 ? shift : shift.mid(last + 1));
    // A record without a type is treated as "employee", the same starting role a new one gets.
    m_cubit->setRole(e.userType.value_or(u"employee"_s));
}

// Builds one captioned input with its hidden error label, links it both ways to the holder's text
// and records it in m_fields, m_edits and m_captions. validate(), eventFilter() and the render
// functions work from those lists, so a field made elsewhere would escape them.
QWidget *AddEditEmployeeDialog::dialogField(TextField &text, const QString &icon, const QString &label,
                                            bool required, Picker picker)
{
    const auto [box, col, caption, input] = captionedEdit(nullptr, label);
    input->addAction(Icons::materialIcon(icon, GlobalColors::primaryLight, 18), QLineEdit::LeadingPosition);
    input->setText(text.text());
    // A picker field takes its text from the picker alone. Read-only still allows focus, so
    // eventFilter() can open the picker from the keyboard as well as by mouse.
    if (picker != Picker::none) {
        input->setReadOnly(true);
        input->setCursor(Qt::PointingHandCursor);
        input->installEventFilter(this);
    }
    auto *error = plainLabel(requiredMessage(), box);
    error->setObjectName(u"fieldError"_s);
    error->hide();
    // Heard as it shows, with the field it is under.
    Accessibility::markNotice(error);
    error->setAccessibleName(label + u": "_s + requiredMessage());
    // textEdited fires for typing but not for setText(), so a text arriving from the holder is not
    // sent back to it.
    connect(input, &QLineEdit::textEdited, &text, &TextField::setText);
    // Carries changes made in the holder, such as a picked date, into the input. While the user
    // types the texts already match, and the test avoids a setText() that would throw the cursor
    // to the end.
    connect(&text, &TextField::textChanged, input, [input](const QString &t) {
        if (input->text() != t)
            input->setText(t);
    });
    col->addWidget(error);
    m_captions.append(caption);
    m_fields.append(Field {&text, input, error, required, picker});
    m_edits.append(input);
    return box;
}

// The row starts without a parent; the layout it is added to in the constructor adopts it.
QWidget *AddEditEmployeeDialog::twoCol(QWidget *first, QWidget *second)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Top alignment keeps the neighbour in place and at its own height when an error appears under
    // one of the two fields.
    layout->addWidget(first, 1, Qt::AlignTop);
    layout->addWidget(second, 1, Qt::AlignTop);
    return row;
}

// Finds the label by the identity of the edit; an edit that is not one of this form's fields gives
// null.
QLabel *AddEditEmployeeDialog::errorLabel(QLineEdit *edit) const
{
    for (const Field &f : m_fields)
        if (f.edit == edit)
            return f.error;
    return nullptr;
}

QPushButton *AddEditEmployeeDialog::roleButton(const QString &role) const
{
    for (QPushButton *b : m_roles)
        if (b->property("role").toString() == role)
            return b;
    return nullptr;
}

// Opens the picker for date and time fields on a left-button release or on Return, Enter or Space.
// Such an event is consumed by returning true, so neither the input nor its parents handle it
// again. Other events, and those of plain fields, go on to AppDialog.
bool AddEditEmployeeDialog::eventFilter(QObject *watched, QEvent *event)
{
    for (const Field &f : std::as_const(m_fields)) {
        if (f.edit != watched || f.picker == Picker::none)
            continue;
        bool open = event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            open = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        }
        if (open) {
            if (f.picker == Picker::date)
                selectDate(*f.text);
            else
                selectTime(*f.text);
            return true;
        }
        // An input belongs to a single entry, so once it has matched without an opening event the
        // remaining entries need no look.
        break;
    }
    return AppDialog::eventFilter(watched, event);
}

// Writes the picked day to the holder's text, from where textChanged brings it to the input. 5
// March 1990 becomes "1990-03-05". An invalid day leaves the old text as it was.
void AddEditEmployeeDialog::selectDate(TextField &field)
{
    // The guarded pointer turns null when the field is destroyed, so an answer arriving after that
    // is dropped.
    QPointer<TextField> target(&field);
    const QDate today = QDate::currentDate();
    EmployeePickers::chooseDate(this, QDate(1950, 1, 1), today, today, [target](QDate day) {
        if (target && day.isValid())
            target->setText(day.toString(u"yyyy-MM-dd"_s));
    });
}

// Works like selectDate() with a 24-hour text: five past nine in the evening becomes "21:05". The
// text holds no hyphen, the character fillFrom() splits a shift at.
void AddEditEmployeeDialog::selectTime(TextField &field)
{
    QPointer<TextField> target(&field);
    EmployeePickers::chooseTime(this, QTime::currentTime(), [target](QTime time) {
        if (target && time.isValid())
            target->setText(time.toString(u"HH:mm"_s));
    });
}

// Checks the whole form instead of stopping at the first failure, so one refused save marks every
// empty required field. A field that has since been filled loses its error and its red border in
// the same pass.
bool AddEditEmployeeDialog::validate()
{
    bool passed = true;
    for (Field &f : m_fields) {
        f.failed = f.required && f.text->text().isEmpty();
        passed = passed && !f.failed;
        // The field is heard with its error when the focus reaches it; the error is heard as it
        // shows, at each refused save.
        f.edit->setAccessibleDescription(f.failed ? f.error->text() : QString());
        if (f.failed)
            Accessibility::showNotice(f.error);
        else
            f.error->hide();
        // Comes after failed is updated, because the border colour is chosen from it.
        renderField(f);
    }
    // Error labels shown or hidden above change the height of the form.
    fitHeight();
    return passed;
}

void AddEditEmployeeDialog::save()
{
    // Testing the holder first also keeps validate() from reading texts of a holder that is gone.
    // The busy test stops a second request while one is running, even when save() is called
    // without the button.
    if (!m_cubit || m_cubit->isBusy())
        return;
    if (!validate())
        return;
    // Set before the call, so that a changed signal emitted during manageEmployee() already counts
    // as this dialog's own outcome.
    m_saved = true;
    m_cubit->manageEmployee(editing() ? employee->userId : std::nullopt, editing());
}

// Applies the current colours to the whole dialog. Fields go through renderField(), so one that
// failed its check keeps the error colour when the colours change.
void AddEditEmployeeDialog::render()
{
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    titleLabel()->setStyleSheet(titleSheet(this));
    titleTile()->setStyleSheet(u"#titleTile{background:%1;border-radius:10px;}"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::primary, 0.15))));
    m_scroll->setStyleSheet(dialogScrollSheet(GlobalColors::border(this)));
    for (QLabel *caption : std::as_const(m_captions))
        caption->setStyleSheet(u"color:%1;font-size:12px;font-weight:700;"_s.arg(css(secondary)));
    for (QLabel *heading : std::as_const(m_headings))
        heading->setStyleSheet(u"color:%1;font-size:14px;font-weight:700;"_s.arg(css(text)));
    for (const Field &f : std::as_const(m_fields)) {
        f.error->setStyleSheet(u"color:%1;font-size:11px;"_s.arg(css(GlobalColors::error)));
        renderField(f);
    }
    m_cancel->setStyleSheet(quietButtonSheet(this));
    m_save->setStyleSheet(filledButtonSheet(GlobalColors::primary, Qt::white));
    renderChoices();
}

// The focused border is 1 px thicker and the padding 1 px smaller, 2 + 7 against 1 + 8 vertically,
// so the text does not jump when focus arrives.
void AddEditEmployeeDialog::renderField(const Field &f)
{
    const QColor line = f.failed ? GlobalColors::error : GlobalColors::border(this);
    const QColor focus = f.failed ? GlobalColors::error : GlobalColors::primary;
    f.edit->setStyleSheet(
        u"QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
        u"padding:8px 10px;font-size:13px;}"
        u"QLineEdit:focus{border:2px solid %4;padding:7px 9px;}"_s.arg(
            css(GlobalColors::surface(this)), css(GlobalColors::textPrimary(this)), css(line), css(focus)));
}

void AddEditEmployeeDialog::renderChoices()
{
    const QColor surface = GlobalColors::surface(this), border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    // Without a holder the role is empty, which matches neither button, so none is shown as
    // chosen.
    const QString role = m_cubit ? m_cubit->role() : QString();
    for (QPushButton *b : std::as_const(m_roles)) {
        const bool chosen = b->property("role").toString() == role;
        b->setProperty("chosen", chosen);
        const QColor fore = chosen ? GlobalColors::primaryLight : secondary;
        b->setIcon(Icons::beforeText(Icons::material(b->property("glyph").toString(), fore, 18), 8));
        // The width of 26 is the 18 px glyph plus the 8 px gap that beforeText() is given.
        b->setIconSize(QSize(26, 18));
        // Border and padding add up to the same in both states, 2 + 8 and 1 + 9 vertically, so
        // choosing a role does not move the label. The chips below follow the same rule with 2 + 5
        // and 1 + 6.
        b->setStyleSheet(chosen
                             ? u"QPushButton{background:%1;color:%2;border:2px solid "
                               u"%3;border-radius:12px;padding:8px 14px;"
                               u"font-size:13px;font-weight:700;}"_s.arg(
                                   css(GlobalColors::withOpacity(GlobalColors::primary, 0.15)), css(fore),
                                   css(GlobalColors::primary))
                             : u"QPushButton{background:%1;color:%2;border:1px solid "
                               u"%3;border-radius:12px;padding:9px 15px;"
                               u"font-size:13px;font-weight:400;}QPushButton:hover{border-color:%4;}"_s.arg(
                                   css(surface), css(fore), css(border), css(GlobalColors::primaryLight)));
    }
    const QIcon check = Icons::materialIcon(u"check"_s, GlobalColors::success, 14);
    for (QPushButton *chip : std::as_const(m_chips)) {
        // Marks come from the shared list alone. A key in the list that has no chip is not shown,
        // and it stays there untouched.
        const bool marked = AppGlobals::selectedPermissions.contains(chip->property("key").toString());
        chip->setProperty("marked", marked);
        chip->setIcon(marked ? check : QIcon());
        chip->setIconSize(QSize(14, 14));
        chip->setStyleSheet(
            marked ? u"QPushButton{background:%1;color:%2;border:2px solid %3;border-radius:16px;padding:5px "
                     u"11px;"
                     u"font-size:12px;font-weight:700;}"_s.arg(
                         css(GlobalColors::withOpacity(GlobalColors::success, 0.15)), css(text),
                         css(GlobalColors::success))
                   : u"QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:16px;padding:6px "
                     u"12px;"
                     u"font-size:12px;font-weight:400;}QPushButton:hover{border-color:%4;}"_s.arg(
                         css(surface), css(text), css(border), css(GlobalColors::success)));
    }
}

// Switches the Save button between its caption and the spinner according to the holder's busy
// state. It runs on every change that does not close the dialog, so repeated calls in the same
// state have to be harmless.
void AddEditEmployeeDialog::renderSave()
{
    const bool loading = m_cubit && m_cubit->isBusy();
    m_save->setEnabled(!loading);
    if (loading) {
        m_save->setText(QString());
        m_save->setIcon(QIcon(Icons::spinner(m_spinAngle)));
        m_save->setIconSize(QSize(18, 18));
        // Starting a running timer would restart its interval, and frequent changes could then
        // hold the spinner still.
        if (!m_spin->isActive())
            m_spin->start();
    } else {
        m_spin->stop();
        m_save->setIcon(QIcon());
        m_save->setText(editing() ? u"حفظ التعديل"_s : u"إضافة"_s);
    }
}

void AddEditEmployeeDialog::fitHeight()
{
    fitDialogScroll(this, m_scroll, 200);
}
