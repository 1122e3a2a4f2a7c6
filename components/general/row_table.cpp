/*
 * Sets up table views whose rows are painted whole, and works out the geometry that their cells
 * and column titles share. One list of widths, such as weightedWidths returns, can go both to
 * setColumnWidths, which sizes the columns and the titles above them, and to rowCells, which turns
 * it into rectangles. Keyboard and hover handling come from two small event filters that are
 * children of the view and so live as long as it does.
 */
#include "components/general/row_table.h"

#include "components/general/plain_label.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>

#include <algorithm>

namespace {

// Home and End go to the first and the last row; a table alone would go to the first and the last
// cell of the current row.
class EndKeys : public QObject
{
public:
    explicit EndKeys(QTableView *view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
    }

protected:
    // Returning true keeps the key from the view, whose own Home and End handling would move along
    // the row. With no model or no rows the key passes on; End would otherwise ask for row -1.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QAbstractItemModel *model = m_view->model();
        if ((key != Qt::Key_Home && key != Qt::Key_End) || !model || model->rowCount() == 0)
            return false;
        const QModelIndex current = m_view->currentIndex();
        // The column is kept, so End from row 2, column 3 of a ten-row model goes to row 9, column
        // 3. With no current cell the column is 0.
        const QModelIndex to = model->index(key == Qt::Key_Home ? 0 : model->rowCount() - 1,
                                            current.isValid() ? current.column() : 0);
        m_view->setCurrentIndex(to);
        m_view->scrollTo(to);
        return true;
    }

private:
    QTableView *m_view;
};

} // namespace

void setUpRowTable(QTableView *view, int rowHeight)
{
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->setShowGrid(false);
    // The current index still moves without a selection, and EndKeys relies on that.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::StrongFocus);
    // Tab and Shift+Tab go on to the page's next and previous controls, not from cell to cell.
    view->setTabKeyNavigation(false);
    // The view is the filter's parent and deletes it, so no pointer is kept.
    new EndKeys(view);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view emits entered and viewportEntered without a pressed button only while tracking is
    // on; trackHoveredRow depends on both.
    view->setMouseTracking(true);
    view->setFrameShape(QFrame::NoFrame);
}

// With more than one weight their sum must not be zero, as it is the divisor. A count of 0 gives
// an empty list.
QList<int> weightedWidths(int total, const int *weights, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += weights[i];
    QList<int> widths;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        // Division rounds down and the last cell takes the remainder, so the widths add up to
        // total. For 100 shared by 2, 3, 2 the cells are 28, 42 and 100 - 70 = 30.
        const int w = i == count - 1 ? total - used : total * weights[i] / sum;
        widths.append(std::max(0, w));
        used += w;
    }
    return widths;
}

QList<QRect> rowCells(const QRect &inner, const QList<int> &widths, bool rtl)
{
    QList<QRect> cells;
    int offset = 0;
    for (int w : widths) {
        // QRect::right() is the last pixel inside, hence the + 1. With inner from 0, 100 wide, and
        // widths 30 and 70, the right-to-left cells start at 70 and 0.
        cells.append(rtl ? QRect(inner.right() + 1 - offset - w, inner.top(), w, inner.height())
                         : QRect(inner.left() + offset, inner.top(), w, inner.height()));
        offset += w;
    }
    return cells;
}

QWidget *columnTitles(QWidget *parent, const QString &name, int height, const QStringList &titles,
                      QList<QLabel *> &labels, const ColumnTitles &look)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(name);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(height);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(look.margins);
    row->setSpacing(0);
    if (look.lead)
        row->addWidget(look.lead);
    for (int i = 0; i < titles.size(); ++i) {
        auto *label = plainLabel(titles.at(i), bar);
        // AlignAbsolute holds the title at the right; a plain AlignRight is mirrored to the left
        // in a right-to-left layout.
        label->setAlignment(i == look.startAligned ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter
                                                   : Qt::AlignCenter);
        // When shares is set it must hold a factor for each title, since it is indexed without a
        // length check.
        row->addWidget(label, look.shares ? look.shares[i] : 0);
        labels.append(label);
    }
    // The stretch takes the spare width, so titles of fixed width stay packed at the start side.
    if (!look.shares)
        row->addStretch(1);
    return bar;
}

// firstColumn shifts only the table's columns, not the titles: with 1, the first width goes to
// column 1 and to titles.at(0). There must be at least as many titles as widths.
void setColumnWidths(QTableView *view, const QList<QLabel *> &titles, const QList<int> &widths,
                     int firstColumn)
{
    for (int i = 0; i < widths.size(); ++i) {
        view->setColumnWidth(firstColumn + i, widths.at(i));
        titles.at(i)->setFixedWidth(widths.at(i));
    }
}

namespace {

// Covers the pointer leaving the viewport, which neither entered nor viewportEntered reports.
class LeaveWatch : public QObject
{
public:
    LeaveWatch(QAbstractItemView *view, std::function<void(int)> hovered)
        : QObject(view)
        , m_hovered(std::move(hovered))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A viewport destroyed under the pointer is left while its view is being destroyed, no item
        // view any more: nothing is told then.
        if (event->type() == QEvent::Leave && qobject_cast<QAbstractItemView *>(parent()))
            m_hovered(-1);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> m_hovered;
};

} // namespace

void trackHoveredRow(QAbstractItemView *view, std::function<void(int row)> hovered)
{
    QObject::connect(view, &QAbstractItemView::entered, view,
                     [hovered](const QModelIndex &index) { hovered(index.isValid() ? index.row() : -1); });
    QObject::connect(view, &QAbstractItemView::viewportEntered, view, [hovered] { hovered(-1); });
    // The callback is moved only here, after both lambdas have taken their copies.
    view->viewport()->installEventFilter(new LeaveWatch(view, std::move(hovered)));
}
