/*
 * Keeps a start and a target look for each item and blends them with one shared animation that
 * repaints the owner as it runs. retarget sets both ends and at gives the look of the moment.
 */
#pragma once

#include "src/app_navigator.h"
#include "view/auth/splash_motion.h"

#include <QColor>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

namespace splash {

// Values that glide from where they are to a new target; shared by the bars and the dots.
class Glide
{
public:
    Glide(QWidget *owner, int count, int durationMs)
        : m_from(count)
        , m_to(count)
    {
        m_anim = controller(owner, durationMs, [owner] { owner->update(); });
        m_anim->setEasingCurve(Curves::easeOut());
    }
    struct Look
    {
        double size = 0;
        QColor colour;
        double glow = 0;
    };
    Look at(int i) const
    {
        const double t = progress(m_anim);
        const Look &a = m_from[i], &b = m_to[i];
        return {a.size + (b.size - a.size) * t, mix(a.colour, b.colour, t), a.glow + (b.glow - a.glow) * t};
    }
    const Look &target(int i) const { return m_to[i]; }
    void retarget(const QList<Look> &to, bool animate)
    {
        if (animate && m_started) {
            // The present look becomes the new start before m_to changes, because at() reads m_to
            // and the running animation. A size halfway from 10 to 20 goes on from 15, without a
            // jump.
            for (int i = 0; i < m_to.size(); ++i)
                m_from[i] = at(i);
            m_to = to;
            m_anim->stop();
            m_anim->start();
        } else {
            m_from = m_to = to;
            m_anim->stop();
            // Moving to the end makes progress 1, so at() gives the target at once.
            m_anim->setCurrentTime(m_anim->duration());
        }
        m_started = true;
    }

private:
    QList<Look> m_from, m_to;
    QVariantAnimation *m_anim;
    bool m_started = false;
};

} // namespace splash
