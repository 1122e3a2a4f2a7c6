/*
 * Animates a widget's fixed width between 0 and its open width. slide applies the restart rule and
 * starts the animation, whose values set the width and whose natural end emits slid.
 */
#include "components/general/side_panel_slot.h"

#include "components/general/focus_moves.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

SidePanelSlot::SidePanelSlot(QWidget *parent, const QString &objectName, const Look &look)
    : QWidget(parent)
    , m_look(look)
    , m_column(new QVBoxLayout(this))
    , m_width(new QVariantAnimation(this))
{
    setObjectName(objectName);
    // A control of the panel that is disabled or hidden hands the focus on inside the panel.
    FocusMoves::keepWithin(this);
    setFixedWidth(0);
    m_column->setContentsMargins(look.margins);
    m_width->setDuration(look.durationMs);
    m_width->setEasingCurve(look.curve);
    connect(m_width, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setFixedWidth(v.toInt()); });
    connect(m_width, &QVariantAnimation::finished, this, &SidePanelSlot::slid);
}

bool SidePanelSlot::slide(bool open)
{
    const int target = open ? m_look.width : 0;
    const bool running = m_width->state() == QAbstractAnimation::Running;
    switch (m_look.restart) {
    case Restart::always:
        break;
    case Restart::unlessAtRest:
        if (width() == target && !running)
            return false;
        break;
    case Restart::unlessHeading:
        // On a new slot the end value is unset and reads as 0, so closing it returns false.
        if (m_width->endValue().toInt() == target && (running || width() == target))
            return false;
        break;
    }
    m_width->stop();
    // Starting from the present width avoids a jump when the direction turns: closed at 120 on the
    // way to 340, the slot runs from 120 to 0. The stopped slide does not emit slid.
    m_width->setStartValue(width());
    m_width->setEndValue(target);
    m_width->start();
    return true;
}
