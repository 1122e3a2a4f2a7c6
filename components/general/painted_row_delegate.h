#pragma once

#include "components/general/accessibility.h"
#include "components/general/row_paint.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QAbstractItemView;
class QTableView;
class RowFade;

// One button a row paints, in the view's viewport. A row lists its buttons once: the painting, the
// tips, the hit test of a click and the buttons a screen reader finds on the row all come from it.
struct RowButton
{
    // How the kit paints a button with an icon: a tile of its colour at tint, rounded by radius,
    // the icon iconPx high; a 1 px outline of the colour at border (0: none).
    struct Tile
    {
        double tint = 0.10;
        qreal radius = 7;
        int iconPx = 14;
        double border = 0;
    };

    int id = 0; // the delegate's own name for it, for a look of its own
    QRect rect = {}; // where it is painted
    QString icon = {}; // a Material icon on a tile; none: the delegate paints it
    QColor colour = {};
    Tile tile = {};
    QString tip = {}; // shown while the pointer is on it; none: no tip
    QString name = {}; // what pressing it does, for a screen reader; none: not read
                       // (another button of the row does the same)
    std::function<void()> press = {};
    bool shown = true; // false: neither painted, tipped, pressed nor read for this row
    std::optional<bool> checked = {}; // a check box: whether it is ticked
    QRect hit = {}; // where a click presses it past rect; none: rect alone
};

// A delegate that paints each row of a list whole: the row's background by its level (selected,
// checked, hovered, odd, any other; fading when it changes), the selection's bar along the row's
// right edge and a divider; a subclass paints the cells over them and lists the row's buttons,
// which the base paints, names in tips, presses on a click and gives a screen reader. While the
// view has the keyboard's focus, its current row is framed (RowPaint::focusFrame) over all that.
class PaintedRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The divider: its share of the border colour (0: none), and whether it stands at the list's
    // end too (under the last row, or over the first where Look::base puts it above the rows).
    struct Divider
    {
        double share = 0.40;
        bool atEnd = false;
    };
    // Past every button a tip is hidden and the event taken, or the event is left to Qt; a tip
    // shown goes as the pointer leaves its button, or stays until Qt hides it.
    struct Tips
    {
        bool hideElsewhere = false;
        bool withinButton = false;
    };
    struct Look
    {
        int rowHeight = 0;
        int hintWidth = 0;
        int fadeMs = 0; // 0: a new background shows at once
        RowPaint::Levels levels = {};
        Divider divider = {};
        RowPaint::Base base = {}; // the background's shape, the divider's place and stroke
        Tips tips = {};
        bool handOverRows = false; // the pointer a hand over the rows only, an arrow elsewhere
        bool pressAfterClick = false; // a click's press runs once the view is done with the click
        // The index of a row's record in the list the rows show; empty: the row itself.
        std::function<int(int row)> sourceOf = {};
    };

    PaintedRowDelegate(QAbstractItemView *view, const Look &look);

    // The focus frame's corners on a row whose background fills it square (Look::base.radius 0).
    static constexpr qreal focusRadius = 6;

    int rowHeight() const { return m_look.rowHeight; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const final;
    // A left-button release presses the button under it, else runs the row's tap.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) final;
    // The button under the pointer names itself.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) final;

    QColor rowBackground(int row) const;
    int hoveredRow() const { return m_hovered; }
    void setHoveredRow(int row);
    void clearFades();
    // The selection, as the index of its record in the list the rows show (Look::sourceOf); none or one.
    void setSelected(std::optional<int> source);
    // What a tap on a row past its buttons does, where the delegate does not say (tap()).
    void setTap(std::function<void(const QModelIndex &)> tap) { m_tap = std::move(tap); }

    // The row's buttons, in reading order (right to left), for a cell of the row.
    virtual QList<RowButton> buttons(const QModelIndex &index) const;
    // A tap on the row past its buttons, also the row's press for a screen reader; none: nothing.
    virtual std::function<void()> tap(const QModelIndex &index) const;
    // What a screen reader says for the row: its cells' texts.
    virtual QString rowName(const QModelIndex &index) const;
    // The row for Accessibility::exposeRows: its name, its tap and its buttons that are read.
    Accessibility::PaintedRow describe(const QModelIndex &index) const;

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

    // Which levels apply to the row: by default selected as setSelected says, hovered as
    // setHoveredRow says.
    virtual RowPaint::State stateOf(int row) const;
    // Paints one cell over its row's background; the painter is saved and antialiased.
    virtual void paintCell(QPainter *painter, const Cell &cell) const = 0;
    // Paints a shown button of the row inside the cell after the cell; by default its icon on a tile.
    virtual void paintButton(QPainter *painter, const Cell &cell, const RowButton &button) const;
    QAbstractItemView *view() const { return m_view; }
    // Where the row's cell in column lies in the viewport.
    QRect cellRect(const QModelIndex &index, int column) const;

private:
    QAbstractItemView *m_view;
    Look m_look;
    RowFade *m_fade = nullptr;
    int m_hovered = -1;
    std::optional<int> m_selected;
    std::function<void(const QModelIndex &)> m_tap;
};

// Ties a view of painted rows to its model and delegate: the hovered row told to the delegate,
// its fades cleared when the rows are replaced, and the rows with their buttons read by a screen
// reader (Accessibility::exposeRows).
void setUpPaintedRows(QAbstractItemView *view, QAbstractItemModel *model, PaintedRowDelegate *delegate);

// Sets a table of painted rows up (setUpRowTable, setUpPaintedRows) with a pointing hand over the
// rows, and sizeColumns run whenever the viewport changes size.
void setUpPaintedTable(QTableView *view, QAbstractItemModel *model, PaintedRowDelegate *delegate,
                       std::function<void()> sizeColumns);

// A table of records that the keyboard walks: Enter on its current row does what a tap on the row
// does.
void enterTaps(QAbstractItemView *view, PaintedRowDelegate *delegate);
