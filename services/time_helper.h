#pragma once

#include <QString>

// A stored date-time text ("2025-03-01 14:05:00") in the short Arabic 12-hour form of receipts.
class TimeParser
{
public:
    explicit TimeParser(QString dateTime);

    // "م 02:05 2025/3/1"; "غير محدد" when the text is not a date and time.
    QString longFormat() const;

private:
    QString _dateTime;
};
