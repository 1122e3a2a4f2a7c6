#pragma once

#include "models/transactions_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

class QListView;

// The product lines of one transaction, for a detail panel's list.
class TxItemsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setLines(QList<TransactionItem> lines);
    const TransactionItem &line(int row) const { return m_lines.at(row); }

    // "×" and the quantity; the unit price ("-" when absent); the line total.
    static QString quantityText(const TransactionItem &item);
    static QString priceText(const TransactionItem &item);
    static QString totalText(const TransactionItem &item);

private:
    QList<TransactionItem> m_lines;
};

// One product line: name and category, quantity chip, unit price, line total, on a primary tint.
class TxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 50;
    static constexpr int gap = 6;
    // Weights of the cells (name, quantity, price, total) and the line's inner padding; a panel's
    // column titles take the same.
    static constexpr int weights[] = {3, 1, 1, 1};
    static constexpr int padding = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// A list of product lines inside a panel: no frame, scroll bars, selection or focus, rows of one
// height; the panel gives it its delegate and sets its height to its lines.
QListView *itemLinesView(QWidget *parent, QAbstractItemModel *model);

// "المنتجات (3)": the title above a transaction's product lines.
QString itemLinesTitle(qsizetype count);
// Fits view's height to count lines of TxItemDelegate and hides it while there are none.
void fitItemLines(QListView *view, qsizetype count);
