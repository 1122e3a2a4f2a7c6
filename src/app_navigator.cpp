#include "src/app_navigator.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QResizeEvent>

QEasingCurve Curves::bezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return c;
}

const QEasingCurve &Curves::easeIn()
{
    static const QEasingCurve c = bezier(0.42, 0, 1, 1);
    return c;
}

const QEasingCurve &Curves::easeOut()
{
    static const QEasingCurve c = bezier(0, 0, 0.58, 1);
    return c;
}

const QEasingCurve &Curves::easeInOut()
{
    static const QEasingCurve c = bezier(0.42, 0, 0.58, 1);
    return c;
}

namespace {

NavigatorHost *nearestHost(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget())
        if (auto *host = qobject_cast<NavigatorHost *>(w))
            return host;
    return nullptr;
}

// The host that shows context as one of its pages (context may be inside a page).
NavigatorHost *hostOfPage(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget())
        if (auto *host = qobject_cast<NavigatorHost *>(w->parentWidget()))
            return host;
    return nullptr;
}
} // namespace

NavigatorHost::NavigatorHost(QWidget *parent) : QWidget(parent) {}

void NavigatorHost::prune()
{
    m_routes.removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
}

void NavigatorHost::setRoot(QWidget *page)
{
    page->setParent(this);
    page->setGeometry(rect());
    m_routes.append(page);
    page->show();
    page->raise();
    emit topChanged();
}

void NavigatorHost::arrive(QWidget *page, NavigatorAnimation::Kind kind, std::function<void()> done)
{
    page->setParent(this);
    page->resize(size());
    auto *anim = new QPropertyAnimation(this);
    anim->setDuration(durationMs);
    if (kind == NavigatorAnimation::slideAnimation) {
        page->move(width(), 0);
        anim->setTargetObject(page);
        anim->setPropertyName("pos");
        anim->setStartValue(QPoint(width(), 0));
        anim->setEndValue(QPoint(0, 0));
        anim->setEasingCurve(QEasingCurve::Linear);
    } else {
        page->move(0, 0);
        auto *effect = new QGraphicsOpacityEffect(page);
        effect->setOpacity(0.0);
        page->setGraphicsEffect(effect);
        anim->setTargetObject(effect);
        anim->setPropertyName("opacity");
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setEasingCurve(Curves::easeIn());
    }
    page->show();
    page->raise();
    QPointer<QWidget> guard(page);
    connect(anim, &QPropertyAnimation::finished, this, [this, guard, kind, done = std::move(done)] {
        if (guard) {
            if (kind == NavigatorAnimation::fadeAnimation)
                guard->setGraphicsEffect(nullptr);
            guard->setGeometry(rect());
        }
        done();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavigatorHost::push(QWidget *page, NavigatorAnimation::Kind kind)
{
    prune();
    QPointer<QWidget> below = top();
    m_routes.append(page);
    arrive(page, kind, [below, page = QPointer<QWidget>(page)] {
        // The page below keeps its state, hidden.
        if (below && page)
            below->hide();
    });
    emit topChanged();
}

void NavigatorHost::replaceTop(QWidget *page, NavigatorAnimation::Kind kind)
{
    prune();
    QPointer<QWidget> old = top();
    if (old)
        m_routes.removeLast();
    m_routes.append(page);
    arrive(page, kind, [old] {
        if (old)
            old->deleteLater();
    });
    emit topChanged();
}

void NavigatorHost::pop()
{
    prune();
    if (m_routes.size() < 2)
        return;
    QPointer<QWidget> leaving = m_routes.takeLast();
    if (QWidget *below = top()) {
        below->setGeometry(rect());
        below->show();
    }
    emit topChanged();
    if (!leaving)
        return;
    leaving->raise();
    auto *anim = new QPropertyAnimation(leaving, "pos", this);
    anim->setDuration(durationMs);
    anim->setStartValue(leaving->pos());
    anim->setEndValue(QPoint(width(), 0));
    connect(anim, &QPropertyAnimation::finished, this, [leaving] {
        if (leaving)
            leaving->deleteLater();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavigatorHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    prune();
    for (const QPointer<QWidget> &p : std::as_const(m_routes))
        if (p && p->pos() == QPoint(0, 0))
            p->resize(size());
}

QWidget *AppNavigator::host(QWidget *context)
{
    if (NavigatorHost *h = hostOfPage(context))
        return h;
    return nearestHost(context);
}

void AppNavigator::push(QWidget *context, QWidget *page)
{
    if (auto *h = qobject_cast<NavigatorHost *>(host(context)))
        h->push(page, NavigatorAnimation::slideAnimation);
}

void AppNavigator::pushR(QWidget *context, QWidget *page, NavigatorAnimation::Kind kind)
{
    if (auto *h = qobject_cast<NavigatorHost *>(page->parentWidget()); h && h != host(context)) {
        // A page made for another navigator (a new root for the window) goes there.
        h->replaceTop(page, kind);
        return;
    }
    if (auto *h = qobject_cast<NavigatorHost *>(host(context)))
        h->replaceTop(page, kind);
}

void AppNavigator::pop(QWidget *context)
{
    if (auto *h = qobject_cast<NavigatorHost *>(host(context)))
        h->pop();
}

NavigatorHost *AppNavigator::windowHost(QWidget *context)
{
    NavigatorHost *outer = nullptr;
    for (QWidget *w = context; w; w = w->parentWidget())
        if (auto *h = qobject_cast<NavigatorHost *>(w))
            outer = h;
    return outer;
}
