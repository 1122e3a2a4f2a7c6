/*
 * Lets the user pick one employee and sends an attendance request for them. The constructor copies
 * the loaded employees into a chooser; a pick passes through choose(), which stores the index in
 * m_chosen, and render() then enables the register button. Registering closes the dialog first and
 * calls the holder afterwards. The outcome of the request is not followed here.
 */
#include "screens/employees/attendance_dialog.h"

#include "blocs/employee_bloc/employees_cubit.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/plain_label.h"
#include "screens/employees/employee_chooser.h"
#include "screens/employees/employee_dialog_parts.h"
#include "src/app_colors.h"
#include "src/app_globals.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

void showAttendanceDialog(QWidget *ctx, EmployeesCubit *cubit)
{
    if (!ctx || !cubit)
        return;
    auto *dialog = new AttendanceDialog(ctx, cubit);
    dialog->open();
}

AttendanceDialog::AttendanceDialog(QWidget *context, EmployeesCubit *cubit)
    : AppDialog(context, true)
    , m_cubit(cubit)
{
    setObjectName(u"attendanceDialog"_s);
    // Both the model and its list may be absent; the chooser then gets an empty list and the
    // register button stays disabled.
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
    connect(m_chooser, &QComboBox::activated, this, &AttendanceDialog::choose);

    m_cancel = footButton(u"إلغاء"_s, u"cancelButton"_s, card());
    m_register = footButton(u"تسجيل"_s, u"registerButton"_s, card());
    m_register->setMinimumWidth(120);
    actions()->addStretch(1);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_register);
    connect(m_cancel, &QPushButton::clicked, this, &AppDialog::dismiss);
    // The employee and the guarded holder pointer are copied to locals before dismiss(), so the
    // request does not depend on the dialog's members after closing. An employee without an id
    // closes the dialog but sends nothing.
    connect(m_register, &QPushButton::clicked, this, [this] {
        const std::optional<Users> employee = chosen();
        if (!employee)
            return;
        QPointer<EmployeesCubit> target = m_cubit;
        dismiss();
        if (target && employee->userId)
            target->attendEmployee(QString::number(*employee->userId));
    });
    connect(cubit, &QObject::destroyed, this, &AppDialog::dismiss);
    GlobalColors::watch(card(), [this] { render(); });
}

// Checks the index against the list again, so -1 or an index past the end gives no employee
// instead of an out-of-range read.
std::optional<Users> AttendanceDialog::chosen() const
{
    const QList<Users> &list = m_chooser->employees();
    if (m_chosen < 0 || m_chosen >= list.size())
        return std::nullopt;
    return list.at(m_chosen);
}

// Turns an index outside the list into -1: with 3 employees, 2 is kept and 3 becomes -1. The
// chooser is then brought in line for callers that did not go through it. setCurrentIndex() does
// not emit activated, so this does not call itself again.
void AttendanceDialog::choose(int index)
{
    m_chosen = index >= 0 && index < m_chooser->employees().size() ? index : -1;
    if (m_chooser->currentIndex() != m_chosen)
        m_chooser->setCurrentIndex(m_chosen);
    render();
}

void AttendanceDialog::render()
{
    const QColor dark(0x1A, 0x1A, 0x2E);
    m_title->setStyleSheet(titleSheet(this));
    m_prompt->setStyleSheet(u"color:%1;font-size:13px;"_s.arg(css(GlobalColors::textSecondary(this))));
    // The open list's window is square: it takes the list's colour so that no corner shows around the
    // rounded frame.
    m_chooser->setStyleSheet(
        u"QComboBox QAbstractItemView{background:%1;border:1px solid %2;border-radius:10px;"
        u"outline:0;padding:4px;}"_s.arg(css(GlobalColors::card(this)), css(GlobalColors::border(this))));
    // When the list has no window of its own, window() is the dialog itself, whose palette must
    // stay as it is.
    if (QWidget *list = m_chooser->view()->window(); list != window()) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, GlobalColors::card(this));
        palette.setColor(QPalette::Window, GlobalColors::card(this));
        list->setPalette(palette);
    }
    m_chooser->update();
    m_cancel->setStyleSheet(quietButtonSheet(this));
    m_register->setStyleSheet(filledButtonSheet(GlobalColors::warning, dark));
    // Has to precede the icon, whose colour is picked from isEnabled().
    m_register->setEnabled(chosen().has_value());
    m_register->setIcon(Icons::beforeText(
        Icons::material(u"check"_s, m_register->isEnabled() ? dark : GlobalColors::withOpacity(dark, 0.6),
                        18),
        8));
    m_register->setIconSize(QSize(26, 18));
}
