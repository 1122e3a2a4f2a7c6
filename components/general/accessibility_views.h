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
    // The view's model; the items of a model the view no longer shows are retired first.
    QAbstractItemModel *model();
    int rowCount();
    int columnCount();
    QModelIndex index(int row, int column = 0) const;
    // The item stored under key, made by make when there is none yet.
    QAccessibleInterface *item(qint64 key, const std::function<QAccessibleInterface *()> &make);

private:
    void follow();
    void reset();
    void forget();
    void retire();
    void dropRetired();

    QPointer<QAbstractItemView> m_view;
    QPointer<QAbstractItemModel> m_model;
    QHash<qint64, QAccessible::Id> m_items;
    QList<QAccessible::Id> m_made; // in the order they were made: a row before its buttons
    QList<QAccessible::Id> m_retired;
    int m_generation = 0;
};

// Where child stands among the children of parent; -1 where it is none of them.
int indexAmong(const QAccessibleInterface *parent, const QAccessibleInterface *child);

// Ours in place of the interface Qt would give widget where Qt 6.4's reads past the end of its
// lists for an index out of range (scroll areas; tables and lists no delegate paints), or never
// answers (the word or sentence at the end of a text field or spin box): every index out of range
// is answered with none. Null where Qt's own interface is kept.
QAccessibleInterface *boundedInterface(QWidget *widget);

} // namespace Accessibility
