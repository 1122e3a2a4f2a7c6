#pragma once

#include "src/app_colors.h"
#include "view/auth/splash_motion.h"

#include <QPainter>
#include <QWidget>

namespace splash {

// The 56 x 3 line under the product name.
class Underline : public QWidget
{
public:
    explicit Underline(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(56, 3);
    }
    double errorMix = 0.0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn in the logical direction, so the first colour sits at the start of the line.
        QLinearGradient g(QPointF(width(), 0), QPointF(0, 0));
        g.setColorAt(0, mix(GlobalColors::primary, GlobalColors::error, errorMix));
        g.setColorAt(
            1,
            mix(GlobalColors::primaryLight, GlobalColors::withOpacity(GlobalColors::error, 0.5), errorMix));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(rect(), 1.5, 1.5);
    }
};

} // namespace splash
