#include "components/general/page_fade.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

QPropertyAnimation *fadeInPage(QWidget *body, int durationMs, const QEasingCurve &curve)
{
    auto *effect = new QGraphicsOpacityEffect(body);
    effect->setOpacity(0);
    body->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", body);
    fade->setDuration(durationMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(curve);
    // Only its own effect: a page that fades in again has put a new one in place.
    QObject::connect(fade, &QPropertyAnimation::finished, body, [body, effect] {
        if (body->graphicsEffect() == effect)
            body->setGraphicsEffect(nullptr);
    });
    fade->start();
    return fade;
}
