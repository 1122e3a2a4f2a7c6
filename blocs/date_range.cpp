/*
 * Turns a preset's key into concrete start and end moments, and a chosen range into its day count
 * and display texts. The current moment is passed in rather than read from the clock, so a result
 * depends on the arguments alone. Ranges run from midnight of the first day to the last whole
 * second of the final one.
 */
#include "blocs/date_range.h"

using namespace Qt::Literals::StringLiterals;

namespace DatePresets {

namespace {

QDateTime midnight(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

QDateTime dayEnd(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59));
}

QString dayText(const QDate &day)
{
    return u"%1/%2/%3"_s.arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

} // namespace

const QList<Preset> &all()
{
    // range() compares these keys literally, so a new entry needs a branch there or it yields no
    // range, as "Custom" does.
    static const QList<Preset> presets {
        {u"Today"_s, u"اليوم"_s, u"اختيار سريع"_s},
        {u"Yesterday"_s, u"أمس"_s, u"اختيار سريع"_s},
        {u"Last 7 Days"_s, u"آخر 7 أيام"_s, u"اختيار سريع"_s},
        {u"Last 30 Days"_s, u"آخر 30 يوم"_s, u"اختيار سريع"_s},
        {u"This Month"_s, u"هذا الشهر"_s, u"فترات"_s},
        {u"Last Month"_s, u"الشهر الماضي"_s, u"فترات"_s},
        {u"This Year"_s, u"هذا العام"_s, u"فترات"_s},
        {u"Custom"_s, u"مخصص"_s, QString()},
    };
    return presets;
}

std::optional<DateRange> range(const QString &key, const QDateTime &now)
{
    const QDate today = now.date();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    if (key == u"Today"_s)
        return DateRange {midnight(today), dayEnd(today)};
    if (key == u"Yesterday"_s)
        return DateRange {midnight(today.addDays(-1)), dayEnd(today.addDays(-1))};
    // Today is one of the seven, hence six days back: on 11 March the range starts on 5 March.
    if (key == u"Last 7 Days"_s)
        return DateRange {midnight(today.addDays(-6)), dayEnd(today)};
    if (key == u"Last 30 Days"_s)
        return DateRange {midnight(today.addDays(-29)), dayEnd(today)};
    // Stepping to the next month's first day and back one finds the month's length: February 2024
    // ends on the 29th.
    if (key == u"This Month"_s)
        return DateRange {midnight(firstOfMonth), dayEnd(firstOfMonth.addMonths(1).addDays(-1))};
    // Counting from the first of the month also crosses the year: in January this starts on 1
    // December.
    if (key == u"Last Month"_s)
        return DateRange {midnight(firstOfMonth.addMonths(-1)), dayEnd(firstOfMonth.addDays(-1))};
    if (key == u"This Year"_s)
        return DateRange {midnight(QDate(today.year(), 1, 1)), dayEnd(QDate(today.year(), 12, 31))};
    return std::nullopt;
}

qint64 dayCount(const QDateTime &start, const QDateTime &end)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    // The added 1 includes the start day: 5 to 11 March is 6 + 1 = 7, and a single day is 1. An
    // end before the start gives 0 or less, which dayCountText treats as no choice.
    return start.date().daysTo(end.date()) + 1;
}

QString dayCountText(const QDateTime &start, const QDateTime &end)
{
    const qint64 count = dayCount(start, end);
    return count < 1 ? u"اختر نطاق تاريخ للمتابعة"_s : QString::number(count) + u" يوم محدد"_s;
}

QString formatRange(const QDateTime &start, const QDateTime &end)
{
    if (!start.isValid() || !end.isValid())
        return u"اختر نطاق تاريخ"_s;
    return dayText(start.date()) + u" - "_s + dayText(end.date());
}

} // namespace DatePresets
