/*
 * Paints a rounded track and, over it, a rounded fill as wide as the share of the bar. The setters
 * store their value and ask for a repaint, and paintEvent reads it.
 */
#include "components/general/share_bar.h"

#include <QPainter>

#include <algorithm>

ShareBar::ShareBar(double share, int height, const QColor &fill, const QColor &track, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_track(track)
{
    setFixedHeight(height);
    setShare(share);
}

void ShareBar::setShare(double share)
{
    // Clamped so the fill never outgrows the track: 1.3 is kept as 1.
    m_share = std::clamp(share, 0.0, 1.0);
    setProperty("fill", m_share);
    update();
}

void ShareBar::setTrack(const QColor &track)
{
    m_track = track;
    update();
}

void ShareBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r = rect();
    const qreal radius = r.height() / 2;
    p.setBrush(m_track);
    p.drawRoundedRect(r, radius, radius);
    if (m_share <= 0)
        return;
    QRectF filled = r;
    filled.setWidth(r.width() * m_share);
    // At a share of 0.25 a bar 200 wide has a fill of 50, moved here to span 150 to 200.
    if (layoutDirection() == Qt::RightToLeft)
        filled.moveRight(r.right());
    p.setBrush(m_fill);
    p.drawRoundedRect(filled, radius, radius);
}
