/*
 * Lets the user pick one day from a month calendar limited to a given range. The constructor
 * builds the calendar and the foot buttons, joins the ways of accepting in one handler that emits
 * picked and then dismisses, and registers render with the colour watcher. render styles the parts
 * from the current colours and ends with the foot, calling dimOutOfRange on the way. dimOutOfRange
 * also runs on a page change, because it formats just the dates around the month on show.
 */
#include "screens/employees/date_picker_dialog.h"

#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/plain_label.h"
#include "screens/employees/employee_dialog_parts.h"
#include "src/app_colors.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The pickers' own texts stay in English, as the calendar's month and day names do.
QLocale pickerLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

DatePickerDialog::DatePickerDialog(QWidget *context, QDate first, QDate last, QDate initial)
    : AppDialog(context, true)
{
    setObjectName(u"datePickerDialog"_s);
    setLayoutDirection(Qt::LeftToRight);
    card()->setFixedWidth(400);
    m_title = plainLabel(u"Select date"_s, card());
    titleRow()->addWidget(m_title, 1);

    m_calendar = new QCalendarWidget(card());
    m_calendar->setObjectName(u"dateCalendar"_s);
    m_calendar->setLocale(pickerLocale());
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setGridVisible(false);
    m_calendar->setDateRange(first, last);
    // std::clamp needs first to be no later than last. An initial day outside the range moves to
    // the nearer end: with a range ending on 10 May, 12 May becomes 10 May.
    m_calendar->setSelectedDate(std::clamp(initial, first, last));
    m_calendar->setMinimumHeight(260);
    // Qt builds the two arrow buttons inside the calendar, so they are looked up by Qt's object
    // names; a button that is not found is skipped.
    if (auto *previous = m_calendar->findChild<QToolButton *>(u"qt_calendar_prevmonth"_s))
        previous->setAccessibleName(u"الشهر السابق"_s);
    if (auto *next = m_calendar->findChild<QToolButton *>(u"qt_calendar_nextmonth"_s))
        next->setAccessibleName(u"الشهر التالي"_s);
    content()->addWidget(m_calendar);

    m_foot = addPickerFoot(this);
    const auto accept = [this] {
        // The day is emitted before dismiss, while the calendar is still there to be read.
        emit picked(m_calendar->selectedDate());
        dismiss();
    };
    connect(m_foot.ok, &QPushButton::clicked, this, accept);
    // activated comes from Enter or a double click on a day, which therefore acts like OK; a
    // single click just selects.
    connect(m_calendar, &QCalendarWidget::activated, this, accept);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &DatePickerDialog::dimOutOfRange);
    // render uses the title, the calendar and the foot, so it is registered after they have been
    // made.
    GlobalColors::watch(card(), [this] { render(); });
}

void DatePickerDialog::render()
{
    const QColor surface = GlobalColors::surface(this), text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this), cardColour = GlobalColors::card(this);
    m_title->setStyleSheet(titleSheet(this));
    // One arg call fills %1 to %7 by position, and a number may be used several times. A new
    // colour needs both a new number and an argument at the matching place.
    m_calendar->setStyleSheet(
        u"QCalendarWidget QWidget#qt_calendar_navigationbar{background:%1;}"
        u"QCalendarWidget "
        u"QToolButton{color:%2;background:transparent;border:none;font-weight:700;padding:4px 8px;}"
        u"QCalendarWidget QToolButton:hover{background:%3;border-radius:8px;}"
        u"QCalendarWidget QToolButton::menu-indicator{image:none;}"
        u"QCalendarWidget QMenu{background:%4;color:%2;}"
        u"QCalendarWidget QSpinBox{background:%1;color:%2;border:1px solid %5;border-radius:6px;}"
        u"QCalendarWidget QAbstractItemView{background:%4;color:%2;outline:0;"
        u"selection-background-color:%6;selection-color:white;}"
        // The disabled text is the days of the months before and after.
        u"QCalendarWidget QAbstractItemView:disabled{color:%7;}"_s.arg(
            css(surface), css(text), css(GlobalColors::withOpacity(GlobalColors::primary, 0.18)),
            css(cardColour), css(GlobalColors::border(this)), css(GlobalColors::primary),
            css(GlobalColors::withOpacity(secondary, 0.35))));
    // No day of the week is red.
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(d), QTextCharFormat());
    // The dimmed colour comes from the theme too, so the per-day formats are rebuilt with the
    // rest.
    dimOutOfRange();
    QTextCharFormat head;
    head.setForeground(secondary);
    head.setBackground(cardColour);
    m_calendar->setHeaderTextFormat(head);
    const QList<std::pair<QString, QString>> arrows {{u"qt_calendar_prevmonth"_s, u"chevron_left"_s},
                                                     {u"qt_calendar_nextmonth"_s, u"chevron_right"_s}};
    for (const auto &[name, glyph] : arrows)
        if (auto *button = m_calendar->findChild<QToolButton *>(name)) {
            // The glyph is drawn in the text colour, so the icon has to be made again when that
            // colour changes.
            button->setIcon(Icons::materialIcon(glyph, text, 22));
            button->setIconSize(QSize(22, 22));
        }
    stylePickerFoot(m_foot, this);
}

void DatePickerDialog::dimOutOfRange()
{
    // The style sheet gives every day one colour; the days of the page outside the range are dimmed
    // one by one.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    // The null date in the call above clears the formats of all dates, so dimming from the page
    // shown before does not pile up.
    QTextCharFormat dim;
    dim.setForeground(GlobalColors::withOpacity(GlobalColors::textSecondary(this), 0.35));
    // The grid also shows days of the neighbouring months, so the loop runs from 7 days before the
    // first to 45 after it. For March 2024 that is 23 February to 15 April.
    const QDate first(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    for (QDate d = first.addDays(-7); d <= first.addDays(45); d = d.addDays(1))
        if (d < m_calendar->minimumDate() || d > m_calendar->maximumDate())
            m_calendar->setDateTextFormat(d, dim);
}
