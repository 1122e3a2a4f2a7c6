/*
 * Sizes a dialog's scroll area to the height its body needs at the card's inner width, capped by
 * the room the dialog leaves. An event filter owned by the dialog repeats the measurement on show
 * and resize. It holds the scroll area weakly, so it stops fitting once that is destroyed.
 */
#include "components/general/dialog_fit.h"

#include "components/general/app_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

void fitDialogScroll(AppDialog *dialog, QScrollArea *scroll, int reserved)
{
    QWidget *body = scroll->widget();
    body->ensurePolished(); // style sheets set the fonts, and with them the sizes
    body->layout()->activate();
    const QMargins margins = dialog->card()->layout()->contentsMargins();
    const int width = dialog->card()->width() - margins.left() - margins.right();
    const int wanted = body->layout()->totalHeightForWidth(width);
    const int room = std::max(160, dialog->height() - reserved);
    // A layout without height-for-width answers -1, and the size hint stands in. With a dialog 700
    // high and 210 reserved, a body of 600 gets 490.
    scroll->setFixedHeight(std::min(wanted > 0 ? wanted : body->sizeHint().height(), room));
}

namespace {

class DialogFit : public QObject
{
public:
    DialogFit(AppDialog *dialog, QScrollArea *scroll, int reserved)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_scroll(scroll)
        , m_reserved(reserved)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && m_scroll) {
            if (event->type() == QEvent::Show) {
                fitDialogScroll(m_dialog, m_scroll, m_reserved);
                // Runs once the events already pending are handled, so the area may be gone by
                // then and is checked again.
                QTimer::singleShot(0, this, [this] {
                    if (m_scroll)
                        fitDialogScroll(m_dialog, m_scroll, m_reserved);
                });
            } else if (event->type() == QEvent::Resize) {
                fitDialogScroll(m_dialog, m_scroll, m_reserved);
            }
        }
        return false;
    }

private:
    AppDialog *m_dialog;
    QPointer<QScrollArea> m_scroll;
    int m_reserved;
};

} // namespace

void keepDialogScrollFitted(AppDialog *dialog, QScrollArea *scroll, int reserved)
{
    new DialogFit(dialog, scroll, reserved);
}
