/*
 * Draws a three-quarter arc and turns it with a timer that runs from show to hide, so a hidden
 * spinner costs nothing.
 */
#include "components/general/progress_arc.h"

#include <QPainter>
#include <QTimerEvent>

ProgressArc::ProgressArc(int side, qreal stroke, QColor colour, QWidget *parent)
    : QWidget(parent)
    , m_stroke(stroke)
    , m_colour(colour)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressArc::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_colour, m_stroke, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = m_stroke / 2 + 1;
    // Angles are in sixteenths of a degree and grow anticlockwise; the minus turns the arc
    // clockwise.
    p.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -m_angle * 16, 270 * 16);
}

void ProgressArc::showEvent(QShowEvent *)
{
    if (!m_timer)
        m_timer = startTimer(16);
}

void ProgressArc::hideEvent(QHideEvent *)
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void ProgressArc::timerEvent(QTimerEvent *)
{
    // 8 degrees every 16 ms: 45 steps, about 0.7 s a turn.
    m_angle = (m_angle + 8) % 360;
    update();
}
