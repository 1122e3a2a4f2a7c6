#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QString>

class QHelpEvent;
class QWidget;

// Icons drawn from the Material Icons font (ligature names) and a few drawn by hand.
class Icons
{
public:
    Icons() = delete;

    static QPixmap material(const QString &name, const QColor &colour, int px, qreal dpr = 2.0);
    static QIcon materialIcon(const QString &name, const QColor &colour, int px);
    // A cash register, for the till's navigation item.
    static QPixmap cashRegister(const QColor &colour, int px, qreal dpr = 2.0);
    // Our logo (assets/images/logo.png, white) painted in one colour: white on dark grounds, the
    // accent on light ones.
    static QPixmap logo(const QColor &colour, int px, qreal dpr = 2.0);
    // A white ring with a gap, turned by angle degrees: the busy sign of a button, 18 pixels across.
    static QPixmap spinner(int angle);
    // The icon of a right-to-left button with a gap on its side towards the text, which stands to
    // its left; the same in the disabled state. Its icon size is the glyph's width plus the gap.
    static QIcon beforeText(const QPixmap &glyph, int gap = 10);
    // The family name of the loaded icon font; empty when it could not be loaded.
    static QString family();
};
