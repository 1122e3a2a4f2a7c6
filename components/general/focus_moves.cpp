#include "components/general/focus_moves.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace FocusMoves {
namespace {

constexpr char keptOutProperty[] = "posFocusKeptOut";

bool tabbing = false;

class TabKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && !tabbing) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                // The key is handled before the next turn of the event loop.
                tabbing = true;
                QTimer::singleShot(0, this, [] { tabbing = false; });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

bool keptOut(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (w->property(keptOutProperty).toBool())
            return true;
    return false;
}

} // namespace

void install()
{
    static QPointer<TabKeys> keys;
    if (!keys && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        keys = new TabKeys(qApp);
        qApp->installEventFilter(keys);
    }
}

bool tabPressed()
{
    return tabbing;
}

void keepOut(QWidget *area)
{
    if (!area)
        return;
    install();
    area->setProperty(keptOutProperty, true);
}

bool moveOn(QWidget *host, const std::function<bool()> &move)
{
    install();
    if (tabbing)
        return move();
    // Qt's own search passes over the controls that take no Tab for now.
    QList<QPair<QPointer<QWidget>, Qt::FocusPolicy>> passed;
    for (QWidget *w : host->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && keptOut(w)) {
            passed.append({w, w->focusPolicy()});
            w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~Qt::TabFocus));
        }
    QWidget *before = QApplication::focusWidget();
    const bool moved = move();
    for (const auto &[w, policy] : passed)
        if (w)
            w->setFocusPolicy(policy);
    // Nowhere to go: the control that gave the focus up does not keep it hidden or disabled.
    if (QWidget *now = QApplication::focusWidget();
        now && now == before && host->isAncestorOf(now) && (!now->isVisible() || !now->isEnabled()))
        now->clearFocus();
    return moved;
}

} // namespace FocusMoves
