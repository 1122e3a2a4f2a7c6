#pragma once

// Inside accessibility_views: the interfaces boundedInterface picks among, one maker a kind, each
// made in its own file (scroll areas, item tables, fields).
#include <QAccessible>

class QAbstractItemView;
class QAbstractScrollArea;
class QAbstractSpinBox;
class QLineEdit;

namespace Accessibility::Bounded {

// accessibility_scroll_areas.cpp
QAccessibleInterface *scrollArea(QAbstractScrollArea *area);
// accessibility_item_tables.cpp: a table, tree or list no delegate paints, as role says.
QAccessibleInterface *itemTable(QAbstractItemView *view, QAccessible::Role role);
// accessibility_fields.cpp
QAccessibleInterface *lineEdit(QLineEdit *edit);
QAccessibleInterface *spinBox(QAbstractSpinBox *box);

} // namespace Accessibility::Bounded
