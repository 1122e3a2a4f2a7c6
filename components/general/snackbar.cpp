/*
 * Shows a short notice over a page and removes it after a fixed time, on a click or on a quick
 * upward drag. The constructor measures the message, sizes the bar and starts its animations. Each
 * new animation value calls place, which moves the bar and asks for a repaint, and paintEvent
 * draws from the current values. Removal goes through close, which defers the deletion.
 */
#include "components/general/snackbar.h"

#include "components/general/accessibility.h"
#include "components/general/icons.h"
#include "src/app_navigator.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the countdown bar and the closing timer in show, so the bar runs out as the notice
// goes.
constexpr int lifeMs = 4000;

class AnimatedSnackBar : public QWidget
{
public:
    AnimatedSnackBar(QWidget *overlay, bool failure, const QString &message)
        : QWidget(overlay)
        , m_failure(failure)
        , m_message(message)
    {
        setObjectName(u"snackBar"_s);
        setAccessibleName((failure ? u"! تحذير"_s : u"! نجاح"_s) + u" "_s + message);
        Accessibility::markNotice(this);
        m_status = failure ? QColor(0xF4, 0x43, 0x36) : QColor(0x4C, 0xAF, 0x50);
        // Must come before place, which uses the width to centre the bar and the height for its
        // slide.
        layoutSize();
        auto setup = [this](QVariantAnimation &a, int ms, QVariant from, QVariant to, QEasingCurve c) {
            a.setDuration(ms);
            a.setStartValue(from);
            a.setEndValue(to);
            a.setEasingCurve(c);
            connect(&a, &QVariantAnimation::valueChanged, this, [this] { place(); });
        };
        // The slide value is the share of the bar's height by which it sits above its resting
        // place. The elastic curve overshoots, so it dips below 0 and the bar swings a little past
        // that place.
        setup(m_slide, 800, 1.0, 0.0, QEasingCurve::OutElastic);
        setup(m_scale, 600, 0.8, 1.0, QEasingCurve::OutElastic);
        setup(m_progress, lifeMs, 1.0, 0.0, QEasingCurve::Linear);
        setup(m_icon, 1200, 0.0, 1.0, QEasingCurve::OutElastic);
        place();
        Accessibility::showNotice(this);
        raise();
        m_slide.start();
        m_scale.start();
        m_progress.start();
        // Until this fires the icon value is 0, so the icon and dots have no size. With this as
        // context the timer is dropped if the bar goes first.
        QTimer::singleShot(200, this, [this] { m_icon.start(); });
    }

    // Hides QWidget::close, so callers need a pointer of this class to reach it. Deferred deletion
    // lets a mouse handler finish first, and a second call before the deletion does no harm.
    void close() { deleteLater(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = value(m_scale, 0.8);
        // Moving the origin to the centre and back makes the bar grow from its middle rather than
        // its top left corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(s, s);
        p.translate(-width() / 2.0, -height() / 2.0);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 20, 20);
        // Set after the scaling so that the rounded clip scales too; it also trims the ends of the
        // countdown bar to the corners.
        p.setClipPath(clip);
        QLinearGradient bg(rect().topLeft(), rect().bottomRight());
        bg.setColorAt(0, QColor(0x2A, 0x2A, 0x2A));
        bg.setColorAt(1, QColor(0x3A, 0x3A, 0x3A));
        p.fillRect(rect(), bg);
        p.fillRect(rect(), QColor(255, 255, 255, 8));

        const double iconValue = value(m_icon, 0.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 77));
        const double factors[] = {0.3, 0.4, 0.5, 0.6, 0.7};
        for (int i = 0; i < 5; ++i) {
            // Radii end at 0.9 to 2.1 px, and the centres step 40 px across while alternating
            // between y 13 and 33.
            const double r = 3.0 * iconValue * factors[i];
            p.drawEllipse(QPointF(20 + 40 * i + 3, (i % 2 ? 30 : 10) + 3), r, r);
        }

        // Countdown bar along the bottom edge.
        const double left = value(m_progress, 1.0);
        p.fillRect(QRectF(0, height() - 3, width(), 3), QColor(255, 255, 255, 51));
        p.fillRect(QRectF(0, height() - 3, width() * left, 3), QColor(255, 255, 255, 153));

        // Status icon at the left end, spinning into place.
        const QPointF iconCentre(16 + 20, height() / 2.0);
        p.save();
        p.translate(iconCentre);
        p.scale(iconValue, iconValue);
        // The angle is half a radian turned into degrees: about 28.6 at icon value 0, down to 0 at
        // 1.
        p.rotate((1.0 - iconValue) * 0.5 * 180.0 / M_PI);
        p.setBrush(QColor(m_status.red(), m_status.green(), m_status.blue(), 51));
        p.setPen(QPen(QColor(255, 255, 255, 77), 1));
        p.drawEllipse(QPointF(0, 0), 20, 20);
        p.drawPixmap(QRectF(-11, -11, 22, 22),
                     Icons::material(m_failure ? u"error"_s : u"check_circle"_s, m_status, 22), QRectF());
        // Brings back the bar's own coordinates, without which the close button and text would be
        // drawn relative to the icon.
        p.restore();

        // Close button at the right end.
        const QRectF closeRect = closeArea();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 26));
        p.drawEllipse(closeRect);
        p.drawPixmap(closeRect.adjusted(6, 6, -6, -6), Icons::material(u"close"_s, Qt::white, 16), QRectF());

        // Title and message, aligned to the right.
        const QRectF text = textArea();
        QFont title = font();
        title.setPixelSize(16);
        title.setBold(true);
        p.setFont(title);
        p.setPen(m_status);
        const QString heading = m_failure ? u"! تحذير"_s : u"! نجاح"_s;
        // The title keeps a left-to-right paragraph: "!" stands at its left end.
        QTextOption titleOption(Qt::AlignRight | Qt::AlignVCenter);
        titleOption.setTextDirection(Qt::LeftToRight);
        p.drawText(QRectF(text.left(), text.top(), text.width(), 22), heading, titleOption);
        p.setPen(QColor(255, 255, 255, 242));
        p.setFont(messageFont());
        const QStringList lines = messageLines(text.width());
        double y = text.top() + 24;
        for (const QString &line : lines) {
            // With a right-to-left option, AlignRight alone would be mirrored to the left.
            QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
            option.setTextDirection(Qt::RightToLeft);
            p.drawText(QRectF(text.left(), y, text.width(), 20), line, option);
            y += 20;
        }
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        m_pressY = e->position().y();
        m_moved = false;
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const double dy = e->position().y() - m_pressY;
        // The start is reset on every move, so the limit applies to one event and not to the whole
        // drag: from 40 to 33 is -7 and closes, while 40, 37, 34 gives -3 twice and does not.
        m_pressY = e->position().y();
        m_moved = true;
        if (dy < -5)
            close();
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        // A press without movement closes the bar wherever it lands; closeArea only places the
        // drawing.
        if (!m_moved)
            close();
    }

private:
    static double value(const QVariantAnimation &a, double before)
    {
        // Tells an animation that has not started, which gives the fallback, from one that has
        // finished: that is stopped too, but its time stands at its end, so its final value holds.
        return a.state() == QAbstractAnimation::Stopped && a.currentTime() == 0 ? before
                                                                                : a.currentValue().toDouble();
    }
    QFont messageFont() const
    {
        QFont f = font();
        f.setPixelSize(14);
        f.setBold(true);
        return f;
    }
    QRectF closeArea() const { return QRectF(width() - 16 - 28, (height() - 28) / 2.0, 28, 28); }
    QRectF textArea() const
    {
        // Leaves out the icon with its margins (72 px) and the close button with its own (60 px):
        // a bar 600 wide has 468 for text.
        return QRectF(16 + 40 + 16, 14, width() - (16 + 40 + 16) - (16 + 28 + 16), height() - 28);
    }

    // At most two lines, the second cut with an ellipsis.
    QStringList messageLines(double width) const
    {
        QTextLayout layout(m_message, messageFont());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (lines.size() == 1) {
                // Takes everything from the second line's start, not just that line, so the
                // ellipsis appears when the remainder is too long.
                const QString rest = m_message.mid(line.textStart());
                lines << QFontMetrics(messageFont()).elidedText(rest, Qt::ElideRight, int(width));
                break;
            }
            lines << m_message.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }
    void layoutSize()
    {
        const int overlayWidth = parentWidget()->width();
        // The width stays within 400 to 600: an overlay of 500 gives 460, one of 1000 gives 600.
        // An overlay narrower than 400 still gets 400, and place then centres the bar with a
        // negative x.
        const int w = qMax(400, qMin(600, overlayWidth - 2 * 16 - 2 * 4));
        // The width has to be set before measuring, as textArea reads it; the height of 1 is
        // temporary and does not affect the text width.
        resize(w, 1);
        const double textWidth = textArea().width();
        const int lines = int(messageLines(textWidth).size());
        // One line gives 75 px and two give 95. The leading 14, 22 and 2 match where paintEvent
        // starts the message, and the last 3 are the countdown bar.
        setFixedSize(w, 14 + 22 + 2 + 20 * qMax(1, lines) + 14 + 3);
    }
    void place()
    {
        const QWidget *overlay = parentWidget();
        const int x = (overlay->width() - width()) / 2;
        const double slide = value(m_slide, 1.0);
        // With a height of 75 the bar starts at y -25 (slide 1) and settles at 50 (slide 0).
        move(x, 50 - int(slide * height()));
        update();
    }

    bool m_failure;
    QString m_message;
    QColor m_status;
    QVariantAnimation m_slide, m_scale, m_progress, m_icon;
    double m_pressY = 0;
    bool m_moved = false;
};

} // namespace

// Does nothing without a context. Earlier notices are not looked for: a new one is raised over
// them at the same place, and each has its own timer.
void MySnackBar::show(QWidget *context, bool failure, const QString &message)
{
    if (!context)
        return;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QWidget *overlay = AppNavigator::host(context);
    if (!overlay)
        overlay = context->window();
    QPointer<AnimatedSnackBar> bar = new AnimatedSnackBar(overlay, failure, message);
    // The overlay as context cancels the timer if it is destroyed, and the QPointer turns null if
    // the bar was closed and deleted earlier.
    QTimer::singleShot(lifeMs, overlay, [bar] {
        if (bar)
            bar->close();
    });
}
