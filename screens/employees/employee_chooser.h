#pragma once

#include "models/users_model.h"

#include <QComboBox>
#include <QList>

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
