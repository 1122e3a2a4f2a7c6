#pragma once

#include "components/general/app_dialog.h"
#include "screens/employees/employee_dialog_parts.h"

#include <QList>
#include <QTime>

class QLabel;
class QPushButton;
class QSpinBox;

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
    QPushButton *okButton() const { return m_foot.ok; }
    QPushButton *cancelButton() const { return m_foot.cancel; }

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
    PickerFoot m_foot;
};
