#include "components/general/painted_row_delegate.h"

#include "components/general/row_fade.h"
#include "components/general/row_paint.h"
#include "components/general/row_table.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QPainter>
#include <QTableView>

PaintedRowDelegate::PaintedRowDelegate(QAbstractItemView *view, const Look &look)
    : QStyledItemDelegate(view), m_view(view), m_look(look), m_fade(new RowFade(view, look.fadeMs))
{}

QSize PaintedRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(m_look.hintWidth, m_look.rowHeight);
}

QColor PaintedRowDelegate::rowBackground(int row) const
{
    if (row < 0 || !m_view->model() || row >= m_view->model()->rowCount())
        return Qt::transparent;
    return RowPaint::background(isSelectedRow(row), row == m_hovered, row, GlobalColors::card(m_view),
                                m_look.oddShare);
}

void PaintedRowDelegate::setHoveredRow(int row)
{
    if (row == m_hovered)
        return;
    m_hovered = row;
    m_view->viewport()->update();
}

bool PaintedRowDelegate::isSelectedRow(int row) const
{
    return m_selected && (m_look.sourceOf ? m_look.sourceOf(row) : row) == *m_selected;
}

void PaintedRowDelegate::setSelected(std::optional<int> source)
{
    m_selected = source;
    m_view->viewport()->update();
}

void PaintedRowDelegate::clearFades()
{
    m_fade->clear();
}

void PaintedRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    const int rows = index.model()->rowCount();
    if (!index.isValid() || row >= rows)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The bar lies along the right edge of the row: in its rightmost cell.
    const bool rtl = m_view->layoutDirection() == Qt::RightToLeft;
    const bool rightmost = index.column() == (rtl ? 0 : index.model()->columnCount() - 1);
    RowPaint::base(p, option.rect, m_fade->colour(row, rowBackground(row)), isSelectedRow(row) && rightmost,
                   m_look.lastDivider || row < rows - 1,
                   GlobalColors::withOpacity(GlobalColors::border(m_view), 0.40));
    const Cell cell {option.rect,
                     option.rect.adjusted(6, 0, -6, 0),
                     row,
                     index.column(),
                     rtl,
                     GlobalColors::textPrimary(m_view),
                     GlobalColors::textSecondary(m_view),
                     option.font};
    paintCell(p, cell);
    p->restore();
}

QFont PaintedRowDelegate::Cell::font(int px, QFont::Weight weight) const
{
    return RowPaint::sized(base, px, weight);
}

void PaintedRowDelegate::Cell::centred(QPainter *p, const QString &shown, const QColor &ink, const QFont &f) const
{
    RowPaint::text(p, box, Qt::AlignCenter, shown, ink, f);
}

namespace {

class ResizeWatch : public QObject
{
public:
    ResizeWatch(QObject *parent, std::function<void()> resized) : QObject(parent), m_resized(std::move(resized)) {}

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

void setUpPaintedTable(QTableView *view, QAbstractItemModel *model, PaintedRowDelegate *delegate,
                       std::function<void()> sizeColumns)
{
    view->setModel(model);
    view->setItemDelegate(delegate);
    setUpRowTable(view, delegate->rowHeight());
    view->viewport()->setCursor(Qt::PointingHandCursor);
    view->viewport()->installEventFilter(new ResizeWatch(view, std::move(sizeColumns)));
    trackHoveredRow(view, [delegate](int row) { delegate->setHoveredRow(row); });
}
