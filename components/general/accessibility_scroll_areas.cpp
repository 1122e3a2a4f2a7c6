// Our interface of Qt's scroll areas (their viewport, scroll bars shown and corner), in place of
// Qt 6.4's, which reads past its list of parts.
#include "components/general/accessibility_bounded.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace Accessibility {

namespace {

// Qt's own reads its list of parts without a bound: a reader that counted them before a scroll bar
// was hidden asks after one that is no longer there.
class ScrollArea : public QAccessibleWidget
{
public:
    explicit ScrollArea(QAbstractScrollArea *area)
        : QAccessibleWidget(area, QAccessible::Client)
    { }

    bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport(); }
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QWidgetList shown = parts();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index))
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QObject *object = child ? child->object() : nullptr;
        return object && object->isWidgetType() ? int(parts().indexOf(static_cast<QWidget *>(object))) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!area()->isVisible())
            return nullptr;
        const QWidgetList shown = parts();
        for (QWidget *part : shown)
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        return nullptr;
    }

private:
    QAbstractScrollArea *area() const { return static_cast<QAbstractScrollArea *>(object()); }
    // As Qt lists them: the viewport, the containers of the scroll bars shown, the corner widget.
    QWidgetList parts() const
    {
        QWidgetList shown;
        if (QWidget *viewport = area()->viewport())
            shown << viewport;
        for (const QScrollBar *bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget())
                shown << bar->parentWidget();
        if (QWidget *corner = area()->cornerWidget(); corner && corner->isVisible())
            shown << corner;
        return shown;
    }
};

} // namespace

QAccessibleInterface *Bounded::scrollArea(QAbstractScrollArea *area)
{
    return new ScrollArea(area);
}

} // namespace Accessibility
