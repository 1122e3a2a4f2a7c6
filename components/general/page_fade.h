#pragma once

#include "src/app_navigator.h"

#include <QEasingCurve>

class QPropertyAnimation;
class QWidget;

// A page's fade-in: body goes from transparent to opaque over durationMs with curve, starting at
// once; the opacity effect is removed once the body is opaque. The animation belongs to body.
// Pages whose fade the design gives its own length pass it (products 420 ms, profile 450 ms).
constexpr int pageFadeMs = 400;
QPropertyAnimation *fadeInPage(QWidget *body, int durationMs = pageFadeMs,
                               const QEasingCurve &curve = Curves::easeOut());
