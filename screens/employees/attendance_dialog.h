#pragma once

#include "components/general/app_dialog.h"
#include "models/users_model.h"

#include <QPointer>

#include <optional>

class EmployeeChooser;
class EmployeesCubit;
class QLabel;
class QPushButton;

// Opens the attendance dialog over the employees loaded now; returns at once.
void showAttendanceDialog(QWidget *ctx, EmployeesCubit *cubit);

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
