#include "components/general/accessibility_views.h"

#include "components/general/accessibility_bounded.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace Accessibility {

// ---- The items of a view -----------------------------------------------------------------------

ViewItems::ViewItems(QAbstractItemView *view)
    : QObject(view)
    , m_view(view)
{
    // A tree shows other rows as its items open and close, and as rows are hidden, which it tells no
    // one of: it lays its rows out again on a timer of its own.
    if (auto *tree = qobject_cast<QTreeView *>(view)) {
        connect(tree, &QTreeView::expanded, this, &ViewItems::reshape);
        connect(tree, &QTreeView::collapsed, this, &ViewItems::reshape);
        tree->installEventFilter(this);
    }
}

ViewItems::~ViewItems()
{
    forget();
    dropRetired();
}

QAbstractItemModel *ViewItems::model()
{
    follow();
    return m_view ? m_view->model() : nullptr;
}

int ViewItems::rowCount()
{
    const QAbstractItemModel *m = model();
    if (!m)
        return 0;
    if (qobject_cast<QTreeView *>(m_view)) {
        knowShown();
        if (m_shape == Shown::Listed)
            return int(m_shown.size());
    }
    return m->rowCount(m_view->rootIndex());
}

int ViewItems::columnCount()
{
    const QAbstractItemModel *m = model();
    if (!m)
        return 0;
    const int columns = m->columnCount(m_view->rootIndex());
    // A list shows one column of its model.
    return qobject_cast<QListView *>(m_view) ? std::min(columns, 1) : columns;
}

QModelIndex ViewItems::index(int row, int column) const
{
    const QAbstractItemModel *m = m_view ? m_view->model() : nullptr;
    if (!m || row < 0 || column < 0)
        return {};
    if (qobject_cast<QTreeView *>(m_view)) {
        knowShown();
        if (m_shape == Shown::Listed)
            return row < m_shown.size() ? m_shown.at(row).siblingAtColumn(column) : QModelIndex();
    }
    if (const auto *list = qobject_cast<QListView *>(m_view))
        return column == 0 ? m->index(row, list->modelColumn(), m_view->rootIndex()) : QModelIndex();
    return m->index(row, column, m_view->rootIndex());
}

bool ViewItems::cellOf(const QModelIndex &index, int *row, int *column)
{
    const QAbstractItemModel *m = model();
    if (!m || !index.isValid() || index.model() != m)
        return false;
    if (qobject_cast<QTreeView *>(m_view) && (knowShown(), m_shape == Shown::Listed)) {
        if (m_places.isEmpty())
            for (int i = 0; i < m_shown.size(); ++i)
                m_places.insert(m_shown.at(i), i);
        *row = m_places.value(index.siblingAtColumn(0), -1);
        *column = index.column();
    } else if (qobject_cast<QTreeView *>(m_view)) {
        if (index.parent() != m_view->rootIndex())
            return false;
        *row = index.row();
        *column = index.column();
    } else if (const auto *list = qobject_cast<QListView *>(m_view)) {
        if (index.parent() != m_view->rootIndex() || index.column() != list->modelColumn())
            return false;
        *row = index.row();
        *column = 0;
    } else {
        if (index.parent() != m_view->rootIndex())
            return false;
        *row = index.row();
        *column = index.column();
    }
    return *row >= 0 && *row < rowCount() && *column < columnCount();
}

// Whether a tree shows its root's rows alone, and the rows it shows otherwise: those under its root,
// each followed by those under it while it is open, the hidden ones left out.
void ViewItems::knowShown() const
{
    if (m_shape != Shown::Unknown && !m_laidOut)
        return;
    const Shown before = m_shape;
    const QList<QModelIndex> listed = std::exchange(m_shown, {});
    m_places.clear();
    m_shape = Shown::RootRows;
    const auto *tree = qobject_cast<const QTreeView *>(m_view);
    const QAbstractItemModel *m = m_view ? m_view->model() : nullptr;
    if (tree && m) {
        const QModelIndex root = tree->rootIndex();
        const int rows = m->rowCount(root);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex row = m->index(r, 0, root);
            if (tree->isRowHidden(r, root) || (m->hasChildren(row) && tree->isExpanded(row))) {
                m_shape = Shown::Listed;
                list(root);
                break;
            }
        }
    }
    // Laid out again with other rows shown: the items made for the rows before stand for others now.
    if (std::exchange(m_laidOut, false) && before != Shown::Unknown
        && (m_shape != before || m_shown != listed))
        const_cast<ViewItems *>(this)->retire();
}

void ViewItems::list(const QModelIndex &parent) const
{
    const auto *tree = static_cast<const QTreeView *>(m_view.data());
    const QAbstractItemModel *m = tree->model();
    const int rows = m->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        if (tree->isRowHidden(r, parent))
            continue;
        const QModelIndex row = m->index(r, 0, parent);
        m_shown.append(row);
        if (m->hasChildren(row) && tree->isExpanded(row))
            list(row);
    }
}

QAccessibleInterface *ViewItems::item(qint64 key, const std::function<QAccessibleInterface *()> &make)
{
    follow();
    if (const auto it = m_items.constFind(key); it != m_items.cend())
        return QAccessible::accessibleInterface(*it);
    QAccessibleInterface *made = make();
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(made);
    m_items.insert(key, id);
    m_made.append(id);
    return made;
}

// Another model: the interfaces made so far point at rows of the old one. They may be the ones
// asking (this runs inside their calls), so they are made invalid now and deleted on the next turn
// of the event loop.
void ViewItems::follow()
{
    QAbstractItemModel *current = m_view ? m_view->model() : nullptr;
    const QModelIndex root = m_view ? m_view->rootIndex() : QModelIndex();
    if (current == m_model) {
        // The same model under another root (a file picker's folder): other rows.
        if (current && m_root != root) {
            m_root = root;
            m_shape = Shown::Unknown;
            retire();
        }
        return;
    }
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_shape = Shown::Unknown;
    retire();
    m_model = current;
    m_root = root;
    if (!current)
        return;
    // The rows change under the interfaces: the old ones go before the change, and again after it
    // (a reader may have asked in between) with the reader told.
    connect(current, &QAbstractItemModel::modelAboutToBeReset, this, &ViewItems::forget);
    connect(current, &QAbstractItemModel::layoutAboutToBeChanged, this, &ViewItems::forget);
    connect(current, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ViewItems::forget);
    connect(current, &QAbstractItemModel::rowsAboutToBeMoved, this, &ViewItems::forget);
    connect(current, &QAbstractItemModel::columnsAboutToBeRemoved, this, &ViewItems::forget);
    connect(current, &QAbstractItemModel::modelReset, this, &ViewItems::reset);
    connect(current, &QAbstractItemModel::layoutChanged, this, &ViewItems::reset);
    connect(current, &QAbstractItemModel::rowsInserted, this, &ViewItems::reset);
    connect(current, &QAbstractItemModel::rowsRemoved, this, &ViewItems::reset);
    connect(current, &QAbstractItemModel::rowsMoved, this, &ViewItems::reset);
    connect(current, &QAbstractItemModel::columnsInserted, this, &ViewItems::reset);
    connect(current, &QAbstractItemModel::columnsRemoved, this, &ViewItems::reset);
    // And with the model itself.
    connect(current, &QObject::destroyed, this, &ViewItems::forget);
}

bool ViewItems::eventFilter(QObject *watched, QEvent *event)
{
    // The tree's layout timer, started by a row hidden or shown among others.
    if (event->type() == QEvent::Timer && watched == m_view)
        m_laidOut = true;
    return false;
}

// Rows opened or closed.
void ViewItems::reshape()
{
    m_shape = Shown::Unknown;
    reset();
}

// No reorder is sent: the bridge sends one as a children-changed signal whose child is a string
// where AT-SPI has a variant, which libatspi drops, and no reader keeps a Qt view's children.
void ViewItems::reset()
{
    forget();
}

void ViewItems::forget()
{
    ++m_generation;
    // The rows listed are those of the model before the change; the root's rows follow by themselves.
    if (m_shape == Shown::Listed)
        m_shape = Shown::Unknown;
    m_items.clear();
    const QList<QAccessible::Id> made = std::exchange(m_made, {});
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        QAccessible::deleteAccessibleInterface(*it);
}

void ViewItems::retire()
{
    ++m_generation;
    if (m_made.isEmpty())
        return;
    const bool scheduled = !m_retired.isEmpty();
    m_items.clear();
    const QList<QAccessible::Id> made = std::exchange(m_made, {});
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        m_retired.append(*it);
    if (!scheduled)
        QTimer::singleShot(0, this, &ViewItems::dropRetired);
}

void ViewItems::dropRetired()
{
    for (const QAccessible::Id id : std::exchange(m_retired, {}))
        QAccessible::deleteAccessibleInterface(id);
}

int indexAmong(const QAccessibleInterface *parent, const QAccessibleInterface *child)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i) == child)
            return i;
    return -1;
}

bool qtEventCell(const QAbstractItemView *view, int child, int *row, int *column)
{
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model || child < 0)
        return false;
    // As Qt's views count: the model's columns at its top, the headers there whether shown or not.
    const int columns = model->columnCount();
    if (const auto *table = qobject_cast<const QTableView *>(view)) {
        const int across = columns + (table->verticalHeader() ? 1 : 0);
        if (across <= 0)
            return false;
        *row = child / across - (table->horizontalHeader() ? 1 : 0);
        *column = child % across - (table->verticalHeader() ? 1 : 0);
    } else if (const auto *tree = qobject_cast<const QTreeView *>(view)) {
        if (columns <= 0)
            return false;
        *row = child / columns - (tree->header() ? 1 : 0);
        *column = child % columns;
    } else {
        *row = child;
        *column = 0;
    }
    return *row >= 0 && *column >= 0;
}

// ---- Ours in place of Qt's interfaces ------------------------------------------------------------

namespace {

// Which of ours stands in for the interface Qt 6.4 gives widget, by the nearest class of its own
// that Qt knows; none (Qt's own) for text editors and the rest.
enum class QtKind { ScrollArea, List, Table, Tree, LineEdit, SpinBox, Other };

QtKind qtKindOf(const QWidget *widget)
{
    if (qobject_cast<const QAbstractSpinBox *>(widget))
        return QtKind::SpinBox;
    // A spin box's own field is read through the spin box, as Qt does.
    if (qobject_cast<const QLineEdit *>(widget))
        return widget->objectName() == "qt_spinbox_lineedit"_L1 ? QtKind::Other : QtKind::LineEdit;
    if (!qobject_cast<const QAbstractScrollArea *>(widget))
        return QtKind::Other;
    for (const QMetaObject *mo = widget->metaObject(); mo; mo = mo->superClass()) {
        const QLatin1StringView name(mo->className());
        if (name == "QListView"_L1)
            return QtKind::List;
        if (name == "QTableView"_L1)
            return QtKind::Table;
        if (name == "QTreeView"_L1)
            return QtKind::Tree;
        if (name == "QScrollArea"_L1 || name == "QAbstractScrollArea"_L1)
            return QtKind::ScrollArea;
        if (name == "QTextEdit"_L1 || name == "QPlainTextEdit"_L1 || name == "QMdiArea"_L1)
            return QtKind::Other;
    }
    return QtKind::Other;
}

} // namespace

QAccessibleInterface *boundedInterface(QWidget *widget)
{
    const QtKind kind = qtKindOf(widget);
    switch (kind) {
    case QtKind::ScrollArea:
        return Bounded::scrollArea(static_cast<QAbstractScrollArea *>(widget));
    case QtKind::List:
    case QtKind::Table:
    case QtKind::Tree: {
        auto *view = static_cast<QAbstractItemView *>(widget);
        return Bounded::itemTable(view,
                                  kind == QtKind::List       ? QAccessible::List
                                      : kind == QtKind::Tree ? QAccessible::Tree
                                                             : QAccessible::Table);
    }
    case QtKind::LineEdit:
        return Bounded::lineEdit(static_cast<QLineEdit *>(widget));
    case QtKind::SpinBox:
        return Bounded::spinBox(static_cast<QAbstractSpinBox *>(widget));
    case QtKind::Other:
        break;
    }
    return nullptr;
}

} // namespace Accessibility
