/*
 * Wraps one child widget so that it can be faded through an opacity effect and shifted down inside
 * the wrapper. Layouts see the child's own size hints and policy, while place() sets the child's
 * geometry by hand.
 */
#pragma once

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace splash {

// One child that can be faded and slid by a fraction of its own height.
class FadeBox : public QWidget
{
public:
    FadeBox(QWidget *child, QWidget *parent)
        : QWidget(parent)
        , m_child(child)
    {
        child->setParent(this);
        m_effect = new QGraphicsOpacityEffect(this);
        m_effect->setEnabled(false);
        setGraphicsEffect(m_effect);
        setSizePolicy(child->sizePolicy());
    }

    QWidget *child() const { return m_child; }
    double opacity() const { return m_effect->isEnabled() ? m_effect->opacity() : 1.0; }
    void setOpacity(double o)
    {
        o = std::clamp(o, 0.0, 1.0);
        m_effect->setOpacity(o);
        // Near full opacity the effect is switched off to spare its offscreen drawing, and
        // opacity() then reports exactly 1.0.
        m_effect->setEnabled(o < 0.999);
    }
    void setSlide(double fraction)
    {
        m_slide = fraction;
        place();
    }

    QSize sizeHint() const override { return m_child->sizeHint(); }
    QSize minimumSizeHint() const override { return m_child->minimumSizeHint(); }
    bool hasHeightForWidth() const override { return m_child->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return m_child->heightForWidth(w); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *e) override
    {
        // No layout holds the child, so a change of its size hint arrives here and must be passed
        // on to the layout outside.
        if (e->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(e);
    }

private:
    // At height 40 a slide of 0.3 moves the child down 12 pixels, its size unchanged.
    void place() { m_child->setGeometry(rect().translated(0, int(std::lround(m_slide * height())))); }

    QWidget *m_child;
    QGraphicsOpacityEffect *m_effect;
    double m_slide = 0.0;
};

} // namespace splash
