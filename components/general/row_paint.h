#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// What the delegates of painted rows draw alike: the row's background, selection bar and divider,
// a tinted icon tile, elided text and a tinted chip.
namespace RowPaint {

// The base font at px pixels and weight.
QFont sized(const QFont &base, int px, QFont::Weight weight);

// First that applies: selected, the primary at 10 %; hovered, the card colour at half its own
// opacity; an odd row, the card colour at oddShare of its own opacity; none otherwise.
QColor background(bool selected, bool hovered, int row, const QColor &card, double oddShare);

// Fills r with background, draws a 3 px primary bar along its right edge when bar, and a 1 px line
// in dividerInk under it when divider.
void base(QPainter *p, const QRect &r, const QColor &background, bool bar, bool divider, const QColor &dividerInk);

// A rounded tile tinted with colour at tint, the icon in colour centred on it.
void tile(QPainter *p, const QRect &tile, const QColor &colour, double tint, qreal radius, const QString &icon,
          int iconSize);

// text in ink and f inside box, cut with an ellipsis to its width.
void text(QPainter *p, const QRect &box, int flags, const QString &text, const QColor &ink, const QFont &f);

// A chip centred in cell: text (cut to fit) with pad on either side, height high, on fill.
struct Chip
{
    int pad = 6;
    int height = 22;
    qreal radius = 7;
};
void chip(QPainter *p, const QRect &cell, const QString &text, const QColor &ink, const QColor &fill, const QFont &f,
          const Chip &look);

} // namespace RowPaint
