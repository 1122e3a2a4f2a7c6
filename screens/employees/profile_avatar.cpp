/*
 * Paints a fixed 96 by 96 avatar whose two dot colours arrive through setColours, which stores
 * them and asks for a repaint.
 */
#include "screens/employees/profile_avatar.h"

#include "src/app_colors.h"

#include <QPainter>

using namespace Qt::Literals::StringLiterals;

BigAvatar::BigAvatar(const QString &initial, QWidget *parent)
    : QWidget(parent)
    , m_initial(initial)
{
    setObjectName(u"bigAvatar"_s);
    setFixedSize(96, 96);
}

void BigAvatar::setColours(const QColor &dot, const QColor &ring)
{
    m_dot = dot;
    m_ring = ring;
    // The dot's colour is also kept as a dynamic property, so it can be read from outside the
    // class.
    setProperty("dotColour", dot);
    update();
}

void BigAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, GlobalColors::withOpacity(GlobalColors::primary, 0.70));
    g.setColorAt(1, GlobalColors::withOpacity(GlobalColors::primaryLight, 0.35));
    p.setBrush(g);
    p.drawEllipse(rect());
    QFont f = font();
    f.setPixelSize(38);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_initial);
    // The dot at the lower left, ringed with the surface.
    const QRectF dot(0, height() - 24, 24, 24);
    // The text left a white pen, which would outline both discs. The ring is a full 24 px disc,
    // and the 18 px dot painted over it leaves 3 px showing.
    p.setPen(Qt::NoPen);
    p.setBrush(m_ring);
    p.drawEllipse(dot);
    p.setBrush(m_dot);
    p.drawEllipse(dot.adjusted(3, 3, -3, -3));
}
