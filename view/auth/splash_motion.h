#pragma once

#include <QColor>
#include <QRectF>

#include <functional>

class QObject;
class QPainter;
class QVariantAnimation;

// What the splash screen's painted widgets share: their animations and their glow.
namespace splash {

// The current value of a 0-to-1 animation; 0 without one.
double progress(const QVariantAnimation *a);
QColor mix(const QColor &a, const QColor &b, double t);
// A 0-to-1 animation of the given length; valueChanged runs onTick.
QVariantAnimation *controller(QObject *owner, int durationMs, std::function<void()> onTick);
// A soft glow: a few widening rounded shapes of fading alpha.
void paintGlow(QPainter &p, const QRectF &shape, double radius, QColor colour, double spread);

} // namespace splash
