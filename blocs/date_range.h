#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The start and end of a chosen range, local date-times.
struct DateRange
{
    QDateTime start;
    QDateTime end;
};

// The quick choices of the date-range dialog and the texts it shows about a range.
namespace DatePresets {

struct Preset
{
    QString key; // "Today", "Yesterday", ... "Custom"
    QString label;
    QString group; // empty for the custom entry
};

// In the order of the dialog's side list.
const QList<Preset> &all();

// The range a preset stands for at the moment now; none for "Custom" and unknown keys. Days are
// calendar days: "Last 7 Days" starts at midnight six dates back, whatever the clock did between.
std::optional<DateRange> range(const QString &key, const QDateTime &now);

// Calendar days from the start's date to the end's, both included; 0 unless both are set.
qint64 dayCount(const QDateTime &start, const QDateTime &end);
// "7 يوم محدد", or "اختر نطاق تاريخ للمتابعة" for a count below 1.
QString dayCountText(const QDateTime &start, const QDateTime &end);
// "05/03/2025 - 11/03/2025", or "اختر نطاق تاريخ" while an end is unset.
QString formatRange(const QDateTime &start, const QDateTime &end);

} // namespace DatePresets
