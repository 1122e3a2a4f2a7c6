#pragma once

#include "src/app_colors.h"

#include <QColor>
#include <QString>

// A colour as style sheets write it ("rgba(r,g,b,a)").
inline QString css(const QColor &colour)
{
    return GlobalColors::css(colour);
}
