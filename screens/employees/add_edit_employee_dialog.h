#pragma once

#include "components/general/app_dialog.h"
#include "models/users_model.h"

#include <QList>
#include <QPointer>

#include <optional>

class EmployeesCubit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class TextField;

// Prepares the holder for the employee dialog and opens it; returns at once. A new employee (edit
// unset, or no employee) empties the form and the permission keys being edited and keeps the role
// chosen last; an edit starts from the employee's keys and fields.
void showAddEditEmployeeDialog(QWidget *ctx, EmployeesCubit *cubit, bool edit, std::optional<Users> emp);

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
