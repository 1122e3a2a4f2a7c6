/*
 * Moves a level between 0 and 1 when the chosen state changes and requests a repaint at each step,
 * for a subclass to paint.
 */
#include "components/general/choice_button.h"

#include <QVariantAnimation>

ChoiceButton::ChoiceButton(const QString &text, const QString &icon, QWidget *parent, const Look &look)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_jumpWhileHidden(look.jumpWhileHidden)
    , m_anim(new QVariantAnimation(this))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    m_anim->setDuration(look.fadeMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_level = v.toDouble();
        update();
    });
}

void ChoiceButton::setChosen(bool chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    m_anim->stop();
    if (m_jumpWhileHidden && !isVisible()) {
        m_level = chosen ? 1 : 0;
        update();
        return;
    }
    // Starts from the level reached so far: unchosen at 0.4 on the way up, the button fades from
    // 0.4 back to 0 without a jump.
    m_anim->setStartValue(m_level);
    m_anim->setEndValue(chosen ? 1.0 : 0.0);
    m_anim->start();
}
