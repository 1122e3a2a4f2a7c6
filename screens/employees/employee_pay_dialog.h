#pragma once

#include "components/general/app_dialog.h"
#include "models/users_model.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

class EmployeesCubit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TextField;

// Where the salary dialog was opened from: the two differ in the note field's colours and in how
// the title holds a long name.
enum class PayDialogOpener { employeesPage, profile };

// Empties the holder's five payment fields, takes the base salary from the employee and the
// currency from the shop, and opens the dialog; returns at once. Opens nothing for a user without
// "employees_hr".
void showPayDialog(QWidget *ctx, EmployeesCubit *cubit, const Users &employee, PayDialogOpener opener);

// The salary payment dialog. Its five inputs edit the holder's payment fields; confirming hands the
// amounts to EmployeesCubit::payEmployee without waiting. It closes itself when the holder reports
// a success and stays open with what was typed on a failure; the page shows the messages.
class PayDialog : public AppDialog
{
    Q_OBJECT
public:
    PayDialog(QWidget *ctx, EmployeesCubit *cubit, Users employee, double baseSalary, QString currency,
              PayDialogOpener opener);

    const Users employee;
    const double baseSalary;
    const QString currency;
    const PayDialogOpener opener;

    // A typed amount: 0 when empty or not a finite number.
    static double amount(const QString &text);
    // The base salary of an employee: user_salary read as a number, 0 when absent or not one.
    static double salaryOf(const Users &employee);
    // Base salary + bonus - deduction.
    double net() const;

    QLineEdit *cashEdit() const { return m_cash; }
    QLineEdit *bankEdit() const { return m_bank; }
    QLineEdit *bonusEdit() const { return m_bonus; }
    QLineEdit *deductionEdit() const { return m_deduction; }
    QLineEdit *noteEdit() const { return m_note; }
    QLabel *baseLabel() const { return m_base; }
    QLabel *netLabel() const { return m_net; }
    QLabel *nameLabel() const { return m_name; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    void confirm();

private:
    struct Field
    {
        QLineEdit *edit;
        QLabel *label;
        QString icon;
        QColor accent; // icon
        QColor labelColour; // invalid: the theme's secondary text
        QColor focus;
    };

    QWidget *dialogField(TextField &field, const QString &label, const QString &icon, const QColor &accent,
                         QLineEdit **edit, bool redrawsNet, QColor labelColour = {}, QColor focus = {});
    void renderNet();
    void renderConfirm();
    void render();

    QPointer<EmployeesCubit> m_cubit;
    QLineEdit *m_cash = nullptr;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_bonus = nullptr;
    QLineEdit *m_deduction = nullptr;
    QLineEdit *m_note = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_name = nullptr;
    QWidget *m_summary = nullptr;
    QLabel *m_baseCaption = nullptr;
    QLabel *m_base = nullptr;
    QLabel *m_netCaption = nullptr;
    QLabel *m_net = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    QTimer *m_ring = nullptr;
    int m_ringAngle = 0;
    QList<Field> m_fields;
};
