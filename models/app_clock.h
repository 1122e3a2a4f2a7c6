#pragma once

#include <QDateTime>

// The one place time-dependent rules read the current time from, so tests can fix it.
class AppClock
{
public:
    AppClock() = delete;

    // The current local date and time, or the fixed time a test has set.
    static QDateTime now();
    // Fixes now() at the given time; an invalid QDateTime returns to the system clock.
    static void setNowForTesting(const QDateTime &now);
};
