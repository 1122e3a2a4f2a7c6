#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Icons drawn from the Material Icons font (ligature names) and a few drawn by hand.
class Icons
{
public:
    Icons() = delete;

    static QPixmap material(const QString &name, const QColor &colour, int px, qreal dpr = 2.0);
    static QIcon materialIcon(const QString &name, const QColor &colour, int px);
    // A cash register, for the till's navigation item.
    static QPixmap cashRegister(const QColor &colour, int px, qreal dpr = 2.0);
    // The family name of the loaded icon font; empty when it could not be loaded.
    static QString family();
};
