/*
 * Opens a date or time picker and passes the choice to a callback. Each chooser is looked up first
 * in a replaceable function kept for the whole process; when that is empty, a dialog is created,
 * its picked signal is tied to the callback, and it is opened without waiting.
 */
#include "screens/employees/employee_pickers.h"

#include "screens/employees/date_picker_dialog.h"
#include "screens/employees/time_picker_dialog.h"

namespace {

// A function-local static is built on first use, so a setter may run before main() without
// depending on initialisation order. It returns a reference because the setter assigns through it.
EmployeePickers::DateChooser &dateChooser()
{
    static EmployeePickers::DateChooser chooser;
    return chooser;
}

EmployeePickers::TimeChooser &timeChooser()
{
    static EmployeePickers::TimeChooser chooser;
    return chooser;
}

} // namespace

void EmployeePickers::chooseDate(QWidget *context, QDate first, QDate last, QDate initial,
                                 std::function<void(QDate)> picked)
{
    if (dateChooser()) {
        dateChooser()(context, first, last, initial, std::move(picked));
        return;
    }
    auto *dialog = new DatePickerDialog(context, first, last, initial);
    // The dialog is also the connection's context, so the stored callback is released together
    // with it.
    QObject::connect(dialog, &DatePickerDialog::picked, dialog,
                     [picked = std::move(picked)](QDate day) { picked(day); });
    dialog->open();
}

void EmployeePickers::chooseTime(QWidget *context, QTime initial, std::function<void(QTime)> picked)
{
    if (timeChooser()) {
        timeChooser()(context, initial, std::move(picked));
        return;
    }
    auto *dialog = new TimePickerDialog(context, initial);
    QObject::connect(dialog, &TimePickerDialog::picked, dialog,
                     [picked = std::move(picked)](QTime t) { picked(t); });
    dialog->open();
}

void EmployeePickers::setDateChooser(DateChooser chooser)
{
    dateChooser() = std::move(chooser);
}

void EmployeePickers::setTimeChooser(TimeChooser chooser)
{
    timeChooser() = std::move(chooser);
}
