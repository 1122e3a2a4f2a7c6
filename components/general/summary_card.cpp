/*
 * Builds a fixed-height card from an icon label and three text labels, and keeps its colours in
 * two separate places. restyle, registered with GlobalColors::watch, sets the colours that come
 * from the theme, while setAccent sets the value's colour and draws the icon, so the tile stays
 * empty until the card is given an accent. resizeEvent decides from the width whether the tile
 * shows.
 */
#include "components/general/summary_card.h"

#include "components/general/icons.h"
#include "src/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SummaryCard::SummaryCard(QWidget *parent, const QString &title, const QString &iconName, Look look,
                         const QString &caption)
    : QFrame(parent)
    , m_look(look)
    , m_iconName(iconName)
{
    setObjectName(u"dashCard"_s);
    setFixedHeight(92);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(look.tile, look.tile);
    m_icon->setAlignment(Qt::AlignCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new QLabel(title, this);
    m_value = new QLabel(this);
    m_caption = new QLabel(caption, this);
    texts->addWidget(m_title);
    texts->addWidget(m_value);
    texts->addWidget(m_caption);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    GlobalColors::watch(this, [this] { restyle(); });
}

void SummaryCard::setAccent(const QColor &accent)
{
    m_value->setStyleSheet(u"color: %1; font-size: 19px; font-weight: 700;"_s.arg(GlobalColors::css(accent)));
    // m_accent starts invalid, so the first valid accent gets past this test and draws the icon.
    if (accent == m_accent)
        return;
    m_accent = accent;
    m_icon->setPixmap(Icons::material(m_iconName, accent, 22));
    m_icon->setStyleSheet(u"background: %1; border-radius: %2px;"_s
                              .arg(GlobalColors::css(GlobalColors::withOpacity(accent, m_look.tileTint)))
                              .arg(m_look.tileRadius));
}

void SummaryCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The limit itself still shows the tile: with narrowWidth 190, a width of 190 shows it and 189
    // hides it.
    m_icon->setVisible(event->size().width() >= m_look.narrowWidth);
}

void SummaryCard::restyle()
{
    const QString secondary = GlobalColors::css(GlobalColors::textSecondary(this));
    // The selector by object name keeps the border and the background off the labels inside the
    // card.
    setStyleSheet(u"#dashCard { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
        GlobalColors::css(GlobalColors::surface(this)), GlobalColors::css(GlobalColors::border(this))));
    m_title->setStyleSheet(u"color: %1; font-size: 12px; font-weight: 600;"_s.arg(secondary));
    m_caption->setStyleSheet(u"color: %1; font-size: 11px;"_s.arg(secondary));
}
