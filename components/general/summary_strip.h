#pragma once

#include "components/general/summary_card.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

// A page's summary strip: its figure cards side by side, sharing the width. A card's value is
// named "cardValue" and its place (0 the first) for the page's tests and accessibility names.
//
//   m_strip = new SummaryStrip(body, {{u"عدد المعاملات"_s, u"receipt_long"_s, {}, GlobalColors::primary},
//   ...},
//                              {.tile = 40, .tileRadius = 12, .tileTint = 0.12, .narrowWidth = 190});
class SummaryStrip : public QWidget
{
    Q_OBJECT
public:
    struct Card
    {
        QString title;
        QString icon;
        QString caption = {};
        QColor accent = {}; // none: the page sets it when it fills the card
    };

    SummaryStrip(QWidget *parent, const QList<Card> &cards, SummaryCard::Look look, int spacing = 12);

    QList<SummaryCard *> cards() const { return m_cards; }
    // Null outside the strip.
    SummaryCard *card(int i) const { return m_cards.value(i); }
    QLabel *value(int i) const;
    QLabel *caption(int i) const;

private:
    QList<SummaryCard *> m_cards;
};
