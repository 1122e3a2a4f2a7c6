/*
 * Shows how many steps are complete as a row of dots, using the same scheme as the bars: a
 * position is turned into target looks, the glide moves towards them and painting draws what the
 * glide holds.
 */
#pragma once

#include "src/app_colors.h"
#include "view/auth/splash_glide.h"
#include "view/auth/splash_motion.h"

#include <QPainter>
#include <QWidget>

namespace splash {

// Three dots; dot i is lit below the position.
class StepDots : public QWidget
{
public:
    explicit StepDots(QWidget *parent, int durationMs)
        : QWidget(parent)
        , m_glide(this, 3, durationMs)
    {
        setFixedSize(3 * 10 + 2 * 10 + 20, 24);
    }
    void set(int position, const QColor &border)
    {
        QList<Glide::Look> to;
        // The strict comparison leaves the dot at the position itself unlit: 0 lights none, 2
        // lights dots 0 and 1, and 3 lights the whole row.
        for (int i = 0; i < 3; ++i)
            to.append({i < position ? 10.0 : 7.0, i < position ? GlobalColors::primary : border,
                       i < position ? 1.0 : 0.0});
        const bool animate = position != m_position;
        m_position = position;
        m_glide.retarget(to, animate);
    }
    bool isLit(int i) const { return i < m_position; }
    int diameter(int i) const { return int(m_glide.target(i).size); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Dot 0 at the right, as the row runs right to left.
        for (int i = 0; i < 3; ++i) {
            const Glide::Look look = m_glide.at(i);
            // Centres are fixed 16 apart, so a growing dot does not push its neighbours. In the 70
            // wide widget they sit at 51, 35 and 19.
            const QPointF c(width() / 2.0 + (1 - i) * 16.0, height() / 2.0);
            const QRectF dot(c.x() - look.size / 2, c.y() - look.size / 2, look.size, look.size);
            // Painted before the dot so that the dot covers its middle; half the current size
            // keeps the glow round as the dot grows.
            if (look.glow > 0)
                paintGlow(p, dot, look.size / 2,
                          GlobalColors::withOpacity(GlobalColors::primary, 0.4 * look.glow), 5);
            p.setPen(Qt::NoPen);
            p.setBrush(look.colour);
            p.drawEllipse(dot);
        }
    }

private:
    Glide m_glide;
    int m_position = -1;
};

} // namespace splash
