#pragma once

#include "components/general/app_dialog.h"
#include "screens/employees/employee_dialog_parts.h"

#include <QDate>

class QCalendarWidget;
class QLabel;
class QPushButton;

// A day between two dates in a calendar, left to right; "OK" emits picked and closes.
class DatePickerDialog : public AppDialog
{
    Q_OBJECT
public:
    DatePickerDialog(QWidget *context, QDate first, QDate last, QDate initial);

    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *okButton() const { return m_foot.ok; }
    QPushButton *cancelButton() const { return m_foot.cancel; }

signals:
    void picked(QDate day);

private:
    void render();
    void dimOutOfRange();

    QCalendarWidget *m_calendar;
    QLabel *m_title;
    PickerFoot m_foot;
};
