/*
 * Supplies and paints the rows of an attendance log. AttendanceLogModel cuts the stored start and
 * end stamps into a date and two times and offers them through roles. AttendanceRow reads those
 * roles for a row and draws four cells: date, arrival, departure and status. A "-" stands for a
 * missing stamp, and the painter compares against that same text to choose its colour.
 */
#include "screens/employees/attendance_log.h"

#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/row_table.h"
#include "src/app_colors.h"

#include <QAbstractItemView>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

AttendanceLogModel::AttendanceLogModel(QList<AttendanceModel> logs, QObject *parent)
    : QAbstractListModel(parent)
    , m_logs(std::move(logs))
{ }

// Takes the part before the first blank: "2024-05-01 08:30" has it at index 10 and gives
// "2024-05-01". A stamp without a blank is returned whole, here and in timeOf().
QString AttendanceLogModel::dateOf(const std::optional<QString> &stamp)
{
    if (!stamp || stamp->isEmpty())
        return u"-"_s;
    const qsizetype blank = stamp->indexOf(u' ');
    return blank < 0 ? *stamp : stamp->left(blank);
}

// Takes the part after the last blank, so the same stamp gives "08:30".
QString AttendanceLogModel::timeOf(const std::optional<QString> &stamp)
{
    if (!stamp || stamp->isEmpty())
        return u"-"_s;
    const qsizetype blank = stamp->lastIndexOf(u' ');
    return blank < 0 ? *stamp : stamp->mid(blank + 1);
}

int AttendanceLogModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_logs.size());
}

QVariant AttendanceLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_logs.size())
        return {};
    const AttendanceModel &log = m_logs.at(index.row());
    switch (role) {
    case DateRole:
        return dateOf(log.startDate);
    case InRole:
        return timeOf(log.startDate);
    case OutRole:
        return timeOf(log.endDate);
    case LateRole:
        // An entry with no late flag counts as on time.
        return log.isLate.value_or(false);
    case Qt::AccessibleTextRole:
        return dateOf(log.startDate);
    default:
        return {};
    }
}

AttendanceRow::AttendanceRow(QAbstractItemView *view)
    : PaintedRowDelegate(
        view,
        {.rowHeight = rowHeight, .levels = {.odd = {RowPaint::Tint::card, 0.30}}, .divider = {.atEnd = true}})
{ }

// Lays the cells out by shared weights, then paints them from the model's roles; the late flag
// sets the colour of both the date tile and the status chip.
void AttendanceRow::paintCell(QPainter *painter, const Cell &cell) const
{
    const QModelIndex index = view()->model()->index(cell.row, 0);
    const QRect &r = cell.rect;
    const QColor &secondary = cell.secondary, &text = cell.text;

    const bool late = index.data(AttendanceLogModel::LateRole).toBool();
    const QColor colour = late ? GlobalColors::warning : GlobalColors::success;
    const QRect inner = r.adjusted(sidePadding, 0, -sidePadding, -1);
    const QList<QRect> cells
        = rowCells(inner, weightedWidths(inner.width(), weights, int(std::size(weights))));

    QFont f = cell.base;
    f.setPixelSize(13);
    // Date: tile and text, centred together.
    const QString date = index.data(AttendanceLogModel::DateRole).toString();
    f.setBold(true);
    painter->setFont(f);
    const int dateWidth = QFontMetrics(f).horizontalAdvance(date);
    // The tile stands to the right of the date, 10 px apart. With a 78 px date the group is 120
    // wide; around a centre of 300 the tile starts at 360 - 32 = 328 and the text at 328 - 10 - 78
    // = 240.
    const int groupWidth = 32 + 10 + dateWidth;
    const int groupRight = cells[0].center().x() + groupWidth / 2;
    const QRect tile(groupRight - 32, cells[0].center().y() - 16, 32, 32);
    painter->setPen(Qt::NoPen);
    painter->setBrush(GlobalColors::withOpacity(colour, 0.12));
    painter->drawRoundedRect(tile, 9, 9);
    // An inset of 7 on each side of the 32 px tile leaves the 18 px the glyph is made for.
    painter->drawPixmap(tile.adjusted(7, 7, -7, -7),
                        Icons::material(late ? u"access_time"_s : u"check"_s, colour, 18));
    painter->setPen(text);
    painter->drawText(QRect(tile.left() - 10 - dateWidth, r.top(), dateWidth, r.height() - 1),
                      Qt::AlignCenter, date);

    f.setBold(false);
    painter->setFont(f);
    const QString in = index.data(AttendanceLogModel::InRole).toString();
    const QString out = index.data(AttendanceLogModel::OutRole).toString();
    // The placeholder from timeOf() is drawn in the muted colour; changing it there means changing
    // both tests here.
    painter->setPen(in == u"-"_s ? secondary : GlobalColors::success);
    painter->drawText(cells[1], Qt::AlignCenter, in);
    painter->setPen(out == u"-"_s ? secondary : GlobalColors::error);
    painter->drawText(cells[2], Qt::AlignCenter, out);

    const QString word = late ? u"متأخر"_s : u"في الوقت"_s;
    QFont bf = cell.base;
    bf.setPixelSize(12);
    bf.setBold(true);
    painter->setFont(bf);
    // Adds 11 px on either side of the word, so the chip follows the width of its text.
    const int bw = QFontMetrics(bf).horizontalAdvance(word) + 22;
    const QRect chip(cells[3].center().x() - bw / 2, cells[3].center().y() - 13, bw, 26);
    painter->setPen(QPen(GlobalColors::withOpacity(colour, 0.30), 1));
    painter->setBrush(GlobalColors::withOpacity(colour, 0.10));
    // The half-pixel inset puts the 1 px outline on whole pixels and inside the chip.
    painter->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    painter->setPen(colour);
    painter->drawText(chip, Qt::AlignCenter, word);
}

QSize AttendanceRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height matches the rowHeight handed to PaintedRowDelegate, so layout and painting agree.
    return QSize(option.rect.width(), rowHeight);
}
