#pragma once

#include <QEvent>
#include <QMouseEvent>

// The mouse event when event is the release of the left button (a click on a painted row or
// card), else null.
inline const QMouseEvent *leftRelease(const QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return nullptr;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton ? mouse : nullptr;
}
