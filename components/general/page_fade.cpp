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
    QObject::connect(fade, &QPropertyAnimation::finished, body, [body] { body->setGraphicsEffect(nullptr); });
    fade->start();
    return fade;
}
