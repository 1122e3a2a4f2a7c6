#include "components/general/focus_moves.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace FocusMoves {
namespace {

constexpr char keptOutProperty[] = "posFocusKeptOut";

bool tabbing = false;

bool keptOut(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (w->property(keptOutProperty).toBool())
            return true;
    return false;
}

using Policies = QList<QPair<QPointer<QWidget>, Qt::FocusPolicy>>;

// Takes Tab off the controls under root that pass (Qt's own search then passes them over); the
// policies they had.
Policies passOver(QWidget *root, const std::function<bool(const QWidget *)> &passes)
{
    Policies passed;
    for (QWidget *w : root->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && passes(w)) {
            passed.append({w, w->focusPolicy()});
            w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~Qt::TabFocus));
        }
    return passed;
}

void restore(const Policies &passed)
{
    for (const auto &[w, policy] : passed)
        if (w)
            w->setFocusPolicy(policy);
}

// Qt gives a window made active with nothing focused (at launch, or a dialog closed over it) the
// first control of its Tab chain: the title bar's close button. Nothing is focused then.
void keepNothingFocused(QWidget *window)
{
    const QWidget *focused = window->focusWidget();
    if (focused && focused->isVisible())
        return;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    if (std::none_of(all.begin(), all.end(),
                     [](const QWidget *w) { return w->property(keptOutProperty).toBool(); }))
        return;
    // Qt looks for the control right after the activation's events, on this turn of the loop.
    const Policies passed = passOver(window, [](const QWidget *) { return true; });
    QTimer::singleShot(0, window, [passed] { restore(passed); });
}

class TabKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())
            keepNothingFocused(static_cast<QWidget *>(watched));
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

} // namespace

void install()
{
    static QPointer<TabKeys> keys;
    if (!keys && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        keys = new TabKeys(qApp);
        qApp->installEventFilter(keys);
    }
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
    const Policies passed = passOver(host, keptOut);
    QWidget *before = QApplication::focusWidget();
    const bool moved = move();
    restore(passed);
    // Nowhere to go: the control that gave the focus up does not keep it hidden or disabled.
    if (QWidget *now = QApplication::focusWidget();
        now && now == before && host->isAncestorOf(now) && (!now->isVisible() || !now->isEnabled()))
        now->clearFocus();
    return moved;
}

} // namespace FocusMoves
