/*
 * Reads the system clock unless a valid fixed time, shared process-wide, overrides it.
 */
#include "models/app_clock.h"

namespace {
QDateTime &fixedNow()
{
    static QDateTime value;
    return value;
}
} // namespace

QDateTime AppClock::now()
{
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}

void AppClock::setNowForTesting(const QDateTime &now)
{
    fixedNow() = now;
}
