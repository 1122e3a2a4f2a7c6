#include "components/general/accessibility_views.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QValidator>
#include <QWindow>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace Accessibility {

// ---- The items of a view -----------------------------------------------------------------------

ViewItems::ViewItems(QAbstractItemView *view, bool tellsReorders)
    : QObject(view)
    , m_view(view)
    , m_tellsReorders(tellsReorders)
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

void ViewItems::reset()
{
    forget();
    if (m_view && m_tellsReorders) {
        QAccessibleEvent event(m_view, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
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

namespace {

constexpr char cellsProperty[] = "posAccessibleCells";

// ---- Scroll areas --------------------------------------------------------------------------------

// Qt's own reads its list of parts without a bound: a reader that counted them before a scroll bar
// was hidden asks after one that is no longer there.
class ScrollArea : public QAccessibleWidget
{
public:
    explicit ScrollArea(QAbstractScrollArea *area)
        : QAccessibleWidget(area, QAccessible::Client)
    { }

    bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport(); }
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QWidgetList shown = parts();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index))
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QObject *object = child ? child->object() : nullptr;
        return object && object->isWidgetType() ? int(parts().indexOf(static_cast<QWidget *>(object))) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!area()->isVisible())
            return nullptr;
        const QWidgetList shown = parts();
        for (QWidget *part : shown)
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        return nullptr;
    }

private:
    QAbstractScrollArea *area() const { return static_cast<QAbstractScrollArea *>(object()); }
    // As Qt lists them: the viewport, the containers of the scroll bars shown, the corner widget.
    QWidgetList parts() const
    {
        QWidgetList shown;
        if (QWidget *viewport = area()->viewport())
            shown << viewport;
        for (const QScrollBar *bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget())
                shown << bar->parentWidget();
        if (QWidget *corner = area()->cornerWidget(); corner && corner->isVisible())
            shown << corner;
        return shown;
    }
};

// ---- Tables and lists that no delegate paints (the calendar's days, a drop-down's list) ----------

class ItemTable;

// What a table answers for a cell out of range. Qt 6.4's bridge reads some answers of cellAt
// without looking for none, so this one is something: a cell of no row and no column, never valid.
class NoCell : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    explicit NoCell(QAccessibleInterface *table)
        : m_table(table)
    { }

    bool isValid() const override { return false; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                       : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return -1; }
    int rowIndex() const override { return -1; }
    int columnExtent() const override { return 0; }
    int rowExtent() const override { return 0; }
    QAccessibleInterface *table() const override { return m_table; }

private:
    QAccessibleInterface *m_table;
};

// One cell of the view's model, by row and column; valid while its view lives and the rows have
// not changed since it was made.
class ItemCell : public QAccessibleInterface,
                 public QAccessibleTableCellInterface,
                 public QAccessibleActionInterface
{
public:
    ItemCell(ViewItems *items, int row, int column, QAccessible::Role role)
        : m_items(items)
        , m_row(row)
        , m_column(column)
        , m_role(role)
        , m_generation(items->generation())
    { }

    bool isValid() const override
    {
        return current() && m_row < m_items->rowCount() && m_column < m_items->columnCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        const QWidget *top = current() ? m_items->view()->window() : nullptr;
        return top ? top->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return table(); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QModelIndex cell = index();
        if (t == QAccessible::Name) {
            const QString name = cell.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? cell.data(Qt::DisplayRole).toString() : name;
        }
        return t == QAccessible::Description ? cell.data(Qt::AccessibleDescriptionRole).toString()
                                             : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QAbstractItemView *view = m_items->view();
        const QRect r = view->visualRect(index());
        return r.isNull() ? r : QRect(view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return m_role; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        const QAbstractItemView *view = m_items->view();
        const QModelIndex cell = index();
        if (!QRect(view->mapToGlobal(QPoint(0, 0)), view->size()).intersects(rect()))
            s.invisible = true;
        const QItemSelectionModel *selection = view->selectionModel();
        s.selected = selection && selection->isSelected(cell);
        s.focused = selection && selection->currentIndex() == cell;
        const QVariant check = cell.data(Qt::CheckStateRole);
        s.checked = check.toInt() == Qt::Checked;
        s.checkable = (cell.flags() & Qt::ItemIsUserCheckable) && check.isValid();
        if (cell.flags() & Qt::ItemIsSelectable) {
            s.selectable = true;
            s.focusable = true;
            s.multiSelectable = view->selectionMode() == QAbstractItemView::MultiSelection;
            s.extSelectable = view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        s.disabled = !(cell.flags() & Qt::ItemIsEnabled);
        if (const auto *tree = qobject_cast<const QTreeView *>(view);
            tree && cell.column() == 0 && cell.model()->hasChildren(cell)) {
            s.expandable = true;
            s.expanded = tree->isExpanded(cell);
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    bool isSelected() const override { return isValid() && state().selected; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return isValid() ? m_column : -1; }
    int rowIndex() const override { return isValid() ? m_row : -1; }
    int columnExtent() const override { return isValid() ? 1 : 0; }
    int rowExtent() const override { return isValid() ? 1 : 0; }
    QAccessibleInterface *table() const override
    {
        return current() ? QAccessible::queryAccessibleInterface(m_items->view()) : nullptr;
    }

    // As Qt's own cells: the one action toggles the selection.
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    bool current() const { return m_items && m_items->view() && m_items->generation() == m_generation; }
    QModelIndex index() const { return m_items->index(m_row, m_column); }

    QPointer<ViewItems> m_items;
    int m_row;
    int m_column;
    QAccessible::Role m_role;
    int m_generation;
};

// Selects or clears the selection of what index stands for (the cell, or its row or column as the
// view selects), as the view's selection mode allows.
bool select(QAbstractItemView *view, const QModelIndex &index, bool on)
{
    QItemSelectionModel *selection = view ? view->selectionModel() : nullptr;
    const QAbstractItemView::SelectionMode mode
        = view ? view->selectionMode() : QAbstractItemView::NoSelection;
    if (!selection || !index.isValid() || mode == QAbstractItemView::NoSelection)
        return false;
    QItemSelectionModel::SelectionFlags spread = QItemSelectionModel::NoUpdate;
    if (view->selectionBehavior() == QAbstractItemView::SelectRows)
        spread = QItemSelectionModel::Rows;
    else if (view->selectionBehavior() == QAbstractItemView::SelectColumns)
        spread = QItemSelectionModel::Columns;
    if (!on) {
        // Single and contiguous selections keep what they hold.
        if (mode != QAbstractItemView::MultiSelection && mode != QAbstractItemView::ExtendedSelection)
            return false;
        selection->select(index, QItemSelectionModel::Deselect | spread);
        return true;
    }
    selection->select(index,
                      (mode == QAbstractItemView::SingleSelection ? QItemSelectionModel::ClearAndSelect
                                                                  : QItemSelectionModel::Select)
                          | spread);
    return true;
}

void ItemCell::doAction(const QString &action)
{
    if (action == toggleAction() && isValid())
        select(m_items->view(), index(), !isSelected());
}

// The view: its model's cells, row by row, and a table of them (a tree's, its rows shown).
class ItemTable : public QAccessibleWidget, public QAccessibleTableInterface, public ViewChildren
{
public:
    ItemTable(QAbstractItemView *view, ViewItems *items, QAccessible::Role role)
        : QAccessibleWidget(view, role)
        , m_items(items)
        , m_none(this)
    { }

    QAccessibleInterface *parent() const override
    {
        // A drop-down's list belongs to its box, not to the popup frame around it.
        QObject *frame = view()->parent();
        if (frame && qstrcmp(frame->metaObject()->className(), "QComboBoxPrivateContainer") == 0)
            return QAccessible::queryAccessibleInterface(frame->parent());
        return QAccessibleWidget::parent();
    }
    int childCount() const override { return m_items ? m_items->rowCount() * m_items->columnCount() : 0; }
    QAccessibleInterface *child(int index) const override
    {
        const int columns = m_items ? m_items->columnCount() : 0;
        if (index < 0 || index >= childCount() || columns <= 0)
            return nullptr;
        return cell(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Qt's look-up of a part is not const; it changes nothing.
        QAccessibleTableCellInterface *cell
            = child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
        if (!cell || cell->rowIndex() < 0 || cell->table() != this)
            return -1;
        return cell->rowIndex() * m_items->columnCount() + cell->columnIndex();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return cellFor(view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface *focusChild() const override
    {
        if (view()->hasFocus())
            if (QAccessibleInterface *item = cellFor(view()->currentIndex()))
                return item;
        return QAccessibleWidget::focusChild();
    }
    int childAtCell(int row, int column) const override
    {
        return inRange(row, column) ? row * columnCount() + column : -1;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        QAccessibleInterface *item = cell(row, column);
        return item ? item : const_cast<NoCell *>(&m_none);
    }
    int selectedCellCount() const override
    {
        int count = 0;
        int row = -1;
        int column = -1;
        for (const QModelIndex &index : selectedIndexes())
            if (m_items->cellOf(index, &row, &column))
                ++count;
        return count;
    }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (const QModelIndex &index : selectedIndexes())
            if (QAccessibleInterface *item = cellFor(index))
                cells << item;
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return inRange(0, column) ? view()->model()->headerData(column, Qt::Horizontal).toString()
                                  : QString();
    }
    QString rowDescription(int row) const override
    {
        return inRange(row, 0) ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
    }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return m_items ? m_items->columnCount() : 0; }
    int rowCount() const override { return m_items ? m_items->rowCount() : 0; }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        for (int column = 0; column < columnCount(); ++column)
            if (isColumnSelected(column))
                columns << column;
        return columns;
    }
    // The rows of the cells selected, whole.
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        int row = -1;
        int column = -1;
        for (const QModelIndex &index : selectedIndexes())
            if (m_items->cellOf(index, &row, &column) && column == 0 && isRowSelected(row))
                rows << row;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        const QItemSelectionModel *selection = view()->selectionModel();
        return selection && inRange(0, column) && selection->isColumnSelected(column, view()->rootIndex());
    }
    bool isRowSelected(int row) const override
    {
        const QItemSelectionModel *selection = view()->selectionModel();
        if (!selection || !m_items || !inRange(row, 0))
            return false;
        const QModelIndex first = m_items->index(row, 0);
        // A list's row is its one cell.
        return role() == QAccessible::List ? selection->isSelected(first)
                                           : selection->isRowSelected(first.row(), first.parent());
    }
    bool selectRow(int row) override
    {
        return inRange(row, 0) && select(view(), m_items->index(row, 0), true);
    }
    bool selectColumn(int column) override
    {
        return inRange(0, column) && select(view(), m_items->index(0, column), true);
    }
    bool unselectRow(int row) override
    {
        return inRange(row, 0) && select(view(), m_items->index(row, 0), false);
    }
    bool unselectColumn(int column) override
    {
        return inRange(0, column) && select(view(), m_items->index(0, column), false);
    }
    // The cells follow the model by themselves (ViewItems).
    void modelChange(QAccessibleTableModelChangeEvent *) override { }

private:
    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(object()); }
    bool inRange(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < rowCount() && column < columnCount();
    }
    QModelIndexList selectedIndexes() const
    {
        const QItemSelectionModel *selection = view()->selectionModel();
        return selection && m_items ? selection->selectedIndexes() : QModelIndexList();
    }
    QAccessibleInterface *cellFor(const QModelIndex &index) const
    {
        int row = -1;
        int column = -1;
        return m_items && m_items->cellOf(index, &row, &column) ? cell(row, column) : nullptr;
    }
    QAccessibleInterface *cell(int row, int column) const
    {
        if (!m_items || !inRange(row, column))
            return nullptr;
        const QAccessible::Role cellRole = role() == QAccessible::List ? QAccessible::ListItem
            : role() == QAccessible::Tree                              ? QAccessible::TreeItem
                                                                       : QAccessible::Cell;
        ViewItems *items = m_items;
        return items->item((qint64(row) << 20) | column, [items, row, column, cellRole] {
            return new ItemCell(items, row, column, cellRole);
        });
    }

    QPointer<ViewItems> m_items;
    NoCell m_none;
};

// ---- Text fields and spin boxes -------------------------------------------------------------------

// Whether Qt 6.4's textAtOffset would look for the item's end from the end of txt, or from before
// its start, where it never finds one: the word or sentence at the end of a field (a reader asks for
// it at the caret after each letter typed). Its own first steps, done here.
bool itemStartsPastEnd(const QString &txt, int offset, QAccessible::TextBoundaryType type)
{
    if (type != QAccessible::WordBoundary && type != QAccessible::SentenceBoundary)
        return false;
    if (offset == -1)
        offset = int(txt.size());
    if (txt.isEmpty() || offset < 0 || offset > txt.size())
        return false;
    QTextBoundaryFinder boundary(
        type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, txt);
    boundary.setPosition(offset);
    do {
        if (boundary.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem))
            break;
    } while (boundary.toPreviousBoundary() > 0);
    return boundary.position() < 0 || boundary.position() >= txt.size();
}

// The text of a QLineEdit, as Qt's own interface reads it, but for the item at the end of the text,
// which is none here.
class FieldText : public QAccessibleTextInterface, public QAccessibleEditableTextInterface
{
public:
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // A line edit has no text attributes.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    QRect characterRect(int offset) const override
    {
        const QString ch = text(offset, offset + 1);
        if (ch.isEmpty())
            return {};
        const QLineEdit *edit = field();
        // The field lays its text out on one line; one laid out alike gives the offset's place
        // beside the cursor's, whose rectangle the field tells.
        QTextLayout layout(edit->text(), edit->font());
        QTextOption option;
        option.setTextDirection(edit->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const qreal x = cursor.x() + line.cursorToX(offset) - line.cursorToX(edit->cursorPosition());
        const QFontMetrics metrics(edit->font());
        const QRect r(qRound(x), edit->textMargins().top(), metrics.horizontalAdvance(ch), metrics.height());
        return QRect(edit->mapToGlobal(r.topLeft()), r.size());
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0)
            return;
        *startOffset = field()->selectionStart();
        *endOffset = *startOffset + int(field()->selectedText().size());
    }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset || !shown())
            return {};
        return field()->text().mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        if (!shown()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return QAccessibleTextInterface::textBeforeOffset(atCursor(offset), type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        if (!shown()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return QAccessibleTextInterface::textAfterOffset(atCursor(offset), type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        offset = atCursor(offset);
        if (!shown() || itemStartsPastEnd(text(0, characterCount()), offset, type)) {
            *startOffset = *endOffset = shown() ? characterCount() : -1;
            return {};
        }
        return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            field()->setSelection(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(field()->text().size()); }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        field()->setCursorPosition(endIndex);
        field()->setCursorPosition(startIndex);
    }

    void deleteText(int startOffset, int endOffset) override
    {
        field()->setText(field()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        field()->setText(field()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        field()->setText(field()->text().replace(startOffset, endOffset - startOffset, text));
    }

protected:
    virtual QLineEdit *field() const = 0;

private:
    // A password's text is not read.
    bool shown() const { return field()->echoMode() == QLineEdit::Normal; }
    int atCursor(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

class LineEdit : public QAccessibleWidget, public FieldText
{
public:
    explicit LineEdit(QLineEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
        addControllingSignal(u"textChanged(const QString&)"_s);
        addControllingSignal(u"returnPressed()"_s);
    }

    QString text(QAccessible::Text t) const override
    {
        QString value;
        if (t == QAccessible::Value) {
            if (field()->echoMode() == QLineEdit::Normal)
                value = field()->text();
            else if (field()->echoMode() != QLineEdit::NoEcho)
                value = QString(field()->text().size(), u'*');
        }
        if (value.isEmpty())
            value = QAccessibleWidget::text(t);
        if (value.isEmpty() && t == QAccessible::Description)
            value = field()->placeholderText();
        return value;
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        QString value = text;
        int position = 0;
        if (const QValidator *validator = field()->validator();
            validator && validator->validate(value, position) != QValidator::Acceptable)
            return;
        field()->setText(value);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.readOnly = field()->isReadOnly();
        s.passwordEdit = field()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

protected:
    QLineEdit *field() const override { return static_cast<QLineEdit *>(object()); }
};

// A spin box (the calendar's year among them): its value, and the text of its field.
class SpinBox : public QAccessibleWidget, public QAccessibleValueInterface, public FieldText
{
public:
    explicit SpinBox(QAbstractSpinBox *box)
        : QAccessibleWidget(box, QAccessible::SpinBox)
    {
        if (box->metaObject()->indexOfSignal("valueChanged(int)") >= 0)
            addControllingSignal(u"valueChanged(int)"_s);
        else if (box->metaObject()->indexOfSignal("valueChanged(double)") >= 0)
            addControllingSignal(u"valueChanged(double)"_s);
    }

    bool isValid() const override { return QAccessibleWidget::isValid() && field(); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? box()->text() : QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return box()->property("value"); }
    void setCurrentValue(const QVariant &value) override { box()->setProperty("value", value); }
    QVariant maximumValue() const override { return box()->property("maximum"); }
    QVariant minimumValue() const override { return box()->property("minimum"); }
    QVariant minimumStepSize() const override { return box()->property("stepSize"); }

protected:
    QLineEdit *field() const override { return box()->findChild<QLineEdit *>(); }

private:
    QAbstractSpinBox *box() const { return static_cast<QAbstractSpinBox *>(object()); }
};

ViewItems *cellsOf(QAbstractItemView *view)
{
    if (auto *known
        = dynamic_cast<ViewItems *>(view->property(cellsProperty).value<QPointer<QObject>>().data()))
        return known;
    auto *made = new ViewItems(view);
    view->setProperty(cellsProperty, QVariant::fromValue(QPointer<QObject>(made)));
    return made;
}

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
        return new ScrollArea(static_cast<QAbstractScrollArea *>(widget));
    case QtKind::List:
    case QtKind::Table:
    case QtKind::Tree: {
        auto *view = static_cast<QAbstractItemView *>(widget);
        return new ItemTable(view, cellsOf(view),
                             kind == QtKind::List       ? QAccessible::List
                                 : kind == QtKind::Tree ? QAccessible::Tree
                                                        : QAccessible::Table);
    }
    case QtKind::LineEdit:
        return new LineEdit(static_cast<QLineEdit *>(widget));
    case QtKind::SpinBox:
        return new SpinBox(static_cast<QAbstractSpinBox *>(widget));
    case QtKind::Other:
        break;
    }
    return nullptr;
}

} // namespace Accessibility
