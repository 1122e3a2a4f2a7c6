/*
 * Draws list rows whole and routes the mouse, tips, keyboard and screen reader to the same list of
 * buttons. A paint asks stateOf for the row's levels, turns them into a background (through the
 * fade, if there is one), then lays the cell, its buttons and the focus frame on top in that
 * order. A left release goes the other way: to a button, else to the row's tap. Hover and
 * selection are kept in the delegate, and their setters repaint the whole viewport because a row
 * spans several cells. The set-up functions at the end connect view, model and delegate.
 */
#include "components/general/painted_row_delegate.h"

#include "components/general/left_release.h"
#include "components/general/row_fade.h"
#include "components/general/row_table.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

namespace {

// Repaints a view's rows as it takes and loses the focus, and as its current row moves while it
// has it: the frame of the current row (PaintedRowDelegate::paint) follows. Qt repaints the cells
// of the current index only.
class FocusWatch : public QObject
{
public:
    // The view is the parent, so the watch lives as long as the view and nobody needs to keep a
    // pointer to it.
    explicit FocusWatch(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A view being destroyed loses the focus as no item view any more: nothing to repaint.
        if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            || !qobject_cast<QAbstractItemView *>(parent()))
            return false;
        // Dropped on both events, so at most one connection exists and none is left after the
        // focus goes; without this, each return of the focus would add another repaint per move.
        disconnect(m_moves);
        // The selection model is the view's now: a new model brings a new one.
        if (event->type() == QEvent::FocusIn && m_view->selectionModel())
            m_moves = connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged,
                              m_view->viewport(), qOverload<>(&QWidget::update));
        m_view->viewport()->update();
        // False lets the view handle its focus event as usual.
        return false;
    }

private:
    QAbstractItemView *m_view;
    // Holds a connection only between taking the focus and losing it.
    QMetaObject::Connection m_moves;
};

} // namespace

PaintedRowDelegate::PaintedRowDelegate(QAbstractItemView *view, const Look &look)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_look(look)
{
    // Without a fade time m_fade stays null: paint uses the target colour directly and clearFades
    // does nothing.
    if (look.fadeMs > 0)
        m_fade = new RowFade(view, look.fadeMs);
    new FocusWatch(view);
}

QSize PaintedRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(m_look.hintWidth, m_look.rowHeight);
}

RowPaint::State PaintedRowDelegate::stateOf(int row) const
{
    // The selection is a record's index, not a row. If sourceOf(0) gives 5, as in a filtered list,
    // setSelected(5) marks row 0. With nothing selected sourceOf is not called.
    const bool selected = m_selected && (m_look.sourceOf ? m_look.sourceOf(row) : row) == *m_selected;
    return {.selected = selected, .hovered = row == m_hovered};
}

QColor PaintedRowDelegate::rowBackground(int row) const
{
    // A row outside the model, such as the -1 of no hovered row, has no background. For the others
    // the result is the colour the row settles at, not the one a running fade shows.
    if (row < 0 || !m_view->model() || row >= m_view->model()->rowCount())
        return Qt::transparent;
    return RowPaint::background(m_look.levels, stateOf(row), row, m_view);
}

void PaintedRowDelegate::setHoveredRow(int row)
{
    // Moves of the pointer within one row end here, without a repaint.
    if (row == m_hovered)
        return;
    m_hovered = row;
    if (m_look.handOverRows)
        m_view->viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_view->viewport()->update();
}

void PaintedRowDelegate::setSelected(std::optional<int> source)
{
    m_selected = source;
    m_view->viewport()->update();
}

void PaintedRowDelegate::clearFades()
{
    if (m_fade)
        m_fade->clear();
}

QRect PaintedRowDelegate::cellRect(const QModelIndex &index, int column) const
{
    return m_view->visualRect(index.siblingAtColumn(column));
}

QList<RowButton> PaintedRowDelegate::buttons(const QModelIndex &) const
{
    return {};
}

std::function<void()> PaintedRowDelegate::tap(const QModelIndex &index) const
{
    if (!m_tap || !index.isValid())
        return {};
    // The handler is copied, so a later setTap does not change a tap already handed out. The index
    // is a plain one, good only until the model's rows change: run the tap soon and don't store
    // it.
    return [tap = m_tap, index] {
        tap(index);
    };
}

QString PaintedRowDelegate::rowName(const QModelIndex &index) const
{
    return Accessibility::rowText(index);
}

Accessibility::PaintedRow PaintedRowDelegate::describe(const QModelIndex &index) const
{
    Accessibility::PaintedRow row;
    // An invalid index gives an empty description, and the virtual methods below are never asked
    // about it.
    if (!index.isValid())
        return row;
    row.name = rowName(index);
    row.activate = tap(index);
    for (const RowButton &b : buttons(index))
        if (b.shown && !b.name.isEmpty())
            row.buttons.append({b.name, b.press, b.rect, b.checked});
    return row;
}

void PaintedRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const int row = index.row();
    const int rows = index.model()->rowCount();
    if (!index.isValid() || row >= rows)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The bar lies along the right edge of the row: in its rightmost cell.
    const bool rtl = m_view->layoutDirection() == Qt::RightToLeft;
    // Column 0 is the rightmost when reading right to left; otherwise the last one is, column 3 of
    // 4.
    const bool rightmost = index.column() == (rtl ? 0 : index.model()->columnCount() - 1);
    const RowPaint::State state = stateOf(row);
    const QColor target = RowPaint::background(m_look.levels, state, row, m_view);
    const Divider &divider = m_look.divider;
    // With five rows, a divider below stands under rows 0 to 3 and one above stands over rows 1 to
    // 4; atEnd gives it to all five.
    const bool divided
        = divider.share > 0 && (divider.atEnd || (m_look.base.dividerAbove ? row > 0 : row < rows - 1));
    // Only the background fades; the bar and the divider follow the new state at once. A selected
    // level without ink also gets no bar.
    RowPaint::base(p, option.rect, m_fade ? m_fade->colour(row, target) : target,
                   state.selected && m_look.levels.selected.ink != RowPaint::Tint::none && rightmost, divided,
                   GlobalColors::withOpacity(GlobalColors::border(m_view), divider.share), m_look.base);
    const Cell cell {option.rect,
                     option.rect.adjusted(6, 0, -6, 0),
                     row,
                     index.column(),
                     rtl,
                     GlobalColors::textPrimary(m_view),
                     GlobalColors::textSecondary(m_view),
                     option.font};
    // Saved around paintCell so that a pen, font or clip a subclass sets does not reach the
    // buttons or the frame.
    p->save();
    paintCell(p, cell);
    p->restore();
    // Each button in the cell it stands in.
    for (const RowButton &b : buttons(index)) {
        // Rects are in the viewport, and the list is asked for again in each cell. Testing the
        // centre gives a button that crosses a cell's edge to one cell, so its translucent tile is
        // not painted twice.
        if (!b.shown || !option.rect.contains(b.rect.center()))
            continue;
        p->save();
        paintButton(p, cell, b);
        p->restore();
    }
    // The row the keyboard is on, framed while the view has the focus: its part in this cell.
    if (m_view->hasFocus() && m_view->currentIndex().row() == row) {
        // Every cell draws the frame of the whole row but clips it to itself, so the pieces join
        // into one outline without inner edges. The clip is intersected to keep whatever clip the
        // painter already has.
        QRect whole;
        for (int column = 0; column < index.model()->columnCount(); ++column)
            whole |= m_view->visualRect(index.siblingAtColumn(column));
        p->setClipRect(option.rect, Qt::IntersectClip);
        // Inset like the background, so the frame follows the shape the row is painted in.
        RowPaint::focusFrame(p, whole.adjusted(0, m_look.base.inset, 0, -m_look.base.inset),
                             m_look.base.radius > 0 ? m_look.base.radius : focusRadius, m_view);
    }
    p->restore();
}

void PaintedRowDelegate::paintButton(QPainter *p, const Cell &, const RowButton &b) const
{
    // A button without an icon draws nothing here; a subclass that lists one overrides this and
    // picks the look by id.
    if (!b.icon.isEmpty())
        RowPaint::tile(p, b.rect, b.colour, b.tile.tint, b.tile.radius, b.icon, b.tile.iconPx, b.tile.border);
}

bool PaintedRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &,
                                     const QModelIndex &index)
{
    const QMouseEvent *mouse = leftRelease(event);
    if (!mouse || !index.isValid())
        return false;
    const QPoint at = mouse->position().toPoint();
    // Kept in a local because pressed points into it.
    const QList<RowButton> all = buttons(index);
    // A button where it is painted, then one whose reach holds the point, then the row itself.
    const RowButton *pressed = nullptr;
    // Every painted rect is tried before any wider reach. If A is painted at 0 to 20 with a reach
    // to 30 and B at 25 to 45, a click at 27 presses B. Among overlapping rects the first listed
    // wins.
    for (const RowButton &b : all)
        if (!pressed && b.shown && b.rect.contains(at))
            pressed = &b;
    for (const RowButton &b : all)
        if (!pressed && b.shown && b.hit.contains(at))
            pressed = &b;
    // A button with no press still takes the click: the result is true and the row's tap does not
    // run. The function is copied out of the list before it is called.
    std::function<void()> press = pressed ? pressed->press : tap(index);
    if (!pressed && !press)
        return false;
    // The press may replace the rows: it runs last, with nothing of them kept.
    if (!press)
        return true;
    // With this as its context, the delayed press is dropped if the delegate is destroyed first.
    if (m_look.pressAfterClick)
        QTimer::singleShot(0, this, std::move(press));
    else
        press();
    return true;
}

bool PaintedRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    for (const RowButton &b : buttons(index)) {
        // Only the painted rect counts for a tip; the wider reach of hit is for clicks.
        if (!b.shown || b.tip.isEmpty() || !b.rect.contains(event->pos()))
            continue;
        if (m_look.tips.withinButton)
            QToolTip::showText(event->globalPos(), b.tip, view, b.rect);
        else
            QToolTip::showText(event->globalPos(), b.tip, view);
        return true;
    }
    // The base class would show the item's own tool tip, if the model has one.
    if (!m_look.tips.hideElsewhere)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::hideText();
    return true;
}

QFont PaintedRowDelegate::Cell::font(int px, QFont::Weight weight) const
{
    return RowPaint::sized(base, px, weight);
}

void PaintedRowDelegate::Cell::centred(QPainter *p, const QString &shown, const QColor &ink,
                                       const QFont &f) const
{
    RowPaint::text(p, box, Qt::AlignCenter, shown, ink, f);
}

namespace {

// Runs a callback at each resize of the object it is installed on and passes the event on. The
// callback is called unchecked, so it must not be empty.
class ResizeWatch : public QObject
{
public:
    ResizeWatch(QObject *parent, std::function<void()> resized)
        : QObject(parent)
        , m_resized(std::move(resized))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_resized();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};

} // namespace

void setUpPaintedRows(QAbstractItemView *view, QAbstractItemModel *model, PaintedRowDelegate *delegate)
{
    view->setModel(model);
    // The view does not take ownership of a delegate; this one is freed as a child of the view
    // given to its constructor, which should be this same view.
    view->setItemDelegate(delegate);
    // Fades are kept by row number. After a reset row 3 may be another record, which would
    // otherwise fade from the old one's colour.
    QObject::connect(model, &QAbstractItemModel::modelReset, delegate, &PaintedRowDelegate::clearFades);
    trackHoveredRow(view, [delegate](int row) { delegate->setHoveredRow(row); });
    Accessibility::exposeRows(view,
                              [delegate](const QModelIndex &index) { return delegate->describe(index); });
}

void enterTaps(QAbstractItemView *view, PaintedRowDelegate *delegate)
{
    // The tap is asked for at each Enter, so a handler set later with setTap still counts; a row
    // with no tap does nothing.
    Accessibility::enterChooses(view, [delegate](const QModelIndex &index) {
        if (const std::function<void()> tap = delegate->tap(index))
            tap();
    });
}

void setUpPaintedTable(QTableView *view, QAbstractItemModel *model, PaintedRowDelegate *delegate,
                       std::function<void()> sizeColumns)
{
    setUpPaintedRows(view, model, delegate);
    setUpRowTable(view, delegate->rowHeight());
    // A first cursor only: with Look::handOverRows, setHoveredRow replaces it whenever the hovered
    // row changes.
    view->viewport()->setCursor(Qt::PointingHandCursor);
    view->viewport()->installEventFilter(new ResizeWatch(view, std::move(sizeColumns)));
}
