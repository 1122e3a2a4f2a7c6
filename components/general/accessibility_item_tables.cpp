// Our interfaces of the tables, trees and lists no delegate paints (the calendar's days, a
// drop-down's list), and of their cells, in place of Qt 6.4's, which read past their lists.
#include "components/general/accessibility_bounded.h"
#include "components/general/accessibility_views.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QWindow>

#include <algorithm>

namespace Accessibility {

namespace {

// The dynamic property of the view under which cellsOf keeps its ViewItems.
constexpr char cellsProperty[] = "posAccessibleCells";

class ItemTable;

// What a table answers for a cell out of range. Qt 6.4's bridge reads some answers of cellAt
// without looking for none, so this one is something: a cell of no row and no column, never valid.
class NoCell : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    // The table is not owned: this cell is a member of the ItemTable it points to, and goes with
    // it.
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
    // The table cell interface is given although the cell is invalid, since a bridge may ask for
    // it straight after cellAt.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                       : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return -1; }
    // With a row of -1, ItemTable::indexOfChild turns this cell away.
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
    // Remembers the generation of the rows it was made for. When the ViewItems moves on to
    // another, the cell goes stale, even if its row and column still exist.
    ItemCell(ViewItems *items, int row, int column, QAccessible::Role role)
        : m_items(items)
        , m_row(row)
        , m_column(column)
        , m_role(role)
        , m_generation(items->generation())
    { }

    bool isValid() const override
    {
        // current() goes first because it tests m_items for null; the bounds then cover a row or
        // column beyond the present counts.
        return current() && m_row < m_items->rowCount() && m_column < m_items->columnCount();
    }
    // A cell has no QObject of its own, so its window and its place on the screen are found
    // through the view.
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
        // A stale cell answers with empty text rather than with that of whatever stands at its row
        // now.
        if (!isValid())
            return {};
        const QModelIndex cell = index();
        if (t == QAccessible::Name) {
            // The model's text for readers wins over the painted one, so a cell showing a symbol
            // can still be read in words.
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
        // visualRect is in the viewport's coordinates, which start below and beside the headers,
        // so the viewport does the mapping, not the view. A cell with no place keeps its null
        // rectangle instead of getting a point on the screen.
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
        // Both rectangles are on the screen. A view at y 100 and 300 high ends at 399, so a cell
        // at 450 is invisible; a null rectangle intersects nothing and is invisible too.
        if (!QRect(view->mapToGlobal(QPoint(0, 0)), view->size()).intersects(rect()))
            s.invisible = true;
        const QItemSelectionModel *selection = view->selectionModel();
        s.selected = selection && selection->isSelected(cell);
        // The bridge tells the cell's focus as it comes and goes with the view's.
        s.focused = view->hasFocus() && selection && selection->currentIndex() == cell;
        const QVariant check = cell.data(Qt::CheckStateRole);
        s.checked = check.toInt() == Qt::Checked;
        // The flag alone is not enough: a QTableWidgetItem has it by default, with no check box
        // until a check state is set.
        s.checkable = (cell.flags() & Qt::ItemIsUserCheckable) && check.isValid();
        if (cell.flags() & Qt::ItemIsSelectable) {
            s.selectable = true;
            s.focusable = true;
            s.multiSelectable = view->selectionMode() == QAbstractItemView::MultiSelection;
            s.extSelectable = view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        s.disabled = !(cell.flags() & Qt::ItemIsEnabled);
        // A row's branch belongs to its first column, so the other cells of the row are not told
        // as expandable.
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
    // The -1 of a stale cell is what makes ItemTable::indexOfChild refuse it.
    int columnIndex() const override { return isValid() ? m_column : -1; }
    int rowIndex() const override { return isValid() ? m_row : -1; }
    int columnExtent() const override { return isValid() ? 1 : 0; }
    int rowExtent() const override { return isValid() ? 1 : 0; }
    QAccessibleInterface *table() const override
    {
        // Needs the view but not the row, hence current() and not isValid(). The interface comes
        // from Qt's cache, so it can be compared with the table itself.
        return current() ? QAccessible::queryAccessibleInterface(m_items->view()) : nullptr;
    }

    // As Qt's own cells: the one action toggles the selection.
    QStringList actionNames() const override { return {toggleAction()}; }
    // Defined below select(), which it calls.
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The order matters: the ViewItems may be gone, then its view, and the generation can be asked
    // for only after both tests.
    bool current() const { return m_items && m_items->view() && m_items->generation() == m_generation; }
    // Does not test m_items, so callers check isValid() first.
    QModelIndex index() const { return m_items->index(m_row, m_column); }

    // Becomes null by itself when the ViewItems is deleted, as a reader may hold the cell longer
    // than that.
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
    // A null view is allowed here and ends in false below.
    QItemSelectionModel *selection = view ? view->selectionModel() : nullptr;
    const QAbstractItemView::SelectionMode mode
        = view ? view->selectionMode() : QAbstractItemView::NoSelection;
    if (!selection || !index.isValid() || mode == QAbstractItemView::NoSelection)
        return false;
    // NoUpdate is zero and adds nothing to the flags. In a view that selects rows, Rows widens the
    // one index to its whole row; without it a single cell of the row would be selected, which a
    // click in that view cannot do.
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
    // The selection model knows nothing of the view's mode. In a single selection a plain Select
    // would leave the old item selected beside the new one, so the old is cleared in the same
    // step.
    selection->select(index,
                      (mode == QAbstractItemView::SingleSelection ? QItemSelectionModel::ClearAndSelect
                                                                  : QItemSelectionModel::Select)
                          | spread);
    // True says that the request was passed to the selection model, not that the selection
    // changed.
    return true;
}

void ItemCell::doAction(const QString &action)
{
    // Another action's name or a stale cell does nothing. In a single selection the toggle can
    // select a cell but not clear it, as select() refuses that.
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
        // Compared by name because the class is private to Qt and cannot be cast to. The frame's
        // own parent is the combo box.
        if (frame && qstrcmp(frame->metaObject()->className(), "QComboBoxPrivateContainer") == 0)
            return QAccessible::queryAccessibleInterface(frame->parent());
        return QAccessibleWidget::parent();
    }
    int childCount() const override { return m_items ? m_items->rowCount() * m_items->columnCount() : 0; }
    QAccessibleInterface *child(int index) const override
    {
        const int columns = m_items ? m_items->columnCount() : 0;
        // Guards the division below against zero columns as well as an index out of range.
        if (index < 0 || index >= childCount() || columns <= 0)
            return nullptr;
        // Children are numbered row by row: with 7 columns, child 16 is row 2, column 2.
        return cell(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Qt's look-up of a part is not const; it changes nothing.
        QAccessibleTableCellInterface *cell
            = child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
        // Turns away what is no cell, a cell gone stale and a cell of another table. Past this
        // test the cell shares this table's view and its ViewItems is alive.
        if (!cell || cell->rowIndex() < 0 || cell->table() != this)
            return -1;
        // The reverse of child(): row 2, column 2 of 7 columns is 2 * 7 + 2 = 16. The two must
        // change together.
        return cell->rowIndex() * m_items->columnCount() + cell->columnIndex();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The point is on the screen, while indexAt expects the viewport's coordinates.
        return cellFor(view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface *focusChild() const override
    {
        // Without the view's focus, or with no cell for the current index, the widget's own answer
        // stands.
        if (view()->hasFocus())
            if (QAccessibleInterface *item = cellFor(view()->currentIndex()))
                return item;
        return QAccessibleWidget::focusChild();
    }
    // Focused while the view has the focus with no cell current: the bridge tells one focused
    // element, and clears only that one.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (s.focused && cellFor(view()->currentIndex()))
            s.focused = false;
        return s;
    }
    int childAtCell(int row, int column) const override
    {
        // The same numbering as child() and indexOfChild().
        return inRange(row, column) ? row * columnCount() + column : -1;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // Unlike child(), which gives null out of range, this hands out m_none. The cast is needed
    // because the method is const and the interface returned is not.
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
        // m_items needs no test in the loop: selectedIndexes() is empty once it is gone. An index
        // that cellOf cannot place among the cells is not counted.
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
    // Counted from the lists themselves, so that the counts and the lists a reader gets agree.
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
        // Looking at column 0 alone tests a row once instead of once a cell; isRowSelected then
        // asks whether the rest of the row is selected too.
        for (const QModelIndex &index : selectedIndexes())
            if (m_items->cellOf(index, &row, &column) && column == 0 && isRowSelected(row))
                rows << row;
        // The selection lists its indexes in the order of its ranges, not of the rows: rows 5 and
        // then 2 come out as 2, 5.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        const QItemSelectionModel *selection = view()->selectionModel();
        // The columns asked about are those under the view's root, which need not be the model's
        // top level.
        return selection && inRange(0, column) && selection->isColumnSelected(column, view()->rootIndex());
    }
    bool isRowSelected(int row) const override
    {
        const QItemSelectionModel *selection = view()->selectionModel();
        if (!selection || !m_items || !inRange(row, 0))
            return false;
        // A tree's row counts the rows shown, while the selection model counts within a parent. If
        // shown row 3 is the second child of a branch, the question becomes row 1 under that
        // branch.
        const QModelIndex first = m_items->index(row, 0);
        // A list's row is its one cell.
        return role() == QAccessible::List ? selection->isSelected(first)
                                           : selection->isRowSelected(first.row(), first.parent());
    }
    bool selectRow(int row) override
    {
        // The range test stands first, so index() is not reached with m_items gone. Column 0
        // stands for the row, and how far the selection spreads from it follows the view's
        // selection behavior.
        return inRange(row, 0) && select(view(), m_items->index(row, 0), true);
    }
    bool selectColumn(int column) override
    {
        return inRange(0, column) && select(view(), m_items->index(0, column), true);
    }
    bool unselectRow(int row) override
    {
        // False in a single or contiguous selection, where select() clears nothing.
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
    // With m_items gone both counts are 0, so nothing is in range. A question about a column alone
    // passes row 0, so a table with no rows has no column in range either.
    bool inRange(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < rowCount() && column < columnCount();
    }
    QModelIndexList selectedIndexes() const
    {
        const QItemSelectionModel *selection = view()->selectionModel();
        return selection && m_items ? selection->selectedIndexes() : QModelIndexList();
    }
    // Goes from a model index to its cell by way of cellOf, which fills in the row and column;
    // null when it finds none.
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
        // The cells' role follows the view's, so that a list reads as items and a tree as
        // branches.
        const QAccessible::Role cellRole = role() == QAccessible::List ? QAccessible::ListItem
            : role() == QAccessible::Tree                              ? QAccessible::TreeItem
                                                                       : QAccessible::Cell;
        ViewItems *items = m_items;
        // Row and column are packed into one key: row 3, column 2 is 3 * 1048576 + 2 = 3145730.
        // The row is widened to 64 bits before the shift, since from row 2048 on it would overflow
        // an int; columns must stay below 1048576 or keys would collide.
        return items->item((qint64(row) << 20) | column, [items, row, column, cellRole] {
            return new ItemCell(items, row, column, cellRole);
        });
    }

    // A QPointer because the table's interface may outlive the ViewItems; the methods then answer
    // as for an empty table.
    QPointer<ViewItems> m_items;
    NoCell m_none;
};

ViewItems *cellsOf(QAbstractItemView *view)
{
    // The property holds a QPointer, so a deleted ViewItems reads as null and a new one is made,
    // as on the first call. While it lives, a further interface of the same view shares its cells.
    if (auto *known
        = dynamic_cast<ViewItems *>(view->property(cellsProperty).value<QPointer<QObject>>().data()))
        return known;
    auto *made = new ViewItems(view);
    view->setProperty(cellsProperty, QVariant::fromValue(QPointer<QObject>(made)));
    return made;
}

} // namespace

// The role chosen here also settles the role of the cells and how isRowSelected treats a row.
QAccessibleInterface *Bounded::itemTable(QAbstractItemView *view, QAccessible::Role role)
{
    return new ItemTable(view, cellsOf(view), role);
}

} // namespace Accessibility
