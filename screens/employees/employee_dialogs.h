#pragma once

#include "components/general/app_dialog.h"
#include "models/users_model.h"

#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QTime>

#include <functional>
#include <optional>

class EmployeesCubit;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class TextField;

// Prepares the holder for the employee dialog and opens it; returns at once. A new employee (edit
// unset, or no employee) empties the form and the permission keys being edited and keeps the role
// chosen last; an edit starts from the employee's keys and fields.
void showAddEditEmployeeDialog(QWidget *ctx, EmployeesCubit *cubit, bool edit, std::optional<Users> emp);
// Opens the attendance dialog over the employees loaded now; returns at once.
void showAttendanceDialog(QWidget *ctx, EmployeesCubit *cubit);

// The employee dialog's date and time pickers. Each returns at once and calls picked with the
// choice later, never when the user cancels.
class EmployeePickers
{
public:
    EmployeePickers() = delete;

    using DateChooser = std::function<void(QWidget *context, QDate first, QDate last, QDate initial,
                                           std::function<void(QDate)> picked)>;
    using TimeChooser = std::function<void(QWidget *context, QTime initial, std::function<void(QTime)> picked)>;

    static void chooseDate(QWidget *context, QDate first, QDate last, QDate initial,
                           std::function<void(QDate)> picked);
    static void chooseTime(QWidget *context, QTime initial, std::function<void(QTime)> picked);

    // Seams; an empty function restores the in-window pickers below.
    static void setDateChooser(DateChooser chooser);
    static void setTimeChooser(TimeChooser chooser);
};

// A day between two dates in a calendar, left to right; "OK" emits picked and closes.
class DatePickerDialog : public AppDialog
{
    Q_OBJECT
public:
    DatePickerDialog(QWidget *context, QDate first, QDate last, QDate initial);

    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void picked(QDate day);

private:
    void render();
    void dimOutOfRange();

    QCalendarWidget *m_calendar;
    QLabel *m_title;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// A time of the 24-hour day as hours and minutes, each with arrows, left to right; "OK" emits
// picked and closes.
class TimePickerDialog : public AppDialog
{
    Q_OBJECT
public:
    TimePickerDialog(QWidget *context, QTime initial);

    QTime time() const;
    void setTime(QTime time);
    QSpinBox *hourBox() const { return m_hour; }
    QSpinBox *minuteBox() const { return m_minute; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void picked(QTime time);

private:
    QWidget *column(QSpinBox *box, const QString &up, const QString &down);
    void render();

    QSpinBox *m_hour;
    QSpinBox *m_minute;
    QLabel *m_colon;
    QLabel *m_title;
    QList<QPushButton *> m_arrows;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Adds an employee or changes one: contact data, salary, date of birth, shift, role and permission
// keys. Everything typed lives in the holder's fields, the role in the holder, the keys in
// AppGlobals::selectedPermissions. Closes itself once the holder reports a save accepted; a refused
// one keeps it open. Found in tests as a child of the window.
class AddEditEmployeeDialog : public AppDialog
{
    Q_OBJECT
public:
    AddEditEmployeeDialog(QWidget *context, EmployeesCubit *cubit, bool edit, std::optional<Users> employee);

    const bool edit;
    const std::optional<Users> employee;

    // Changing an existing employee: the edit flag with an employee.
    bool editing() const { return edit && employee.has_value(); }
    // Everyone but the owner gets the role and permission parts.
    bool showsRoleAndPermissions() const;

    QLineEdit *nameEdit() const { return m_edits.value(0); }
    QLineEdit *phoneEdit() const { return m_edits.value(1); }
    QLineEdit *emailEdit() const { return m_edits.value(2); }
    QLineEdit *salaryEdit() const { return m_edits.value(3); }
    QLineEdit *dobEdit() const { return m_edits.value(4); }
    QLineEdit *shiftStartEdit() const { return m_edits.value(5); }
    QLineEdit *shiftEndEdit() const { return m_edits.value(6); }
    QLineEdit *addressEdit() const { return m_edits.value(7); }
    QList<QLineEdit *> edits() const { return m_edits; }
    // The message under a field; hidden while the field has passed or was not checked yet.
    QLabel *errorLabel(QLineEdit *edit) const;
    // Null for the owner.
    QPushButton *roleButton(const QString &role) const;
    // One chip per permission key in declaration order, its key in the property "key".
    QList<QPushButton *> permissionChips() const { return m_chips; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Shows "هذا الحقل مطلوب" under each empty required field; true when none is empty.
    bool validate();
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Picker { none, date, time };
    struct Field
    {
        TextField *text;
        QLineEdit *edit;
        QLabel *error;
        bool required;
        Picker picker;
        bool failed = false;
    };

    QWidget *dialogField(TextField &text, const QString &icon, const QString &label, bool required,
                         Picker picker = Picker::none);
    QWidget *twoCol(QWidget *first, QWidget *second);
    void selectDate(TextField &field);
    void selectTime(TextField &field);
    void fillFrom(const Users &employee);
    void render();
    void renderField(const Field &field);
    void renderChoices();
    void renderSave();
    void fitHeight();

    QPointer<EmployeesCubit> m_cubit;
    QList<Field> m_fields;
    QList<QLineEdit *> m_edits;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_titleTile = nullptr;
    QList<QLabel *> m_captions;
    QList<QLabel *> m_headings;
    QList<QPushButton *> m_roles;
    QList<QPushButton *> m_chips;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QTimer *m_spin = nullptr;
    int m_spinAngle = 0;
    // Set once this dialog has sent a save: only its outcome closes the dialog.
    bool m_saved = false;
};

// The drop-down of the attendance dialog: a hint until an employee is chosen, then that entry.
class EmployeeChooser : public QComboBox
{
    Q_OBJECT
public:
    EmployeeChooser(QList<Users> employees, QWidget *parent);

    const QList<Users> &employees() const { return m_employees; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Users> m_employees;
};

// Records an employee's arrival today. The employees are those loaded when it opened; "تسجيل"
// closes it and then sends the request.
class AttendanceDialog : public AppDialog
{
    Q_OBJECT
public:
    AttendanceDialog(QWidget *context, EmployeesCubit *cubit);

    EmployeeChooser *chooser() const { return m_chooser; }
    QPushButton *registerButton() const { return m_register; }
    QPushButton *cancelButton() const { return m_cancel; }
    // None until an entry is chosen.
    std::optional<Users> chosen() const;

    void choose(int index);

private:
    void render();

    QPointer<EmployeesCubit> m_cubit;
    EmployeeChooser *m_chooser;
    QLabel *m_title;
    QLabel *m_prompt;
    QPushButton *m_register;
    QPushButton *m_cancel;
    int m_chosen = -1;
};
