/*
 * Lets the user choose a time with two independent spin boxes, which hold the dialog's whole
 * state: setTime writes them, time reads them, and "OK" sends what they show at that moment. The
 * constructor builds every widget before it registers the theme watch, because render styles the
 * title, boxes, colon, arrows and foot without testing for null.
 */
#include "screens/employees/time_picker_dialog.h"

#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/plain_label.h"
#include "screens/employees/employee_dialog_parts.h"
#include "src/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Two digits always: 09, not 9.
class TwoDigits : public QSpinBox
{
public:
    TwoDigits(int maximum, QWidget *parent)
        : QSpinBox(parent)
    {
        setRange(0, maximum);
        // Stepping past an end wraps round: with a maximum of 23, up from 23 gives 0 and down from
        // 0 gives 23.
        setWrapping(true);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setAlignment(Qt::AlignCenter);
        setFixedSize(88, 68);
    }

protected:
    // Width 2, base 10, filled with zeros: 7 becomes 07, while 15 stays as it is.
    QString textFromValue(int value) const override { return u"%1"_s.arg(value, 2, 10, QChar(u'0')); }
};

} // namespace

TimePickerDialog::TimePickerDialog(QWidget *context, QTime initial)
    : AppDialog(context, true)
{
    setObjectName(u"timePickerDialog"_s);
    // Keeps the hours left of the minutes even when the surrounding page runs right to left.
    setLayoutDirection(Qt::LeftToRight);
    card()->setMinimumWidth(320);
    m_title = plainLabel(u"Select time"_s, card());
    titleRow()->addWidget(m_title, 1);

    m_hour = new TwoDigits(23, card());
    m_hour->setObjectName(u"hourBox"_s);
    m_hour->setAccessibleName(u"الساعة"_s);
    m_minute = new TwoDigits(59, card());
    m_minute->setObjectName(u"minuteBox"_s);
    m_minute->setAccessibleName(u"الدقائق"_s);
    // Needs both boxes to exist already, as it sets their values directly.
    setTime(initial);
    m_colon = plainLabel(u":"_s, card());
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(column(m_hour, u"زيادة الساعة"_s, u"إنقاص الساعة"_s));
    row->addWidget(m_colon);
    row->addWidget(column(m_minute, u"زيادة الدقائق"_s, u"إنقاص الدقائق"_s));
    row->addStretch(1);
    content()->addLayout(row);

    m_foot = addPickerFoot(this);
    connect(m_foot.ok, &QPushButton::clicked, this, [this] {
        // The time is read and sent before the dialog begins to close.
        emit picked(time());
        dismiss();
    });
    GlobalColors::watch(card(), [this] { render(); });
}

// Stacks the up arrow, the box and the down arrow. The layout belongs to the new column widget, so
// the box is reparented to it from the card.
QWidget *TimePickerDialog::column(QSpinBox *box, const QString &up, const QString &down)
{
    auto *col = new QWidget(card());
    auto *layout = new QVBoxLayout(col);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const auto &[name, glyph, step] :
         {std::tuple {up, u"expand_less"_s, 1}, std::tuple {down, u"expand_more"_s, -1}}) {
        auto *arrow = new QPushButton(col);
        arrow->setAccessibleName(name);
        // The icon's name travels with the button, so render can redraw it in the current theme's
        // colour.
        arrow->setProperty("glyph", glyph);
        arrow->setCursor(Qt::PointingHandCursor);
        arrow->setFixedSize(88, 30);
        arrow->setIconSize(QSize(24, 24));
        // Holding the arrow down keeps sending clicks, so the value runs on.
        arrow->setAutoRepeat(true);
        // stepBy follows the box's own wrapping, and touches this box alone: 59 minutes plus one
        // gives 0 and leaves the hour as it was.
        connect(arrow, &QPushButton::clicked, box, [box, step] { box->stepBy(step); });
        m_arrows.append(arrow);
        // The box goes in right after the up arrow, which puts it between the two.
        if (step > 0) {
            layout->addWidget(arrow);
            layout->addWidget(box);
        } else {
            layout->addWidget(arrow);
        }
    }
    return col;
}

QTime TimePickerDialog::time() const
{
    return QTime(m_hour->value(), m_minute->value());
}

void TimePickerDialog::setTime(QTime time)
{
    // An invalid time shows as 00:00.
    m_hour->setValue(time.isValid() ? time.hour() : 0);
    m_minute->setValue(time.isValid() ? time.minute() : 0);
}

void TimePickerDialog::render()
{
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    m_title->setStyleSheet(titleSheet(this));
    const QString box
        = u"QSpinBox{background:%1;color:%2;border:1px solid %3;border-radius:14px;font-size:34px;"
          u"font-weight:700;}QSpinBox:focus{border:2px solid %4;background:%5;}"_s.arg(
              css(GlobalColors::surface(this)), css(text), css(GlobalColors::border(this)),
              css(GlobalColors::primary), css(GlobalColors::withOpacity(GlobalColors::primary, 0.12)));
    m_hour->setStyleSheet(box);
    m_minute->setStyleSheet(box);
    m_colon->setStyleSheet(u"color:%1;font-size:34px;font-weight:700;"_s.arg(css(text)));
    for (QPushButton *arrow : std::as_const(m_arrows)) {
        arrow->setIcon(Icons::materialIcon(arrow->property("glyph").toString(), secondary, 24));
        arrow->setStyleSheet(u"QPushButton{background:transparent;border:none;border-radius:8px;}"
                             u"QPushButton:hover{background:%1;}"_s.arg(css(GlobalColors::surface(this))));
    }
    stylePickerFoot(m_foot, this);
}
