/*
 * Paints a fixed-height bar whose share is set once, at construction, and filled from the layout's
 * leading edge.
 */
#include "screens/employees/share_bar.h"

#include "src/app_colors.h"

#include <QPainter>

#include <algorithm>

// Clamping keeps the green within the track: 1.4 draws a full bar.
ShareBar::ShareBar(double fill, int height, QWidget *parent) : QWidget(parent), m_fill(std::clamp(fill, 0.0, 1.0))
{
    setProperty("fill", m_fill);
    setFixedHeight(height);
}

void ShareBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r = rect();
    const qreal radius = r.height() / 2;
    p.setBrush(GlobalColors::withOpacity(GlobalColors::warning, 0.20));
    p.drawRoundedRect(r, radius, radius);
    if (m_fill <= 0)
        return;
    QRectF filled = r;
    filled.setWidth(r.width() * m_fill);
    // The fill hugs the right edge here: 0.25 of a 200 px bar covers 150 to 200.
    if (layoutDirection() == Qt::RightToLeft)
        filled.moveRight(r.right());
    p.setBrush(GlobalColors::success);
    p.drawRoundedRect(filled, radius, radius);
}
