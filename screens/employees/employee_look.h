#pragma once

#include "models/users_model.h"

#include <QColor>
#include <QString>

// How an employee is shown wherever one appears (card, profile, chooser): the initial, the role
// label and the status and attendance colours.
namespace EmployeeLook {

// The first character of the name as a reader sees it (a letter with its marks, a surrogate pair);
// "؟" without a name.
QString initialOf(const Users &employee);
// "أدمن" for "admin", "موظف" for "employee", "مالك" for the owner and anything else.
QString roleLabel(const Users &employee);
// "active" green, "inactive" red, anything else amber.
QColor statusColor(const Users &employee);
// "حاضر" green, "متأخر" amber, anything else red.
QColor attendanceColor(const QString &attendance);

} // namespace EmployeeLook
