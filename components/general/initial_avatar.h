#pragma once

#include "src/app_colors.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

// An initial in white on a circle shaded from the primary at its top left to the light primary at
// its bottom right; the page gives the circle (a QRect or a QRectF, whose corners the shade joins)
// and the font. Leaves the painter with that font and a white pen.
template<typename Rect>
void paintInitialAvatar(QPainter *p, const Rect &circle, const QString &initial, const QFont &font)
{
    QLinearGradient shade(circle.topLeft(), circle.bottomRight());
    shade.setColorAt(0, GlobalColors::primary);
    shade.setColorAt(1, GlobalColors::primaryLight);
    p->setPen(Qt::NoPen);
    p->setBrush(shade);
    p->drawEllipse(circle);
    p->setFont(font);
    p->setPen(Qt::white);
    p->drawText(circle, Qt::AlignCenter, initial);
}
