#include "components/general/row_paint.h"

#include "components/general/icons.h"
#include "src/app_colors.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace RowPaint {

QFont sized(const QFont &base, int px, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

QColor background(bool selected, bool hovered, int row, const QColor &card, double oddShare)
{
    if (selected)
        return GlobalColors::withOpacity(GlobalColors::primary, 0.10);
    if (hovered)
        return GlobalColors::withOpacity(card, card.alphaF() * 0.50);
    if (row % 2 == 1)
        return GlobalColors::withOpacity(card, card.alphaF() * oddShare);
    return Qt::transparent;
}

void base(QPainter *p, const QRect &r, const QColor &background, bool bar, bool divider, const QColor &dividerInk)
{
    if (background.alpha() > 0)
        p->fillRect(r, background);
    if (bar)
        p->fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), GlobalColors::primary);
    // A filled row of pixels: an antialiased line costs a hundred times more.
    if (divider)
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), dividerInk);
}

void tile(QPainter *p, const QRect &tile, const QColor &colour, double tint, qreal radius, const QString &icon,
          int iconSize)
{
    p->setPen(Qt::NoPen);
    p->setBrush(GlobalColors::withOpacity(colour, tint));
    p->drawRoundedRect(QRectF(tile), radius, radius);
    p->drawPixmap(tile.left() + (tile.width() - iconSize) / 2, tile.top() + (tile.height() - iconSize) / 2,
                  Icons::material(icon, colour, iconSize));
}

void text(QPainter *p, const QRect &box, int flags, const QString &text, const QColor &ink, const QFont &f)
{
    p->setFont(f);
    p->setPen(ink);
    p->drawText(box, flags, QFontMetrics(f).elidedText(text, Qt::ElideRight, box.width()));
}

void chip(QPainter *p, const QRect &cell, const QString &text, const QColor &ink, const QColor &fill, const QFont &f,
          const Chip &look)
{
    const QFontMetrics fm(f);
    const int room = cell.width() - 4;
    const QString fitted = fm.elidedText(text, Qt::ElideRight, room - 2 * look.pad);
    const int w = std::min(room, fm.horizontalAdvance(fitted) + 2 * look.pad);
    const QRect area(cell.center().x() - w / 2, cell.center().y() - look.height / 2, w, look.height);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(area), look.radius, look.radius);
    p->setFont(f);
    p->setPen(ink);
    p->drawText(area, Qt::AlignCenter, fitted);
}

} // namespace RowPaint
