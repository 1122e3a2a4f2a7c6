#pragma once

#include <QEasingCurve>
#include <QList>

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <optional>

// The named curves of the page changes and animations: ease-in (0.42, 0, 1, 1), ease-out
// (0, 0, 0.58, 1) and ease-in-out (0.42, 0, 0.58, 1), standard cubic Bezier curves.
namespace Curves {
QEasingCurve bezier(double x1, double y1, double x2, double y2);
const QEasingCurve &easeIn();
const QEasingCurve &easeOut();
const QEasingCurve &easeInOut();
} // namespace Curves

namespace NavigatorAnimation {
// Slide: the page enters from one page width to the right, linearly. Fade: opacity through ease-in.
// Zoom, the plain page route: the page fades in while it grows from 85 % to its full size, ease-out.
enum Kind { slideAnimation, fadeAnimation, zoomAnimation };
} // namespace NavigatorAnimation

// A stack of pages filling this widget; the top one is shown.
class NavigatorHost : public QWidget
{
    Q_OBJECT
public:
    explicit NavigatorHost(QWidget *parent = nullptr);

    static constexpr int durationMs = 300;

    // Shows page at once, with no transition, on top of the stack.
    void setRoot(QWidget *page);
    void push(QWidget *page, NavigatorAnimation::Kind kind);
    // The current page is removed once the new one has arrived.
    void replaceTop(QWidget *page, NavigatorAnimation::Kind kind);
    // Plays the top page's arrival backwards (the plain route's zoom, else the slide) and removes
    // it; the page below shows again.
    void pop();

    QWidget *top() const
    {
        for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it)
            if (it->page)
                return it->page.data();
        return nullptr;
    }
    int depth() const
    {
        return int(
            std::count_if(m_routes.begin(), m_routes.end(), [](const auto &r) { return !r.page.isNull(); }));
    }
    // The transition page arrived with; none for a page that is not on this stack, or was put there
    // by setRoot.
    std::optional<NavigatorAnimation::Kind> kindOf(const QWidget *page) const;

signals:
    // Another page has become the top one (its transition may still run).
    void topChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A control that loses the focus by being disabled or hidden hands it on within its own area,
    // never to the title bar (FocusMoves).
    bool focusNextPrevChild(bool next) override;

private:
    void arrive(QWidget *page, NavigatorAnimation::Kind kind, std::function<void()> done);
    void prune();

    struct Route
    {
        QPointer<QWidget> page;
        std::optional<NavigatorAnimation::Kind> kind;
    };
    QList<Route> m_routes;
};

// Page changes from inside a page: the nearest navigator above the context.
class AppNavigator
{
public:
    AppNavigator() = delete;

    // The navigator a page opened from context belongs to: construct the page with it as parent.
    static QWidget *host(QWidget *context);
    static void push(QWidget *context, QWidget *page,
                     NavigatorAnimation::Kind kind = NavigatorAnimation::slideAnimation);
    static void pushR(QWidget *context, QWidget *page, NavigatorAnimation::Kind kind);
    static void pop(QWidget *context);

    // The window's own navigator, above every root (a new root after a sign-out goes there).
    static NavigatorHost *windowHost(QWidget *context);
};
