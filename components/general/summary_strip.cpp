/*
 * Creates the cards from a list and lays them out with equal stretch; value and caption reach a
 * card's labels by its place in that list, through the bounds-checked card(i).
 */
#include "components/general/summary_strip.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

SummaryStrip::SummaryStrip(QWidget *parent, const QList<Card> &cards, SummaryCard::Look look, int spacing)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (const Card &c : cards) {
        auto *card = new SummaryCard(this, c.title, c.icon, look, c.caption);
        // Read before the append below, so the size is this card's own place: 0 for the first.
        card->value()->setObjectName(u"cardValue%1"_s.arg(m_cards.size()));
        if (c.accent.isValid())
            card->setAccent(c.accent);
        row->addWidget(card, 1);
        m_cards.append(card);
    }
}

QLabel *SummaryStrip::value(int i) const
{
    SummaryCard *c = card(i);
    return c ? c->value() : nullptr;
}

QLabel *SummaryStrip::caption(int i) const
{
    SummaryCard *c = card(i);
    return c ? c->caption() : nullptr;
}
