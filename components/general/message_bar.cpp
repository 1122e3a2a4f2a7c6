/*
 * Shows queued messages one after another in a bar floating over a host widget. showMessage
 * appends to m_queue, and next() moves the first entry into the labels, places the bar and starts
 * m_timer, whose timeout calls next() again until the queue is empty. An active timer is what
 * marks a message as being on screen, and the queries rely on it. The window-wide functions find
 * or make one named bar per window and use the same queue.
 */
#include "components/general/message_bar.h"

#include "components/general/accessibility.h"
#include "components/general/icons.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString windowBarName = u"pos_window_message_bar"_s;

MessageBar *windowBar(const QWidget *context, bool create)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    // Looks at direct children alone, so a bar inside one of the window's pages is not taken for
    // the window's own.
    auto *bar = window->findChild<MessageBar *>(windowBarName, Qt::FindDirectChildrenOnly);
    if (!bar && create) {
        bar = new MessageBar(window, {.iconPx = 22, .radius = 12, .maxWidth = 350});
        bar->setObjectName(windowBarName);
    }
    return bar;
}

QString tagged(const QString &message, bool success)
{
    return (success ? u"+"_s : u"-"_s) + message;
}

} // namespace

MessageBar::MessageBar(QWidget *host, Look look)
    : QWidget(host)
    , m_look(look)
{
    setLayoutDirection(Qt::RightToLeft);
    // Clicks go through the bar to whatever it covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const Parts parts = buildParts(this, look.iconPx);
    m_icon = parts.icon;
    m_text = parts.text;
    m_text->setStyleSheet(u"color: white; font-weight: 600; font-size: 14px; background: transparent;"_s);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageBar::next);
    host->installEventFilter(this);
    Accessibility::markNotice(this);
    // An explicit hide keeps the bar hidden when the host is shown later; Qt would otherwise show
    // it along with its parent.
    hide();
}

MessageBar::Parts MessageBar::buildParts(QWidget *bar, int iconPx)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    auto *icon = new QLabel(bar);
    icon->setFixedSize(iconPx, iconPx);
    Accessibility::markImage(icon, iconPx);
    auto *text = new QLabel(bar);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return {icon, text};
}

// bar must have a parent. In a 1000 x 700 host, a bar 350 wide and 46 tall lands at x 325, y 634.
void MessageBar::placeOverBottom(QWidget *bar, int width, int minHeight)
{
    const QWidget *host = bar->parentWidget();
    const int height
        = qMax(bar->hasHeightForWidth() ? bar->heightForWidth(width) : bar->sizeHint().height(), minHeight);
    bar->setGeometry((host->width() - width) / 2, host->height() - margin - height, width, height);
}

void MessageBar::showMessage(const QString &message, bool success)
{
    m_queue.append({message, success});
    if (!m_timer.isActive())
        next();
}

QStringList MessageBar::queued() const
{
    QStringList out;
    // The current message has already left m_queue, so it is rebuilt from the label and m_success:
    // "A" showing and a failed "B" waiting give "+A", "-B".
    if (m_timer.isActive())
        out << tagged(m_text->text(), m_success);
    for (const Entry &e : m_queue)
        out << tagged(e.message, e.success);
    return out;
}

QString MessageBar::currentText() const
{
    // The label keeps its last text after the bar hides, so the timer decides.
    return m_timer.isActive() ? m_text->text() : QString();
}

void MessageBar::showInWindow(QWidget *context, const QString &message, bool success)
{
    if (MessageBar *bar = windowBar(context, true))
        bar->showMessage(message, success);
}

QStringList MessageBar::queuedInWindow(const QWidget *context)
{
    const MessageBar *bar = windowBar(context, false);
    return bar ? bar->queued() : QStringList();
}

MessageBar *MessageBar::inWindow(const QWidget *context)
{
    return windowBar(context, false);
}

void MessageBar::next()
{
    if (m_queue.isEmpty()) {
        hide();
        // Emitted last, with the bar hidden and the timer stopped, so a directly connected slot
        // can call showMessage and have it shown at once.
        emit finished();
        return;
    }
    const Entry e = m_queue.takeFirst();
    m_success = e.success;
    m_text->setText(e.message);
    m_icon->setPixmap(Icons::material(e.success ? u"check_circle"_s : u"error"_s, Qt::white, m_look.iconPx));
    m_icon->setAccessibleName(e.success ? u"نجاح"_s : u"خطأ"_s);
    setAccessibleName(e.message);
    // The height depends on the wrapped text, so this follows setText; resizes are also ignored
    // while hidden, so the old position may be stale.
    place();
    Accessibility::showNotice(this);
    raise();
    update();
    m_timer.start(m_look.holdMs);
}

void MessageBar::place()
{
    const QWidget *host = parentWidget();
    const int room = host->width() - 2 * margin;
    // With maxWidth 350, a 1000 wide host gives 350 and a 320 wide one gives 280. The 24 is the
    // row's top and bottom margins.
    placeOverBottom(this, m_look.maxWidth > 0 ? qMin(m_look.maxWidth, room) : room, m_look.iconPx + 24);
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_success ? GlobalColors::success : GlobalColors::error);
    p.drawRoundedRect(rect(), m_look.radius, m_look.radius);
}
