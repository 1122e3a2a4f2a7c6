#include "screens/employees/employee_tx_chip.h"

#include "components/general/icons.h"
#include "components/general/row_fade.h"
#include "src/app_colors.h"

#include <QPainter>
#include <QVariantAnimation>

EmployeeTxChip::EmployeeTxChip(const QString &text, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_anim(new QVariantAnimation(this))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_anim->setDuration(180);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_level = v.toDouble();
        update();
    });
}

void EmployeeTxChip::setChosen(bool chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    m_anim->stop();
    if (!isVisible()) {
        m_level = chosen ? 1 : 0;
        update();
        return;
    }
    m_anim->setStartValue(m_level);
    m_anim->setEndValue(chosen ? 1.0 : 0.0);
    m_anim->start();
}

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
    const double t = m_level;
    const QColor border = RowFade::mix(GlobalColors::border(this), GlobalColors::withOpacity(GlobalColors::primary, 0.5), t);
    const QColor fill = RowFade::mix(GlobalColors::withOpacity(GlobalColors::primary, 0), GlobalColors::withOpacity(GlobalColors::primary, 0.15), t);
    const QColor fg = RowFade::mix(GlobalColors::textSecondary(this), GlobalColors::primaryLight, t);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    QFont f = font();
    f.setPixelSize(12);
    f.setBold(t >= 0.5);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconSide = 16;
    const int textWidth = QFontMetrics(f).horizontalAdvance(text());
    const int content = iconSide + 6 + textWidth;
    const int startX = (width() - content) / 2;
    const int iconX = rtl ? width() - startX - iconSide : startX;
    p.drawPixmap(iconX, (height() - iconSide) / 2, Icons::material(m_icon, fg, iconSide));
    const QRect textRect = rtl ? QRect(startX, 0, textWidth, height()) : QRect(startX + iconSide + 6, 0, textWidth, height());
    p.setFont(f);
    p.setPen(fg);
    p.drawText(textRect.adjusted(-2, 0, 2, 0), Qt::AlignCenter, text());
}
