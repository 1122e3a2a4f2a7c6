#pragma once

// Inside the accessibility layer (components/general/accessibility): the interfaces made for the
// items of one view, and our own interfaces for the Qt widgets whose own read past their lists.

#include <QAccessible>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QEvent;
class QWidget;

namespace Accessibility {

// The interfaces made so far for a view's items (rows, cells, the buttons painted on rows): owned
// by Qt's accessibility cache, deleted here when the rows change, the model goes or the view goes.
// An item made before the rows last changed belongs to an older generation and is no longer valid.
class ViewItems : public QObject
{
public:
    explicit ViewItems(QAbstractItemView *view);
    ~ViewItems() override;

    QAbstractItemView *view() const { return m_view; }
    int generation() const { return m_generation; }
    // The view's model; the items of a model (or a root) the view no longer shows are retired first.
    QAbstractItemModel *model();
    // The view's rows: a tree's those shown (under expanded items, in the order shown), a list's
    // in its one column.
    int rowCount();
    int columnCount();
    QModelIndex index(int row, int column = 0) const;
    // Where index stands among those rows and columns; false where it is none of them.
    bool cellOf(const QModelIndex &index, int *row, int *column);
    // The item stored under key, made by make when there is none yet.
    QAccessibleInterface *item(qint64 key, const std::function<QAccessibleInterface *()> &make);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How a tree's rows shown are known: not yet (asked again after a change); the root's own rows,
    // while none of them is hidden or open (nothing kept: they follow the model's rows by
    // themselves); or listed, in the order shown, while the model does not change.
    enum class Shown { Unknown, RootRows, Listed };

    void follow();
    void reset();
    void reshape();
    void forget();
    void retire();
    void dropRetired();
    void knowShown() const;
    void list(const QModelIndex &parent) const;

    QPointer<QAbstractItemView> m_view;
    QPointer<QAbstractItemModel> m_model;
    QPersistentModelIndex m_root;
    mutable Shown m_shape = Shown::Unknown;
    // The tree laid its rows out since they were known: rows may have been hidden or shown.
    mutable bool m_laidOut = false;
    mutable QList<QModelIndex> m_shown;
    // Where each row listed stands, made when first asked.
    mutable QHash<QModelIndex, int> m_places;
    QHash<qint64, QAccessible::Id> m_items;
    QList<QAccessible::Id> m_made; // in the order they were made: a row before its buttons
    QList<QAccessible::Id> m_retired;
    int m_generation = 0;
};

// Where child stands among the children of parent; -1 where it is none of them.
int indexAmong(const QAccessibleInterface *parent, const QAccessibleInterface *child);

// Our interfaces of item views: the child that stands for a row and column of the view (the
// view's rows as ViewItems counts them), -1 where none does.
class ViewChildren
{
public:
    virtual ~ViewChildren() = default;
    virtual int childAtCell(int row, int column) const = 0;
};

// Qt's item views name the child of their focus and selection events in numberings of their own:
// a table counts a header row and a header column, shown or not, a tree a header row, a list its
// rows. The row (a tree's among those shown) and column child stands for there; false where it
// is none.
bool qtEventCell(const QAbstractItemView *view, int child, int *row, int *column);

// Ours in place of the interface Qt would give widget where Qt 6.4's reads past the end of its
// lists for an index out of range (scroll areas; tables, trees and lists no delegate paints), or never
// answers (the word or sentence at the end of a text field or spin box): every index out of range
// is answered with none. Null where Qt's own interface is kept.
QAccessibleInterface *boundedInterface(QWidget *widget);

} // namespace Accessibility
