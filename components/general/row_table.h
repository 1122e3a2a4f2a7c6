#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QLabel;
class QTableView;
class QWidget;

// A table whose rows a delegate paints whole: no headers, grid, selection or editing, rows of one
// fixed height, scrolled by the pixel, hover tracked, no frame. Tab reaches it and leaves it for the
// next control (Shift+Tab the previous); the arrow keys, Page Up and Page Down, Home and End move its
// current row.
void setUpRowTable(QTableView *view, int rowHeight);

// The widths of cells sharing total by their weights, the last taking what is left.
QList<int> weightedWidths(int total, const int *weights, int count);

// The cells of a row in inner, side by side from its start side (the right when rtl), widths in
// order, each inner's height.
QList<QRect> rowCells(const QRect &inner, const QList<int> &widths, bool rtl = true);

// Where a page's column titles differ: margins around them; stretch factors sharing the bar, in
// place of widths from setColumnWidths; the one title at the start side rather than centred; a cell
// before the titles (a check box's, say).
struct ColumnTitles
{
    QMargins margins = {};
    const int *shares = nullptr;
    int startAligned = -1;
    QWidget *lead = nullptr;
};

// The column titles above a table of painted rows: a bar height high (named name, its background
// left to a style sheet) with one centred title a column, appended to labels; without shares,
// setColumnWidths gives them their widths.
QWidget *columnTitles(QWidget *parent, const QString &name, int height, const QStringList &titles,
                      QList<QLabel *> &labels, const ColumnTitles &look = {});

// Gives each column from firstColumn on its width and the column title above it the same.
void setColumnWidths(QTableView *view, const QList<QLabel *> &titles, const QList<int> &widths,
                     int firstColumn = 0);

// Tells hovered the row under the mouse as it moves over the view's rows, and -1 when it moves
// past them or leaves.
void trackHoveredRow(QAbstractItemView *view, std::function<void(int row)> hovered);
