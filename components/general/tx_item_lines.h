#pragma once

#include "models/transactions_model.h"
#include "src/app_colors.h"

#include <QAbstractListModel>
#include <QColor>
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
    // Weights of the cells (name, quantity, price, total) and the line's inner padding; a panel's
    // column titles take the same.
    static constexpr int weights[] = {3, 1, 1, 1};
    static constexpr int padding = 10;

    // Where a panel's lines look otherwise; the defaults are the transactions page's and the
    // employee profile's.
    struct Look
    {
        int above = 0; // room over the line's tinted box in its row
        int height = 50; // the box
        int below = 6; // room under it, before the next line
        qreal radius = 10;
        int padding = TxItemDelegate::padding; // inside the box at both sides
        // Each cell a whole number of the weights' units, the total taking what is left; else the
        // cells share the width by weightedWidths.
        bool wholeUnits = false;
        // The name centred in the box's upper half and the category in its lower half, 6 px from
        // the edges, for any category the line has (an empty one too); else the name over the
        // middle, a category that is not empty under it, 4 px short of the end.
        bool halves = false;
        QColor chipFill = GlobalColors::withOpacity(GlobalColors::primaryLight, 0.15);
        qreal chipRadius = 7;
        int figurePx = 11; // the price and the total
        bool secondaryPrice = true; // the price in the secondary text colour, else the primary
        bool rightToLeft = false; // text laid out right to left, whatever the application's direction
    };

    explicit TxItemDelegate(QObject *parent);
    TxItemDelegate(QObject *parent, const Look &look);

    // A line's height in the list: its box and the room over and under it.
    int rowHeight() const { return m_look.above + m_look.height + m_look.below; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Look m_look;
};

// A list of product lines inside a panel: no frame, scroll bars, selection or focus, rows of one
// height; the panel gives it its delegate and sets its height to its lines.
QListView *itemLinesView(QWidget *parent, QAbstractItemModel *model);

// "المنتجات (3)": the title above a transaction's product lines.
QString itemLinesTitle(qsizetype count);
// Fits view's height to count lines of its TxItemDelegate and hides it while there are none.
void fitItemLines(QListView *view, qsizetype count);
