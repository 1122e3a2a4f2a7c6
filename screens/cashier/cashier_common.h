#pragma once

#include "components/general/css.h"
#include "components/general/field_binding.h"
#include "components/general/icons.h"
#include "src/app_colors.h"

#include <QColor>
#include <QPushButton>
#include <QString>

// Shared by the till's page, panel, cart and picker.
namespace CashierLook {

using namespace Qt::Literals::StringLiterals;

// A square icon button tinted with the colour: 10 % fill, 30 % border, the icon in the colour.
inline void styleIconButton(QPushButton *button, const QColor &colour, const QString &icon, int side,
                            int iconPx, int radius)
{
    button->setFixedSize(side, side);
    button->setIcon(Icons::materialIcon(icon, colour, iconPx));
    button->setIconSize(QSize(iconPx, iconPx));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        u"QPushButton { background: %1; border: 1px solid %2; border-radius: %3px; }"
        u"QPushButton:hover { background: %4; }"_s
            .arg(css(GlobalColors::withOpacity(colour, 0.10)), css(GlobalColors::withOpacity(colour, 0.30)))
            .arg(radius)
            .arg(css(GlobalColors::withOpacity(colour, 0.18))));
}

} // namespace CashierLook
