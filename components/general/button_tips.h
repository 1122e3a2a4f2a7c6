#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

// A delegate whose painted buttons name themselves in a tooltip while the pointer is on one.
class ButtonTipDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Tip
    {
        QRect rect; // null: the button is not shown
        QString text;
        bool withinRect = false; // the tip goes once the pointer leaves the button
    };
    // Past every button: hide any tip and take the event, or leave the event to Qt.
    enum class Elsewhere { hideTip, qtDefault };

    ButtonTipDelegate(QObject *parent, Elsewhere elsewhere);

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) final;

    // A row's edit and delete buttons: "تعديل" and "حذف".
    static QList<Tip> editDelete(const QRect &edit, const QRect &remove);

protected:
    // The buttons painted in the cell at option.rect, each with its tip.
    virtual QList<Tip> buttonTips(const QStyleOptionViewItem &option, const QModelIndex &index) const = 0;

private:
    Elsewhere m_elsewhere;
};
