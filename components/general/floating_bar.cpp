/*
 * Shows messages one at a time over the bottom of a page, in the order they were asked for. A
 * request joins the queue and starts the display only when the timer is idle; each timeout then
 * takes the next entry, until an empty queue hides the bar. The bar is a child of the page and
 * filters its events to follow its size.
 */
#include "components/general/floating_bar.h"

#include "components/general/icons.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

FloatingMessageBar::FloatingMessageBar(QWidget *page, int iconPx, int radius)
    : QWidget(page), m_iconPx(iconPx), m_radius(radius)
{
    setLayoutDirection(Qt::RightToLeft);
    // The bar lies over the page's controls, so clicks have to pass through to them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(iconPx, iconPx);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(u"color: white; font-weight: 600; font-size: 14px; background: transparent;"_s);
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FloatingMessageBar::next);
    page->installEventFilter(this);
    hide();
}

void FloatingMessageBar::showMessage(bool success, const QString &message)
{
    m_queue.append({success, message});
    // The timer runs as long as a message has its turn; its timeout fetches this entry otherwise.
    if (!m_timer.isActive())
        next();
}

QString FloatingMessageBar::currentText() const
{
    return isVisible() ? m_text->text() : QString();
}

void FloatingMessageBar::next()
{
    if (m_queue.isEmpty()) {
        hide();
        return;
    }
    const Entry e = m_queue.takeFirst();
    m_success = e.success;
    m_text->setText(e.message);
    m_icon->setPixmap(Icons::material(e.success ? u"check_circle"_s : u"error"_s, Qt::white, m_iconPx));
    place();
    show();
    raise();
    update();
    m_timer.start(shownMs);
}

void FloatingMessageBar::place()
{
    const QWidget *page = parentWidget();
    const int width = page->width() - 40;
    // The 24 are the row's top and bottom margins, so a short text never squeezes the icon: with a
    // 20 px icon the bar is at least 44 high.
    const int height = qMax(sizeHint().height(), m_iconPx + 24);
    setGeometry(20, page->height() - 20 - height, width, height);
}

bool FloatingMessageBar::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden bar needs no move here, as next places it before showing it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void FloatingMessageBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_success ? GlobalColors::success : GlobalColors::error);
    p.drawRoundedRect(rect(), m_radius, m_radius);
}
