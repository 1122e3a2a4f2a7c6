/*
 * Stateless drawing helpers for rows: a row's state is first resolved to one background colour,
 * then base, tile, chip, text and focusFrame draw the layers. They set the painter's pen, brush or
 * font and don't restore them, so a caller that needs its own saves the painter around them.
 */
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

QColor Tint::colour(const QWidget *context) const
{
    QColor c;
    switch (ink) {
    case none:
        return Qt::transparent;
    case primary:
        c = GlobalColors::primary;
        break;
    case card:
        c = GlobalColors::card(context);
        break;
    case surface:
        c = GlobalColors::surface(context);
        break;
    }
    // The share scales the theme colour's own opacity: 0.4 of a colour at 0.5 gives 0.2.
    return GlobalColors::withOpacity(c, c.alphaF() * share);
}

QColor background(const Levels &levels, const State &state, int row, const QWidget *context)
{
    const auto applies = [](const Tint &tint, bool when) {
        return when && tint.ink != Tint::none;
    };
    // The first level that applies wins, and tints are not blended. A level without ink is passed
    // over, so a selected row with no selected tint can still show its hover.
    if (applies(levels.selected, state.selected))
        return levels.selected.colour(context);
    if (applies(levels.checked, state.checked))
        return levels.checked.colour(context);
    if (applies(levels.hovered, state.hovered))
        return levels.hovered.colour(context);
    if (applies(levels.odd, row % 2 == 1))
        return levels.odd.colour(context);
    // Also the fallback for odd rows when the odd level has no ink.
    return levels.even.colour(context);
}

void base(QPainter *p, const QRect &r, const QColor &background, bool bar, bool divider,
          const QColor &dividerInk, const Base &look)
{
    if (background.alpha() > 0) {
        const QRect area = r.adjusted(0, look.inset, 0, -look.inset);
        if (look.radius > 0) {
            p->setPen(Qt::NoPen);
            p->setBrush(background);
            p->drawRoundedRect(QRectF(area), look.radius, look.radius);
        } else {
            p->fillRect(area, background);
        }
    }
    // QRect::right() is the last pixel inside: a row 100 wide from 0 has its bar on pixels 97 to
    // 99. The bar ignores the inset and takes the full height.
    if (bar)
        p->fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), GlobalColors::primary);
    if (!divider)
        return;
    // bottom() is likewise the row's own last line of pixels, so the divider stays inside the row
    // and the next one does not paint over it.
    const int y = look.dividerAbove ? r.top() : r.bottom();
    if (look.dividerLine) {
        p->setPen(QPen(dividerInk, 1));
        p->drawLine(r.left() + look.dividerInset, y, r.right() - look.dividerInset, y);
        return;
    }
    // A filled row of pixels: an antialiased line costs a hundred times more.
    p->fillRect(QRect(r.left() + look.dividerInset, y, r.width() - 2 * look.dividerInset, 1), dividerInk);
}

QColor focusInk(const QWidget *context)
{
    return GlobalColors::isDark(context) ? GlobalColors::primaryLight : GlobalColors::primary;
}

void focusFrame(QPainter *p, const QRect &area, qreal radius, const QWidget *context)
{
    p->setPen(QPen(focusInk(context), 2));
    p->setBrush(Qt::NoBrush);
    // The pen's middle a pixel in: the outline covers the area's outer two pixels.
    const QRectF frame = QRectF(area).adjusted(1, 1, -1, -1);
    if (radius > 0)
        p->drawRoundedRect(frame, radius, radius);
    else
        p->drawRect(frame);
}

void tile(QPainter *p, const QRect &tile, const QColor &colour, double tint, qreal radius,
          const QString &icon, int iconSize, double border)
{
    p->setBrush(GlobalColors::withOpacity(colour, tint));
    if (border > 0) {
        p->setPen(QPen(GlobalColors::withOpacity(colour, border), 1));
        // Moved in by half the pen's width, so the 1 px outline covers whole pixels inside the
        // tile instead of straddling its edge.
        p->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    } else {
        p->setPen(Qt::NoPen);
        p->drawRoundedRect(QRectF(tile), radius, radius);
    }
    // Centred: a 14 px icon in a 30 px tile has 8 px on each side.
    p->drawPixmap(tile.left() + (tile.width() - iconSize) / 2, tile.top() + (tile.height() - iconSize) / 2,
                  Icons::material(icon, colour, iconSize));
}

void text(QPainter *p, const QRect &box, int flags, const QString &text, const QColor &ink, const QFont &f)
{
    p->setFont(f);
    p->setPen(ink);
    // Cut with the metrics of the same font it is drawn in; other metrics would cut too early or
    // too late.
    p->drawText(box, flags, QFontMetrics(f).elidedText(text, Qt::ElideRight, box.width()));
}

void chip(QPainter *p, const QRect &cell, const QString &text, const QColor &ink, const QColor &fill,
          const QFont &f, const Chip &look)
{
    const QFontMetrics fm(f);
    // Leaves 2 px free at each side of the cell. In a cell 100 wide with a pad of 8 the room is 96
    // and the text gets 80; a text 40 wide makes a chip of 56.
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
