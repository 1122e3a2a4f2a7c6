/*
 * Shows a short notice as a card that slides in at the window's right edge and later slides out
 * and deletes itself. One animation value from 0 to 1 drives it all: place() derives the position
 * from it and paintEvent the opacity. dismiss(), called by the life timer or a click, runs the
 * same animation backwards. The window is the card's parent, so the card does not depend on the
 * widget that asked for it.
 */
#include "components/general/my_toast.h"

#include "components/general/accessibility.h"
#include "components/general/icons.h"
#include "src/app_colors.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int enterMs = 320;
constexpr int lifeMs = 4000;

class ToastNotification : public QWidget
{
public:
    ToastNotification(QWidget *window, const QString &message, bool success)
        : QWidget(window)
        , m_colour(success ? GlobalColors::success : GlobalColors::error)
    {
        setObjectName(u"toast"_s);
        setAttribute(Qt::WA_StyledBackground, false);
        setLayoutDirection(Qt::RightToLeft);
        setAccessibleName(message);
        Accessibility::markNotice(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto *icon = new QLabel(this);
        icon->setPixmap(Icons::material(success ? u"check_circle"_s : u"error"_s, Qt::white, 18));
        icon->setFixedSize(18, 18);
        m_text = new QLabel(this);
        m_text->setTextFormat(Qt::PlainText);
        m_text->setText(message);
        m_text->setWordWrap(true);
        m_text->setObjectName(u"toastMessage"_s);
        // The font is set on the label before the width is worked out, because that measures the
        // message with the label's own metrics.
        QFont f = m_text->font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        m_text->setFont(f);
        m_text->setStyleSheet(u"color: white; background: transparent;"_s);
        auto *cross = new QLabel(this);
        cross->setPixmap(Icons::material(u"close"_s, GlobalColors::withOpacity(Qt::white, 0.7), 14));
        cross->setFixedSize(14, 14);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(m_text, 1);
        row->addWidget(cross, 0, Qt::AlignTop);

        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(GlobalColors::withOpacity(m_colour, 0.4));
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 4);
        setGraphicsEffect(shadow);

        // Width follows the text, between 220 and 320; the text wraps past that.
        const int natural = m_text->fontMetrics().horizontalAdvance(message) + 14 * 2 + 18 + 14 + 20 + 2;
        // The sum adds 82 to the text: side margins 28, icon 18, cross 14, two gaps 20 and 2
        // spare. A text of 100 gives 182, raised to 220; 200 gives 282; 400 gives 482, cut to 320
        // and wrapped.
        const int w = qBound(220, natural, 320);
        setFixedWidth(w);
        setFixedHeight(layout()->heightForWidth(w) > 0 ? layout()->heightForWidth(w) : sizeHint().height());

        m_anim.setDuration(enterMs);
        m_anim.setStartValue(0.0);
        m_anim.setEndValue(1.0);
        m_anim.setEasingCurve(QEasingCurve::OutCubic);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, [this] { place(); });
        // The end of the entry also arrives here and must leave the card alive; the card goes only
        // after the backward run.
        connect(&m_anim, &QVariantAnimation::finished, this, [this] {
            if (m_leaving)
                deleteLater();
        });
        place();
        Accessibility::showNotice(this);
        // Cards share the same resting place, so the newest goes on top.
        raise();
        m_anim.start();
        // The time counts from creation, entry included. With this as context, the call is dropped
        // if the card has already gone.
        QTimer::singleShot(lifeMs, this, [this] { dismiss(); });
    }

    void dismiss()
    {
        // A click and the timer can both come; the second must not disturb the exit.
        if (m_leaving)
            return;
        m_leaving = true;
        m_anim.setDirection(QAbstractAnimation::Backward);
        // A card dismissed during its entry has a running animation, which simply turns round from
        // where it is. A resting one has to be started again.
        if (m_anim.state() != QAbstractAnimation::Running)
            m_anim.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.setOpacity(progress());
        p.drawRoundedRect(rect(), 12, 12);
    }
    // The labels leave presses unhandled, so a click on the text or the cross arrives here too.
    void mousePressEvent(QMouseEvent *) override { dismiss(); }

private:
    double progress() const
    {
        return m_anim.currentValue().isValid() ? m_anim.currentValue().toDouble() : 0.0;
    }
    void place()
    {
        const QWidget *w = parentWidget();
        const double t = progress();
        // In a 1000 wide window a 300 wide card starts at x 976 and rests at 676, 24 from the
        // edge.
        const int x = w->width() - 24 - width() + int((1.0 - t) * width());
        move(x, 64);
        setWindowOpacity(t);
        // The painter's opacity fades the background but not the child labels, so they are hidden
        // while the card is nearly transparent.
        for (QWidget *child : findChildren<QWidget *>())
            child->setVisible(t > 0.05);
        update();
    }

    QColor m_colour;
    QLabel *m_text = nullptr;
    QVariantAnimation m_anim;
    bool m_leaving = false;
};

} // namespace

void showMyToast(QWidget *context, const QString &message, bool success)
{
    if (!context)
        return;
    new ToastNotification(context->window(), message, success);
}
