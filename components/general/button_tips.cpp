/*
 * Answers tooltip requests in an item view's cell by testing the pointer against the button
 * rectangles the subclass reports for that cell. The first rectangle hit wins, and the choice made
 * at construction decides what happens when none is hit.
 */
#include "components/general/button_tips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;

ButtonTipDelegate::ButtonTipDelegate(QObject *parent, Elsewhere elsewhere)
    : QStyledItemDelegate(parent)
    , m_elsewhere(elsewhere)
{ }

QList<ButtonTipDelegate::Tip> ButtonTipDelegate::editDelete(const QRect &edit, const QRect &remove)
{
    return {{edit, u"تعديل"_s}, {remove, u"حذف"_s}};
}

bool ButtonTipDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    for (const Tip &tip : buttonTips(option, index)) {
        if (tip.rect.isNull() || !tip.rect.contains(event->pos()))
            continue;
        if (tip.withinRect)
            QToolTip::showText(event->globalPos(), tip.text, view, tip.rect);
        else
            QToolTip::showText(event->globalPos(), tip.text, view);
        return true;
    }
    if (m_elsewhere == Elsewhere::qtDefault)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Returning true marks the event as handled, so the cell's own Qt::ToolTipRole text is not
    // shown.
    QToolTip::hideText();
    return true;
}
