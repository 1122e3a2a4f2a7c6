/*
 * Shows a notice over the bottom of its host for as long as the secure store reports that it is
 * waiting, unless the callback says the message is already given elsewhere. The store's signal
 * drives refresh, which compares the wanted state with the present one and shows or hides the bar.
 * Colours are set apart from that, in restyle, which the colour watch calls.
 */
#include "components/general/keyring_notice.h"

#include "components/general/accessibility.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "src/app_colors.h"
#include "src/app_secured.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

KeyringNotice::KeyringNotice(QWidget *host, std::function<bool()> saidElsewhere)
    : QWidget(host)
    , m_saidElsewhere(std::move(saidElsewhere))
{
    setObjectName(u"keyringNotice"_s);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const MessageBar::Parts parts = MessageBar::buildParts(this, 20);
    m_icon = parts.icon;
    m_text = parts.text;
    m_text->setObjectName(u"keyringNoticeText"_s);
    m_text->setText(AppSecured::waitingMessage());
    setAccessibleName(m_text->text());
    Accessibility::markNotice(this);
    host->installEventFilter(this);
    connect(AppSecured::notifier(), &SecureStoreNotifier::waitingChanged, this, [this] { refresh(); });
    GlobalColors::watch(this, [this] { restyle(); });
    // An explicit hide keeps Qt from showing the bar along with its host; refresh then brings it
    // up if the store is already waiting.
    hide();
    refresh();
}

QString KeyringNotice::text() const
{
    return m_text->text();
}

void KeyringNotice::refresh()
{
    const bool show = AppSecured::isWaiting() && !(m_saidElsewhere && m_saidElsewhere());
    // isHidden tells the bar's own state even while the host is not on screen, where isVisible
    // would be false for a bar already shown.
    if (show == !isHidden())
        return;
    if (!show) {
        hide();
        return;
    }
    place();
    Accessibility::showNotice(this);
    raise();
}

void KeyringNotice::restyle()
{
    m_icon->setPixmap(Icons::material(u"vpn_key"_s, GlobalColors::info, 20));
    m_text->setStyleSheet(u"color: %1; font-weight: 600; font-size: 14px; background: transparent;"_s.arg(
        css(GlobalColors::textPrimary(this))));
    update();
}

void KeyringNotice::place()
{
    // The outer bound keeps the width from going negative on a host narrower than both margins.
    MessageBar::placeOverBottom(this, qMax(0, qMin(maxWidth, parentWidget()->width() - 2 * margin)), 44);
}

bool KeyringNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        place();
    return QWidget::eventFilter(watched, event);
}

void KeyringNotice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(GlobalColors::withOpacity(GlobalColors::info, 0.6), 1));
    p.setBrush(GlobalColors::surface(this));
    // The half-pixel inset puts the 1 px outline on whole pixels, inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
