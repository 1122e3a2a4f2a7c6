/*
 * Paints a busy indicator that runs from construction on. One endless animation asks for repaints
 * as it advances, and the paint code derives the angle and length of both arcs from its progress.
 */
#pragma once

#include "src/app_colors.h"
#include "view/auth/splash_motion.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace splash {

// Two turning rings and a glowing dot, 48 pixels square.
class Spinner : public QWidget
{
public:
    Spinner(QWidget *parent, int turnMs)
        : QWidget(parent)
    {
        setFixedSize(48, 48);
        m_turn = controller(this, turnMs, [this] { update(); });
        m_turn->setLoopCount(-1);
        m_turn->start();
    }
    // Setting this or the border asks for no repaint; the running turn shows the new value at its
    // next frame.
    double pulse = 0.6;
    QColor border;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double t = progress(m_turn);
        auto ring = [&](double diameter, double stroke, const QColor &colour, double phase) {
            // Half the stroke falls outside the path, so 48 with a 1.5 stroke gives 23.25 and the
            // ring still ends at the widget's edge.
            const double r = (diameter - stroke) / 2.0;
            const QRectF box(24 - r, 24 - r, 2 * r, 2 * r);
            // Swings between 30 and 270 degrees: with phase 0, t = 0 gives 30 and t = 0.5 gives
            // 270.
            const double sweep = 30 + 240 * std::abs(std::sin(std::numbers::pi * (t + phase)));
            const double start = -360.0 * (t * 1.5 + phase);
            p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(box, int(start * 16), int(sweep * 16));
        };
        ring(48, 1.5, border, 0.0);
        ring(36, 2.5, GlobalColors::withOpacity(GlobalColors::primary, 0.7 + 0.3 * pulse), 0.35);
        paintGlow(p, QRectF(20, 20, 8, 8), 4, GlobalColors::primaryLight, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(GlobalColors::primaryLight);
        p.drawEllipse(QRectF(20, 20, 8, 8));
    }

private:
    QVariantAnimation *m_turn;
};

} // namespace splash
