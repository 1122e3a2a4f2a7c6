#pragma once

#include <QString>

#include <cstdio>

// Diagnostics the print path owes to standard output, one line each, flushed at once.
inline void writeStandardOutput(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}
