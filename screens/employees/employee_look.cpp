/*
 * Turns an employee record into the short texts and colours shown beside a name. The functions
 * keep no state and don't depend on one another; the label and colour ones compare stored strings
 * exactly and end in a fallback that also catches an unset value.
 */
#include "screens/employees/employee_look.h"

#include "src/app_colors.h"

#include <QTextBoundaryFinder>

using namespace Qt::Literals::StringLiterals;

namespace EmployeeLook {

QString initialOf(const Users &employee)
{
    const QString name = employee.userName.value_or(QString());
    if (name.isEmpty())
        return u"؟"_s;
    // An emoji or a letter with combining marks takes several QChars: "e" plus a combining accent
    // gives end = 2, so both are kept together.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1);
}

QString roleLabel(const Users &employee)
{
    if (employee.userType == u"admin"_s)
        return u"أدمن"_s;
    if (employee.userType == u"employee"_s)
        return u"موظف"_s;
    return u"مالك"_s;
}

QColor statusColor(const Users &employee)
{
    if (employee.userStatus == u"active"_s)
        return GlobalColors::success;
    if (employee.userStatus == u"inactive"_s)
        return GlobalColors::error;
    return GlobalColors::warning;
}

QColor attendanceColor(const QString &attendance)
{
    if (attendance == u"حاضر"_s)
        return GlobalColors::success;
    if (attendance == u"متأخر"_s)
        return GlobalColors::warning;
    return GlobalColors::error;
}

} // namespace EmployeeLook
