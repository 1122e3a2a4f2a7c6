#pragma once

#include "src/app_colors.h"

#include <QColor>
#include <QString>

// A colour as style sheets write it ("rgba(r,g,b,a)").
inline QString css(const QColor &colour)
{
    return GlobalColors::css(colour);
}

// The scrolling body of an add or edit dialog: see-through, with a thin handle of the given colour.
inline QString dialogScrollSheet(const QColor &handle)
{
    using namespace Qt::Literals::StringLiterals;
    return u"QScrollArea, #dialogBody{background:transparent;}"
           u"QScrollBar:vertical{background:transparent;width:8px;margin:2px;}"
           u"QScrollBar::handle:vertical{background:%1;border-radius:2px;min-height:30px;}"
           u"QScrollBar::add-line, QScrollBar::sub-line{height:0;}"
           u"QScrollBar::add-page, QScrollBar::sub-page{background:transparent;}"_s.arg(css(handle));
}
