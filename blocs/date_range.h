#pragma once

#include <QDateTime>

// A period in local time, both ends included as the holder that owns it decides.
struct DateRange
{
    QDateTime start;
    QDateTime end;
};
