/*
 * Keeps pages as a stack of routes in a NavigatorHost and animates the change from one to the
 * next. The stack is changed at once and topChanged emitted, while the widgets catch up over
 * durationMs: the covered or replaced page is hidden or deleted only when the animation ends.
 * Pages can be destroyed in the meantime, so routes and finish handlers hold them through QPointer
 * and test them before use. AppNavigator's functions find the right host from any widget inside a
 * page and pass the request on.
 */
#include "src/app_navigator.h"

#include "components/general/focus_moves.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QVariantAnimation>

// The curve runs from (0,0) to (1,1) with the two given control points, x being time and y
// progress.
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

// Counts context itself when it is a host, unlike hostOfPage, which starts with the parent.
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

// The plain route's look at a point of its transition (0 away, 1 arrived): the page drawn about its
// centre at 85 % to 100 % of its size, as opaque as the point is far.
class ZoomFadeEffect : public QGraphicsEffect
{
public:
    static constexpr double startScale = 0.85;

    using QGraphicsEffect::QGraphicsEffect;

    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        // Halfway, at 0.5, the scale is 0.85 + 0.15 * 0.5 = 0.925.
        const double scale = startScale + (1 - startScale) * m_progress;
        // The pixmap can hold more pixels than the page has logical units on a dense screen; the
        // centre must be in logical units, like offset.
        const QSizeF size = pixmap.deviceIndependentSize();
        const QPointF centre = QPointF(offset) + QPointF(size.width() / 2, size.height() / 2);
        painter->save();
        painter->setOpacity(painter->opacity() * std::clamp(m_progress, 0.0, 1.0));
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the centre to the origin, scaling and moving back keeps the centre in place;
        // scaling alone would shrink the page towards the painter's origin.
        painter->translate(centre);
        painter->scale(scale, scale);
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double m_progress = 0;
};

// Runs the plain route's transition on page: forwards as it arrives, backwards as it leaves.
QVariantAnimation *zoom(QWidget *page, QObject *owner, QAbstractAnimation::Direction direction)
{
    auto *effect = new ZoomFadeEffect(page);
    // Set to the value the run begins with, so the page is not drawn in its opposite state before
    // the first step. The caller starts the animation.
    effect->setProgress(direction == QAbstractAnimation::Forward ? 0.0 : 1.0);
    page->setGraphicsEffect(effect);
    auto *anim = new QVariantAnimation(owner);
    anim->setDuration(NavigatorHost::durationMs);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(Curves::easeOut());
    anim->setDirection(direction);
    // The effect goes with the page, or when a later transition puts its own in place.
    QPointer<ZoomFadeEffect> guard(effect);
    QObject::connect(anim, &QVariantAnimation::valueChanged, effect, [guard](const QVariant &v) {
        if (guard)
            guard->setProgress(v.toDouble());
    });
    QObject::connect(anim, &QVariantAnimation::finished, page, [page, guard] {
        // Only this run's own effect is removed; one put in place by a later transition must stay
        // until that ends.
        if (guard && page->graphicsEffect() == guard)
            page->setGraphicsEffect(nullptr);
    });
    return anim;
}
} // namespace

NavigatorHost::NavigatorHost(QWidget *parent)
    : QWidget(parent)
{
    FocusMoves::install();
}

bool NavigatorHost::focusNextPrevChild(bool next)
{
    // The base class's step is protected, so it is handed over as a callback that can be called
    // from outside.
    return FocusMoves::moveOn(this, [this, next] { return QWidget::focusNextPrevChild(next); });
}

// A page deleted elsewhere leaves a null entry. Dropping these first makes the route count and the
// top refer to living pages, which push, replaceTop and pop rely on.
void NavigatorHost::prune()
{
    m_routes.removeIf([](const Route &r) { return r.page.isNull(); });
}

// None has two meanings: the page is not on the stack, or it is a root, which has no kind.
std::optional<NavigatorAnimation::Kind> NavigatorHost::kindOf(const QWidget *page) const
{
    for (const Route &r : m_routes)
        if (r.page && r.page.data() == page)
            return r.kind;
    return std::nullopt;
}

void NavigatorHost::setRoot(QWidget *page)
{
    page->setParent(this);
    page->setGeometry(rect());
    m_routes.append({page, std::nullopt});
    // setParent hides a widget, so it has to be shown again even if it was visible before.
    page->show();
    page->raise();
    emit topChanged();
}

// Moves the page in and calls done once the animation has finished, even if the page is gone by
// then. It leaves the stack alone: callers add the route beforehand.
void NavigatorHost::arrive(QWidget *page, NavigatorAnimation::Kind kind, std::function<void()> done)
{
    page->setParent(this);
    page->resize(size());
    QVariantAnimation *anim = nullptr;
    if (kind == NavigatorAnimation::slideAnimation) {
        page->move(width(), 0);
        auto *slide = new QPropertyAnimation(page, "pos", this);
        slide->setStartValue(QPoint(width(), 0));
        slide->setEndValue(QPoint(0, 0));
        slide->setEasingCurve(QEasingCurve::Linear);
        anim = slide;
    } else if (kind == NavigatorAnimation::fadeAnimation) {
        page->move(0, 0);
        auto *effect = new QGraphicsOpacityEffect(page);
        // Set before the page is shown, or it would flash up fully opaque.
        effect->setOpacity(0.0);
        page->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", this);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(Curves::easeIn());
        QPointer<QGraphicsEffect> own(effect);
        connect(fade, &QPropertyAnimation::finished, page, [page, own] {
            if (own && page->graphicsEffect() == own)
                page->setGraphicsEffect(nullptr);
        });
        anim = fade;
    } else {
        page->move(0, 0);
        anim = zoom(page, this, QAbstractAnimation::Forward);
    }
    anim->setDuration(durationMs);
    page->show();
    page->raise();
    QPointer<QWidget> guard(page);
    connect(anim, &QVariantAnimation::finished, this, [this, guard, done = std::move(done)] {
        // resizeEvent passes over a page that is still sliding in. If the host grows from 800 to
        // 1000 meanwhile, the page stays 800 wide until this line fits it.
        if (guard)
            guard->setGeometry(rect());
        done();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavigatorHost::push(QWidget *page, NavigatorAnimation::Kind kind)
{
    prune();
    // Read before the new route is appended; afterwards top() would be the new page, which would
    // then hide itself.
    QPointer<QWidget> below = top();
    m_routes.append({page, kind});
    arrive(page, kind, [this, below, page = QPointer<QWidget>(page)] {
        // The page below keeps its state, hidden; it stays shown when the new page has already been
        // popped again.
        if (below && page && kindOf(page))
            below->hide();
    });
    emit topChanged();
}

// The old page leaves the stack at once but stays visible under the arriving one, and is deleted
// when the animation ends. On an empty stack the page is simply added.
void NavigatorHost::replaceTop(QWidget *page, NavigatorAnimation::Kind kind)
{
    prune();
    QPointer<QWidget> old = top();
    if (old)
        m_routes.removeLast();
    m_routes.append({page, kind});
    arrive(page, kind, [old] {
        if (old)
            old->deleteLater();
    });
    emit topChanged();
}

void NavigatorHost::pop()
{
    prune();
    // The last page cannot be popped, so a host never empties itself this way.
    if (m_routes.size() < 2)
        return;
    const Route route = m_routes.takeLast();
    QPointer<QWidget> leaving = route.page;
    // The page below is shown before the animation, as it comes into view while the other leaves.
    if (QWidget *below = top()) {
        below->setGeometry(rect());
        below->show();
    }
    emit topChanged();
    // Slots of topChanged have just run and may have deleted the page.
    if (!leaving)
        return;
    leaving->raise();
    QVariantAnimation *anim = nullptr;
    // Only zoomed pages leave the way they came; those that slid or faded in both slide out to the
    // right.
    if (route.kind == NavigatorAnimation::zoomAnimation) {
        anim = zoom(leaving, this, QAbstractAnimation::Backward);
    } else {
        auto *slide = new QPropertyAnimation(leaving, "pos", this);
        // Starts from where the page stands: one popped at x = 300 while sliding in turns back
        // from there instead of jumping to 0.
        slide->setStartValue(leaving->pos());
        slide->setEndValue(QPoint(width(), 0));
        anim = slide;
    }
    anim->setDuration(durationMs);
    connect(anim, &QVariantAnimation::finished, this, [leaving] {
        if (leaving)
            leaving->deleteLater();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavigatorHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    prune();
    // Hidden pages are resized too, not just the top one.
    for (const Route &r : std::as_const(m_routes))
        if (r.page && r.page->pos() == QPoint(0, 0))
            r.page->resize(size());
}

// The host above context wins, so a host nested in another's page resolves to the outer one, while
// a widget inside the nested host's page resolves to the nested one. The fallback matters only
// when context is itself a host with none above it.
QWidget *AppNavigator::host(QWidget *context)
{
    if (NavigatorHost *h = hostOfPage(context))
        return h;
    return nearestHost(context);
}

// Without a host nothing happens and the page is left as it was.
void AppNavigator::push(QWidget *context, QWidget *page, NavigatorAnimation::Kind kind)
{
    if (auto *h = qobject_cast<NavigatorHost *>(host(context)))
        h->push(page, kind);
}

// The page's own parent decides first: if that is a host other than context's, the page replaces
// the top there.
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

// Each host found on the way up overwrites the last, so the outermost one remains; null when there
// is none.
NavigatorHost *AppNavigator::windowHost(QWidget *context)
{
    NavigatorHost *outer = nullptr;
    for (QWidget *w = context; w; w = w->parentWidget())
        if (auto *h = qobject_cast<NavigatorHost *>(w))
            outer = h;
    return outer;
}
