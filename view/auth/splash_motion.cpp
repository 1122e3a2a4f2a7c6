/*
 * Gives the splash widgets their shared 0-to-1 animations, colour blending and a glow built from
 * stacked translucent shapes.
 */
#include "view/auth/splash_motion.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace splash {

double progress(const QVariantAnimation *a)
{
    // The value has the animation's own easing curve already applied.
    return a ? a->currentValue().toDouble() : 0.0;
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    // An easing curve that overshoots would otherwise push a colour channel out of range.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QVariantAnimation *controller(QObject *owner, int durationMs, std::function<void()> onTick)
{
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    // Zero and negative lengths become 1 ms.
    a->setDuration(std::max(1, durationMs));
    if (onTick)
        QObject::connect(a, &QVariantAnimation::valueChanged, owner,
                         [onTick = std::move(onTick)] { onTick(); });
    return a;
}

void paintGlow(QPainter &p, const QRectF &shape, double radius, QColor colour, double spread)
{
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 6;
    const double alpha = colour.alphaF();
    for (int i = steps; i >= 1; --i) {
        const double grow = spread * i / steps;
        // The widest shape is drawn first and faintest: 0.22 * 1/6 of the alpha, against the full
        // 0.22 for the narrowest. As they overlap, the glow thickens towards the shape.
        colour.setAlphaF(float(alpha * 0.22 * (1.0 - double(i - 1) / steps)));
        p.setBrush(colour);
        p.drawRoundedRect(shape.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    p.restore();
}

} // namespace splash
