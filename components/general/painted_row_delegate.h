#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QAbstractItemView;
class QTableView;
class RowFade;

// A delegate that paints each row of a list whole: the row's background (the selection, the hover
// or the odd stripe, fading when it changes), the selection's bar along the row's right edge and a
// divider under it; a subclass paints the cells over them.
class PaintedRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Look
    {
        int rowHeight;
        int hintWidth;
        int fadeMs;
        double oddShare;          // an odd row's share of the card colour's own opacity
        bool lastDivider = false; // a divider under the last row too
        // The index of a row's record in the list the rows show; empty: the row itself.
        std::function<int(int row)> sourceOf = {};
    };

    PaintedRowDelegate(QAbstractItemView *view, const Look &look);

    int rowHeight() const { return m_look.rowHeight; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const final;

    // First that applies: selected, hovered, odd; none otherwise (and none out of range).
    QColor rowBackground(int row) const;
    int hoveredRow() const { return m_hovered; }
    void setHoveredRow(int row);
    void clearFades();
    // The selection, as the index of its record in the list the rows show (Look::sourceOf); none or one.
    void setSelected(std::optional<int> source);

protected:
    // What a cell's painting starts from: its rect and that rect less 6 px at the sides, the reading
    // direction, the theme's text colours and the view's font.
    struct Cell
    {
        QRect rect;
        QRect box;
        int row;
        int column;
        bool rtl;
        QColor text;
        QColor secondary;
        QFont base;

        QFont font(int px, QFont::Weight weight) const;
        // shown centred in box in ink, cut to its width.
        void centred(QPainter *p, const QString &shown, const QColor &ink, const QFont &f) const;
    };

    virtual bool isSelectedRow(int row) const;
    // Paints one cell over its row's background; the painter is saved and antialiased.
    virtual void paintCell(QPainter *painter, const Cell &cell) const = 0;
    QAbstractItemView *view() const { return m_view; }

private:
    QAbstractItemView *m_view;
    Look m_look;
    RowFade *m_fade;
    int m_hovered = -1;
    std::optional<int> m_selected;
};

// Sets a table of painted rows up (setUpRowTable) with its model and delegate: a pointing hand
// over the rows, the hovered row told to the delegate, and sizeColumns run whenever the viewport
// changes size.
void setUpPaintedTable(QTableView *view, QAbstractItemModel *model, PaintedRowDelegate *delegate,
                       std::function<void()> sizeColumns);
