/*
 * Shows a step position as a centred row of bars that grow, shrink and change colour. A new
 * position becomes one target look per bar, which the glide takes over; painting reads the glide's
 * looks, while the two getters answer from the position and the targets.
 */
#pragma once

#include "src/app_colors.h"
#include "view/auth/splash_glide.h"
#include "view/auth/splash_motion.h"

#include <QPainter>
#include <QWidget>

namespace splash {

// Six bars, the first at the right; bar i is lit up to the position, the current one wide.
class StepBars : public QWidget
{
public:
    explicit StepBars(QWidget *parent, int durationMs)
        : QWidget(parent)
        , m_glide(this, 6, durationMs)
    {
        setFixedHeight(20);
        setMinimumWidth(6 * 32 + 5 * 6 + 20);
    }
    void set(int position, const QColor &border)
    {
        QList<Glide::Look> to;
        for (int i = 0; i < 6; ++i)
            to.append({i == position ? 32.0 : 18.0, i <= position ? GlobalColors::primary : border,
                       i == position ? 1.0 : 0.0});
        // The same position with another border colour, as on a theme change, is applied without
        // animation. Starting at -1 makes a first call with position 0 count as a change.
        const bool animate = position != m_position;
        m_position = position;
        m_glide.retarget(to, animate);
    }
    bool isLit(int i) const { return i <= m_position; }
    int barWidth(int i) const { return int(m_glide.target(i).size); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double gap = 6;
        // Adds up the widths as they are now, so the row stays centred while bars resize. At rest
        // with one wide bar it is 32 + 5 * 18 + 30 = 152; in a 242 wide widget x then starts at
        // 197.
        double total = gap * 5;
        for (int i = 0; i < 6; ++i)
            total += m_glide.at(i).size;
        // Bar 0 at the right edge of the row.
        double x = (width() + total) / 2.0;
        const double y = height() / 2.0 - 2;
        for (int i = 0; i < 6; ++i) {
            const Glide::Look look = m_glide.at(i);
            const QRectF bar(x - look.size, y, look.size, 4);
            if (look.glow > 0)
                paintGlow(p, bar, 2, GlobalColors::withOpacity(GlobalColors::primary, 0.5 * look.glow), 6);
            p.setPen(Qt::NoPen);
            p.setBrush(look.colour);
            p.drawRoundedRect(bar, 2, 2);
            x -= look.size + gap;
        }
    }

private:
    Glide m_glide;
    int m_position = -1;
};

} // namespace splash
