/*
 * Builds a vertical scroll area and a body widget with its column layout, and returns them still
 * unjoined so that the caller can fill the column first.
 */
#include "components/general/scrolling_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

ScrollingColumn scrollingColumn(QWidget *parent, const QString &scrollName, const QString &bodyName,
                                const QMargins &margins, int spacing)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(scrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab stops at what it holds, not at the nameless frame around it.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The area resizes the body to its viewport once it is set, so content follows the width
    // instead of needing the hidden horizontal bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setObjectName(bodyName);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return {scroll, body, column};
}
