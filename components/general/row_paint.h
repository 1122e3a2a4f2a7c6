#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

// What the delegates of painted rows draw alike: the row's background by its level, its selection
// bar and divider, a tinted icon tile, elided text and a tinted chip.
namespace RowPaint {

// The base font at px pixels and weight.
QFont sized(const QFont &base, int px, QFont::Weight weight);

// A colour of the theme at a share of its own opacity; none: the level it stands for never applies.
struct Tint
{
    enum Ink { none, primary, card, surface };
    Ink ink = none;
    double share = 1;

    QColor colour(const QWidget *context) const;
};

// A row's background by the first level that applies: the selected row (the one a panel shows,
// which carries the bar too), a checked row, the hovered row, an odd row, any other row. A row's
// look names the levels it has.
struct Levels
{
    Tint selected = {};
    Tint checked = {};
    Tint hovered = {};
    Tint odd = {};
    Tint even = {};
};

// What a row is now.
struct State
{
    bool selected = false;
    bool checked = false;
    bool hovered = false;
};

// The colour of the first level that applies to row; transparent when none does.
QColor background(const Levels &levels, const State &state, int row, const QWidget *context);

// How a row's base is drawn: its background inset from the row's top and bottom with rounded
// corners, or filling the row; a line of the divider's colour under the row or over it, inset
// from both sides; the line a filled row of pixels, or an antialiased line on the row's edge.
struct Base
{
    int inset = 0;
    qreal radius = 0;
    bool dividerAbove = false;
    int dividerInset = 0;
    bool dividerLine = false;
};

// Paints the row's base in r: background (none when transparent), a 3 px primary bar along its
// right edge when bar, and the divider in dividerInk when divider.
void base(QPainter *p, const QRect &r, const QColor &background, bool bar, bool divider,
          const QColor &dividerInk, const Base &look = {});

// The frame of the row the keyboard is on, drawn while its view has the focus: a 2 px outline
// inside area, rounded by radius, in the theme's focus colour (focusInk).
void focusFrame(QPainter *p, const QRect &area, qreal radius, const QWidget *context);
// The light primary on the dark theme, the primary on the light one: at least 3:1 against every
// row background of either theme, the tinted levels included.
QColor focusInk(const QWidget *context);

// A rounded tile tinted with colour at tint, the icon in colour centred on it; with border, a 1 px
// outline of colour at that share inside the tile's edge.
void tile(QPainter *p, const QRect &tile, const QColor &colour, double tint, qreal radius,
          const QString &icon, int iconSize, double border = 0);

// text in ink and f inside box, cut with an ellipsis to its width.
void text(QPainter *p, const QRect &box, int flags, const QString &text, const QColor &ink, const QFont &f);

// A chip centred in cell: text (cut to fit) with pad on either side, height high, on fill.
struct Chip
{
    int pad = 6;
    int height = 22;
    qreal radius = 7;
};
void chip(QPainter *p, const QRect &cell, const QString &text, const QColor &ink, const QColor &fill,
          const QFont &f, const Chip &look);

} // namespace RowPaint
