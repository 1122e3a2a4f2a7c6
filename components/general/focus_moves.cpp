#include "components/general/focus_moves.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace FocusMoves {
namespace {

constexpr char keptOutProperty[] = "posFocusKeptOut";
constexpr char keptWithinProperty[] = "posFocusKeptWithin";
// Set on a window as it is made active: whether it had nothing focused then.
constexpr char activatedBareProperty[] = "posFocusActivatedBare";

bool keptOut(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (w->property(keptOutProperty).toBool())
            return true;
    return false;
}

bool hasKeptOut(const QWidget *window)
{
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    return std::any_of(all.begin(), all.end(),
                       [](const QWidget *w) { return w->property(keptOutProperty).toBool(); });
}

bool isArea(const QWidget *w)
{
    return w->property(keptWithinProperty).toBool() || qobject_cast<const QAbstractItemView *>(w);
}

bool canTake(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() && w->isEnabled()
        && !keptOut(w);
}

// The control of area nearest to giving along the Tab chain, either way, that can take the focus;
// none where area has none.
QWidget *nearestIn(QWidget *area, QWidget *giving)
{
    const auto candidate = [&](QWidget *w) {
        return w != giving && area->isAncestorOf(w) && !giving->isAncestorOf(w) && canTake(w);
    };
    QWidget *window = giving->window();
    QWidget *ahead = giving->nextInFocusChain();
    QWidget *behind = giving->previousInFocusChain();
    // Step by step both ways, ahead first, up to the window where the chain starts and ends.
    while ((ahead && ahead != window && ahead != giving)
           || (behind && behind != window && behind != giving)) {
        if (ahead && ahead != window && ahead != giving) {
            if (candidate(ahead))
                return ahead;
            ahead = ahead->nextInFocusChain();
        }
        if (behind && behind != window && behind != giving) {
            if (candidate(behind))
                return behind;
            behind = behind->previousInFocusChain();
        }
    }
    return nullptr;
}

// giving, hidden or disabled, hands the focus to its area still there under host: the view itself
// for a table, else the nearest control of a panel or dialog; nothing holds it where there is none.
void handOn(QWidget *host, QWidget *giving)
{
    for (QWidget *area = giving == host ? nullptr : giving->parentWidget(); area;
         area = area->parentWidget()) {
        if (isArea(area) && area->isVisible() && area->isEnabled()) {
            QWidget *to
                = qobject_cast<QAbstractItemView *>(area) && canTake(area) ? area : nearestIn(area, giving);
            if (to) {
                to->setFocus(Qt::OtherFocusReason);
                return;
            }
            break;
        }
        if (area == host)
            break;
    }
    giving->clearFocus();
}

class Watcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::WindowActivate && widget->isWindow()) {
            // Qt restores the control focused before, or focuses the first of the Tab chain.
            const QWidget *focused = widget->focusWidget();
            widget->setProperty(activatedBareProperty,
                                !(focused && focused->isVisible()) && hasKeptOut(widget));
        } else if (event->type() == QEvent::FocusIn
                   && static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason
                   && keptOut(widget) && widget->window()->property(activatedBareProperty).toBool()) {
            // The first control of the chain, chosen by Qt for a window activated with nothing
            // focused: nothing keeps the focus, and the control is not told it had it.
            widget->window()->setProperty(activatedBareProperty, false);
            widget->clearFocus();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void install()
{
    static QPointer<Watcher> watcher;
    if (!watcher && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        watcher = new Watcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

void keepOut(QWidget *area)
{
    if (!area)
        return;
    install();
    area->setProperty(keptOutProperty, true);
}

void keepWithin(QWidget *area)
{
    if (area)
        area->setProperty(keptWithinProperty, true);
}

bool moveOn(QWidget *host, const std::function<bool()> &move)
{
    install();
    // At a hand-off Qt has already hidden or disabled the control giving the focus up; a Tab comes
    // from a control that takes keys.
    QWidget *giving = QApplication::focusWidget();
    if (!giving || (giving != host && !host->isAncestorOf(giving))
        || (giving->isVisible() && giving->isEnabled()))
        return move();
    handOn(host, giving);
    return true;
}

bool tabWithin(QWidget *area, bool next)
{
    QWidget *from = QApplication::focusWidget();
    if (!from || (from != area && !area->isAncestorOf(from)))
        return false;
    // The chain runs through the whole window and round: the next of area's own along it.
    QWidget *w = from;
    for (int guard = 0; guard < 100000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return false;
        if ((w == area || area->isAncestorOf(w)) && canTake(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool focusTakenBack(const QObject *object)
{
    if (!object || !object->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    return keptOut(widget) && QApplication::focusWidget() != widget;
}

} // namespace FocusMoves
