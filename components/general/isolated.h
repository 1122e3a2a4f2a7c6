#pragma once

#include <QChar>
#include <QString>

// A number (or any left-to-right run) kept in its own order inside a right-to-left line: wrapped in
// a left-to-right isolate, so a minus sign or a percent stays where it was written.
inline QString isolated(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}
