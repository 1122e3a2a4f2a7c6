/*
 * Feeds and paints the product lines of a transaction. TxItemsModel holds the lines and hands out
 * texts made by TxTexts; TxItemDelegate reads the line straight from that model and draws its
 * tinted box, the name with the category, the quantity chip, the price and the total in four
 * weighted cells. The view from itemLinesView has no scroll bars, so after setLines the caller
 * uses fitItemLines to give it the height of its rows. That step reads the row height from the
 * view's delegate, so a TxItemDelegate must be set on the view first.
 */
#include "components/general/tx_item_lines.h"

#include "components/general/isolated.h"
#include "components/general/row_paint.h"
#include "components/general/row_table.h"
#include "components/general/tx_texts.h"
#include "src/app_colors.h"

#include <QListView>
#include <QPainter>

#include <algorithm>
#include <iterator>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

int TxItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant TxItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const TransactionItem &item = m_lines.at(index.row());
    // The delegate does not paint from this text; it serves other readers of the model, such as
    // accessibility tools. A missing name leaves the text starting with a space.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return item.productName.value_or(QString()) + u' ' + quantityText(item) + u' ' + priceText(item)
            + u' ' + totalText(item);
    return {};
}

void TxItemsModel::setLines(QList<TransactionItem> lines)
{
    // The reset makes attached views drop their indexes into the old lines before these are
    // replaced.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

QString TxItemsModel::quantityText(const TransactionItem &item)
{
    return TxTexts::quantityText(item);
}

QString TxItemsModel::priceText(const TransactionItem &item)
{
    return TxTexts::priceText(item);
}

QString TxItemsModel::totalText(const TransactionItem &item)
{
    return TxTexts::lineTotalText(item);
}

TxItemDelegate::TxItemDelegate(QObject *parent)
    : TxItemDelegate(parent, Look {})
{ }

TxItemDelegate::TxItemDelegate(QObject *parent, const Look &look)
    : QStyledItemDelegate(parent)
    , m_look(look)
{ }

QSize TxItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The same height for any row, which the uniform item sizes of itemLinesView rely on.
    return QSize(200, rowHeight());
}

namespace {

// With wholeUnits, 200 px over the weights 3, 1, 1, 1 makes a unit of 33 px: the cells get 99, 33
// and 33, and the last takes the remaining 35, so the sum is still 200. Otherwise weightedWidths
// shares the width.
QList<int> cellWidths(int total, bool wholeUnits)
{
    constexpr int count = int(std::size(TxItemDelegate::weights));
    if (!wholeUnits)
        return weightedWidths(total, TxItemDelegate::weights, count);
    const int units
        = std::accumulate(std::begin(TxItemDelegate::weights), std::end(TxItemDelegate::weights), 0);
    const int unit = total / units;
    QList<int> widths;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const int w = i == count - 1 ? total - used : TxItemDelegate::weights[i] * unit;
        widths.append(std::max(0, w));
        used += w;
    }
    return widths;
}

} // namespace

void TxItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast fails for an index of another model, a proxy over TxItemsModel included, and then
    // nothing is drawn.
    const auto *model = qobject_cast<const TxItemsModel *>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    const TransactionItem &item = model->line(index.row());
    const QWidget *context = option.widget;
    const bool rtl = option.direction == Qt::RightToLeft;
    // Paired with the restore at the end, so that one row's pen, font and direction do not reach
    // the next; the early return above comes before it.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (m_look.rightToLeft)
        p->setLayoutDirection(Qt::RightToLeft);
    // With the default Look a 56 px row leaves a 50 px box and 6 px free below.
    const QRect box = option.rect.adjusted(0, m_look.above, 0, -m_look.below);
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.05));
    p->drawRoundedRect(QRectF(box), m_look.radius, m_look.radius);

    const QRect inner = box.adjusted(m_look.padding, 0, -m_look.padding, 0);
    const QList<QRect> cells = rowCells(inner, cellWidths(inner.width(), m_look.wholeUnits), rtl);
    const QColor text = GlobalColors::textPrimary(context);
    const QColor secondary = GlobalColors::textSecondary(context);
    const QFont &base = option.font;

    // Name, with the category beneath when there is one.
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    const bool category
        = item.productCategory.has_value() && (m_look.halves || !item.productCategory->isEmpty());
    const QFont nameFont = RowPaint::sized(base, 12, QFont::Bold);
    const QFont categoryFont = RowPaint::sized(base, 10, QFont::Normal);
    const QString name = item.productName.value_or(QString());
    if (m_look.halves) {
        const QRect &cell = cells.at(0);
        // In a 50 px cell the name gets the pixels 6 to 24 and the category 25 to 43, 19 px each.
        RowPaint::text(p, category ? cell.adjusted(0, 6, 0, -cell.height() / 2) : cell,
                       start | Qt::AlignVCenter, name, text, nameFont);
        if (category)
            RowPaint::text(p, cell.adjusted(0, cell.height() / 2, 0, -6), start | Qt::AlignVCenter,
                           *item.productCategory, secondary, categoryFont);
    } else {
        // A 50 px cell leaves 38 px here. With a category the name takes 38 / 2 + 2 = 21 px and
        // sits at their bottom, and the category starts one free pixel lower, so the two texts
        // meet near the middle.
        const QRect nameCell = cells.at(0).adjusted(0, 6, -4, -6);
        QRect nameRect = nameCell;
        if (category)
            nameRect.setHeight(nameCell.height() / 2 + 2);
        RowPaint::text(p, nameRect, start | (category ? Qt::AlignBottom : Qt::AlignVCenter), name, text,
                       nameFont);
        if (category) {
            QRect catRect = nameCell;
            catRect.setTop(nameRect.bottom() + 2);
            RowPaint::text(p, catRect, start | Qt::AlignTop, *item.productCategory, secondary, categoryFont);
        }
    }

    const QFont chipFont = RowPaint::sized(base, 11, QFont::Bold);
    const QString qty = TxItemsModel::quantityText(item);
    const QRect qtyCell = cells.at(1);
    // The chip is 14 px wider than its text, 20 px of text giving 34, but is held to the cell's
    // width.
    const int chipW = std::min(qtyCell.width(), QFontMetrics(chipFont).horizontalAdvance(qty) + 14);
    const QRect chip(qtyCell.center().x() - chipW / 2, qtyCell.center().y() - 11, chipW, 22);
    p->setPen(Qt::NoPen);
    p->setBrush(m_look.chipFill);
    p->drawRoundedRect(QRectF(chip), m_look.chipRadius, m_look.chipRadius);
    p->setFont(chipFont);
    p->setPen(GlobalColors::primaryLight);
    p->drawText(chip, Qt::AlignCenter, isolated(qty));

    const QFont priceFont = RowPaint::sized(base, m_look.figurePx, QFont::Normal);
    p->setFont(priceFont);
    p->setPen(m_look.secondaryPrice ? secondary : text);
    p->drawText(cells.at(2), Qt::AlignCenter,
                isolated(QFontMetrics(priceFont).elidedText(TxItemsModel::priceText(item), Qt::ElideRight,
                                                            cells.at(2).width())));
    const QFont totalFont = RowPaint::sized(base, m_look.figurePx, QFont::Bold);
    p->setFont(totalFont);
    p->setPen(text);
    p->drawText(cells.at(3), Qt::AlignCenter,
                isolated(QFontMetrics(totalFont).elidedText(TxItemsModel::totalText(item), Qt::ElideRight,
                                                            cells.at(3).width())));
    p->restore();
}

QListView *itemLinesView(QWidget *parent, QAbstractItemModel *model)
{
    auto *view = new QListView(parent);
    view->setModel(model);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

QString itemLinesTitle(qsizetype count)
{
    return u"المنتجات ("_s + QString::number(count) + u")"_s;
}

void fitItemLines(QListView *view, qsizetype count)
{
    const auto *delegate = qobject_cast<const TxItemDelegate *>(view->itemDelegate());
    // Three lines of the default Look give 3 * 56 = 168 px. QListView's own delegate is no
    // TxItemDelegate, so before one is set the height becomes 0.
    view->setFixedHeight(delegate ? int(count) * delegate->rowHeight() : 0);
    view->setVisible(count > 0);
}
