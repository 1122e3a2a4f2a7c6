/*
 * Sizes and paints a pill-shaped filter button. One value, level(), drives its look: at 0 it is
 * unchosen, at 1 chosen, and the border, fill and text colours are mixed between.
 */
#include "screens/employees/employee_tx_chip.h"

#include "components/general/icons.h"
#include "components/general/row_fade.h"
#include "src/app_colors.h"

#include <QPainter>

EmployeeTxChip::EmployeeTxChip(const QString &text, const QString &icon, QWidget *parent)
    : ChoiceButton(text, icon, parent, {.fadeMs = 180, .jumpWhileHidden = true})
{
    setFocusPolicy(Qt::TabFocus);
}

// Measures in bold whatever the state, so choosing a chip does not change its width. A 50 px text
// gives 50 + 16 icon + 6 gap + 28 padding = 100.
QSize EmployeeTxChip::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    return QSize(QFontMetrics(f).horizontalAdvance(text()) + 16 + 6 + 28, 32);
}

void EmployeeTxChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = level();
    const QColor border
        = RowFade::mix(GlobalColors::border(this), GlobalColors::withOpacity(GlobalColors::primary, 0.5), t);
    const QColor fill = RowFade::mix(GlobalColors::withOpacity(GlobalColors::primary, 0),
                                     GlobalColors::withOpacity(GlobalColors::primary, 0.15), t);
    const QColor fg = RowFade::mix(GlobalColors::textSecondary(this), GlobalColors::primaryLight, t);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    QFont f = font();
    f.setPixelSize(12);
    // Weight cannot fade, so it switches halfway.
    f.setBold(t >= 0.5);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconSide = 16;
    const int textWidth = QFontMetrics(f).horizontalAdvance(text());
    const int content = iconSide + 6 + textWidth;
    // At width 100 with a 50 px text, content is 72 and startX 14; right to left, the text starts
    // at 14 and the icon at 70.
    const int startX = (width() - content) / 2;
    const int iconX = rtl ? width() - startX - iconSide : startX;
    p.drawPixmap(iconX, (height() - iconSide) / 2, Icons::material(iconName(), fg, iconSide));
    const QRect textRect
        = rtl ? QRect(startX, 0, textWidth, height()) : QRect(startX + iconSide + 6, 0, textWidth, height());
    p.setFont(f);
    p.setPen(fg);
    p.drawText(textRect.adjusted(-2, 0, 2, 0), Qt::AlignCenter, text());
}
